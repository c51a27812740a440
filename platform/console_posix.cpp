#include "platform/console.h"

// A POSIX terminal shows what the locale says; the tool leaves it alone.
ConsoleCodePage console_begin() {
    return {0};
}

void console_end(const ConsoleCodePage&) {}

void standard_output_binary() {}
