// The looking commands of ranking-tool and what the others share. Each
// takes the game directory as the user gave it (empty for the current one),
// fills `output` and returns the exit code.
#pragma once

#include <string>

#include "tool/game_files.h"

constexpr int kExitSuccess = 0;
constexpr int kExitRefused = 1;  // a file refused or missing, a change refused, ...
constexpr int kExitUsage = 2;

struct ToolOutput {
    std::string out;  // results: standard output
    std::string err;  // messages and errors: standard error
    // `out` goes out as it is, its line ends untouched (CSV)
    bool out_is_bytes = false;
    // the command changed files: a report lost on the way out must not then
    // exit as if nothing changed
    bool changed_files = false;
};

// Both tables of rkg.s, as a text table or (json) one JSON document.
int show_command(const std::string& dir, bool json, ToolOutput& output);

// Loads rkg.s and data/dump.s as a run would, without waiting, and says what
// the next run would do; or the first refusal.
int check_command(const std::string& dir, ToolOutput& output);

// Makes the folder the game writes its result into when it is missing (with
// dry_run, only says it would). False when something else has its name or it
// cannot be made; `output` says so.
bool ensure_data_folder(const GameDirectory& dir, bool dry_run, ToolOutput& output);

// Writes an empty rkg.s, and makes data/ when missing; never replaces an
// rkg.s.
int init_command(const std::string& dir, ToolOutput& output);
