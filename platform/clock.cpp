#include "platform/clock.h"

#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>

#include <cerrno>
#endif

std::int64_t clock_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The system's own calls rather than <chrono> and <thread>: those would link
// the C++ runtime library into a program that otherwise does without it.
std::int64_t steady_milliseconds() {
#ifdef _WIN32
    return static_cast<std::int64_t>(GetTickCount64());
#else
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
}

void sleep_milliseconds(int milliseconds) {
#ifdef _WIN32
    Sleep(static_cast<DWORD>(milliseconds));
#else
    struct timespec pause = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
#endif
}
