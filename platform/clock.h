// The local clock in whole seconds, for the result file's retry pause.
#pragma once

#include <cstdint>

using ClockSource = std::int64_t (*)();

// Seconds of the local clock (or of the source set by clock_override).
std::int64_t clock_seconds();

// Replaces the clock, so that tests can drive the pause; null restores it.
void clock_override(ClockSource source);
