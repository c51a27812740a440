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

std::int64_t wall_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The civil date of a day count (days since 1970-01-01), by whole eras of
// 400 years: gmtime is neither safe in threads nor alike on every system.
void utc_time_text(std::int64_t seconds, char (&out)[kUtcTimeSize]) {
    constexpr std::int64_t kLatest = 253402300799;  // 9999-12-31T23:59:59Z
    seconds = std::min(std::max(seconds, std::int64_t{0}), kLatest);
    std::int64_t days = seconds / 86400;
    std::int64_t in_day = seconds % 86400;
    std::int64_t z = days + 719468;
    std::int64_t era = z / 146097;
    std::int64_t day_of_era = z - era * 146097;
    std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t month_index = (5 * day_of_year + 2) / 153;
    std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    const std::int64_t fields[6] = {year, month, day, in_day / 3600, in_day / 60 % 60, in_day % 60};
    const char* pattern = "0000-00-00T00:00:00Z";
    int field = 5;
    std::int64_t value = fields[field];
    out[kUtcTimeSize - 1] = '\0';
    // Right to left: each run of zeros of the pattern takes one field's digits.
    for (int i = kUtcTimeSize - 2; i >= 0; --i) {
        if (pattern[i] != '0') {
            out[i] = pattern[i];
            if (i < kUtcTimeSize - 2) value = fields[--field];
            continue;
        }
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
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
