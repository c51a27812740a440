#include "platform/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/utf8_windows.h"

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

// A console opened for a program started from a console lists that
// console's shell too; only one opened for this process lists it alone.
bool started_from_explorer() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

std::string program_folder() {
    // The longest path Windows takes, with its NUL.
    std::vector<wchar_t> module(32768);
    DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length == 0 || length >= module.size()) return "";
    std::size_t end = length;
    while (end > 0 && module[end - 1] != L'\\' && module[end - 1] != L'/')
        --end;
    if (end == 0) return "";
    // "C:\" keeps its backslash: "C:" alone is the drive's current folder.
    if (end > 1 && module[end - 2] != L':') --end;
    module[end] = L'\0';
    return narrow(module.data());
}

void wait_for_key(const char* prompt) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return;
    std::fputs(prompt, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    // Keys pressed while the ranking was read do not count.
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read = 0;
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}
