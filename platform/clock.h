// The local clock in whole seconds, for the result file's retry pause; a
// steady clock and a sleep, for the wait for the lock.
#pragma once

#include <cstdint>

// A clock as the pause reads it; tests pass one they drive themselves.
using ClockSource = std::int64_t (*)();

// Seconds of the local clock.
std::int64_t clock_seconds();

// Milliseconds of a clock that setting the system's time does not move.
std::int64_t steady_milliseconds();

// Sleeps for about `milliseconds`.
void sleep_milliseconds(int milliseconds);
