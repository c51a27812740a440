#include "platform/console.h"

// A POSIX terminal shows what the locale says; the tool leaves it alone.
ConsoleCodePage console_begin() {
    return {0};
}

void console_end(const ConsoleCodePage&) {}

void standard_output_binary() {}

// A POSIX program is started from a shell, or by a desktop that shows no
// window for it: there is no window that would close unread.
bool started_from_explorer() {
    return false;
}

std::string program_folder() {
    return "";
}

void wait_for_key(const char*) {}
