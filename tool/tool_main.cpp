// ranking-tool: looks at, checks and starts the ranking of a game directory.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/console.h"
#include "ranking_version.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/repair.h"

namespace {

constexpr const char* kFooter =
    "DIR is the game directory, holding rkg.s and data/dump.s (default: the current one).\n"
    "Names are bytes, in whatever code page the game writes: a name that is valid UTF-8 is\n"
    "shown as it is, and so is one cut at its field's length (39 bytes for a player, 31 for\n"
    "a category) in the middle of a character, with U+FFFD for that character; any other is\n"
    "read as Windows-1252 (its five undefined bytes as the same code points, as in Latin-1).\n"
    "Exit codes: 0 success; 1 a file refused or missing, or init finding an rkg.s; 2 a usage\n"
    "error.";

enum class Command { None, Show, Check, Init, Repair };

struct Request {
    Command command = Command::None;
    std::string dir;
    bool json = false;
    bool dry_run = false;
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

void describe(CLI::App& app, Request& request) {
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("ranking-tool ") + kRankingVersion,
                         "Print the version and exit");
    app.require_subcommand(0, 1);
    CLI::App* show = add_command(app, request, Command::Show, "show",
                                 "Print both tables of rkg.s: table, category, rank, player, "
                                 "score, in file order");
    show->add_flag("--json", request.json,
                   "Print one JSON document instead: each table a list of categories with "
                   "their name and entries (player, score), best first");
    add_command(app, request, Command::Check, "check",
                "Load rkg.s and data/dump.s as the next run will, and say what it would do, "
                "or what is wrong and where");
    add_command(app, request, Command::Init, "init",
                "Write an empty rkg.s (and make data/ when missing); never replaces an rkg.s");
    CLI::App* repair = add_command(app, request, Command::Repair, "repair",
                                   "Mend a refused rkg.s from what still reads of it (the old "
                                   "file kept as rkg.s.broken) and enter the results waiting in "
                                   "rkg.s.pending");
    repair->add_flag("--dry-run", request.dry_run, "Say what repair would do; change nothing");
}

int run_command(const Request& request, ToolOutput& output) {
    switch (request.command) {
        case Command::Show:
            return show_command(request.dir, request.json, output);
        case Command::Check:
            return check_command(request.dir, output);
        case Command::Init:
            return init_command(request.dir, output);
        case Command::Repair:
            return repair_command(request.dir, request.dry_run, output);
        case Command::None:
            break;
    }
    output.err +=
        "A command is required: show, check, init or repair\nRun with --help for more "
        "information.\n";
    return kExitUsage;
}

bool write_all(const std::string& text, std::FILE* stream) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// CLI11 reports a usage error, and asks for help or the version, by throwing.
int parse_and_run(const std::vector<std::string>& arguments) {
    CLI::App app("Looks at, checks and starts the ranking of a game directory.", "ranking-tool");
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
    bool written = write_all(output.out, stdout) && std::fflush(stdout) == 0;
    write_all(output.err, stderr);
    if (!written) {
        std::fputs("ranking-tool: cannot write to standard output\n", stderr);
        return kExitRefused;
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
