// A console that shows UTF-8 while the tool runs.
#pragma once

// What console_begin changed, for console_end to put back.
struct ConsoleCodePage {
    unsigned old_output_code_page;  // 0 when nothing was changed
};

// Windows: sets the console's output code page to UTF-8 when it is another.
// Nothing elsewhere.
ConsoleCodePage console_begin();

// Puts back the code page console_begin found.
void console_end(const ConsoleCodePage& changed);
