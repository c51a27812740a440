// ranking-tool: looks at, checks, repairs and edits the ranking of a game directory.
#include <CLI/CLI.hpp>
#include <any>
#include <array>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/console.h"
#include "ranking_version.h"
#include "tool/command_line.h"
#include "tool/commands.h"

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

// The commands, in the order --help lists them.
struct ToolCommand {
    const char* name;
    AddOptions add_options;
    RunCommand run;
};

const ToolCommand kCommands[] = {
    {"show", add_show_options, run_show},          {"check", add_check_options, run_check},
    {"init", add_init_options, run_init},          {"repair", add_repair_options, run_repair},
    {"remove", add_remove_options, run_remove},    {"reset", add_reset_options, run_reset},
    {"rename", add_rename_options, run_rename},    {"merge", add_merge_options, run_merge},
    {"import", add_import_options, run_import},    {"undo", add_undo_options, run_undo},
    {"history", add_history_options, run_history},
};

constexpr std::size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

// Each command's options, bound to the record in its slot.
using CommandOptions = std::array<std::any, kCommandCount>;

// The value of the line's --lang (as "--lang X" or "--lang=X"), wherever it
// stands: the help and every message depend on it, so it is read before the
// line is parsed. Null when there is none.
const char* language_argument(const std::vector<std::string>& arguments) {
    const char* value = nullptr;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") break;
        if (argument == "--lang" && i + 1 < arguments.size()) value = arguments[i + 1].c_str();
        if (argument.rfind("--lang=", 0) == 0) value = argument.c_str() + 7;
    }
    return value;
}

void describe(CLI::App& app, CommandOptions& options, Language language,
              std::string& language_option) {
    app.footer(translated(language, kFooter));
    app.add_option("--lang", language_option,
                   translated(language,
                              "The language of the messages: en or es (default: RANKING_LANG, "
                              "then the user's language)"));
    app.fallthrough();
    app.set_version_flag("--version", std::string("ranking-tool ") + kRankingVersion,
                         "Print the version and exit");
    app.require_subcommand(0, 1);
    for (std::size_t i = 0; i < kCommandCount; ++i)
        kCommands[i].add_options(*app.add_subcommand(kCommands[i].name), options[i], language);
}

int run_command(const CLI::App& app, const CommandOptions& options, ToolOutput& output) {
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        if (app.got_subcommand(kCommands[i].name)) return kCommands[i].run(options[i], output);
    }
    output.err +=
        "A command is required: show, check, init, repair, remove, reset, rename, merge, import, "
        "undo or history\nRun with --help for more information.\n";
    return kExitUsage;
}

bool write_all(const std::string& text, std::FILE* stream) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// CLI11 reports a usage error, and asks for help or the version, by throwing.
int parse_and_run(const std::vector<std::string>& arguments) {
    Language language = Language::English;
    if (!chosen_language(language_argument(arguments), language)) {
        std::fputs("ranking-tool: --lang takes en or es\n", stderr);
        return kExitUsage;
    }
    if (!open_catalogue(language)) language = Language::English;
    CLI::App app(translated(language,
                            "Looks at, checks, repairs and edits the ranking of a game directory."),
                 "ranking-tool");
    // Options are -x and --long on every system, so that a DIR such as
    // "/games/x" is a path on Windows too. Before any subcommand: they copy it.
    app.allow_windows_style_options(false);
    CommandOptions options;
    std::string language_option;
    describe(app, options, language, language_option);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
    }
    ToolOutput output;
    output.language = language;
    int status = run_command(app, options, output);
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
