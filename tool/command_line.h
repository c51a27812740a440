// The command line as ranking-tool reads it: UTF-8 arguments on every system,
// and what a Windows user types taken the way Windows programs take it.
#pragma once

#include <string>
#include <vector>

// A whole number as the options take it: decimal digits with an optional sign
// in front, and nothing else, so "010" is ten (never octal) and "0x1", "1e1",
// "+-3" or "" are no number. Empty when `text` is one from `low` to `high`,
// with `value` set; else why not, for a usage error.
std::string decimal_number(const std::string& text, long long low, long long high,
                           long long& value);

// Turns Windows' "/?" into "--help", anywhere on the line: no Windows path
// can hold "?". For Windows only.
void take_windows_help(std::vector<std::string>& arguments);

// The directory named by `argument` once a last '"' is taken off: a batch
// file's "%~dp0" ends in a backslash, which escapes the closing quote, so the
// quote comes along. No Windows name holds '"'. For Windows only.
std::string directory_from_windows_argument(std::string argument);

#ifdef _WIN32
// The arguments of wmain, argv[0] too, as UTF-8.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv);
#endif
