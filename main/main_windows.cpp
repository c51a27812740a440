#include <windows.h>

#include "app/run.h"

// A GUI-subsystem program that never opens a window; the arguments are
// ignored, as on every platform.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return run();
}
