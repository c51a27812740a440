// ranking-tool: looks at, checks, repairs and edits the ranking of a game directory.
#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/console.h"
#include "ranking_version.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/edit_commands.h"
#include "tool/ranking_export.h"
#include "tool/repair.h"

namespace {

// Scripts read 1 as "nothing changed" and may try again: a change that was
// saved must not look like that when only its report was lost.
constexpr int kExitSavedUnreported = 3;

constexpr const char* kFooter =
    "DIR is the game directory, holding rkg.s and data/dump.s (default: the current one).\n"
    "Names are bytes, in whatever code page the game writes: a name that is valid UTF-8 is\n"
    "shown as it is, and so is one cut at its field's length (39 bytes for a player, 31 for\n"
    "a category) in the middle of a character, with U+FFFD for that character; any other is\n"
    "read as Windows-1252 (its five undefined bytes as the same code points, as in Latin-1).\n"
    "Exit codes: 0 success; 1 a file refused or missing, init finding an rkg.s, a change\n"
    "refused (nothing changed), or a repair that could not be done; 2 a usage error;\n"
    "3 the change was saved, but its report could not be written.\n"
    "Every change is made under the lock that runs take, and keeps the old rkg.s as rkg.s.bak\n"
    "(see undo).";

enum class Command { None, Show, Check, Init, Repair, Remove, Reset, Rename, Merge, Import, Undo };

struct Request {
    Command command = Command::None;
    std::string dir;
    bool json = false;
    bool dry_run = false;
    bool csv = false;
    bool html = false;
    EditArguments edit;
};

// DIR, as a user or a batch file gives it.
CLI::Option* add_directory_option(CLI::App& command, std::string& dir) {
    CLI::Option* option =
        command.add_option("DIR", dir, "The game directory (default: the current one)");
#ifdef _WIN32
    option->transform(directory_from_windows_argument);
#endif
    return option;
}

CLI::App* add_command(CLI::App& app, Request& request, Command command, const char* name,
                      const char* description) {
    CLI::App* sub = app.add_subcommand(name, description);
    add_directory_option(*sub, request.dir);
    sub->callback([&request, command] { request.command = command; });
    return sub;
}

// A command that writes: --dry-run, and its FIRST argument (OTHER_DIR, FILE)
// before DIR when it has one.
CLI::App* add_writing_command(CLI::App& app, Request& request, Command command, const char* name,
                              const char* description, const char* first = nullptr,
                              std::string* first_value = nullptr, const char* first_help = "") {
    CLI::App* sub = app.add_subcommand(name, description);
    if (first != nullptr) sub->add_option(first, *first_value, first_help)->required();
    sub->add_option("DIR", request.dir, "The game directory (default: the current one)");
    sub->add_flag("--dry-run", request.edit.dry_run, "Print what would change; write nothing");
    sub->callback([&request, command] { request.command = command; });
    return sub;
}

// Every number of the command line is read by decimal_number: CLI11 alone
// would read "010" as octal. The transform hands CLI11 the plain digits.
CLI::Validator decimal_range(long long low, long long high, const char* name) {
    return CLI::Validator(
        [low, high](std::string& input) {
            long long value = 0;
            std::string fault = decimal_number(input, low, high, value);
            if (fault.empty()) input = std::to_string(value);
            return fault;
        },
        name);
}

CLI::Option* add_table(CLI::App* sub, Request& request) {
    return sub->add_option("--table", request.edit.table, "standard or non-standard")
        ->check(CLI::IsMember({"standard", "non-standard"}));
}

void describe_edits(CLI::App& app, Request& request) {
    EditArguments& e = request.edit;
    CLI::App* remove = add_writing_command(
        app, request, Command::Remove, "remove",
        "Remove the entry at --rank of --category in --table (the entries below move up), or "
        "every entry of --player (exact bytes) in the tables and categories given");
    add_table(remove, request);
    remove->add_option("--category", e.category, "A category, matched as a run matches it");
    remove->add_option("--rank", e.rank, "The rank, from 1")
        ->transform(decimal_range(1, INT_MAX, "POSITIVE"));
    remove->add_option("--player", e.player, "A player's name, exact bytes");
    CLI::App* reset = add_writing_command(
        app, request, Command::Reset, "reset",
        "Remove --category of --table with its entries, or every category of the table");
    add_table(reset, request)->required();
    reset->add_option("--category", e.category, "A category, matched as a run matches it");
    CLI::App* rename = add_writing_command(app, request, Command::Rename, "rename",
                                           "Rename --category of --table to --to");
    add_table(rename, request)->required();
    rename->add_option("--category", e.category, "A category, matched as a run matches it")
        ->required();
    rename->add_option("--to", e.to, "The new name: 1 to 31 bytes, no \"$\"")->required();
    CLI::App* merge = add_writing_command(
        app, request, Command::Merge, "merge",
        "Enter every entry of OTHER_DIR's rkg.s into DIR's, as runs enter results; entries "
        "both hold (same player and score) once",
        "OTHER_DIR", &e.other_dir, "The other game directory, whose rkg.s is read only");
    merge->add_flag("--keep-duplicates", e.keep_duplicates,
                    "Enter the entries that both rankings hold too");
    add_writing_command(app, request, Command::Import, "import",
                        "Replace the ranking by FILE (- for standard input), a JSON document "
                        "as show --json prints it",
                        "FILE", &e.file, "The JSON document, or - for standard input");
    CLI::App* undo = add_writing_command(app, request, Command::Undo, "undo",
                                         "Put back the ranking as it was before the last change by "
                                         "ranking-tool (rkg.s.bak); a second undo redoes");
    undo->add_flag("--force", e.force,
                   "Undo also when runs entered results since that change (they leave rkg.s)");
}

void describe(CLI::App& app, Request& request) {
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("ranking-tool ") + kRankingVersion,
                         "Print the version and exit");
    app.require_subcommand(0, 1);
    CLI::App* show = add_command(app, request, Command::Show, "show",
                                 "Print both tables of rkg.s: table, category, rank, player, "
                                 "score, in file order");
    CLI::Option* json =
        show->add_flag("--json", request.json,
                       "Print one JSON document instead: each table a list of categories with "
                       "their name and entries (player, score), best first");
    CLI::Option* csv =
        show->add_flag("--csv", request.csv, "Print CSV (RFC 4180): one row per entry")
            ->excludes(json);
    show->add_flag("--html", request.html, "Print one web page of both tables")
        ->excludes(json)
        ->excludes(csv);
    add_command(app, request, Command::Check, "check",
                "Load rkg.s and data/dump.s as the next run will, and say what it would do, "
                "or what is wrong and where");
    CLI::App* init = add_command(app, request, Command::Init, "init",
                                 "Write an empty rkg.s (and make DIR and data/ when missing); "
                                 "replaces an rkg.s only with --force");
    init->add_flag("--force", request.edit.force,
                   "Replace an existing rkg.s by an empty one (kept as rkg.s.bak)");
    init->add_flag("--dry-run", request.edit.dry_run, "Print what would change; write nothing");
    CLI::App* repair = add_command(app, request, Command::Repair, "repair",
                                   "Mend a refused rkg.s from what still reads of it (the old "
                                   "file kept as rkg.s.broken) and enter the results waiting in "
                                   "rkg.s.pending");
    repair->add_flag("--dry-run", request.dry_run, "Say what repair would do; change nothing");
    describe_edits(app, request);
}

int run_command(Request& request, ToolOutput& output) {
    request.edit.dir = request.dir;
    const EditArguments& edit = request.edit;
    switch (request.command) {
        case Command::Show:
            if (request.csv || request.html)
                return export_command(request.dir,
                                      request.csv ? ExportFormat::Csv : ExportFormat::Html, output);
            return show_command(request.dir, request.json, output);
        case Command::Check:
            return check_command(request.dir, output);
        case Command::Init:
            return init_edit_command(edit, output);
        case Command::Repair:
            return repair_command(request.dir, request.dry_run, output);
        case Command::Remove:
            return remove_command(edit, output);
        case Command::Reset:
            return reset_command(edit, output);
        case Command::Rename:
            return rename_command(edit, output);
        case Command::Merge:
            return merge_command(edit, output);
        case Command::Import:
            return import_command(edit, output);
        case Command::Undo:
            return undo_command(edit, output);
        case Command::None:
            break;
    }
    output.err +=
        "A command is required: show, check, init, repair, remove, reset, rename, merge, import "
        "or undo\nRun with --help for more information.\n";
    return kExitUsage;
}

bool write_all(const std::string& text, std::FILE* stream) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// CLI11 reports a usage error, and asks for help or the version, by throwing.
int parse_and_run(const std::vector<std::string>& arguments) {
    CLI::App app("Looks at, checks, repairs and edits the ranking of a game directory.",
                 "ranking-tool");
    // Options are -x and --long on every system, so that a DIR such as
    // "/games/x" is a path on Windows too. Before any subcommand: they copy it.
    app.allow_windows_style_options(false);
    Request request;
    describe(app, request);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
    }
    ToolOutput output;
    int status = run_command(request, output);
    if (output.out_is_bytes) standard_output_binary();
    bool written = write_all(output.out, stdout) && std::fflush(stdout) == 0;
    write_all(output.err, stderr);
    if (!written) {
        std::fputs("ranking-tool: cannot write to standard output\n", stderr);
        if (!output.changed_files) return kExitRefused;
        std::fputs("ranking-tool: the change was saved, but its report could not be written\n",
                   stderr);
        return kExitSavedUnreported;
    }
    return status;
}

int tool_main(const std::vector<std::string>& arguments) {
    ConsoleCodePage console = console_begin();
    int status = kExitRefused;
    try {
        status = parse_and_run(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ranking-tool: %s\n", error.what());
    }
    console_end(console);
    return status;
}

}  // namespace

#ifdef _WIN32
// Windows hands over the command line in UTF-16: wmain (-municode) takes it
// so, whatever the ANSI code page, and the tool goes on in UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments = utf8_arguments(argc, argv);
    take_windows_help(arguments);
    return tool_main(arguments);
}
#else
int main(int argc, char** argv) {
    return tool_main(std::vector<std::string>(argv, argv + argc));
}
#endif
