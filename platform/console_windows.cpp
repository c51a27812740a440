#include "platform/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

// Names are written as UTF-8; a console left in its OEM code page would show
// them garbled.
ConsoleCodePage console_begin() {
    UINT current = GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) return {current};
    return {0};
}

void console_end(const ConsoleCodePage& changed) {
    if (changed.old_output_code_page != 0) SetConsoleOutputCP(changed.old_output_code_page);
}

void standard_output_binary() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
