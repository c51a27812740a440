// The command line as ranking-tool reads it: UTF-8 arguments on every system,
// what a Windows user types taken the way Windows programs take it, and the
// options that several commands share, each built in one place.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "core/ranking_state.h"
#include "platform/message_catalog.h"

// A whole number as the options take it: decimal digits with an optional sign
// in front, and nothing else, so "010" is ten (never octal) and "0x1", "1e1",
// "+-3" or "" are no number. Empty when `text` is one from `low` to `high`,
// with `value` set; else why not, in `language`, for a usage error.
std::string decimal_number(Language language, const std::string& text, long long low,
                           long long high, long long& value);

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

// The positional `name` (DIR, OTHER_DIR) of a directory, into `dir`; on
// Windows taken through directory_from_windows_argument. Every directory of
// the command line is added by this.
CLI::Option* add_directory(CLI::App& command, const char* name, std::string& dir, const char* help);

// The helpers below say their help texts, and the faults they find, in
// `language`.

// DIR, the game directory, optional: empty for the current one.
CLI::Option* add_game_directory(CLI::App& command, std::string& dir, Language language);

// --dry-run, with its help `help`.
CLI::Option* add_dry_run(CLI::App& command, bool& dry_run, const char* help);

// The --dry-run of the edits: they print what would change.
CLI::Option* add_edit_dry_run(CLI::App& command, bool& dry_run, Language language);

// What every edit takes: DIR, then --dry-run.
void add_edit_arguments(CLI::App& command, std::string& dir, bool& dry_run, Language language);

// --table, standard or non-standard; empty when not given. Any other value
// is a usage error.
CLI::Option* add_table(CLI::App& command, std::string& table, Language language);

// --category, matched as a run matches it; empty when not given.
CLI::Option* add_category(CLI::App& command, std::string& category, Language language);

// A number of the command line, read by decimal_number from `low` to `high`
// (CLI11 alone would read "010" as octal); `name` names the range in help.
CLI::Validator decimal_range(Language language, long long low, long long high, const char* name);

// The table a --table value names: the non-standard one for "non-standard",
// else the standard one.
TableKind table_kind(const std::string& table);
