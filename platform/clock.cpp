#include "platform/clock.h"

#include <algorithm>
#include <ctime>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>

#include <cerrno>
#endif

std::int64_t clock_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The system's own calls rather than <chrono> and std::this_thread::sleep_for:
// those would link the C++ runtime library into a program that otherwise does
// without it (std::this_thread::yield is the system's call, inline).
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

// Polling rather than sleeping ends the pause on the clock's own tick.
void pause_seconds(ClockSource clock, std::int64_t seconds) {
    std::int64_t start = clock();
    for (std::int64_t now = start; now < start + seconds; now = clock()) {
        if (now < start) start = now;
        std::this_thread::yield();
    }
}

WaitClock steady_wait_clock() {
    return {steady_milliseconds, sleep_milliseconds};
}

Backoff start_backoff(WaitClock clock, std::int64_t limit_milliseconds, int first_pause,
                      int longest_pause) {
    return {clock, clock.now_milliseconds() + limit_milliseconds, first_pause, longest_pause};
}

bool backoff_pause(Backoff& wait) {
    if (wait.clock.now_milliseconds() >= wait.deadline) return false;
    wait.clock.sleep_milliseconds(wait.pause);
    wait.pause = std::min(2 * wait.pause, wait.longest_pause);
    return true;
}
