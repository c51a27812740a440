#include "platform/clock.h"

#include <ctime>

std::int64_t clock_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}
