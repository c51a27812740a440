// A console that shows UTF-8 while the tool runs, and a standard output
// that can carry bytes as they are.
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

// Makes standard output write its bytes as they are: no LF turned into CR LF
// (Windows). Nothing elsewhere.
void standard_output_binary();
