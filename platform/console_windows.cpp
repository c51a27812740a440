#include "platform/console.h"

#include <windows.h>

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
