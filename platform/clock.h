// Every wait of the programs: the result file's retry pause, which polls the
// local clock in whole seconds, and the wait for the lock, which sleeps on a
// steady clock in pauses that double.
#pragma once

#include <cstdint>

// A clock as the pause reads it; tests pass one they drive themselves.
using ClockSource = std::int64_t (*)();

// Seconds of the local clock.
std::int64_t clock_seconds();

// Seconds since 1970-01-01T00:00:00Z, as the history dates its lines; tests
// pass a clock that reads the time they choose.
using WallClock = std::int64_t (*)();

// The system's wall clock, UTC: the real WallClock.
std::int64_t wall_seconds();

// "2026-12-21T10:15:00Z" and its NUL.
constexpr int kUtcTimeSize = 21;

// `seconds` (as wall_seconds reads them) as a time of ISO 8601 in UTC, to
// the second. Years before 1970 or after 9999 are written as those bounds.
void utc_time_text(std::int64_t seconds, char (&out)[kUtcTimeSize]);

// Milliseconds of a clock that setting the system's time does not move.
std::int64_t steady_milliseconds();

// Sleeps for about `milliseconds`.
void sleep_milliseconds(int milliseconds);

// Polls `clock`, yielding the processor between reads, until it reads
// `seconds` more than at the start: with whole seconds, between `seconds`
// - 1 and `seconds` of real time. A clock that is set back restarts the
// count from its new reading rather than waiting it out.
void pause_seconds(ClockSource clock, std::int64_t seconds);

// How a wait in milliseconds reads the time and pauses; tests pass their own.
struct WaitClock {
    std::int64_t (*now_milliseconds)();
    void (*sleep_milliseconds)(int milliseconds);
};

// A steady clock, which setting the system's time does not move, and a real
// sleep.
WaitClock steady_wait_clock();

// A wait in pauses that double from a first one up to a longest one, until
// a limit has passed since it started.
struct Backoff {
    WaitClock clock;
    std::int64_t deadline;
    int pause;
    int longest_pause;
};

// Starts the wait, reading the clock once.
Backoff start_backoff(WaitClock clock, std::int64_t limit_milliseconds, int first_pause,
                      int longest_pause);

// Sleeps the next pause and returns true, or returns false, without
// sleeping, once the limit has passed.
bool backoff_pause(Backoff& wait);
