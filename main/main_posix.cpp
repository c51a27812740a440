#include "app/run.h"

// Arguments are ignored: everything the run needs is in the working directory.
int main() {
    return run();
}
