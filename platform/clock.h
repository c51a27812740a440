// The local clock in whole seconds, for the result file's retry pause.
#pragma once

#include <cstdint>

// A clock as the pause reads it; tests pass one they drive themselves.
using ClockSource = std::int64_t (*)();

// Seconds of the local clock.
std::int64_t clock_seconds();
