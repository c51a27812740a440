// The three commands of ranking-tool. Each takes the game directory as the
// user gave it (empty for the current one), fills `output` and returns the
// exit code.
#pragma once

#include <string>

constexpr int kExitSuccess = 0;
constexpr int kExitRefused = 1;  // a file refused or missing, or init finding an rkg.s
constexpr int kExitUsage = 2;

struct ToolOutput {
    std::string out;  // results: standard output
    std::string err;  // messages and errors: standard error
    // `out` goes out as it is, its line ends untouched (CSV)
    bool out_is_bytes = false;
};

// Both tables of rkg.s, as a text table or (json) one JSON document.
int show_command(const std::string& dir, bool json, ToolOutput& output);

// Loads rkg.s and data/dump.s as a run would, without waiting, and says what
// the next run would do; or the first refusal.
int check_command(const std::string& dir, ToolOutput& output);

// Writes an empty rkg.s, and makes data/ when missing; never replaces an
// rkg.s.
int init_command(const std::string& dir, ToolOutput& output);
