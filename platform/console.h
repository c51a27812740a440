// A console that shows UTF-8 while the tool runs, and a standard output
// that can carry bytes as they are.
#pragma once

#include <string>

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

// Windows: true when the console is the tool's own, shared with no other
// process: it was started from Explorer (a double-click) and its window
// closes with it. False when started from a console, with no console at
// all, and elsewhere.
bool started_from_explorer();

// The folder of the running program, absolute; empty when it is not known
// (and elsewhere than on Windows, where nothing asks for it).
std::string program_folder();

// When standard input is a console: writes `prompt` and a line end to
// standard output and returns once a key is pressed. At once, writing
// nothing, when standard input is closed, a file or a pipe (Windows), and
// elsewhere.
void wait_for_key(const char* prompt);
