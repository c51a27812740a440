// The commands of ranking-tool, one file each. A command adds its options
// to its CLI11 subcommand, bound to a record of its own that it keeps in the
// slot it is handed; once the line is parsed, it runs on that record, fills
// `output` and returns the exit code.
#pragma once

#include <any>
#include <string>

#include "platform/message_catalog.h"

namespace CLI {
class App;
}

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
    // what the messages are said in; `out` of --json, CSV and the page's
    // data never changes with it
    Language language = Language::English;
};

// The slot must stay where it is from the options' adding to the run: the
// options are bound to the record inside it.
using AddOptions = void (*)(CLI::App& command, std::any& options, Language language);
using RunCommand = int (*)(const std::any& options, ToolOutput& output);

// What adds each command's options, and what runs it; each command's own
// file says what it does: tool/show_command.cpp, ..., repair.cpp.
void add_show_options(CLI::App& command, std::any& options, Language language);
void add_check_options(CLI::App& command, std::any& options, Language language);
void add_init_options(CLI::App& command, std::any& options, Language language);
void add_repair_options(CLI::App& command, std::any& options, Language language);
void add_remove_options(CLI::App& command, std::any& options, Language language);
void add_reset_options(CLI::App& command, std::any& options, Language language);
void add_rename_options(CLI::App& command, std::any& options, Language language);
void add_merge_options(CLI::App& command, std::any& options, Language language);
void add_import_options(CLI::App& command, std::any& options, Language language);
void add_undo_options(CLI::App& command, std::any& options, Language language);
void add_history_options(CLI::App& command, std::any& options, Language language);

int run_show(const std::any& options, ToolOutput& output);
int run_check(const std::any& options, ToolOutput& output);
int run_init(const std::any& options, ToolOutput& output);
int run_repair(const std::any& options, ToolOutput& output);
int run_remove(const std::any& options, ToolOutput& output);
int run_reset(const std::any& options, ToolOutput& output);
int run_rename(const std::any& options, ToolOutput& output);
int run_merge(const std::any& options, ToolOutput& output);
int run_import(const std::any& options, ToolOutput& output);
int run_undo(const std::any& options, ToolOutput& output);
int run_history(const std::any& options, ToolOutput& output);
