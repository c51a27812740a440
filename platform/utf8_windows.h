// Paths are UTF-8 inside the programs; the Windows API takes them as UTF-16
// (the ...W functions), so every call that names a file converts at the
// boundary. Windows only.
#pragma once

#ifdef _WIN32

#include <cstddef>
#include <string>

// Writes `utf8` to `out` as UTF-16, NUL-terminated. False when `utf8` is not
// well-formed UTF-8 or does not fit in `capacity` wide characters (with the
// NUL): a path is never guessed at.
bool utf8_to_wide(const char* utf8, wchar_t* out, std::size_t capacity);

// `utf8` as UTF-16; empty when it is not well-formed UTF-8.
std::wstring widen(const std::string& utf8);

// `wide` as UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(const wchar_t* wide);

#endif
