/*
 * Converts text between UTF-8 and the UTF-16 of the Windows wide calls, into a caller's buffer or
 * into a new string, where the converter runs twice: once to learn the size and once to fill it.
 */
#include "platform/utf8_windows.h"

#include <windows.h>

#include <climits>

bool utf8_to_wide(const char* utf8, wchar_t* out, std::size_t capacity) {
    if (capacity == 0 || capacity > INT_MAX) return false;
    // -1: the NUL is converted too.
    int written = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out,
                                      static_cast<int>(capacity));
    return written > 0;
}

std::wstring widen(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return std::wstring();
    int size = static_cast<int>(utf8.size());
    int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, &wide[0], needed);
    return wide;
}

std::string narrow(const wchar_t* wide) {
    int needed = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the NUL, so 1 means empty text and 0 a failed conversion; both give an
    // empty string.
    if (needed <= 1) return std::string();
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], needed, nullptr, nullptr);
    utf8.pop_back();  // the NUL
    return utf8;
}
