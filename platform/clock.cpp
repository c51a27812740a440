#include "platform/clock.h"

#include <ctime>

namespace {

std::int64_t system_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

ClockSource g_source = system_seconds;

}  // namespace

std::int64_t clock_seconds() {
    return g_source();
}

void clock_override(ClockSource source) {
    g_source = source != nullptr ? source : system_seconds;
}
