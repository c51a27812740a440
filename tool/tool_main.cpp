// ranking-tool: looks at, checks, repairs and edits the ranking of a game directory.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <any>
#include <array>
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/directories.h"
#include "ranking_version.h"
#include "textfiles/name_text.h"
#include "tool/command_line.h"
#include "tool/commands.h"

namespace {

// Scripts read 1 as "nothing changed" and may try again: a change that was
// saved must not look like that when only its report was lost.
constexpr int kExitSavedUnreported = 3;

// The whole story once, at the top; each command's --help keeps to what its
// line needs.
constexpr const char* kFooter = to_translate(
    "DIR is the game directory, holding rkg.s and data/dump.s (default: the current one).\n"
    "Names are shown as they are when they are valid UTF-8; any other name is read as\n"
    "Windows-1252, the code page a Windows game writes by default.\n"
    "Every change is made under the lock that runs take, and keeps the old rkg.s as\n"
    "rkg.s.bak (see undo).\n"
    "Exit codes: 0 success; 1 a file refused or missing, init finding an rkg.s, a change\n"
    "refused (nothing changed), or a repair that could not be done; 2 a usage error;\n"
    "3 the change was saved, but its report could not be written.\n"
    "ranking-tool COMMAND --help shows the options of a command.");

constexpr const char* kCommandFooter = to_translate(
    "DIR is the game directory, holding rkg.s and data/dump.s (default: the current one).\n"
    "Exit codes: 0 success; 1 a file refused or missing, or a change refused (nothing\n"
    "changed); 2 a usage error; 3 the change was saved, but its report could not be written.");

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

// CLI11's own words in its help, in `language`.
void label_help(CLI::App& app, Language language) {
    auto formatter = app.get_formatter();
    formatter->label("Usage", translated(language, "Usage"));
    formatter->label("OPTIONS", translated(language, "OPTIONS"));
    formatter->label("SUBCOMMAND", translated(language, "COMMAND"));
    formatter->label("Positionals", translated(language, "Arguments"));
    formatter->label("REQUIRED", translated(language, "REQUIRED"));
    formatter->label("Needs", translated(language, "Needs"));
    formatter->label("Excludes", translated(language, "Excludes"));
    formatter->label("TEXT", translated(language, "TEXT"));
}

void describe(CLI::App& app, CommandOptions& options, Language language,
              std::string& language_option) {
    label_help(app, language);
    // Set before any option is added: the commands copy both.
    app.option_defaults()->group(translated(language, "Options"));
    app.set_help_flag("-h,--help", translated(language, "Print this help and exit"));
    app.footer(translated(language, kFooter));
    app.add_option("--lang", language_option,
                   translated(language,
                              "The language of the messages: en or es (default: RANKING_LANG, "
                              "then the user's language)"));
    app.fallthrough();
    app.set_version_flag("--version", std::string("ranking-tool ") + kRankingVersion,
                         translated(language, "Print the version and exit"));
    app.require_subcommand(0, 1);
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        CLI::App* command = app.add_subcommand(kCommands[i].name);
        command->group(translated(language, "Commands"));
        // A command makes its --help before it copies the group of options.
        command->get_help_ptr()->group(translated(language, "Options"));
        // Before the command's own options: a command may say more.
        command->footer(translated(language, kCommandFooter));
        kCommands[i].add_options(*command, options[i], language);
    }
}

// "show, check, ..., history".
std::string command_list() {
    std::string list;
    for (const ToolCommand& command : kCommands)
        list += (list.empty() ? "" : ", ") + std::string(command.name);
    return list;
}

std::string with_help_hint(const std::string& fault, Language language) {
    return fault + "\n" + translated(language, "Run with --help for more information.") + "\n";
}

int run_command(const CLI::App& app, const CommandOptions& options, ToolOutput& output) {
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        if (app.got_subcommand(kCommands[i].name)) return kCommands[i].run(options[i], output);
    }
    output.err += with_help_hint(
        say(output.language, "A command is required: {1}", {command_list()}), output.language);
    return kExitUsage;
}

// ---- CLI11's faults in our words ----

// Edits needed to turn `a` into `b`, letters compared without their case.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The command `typed` was most likely meant as ("shwo": "show"); null when
// none is near.
const char* nearest_command(const std::string& typed) {
    const char* nearest = nullptr;
    std::size_t best = 3;
    for (const ToolCommand& command : kCommands) {
        std::size_t distance = edit_distance(typed, command.name);
        if (distance < best) {
            best = distance;
            nearest = command.name;
        }
    }
    return nearest;
}

std::string unknown_command_text(const std::string& typed, Language language) {
    std::string shown = name_for_line(typed.c_str(), 0);
    const char* nearest = nearest_command(typed);
    std::string fault =
        nearest != nullptr
            ? say(language, "unknown command \"{1}\"; did you mean {2}?", {shown, nearest})
            : say(language, "unknown command \"{1}\"", {shown});
    return fault + "\n" + say(language, "The commands are: {1}", {command_list()});
}

// The commands other than `given` that take the option `name`.
std::string commands_taking(const CLI::App& app, const std::string& name, const CLI::App* given) {
    std::string list;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command == given || command->get_option_no_throw(name) == nullptr) continue;
        list += (list.empty() ? "" : ", ") + command->get_name();
    }
    return list;
}

// An argument CLI11 found no place for: an unknown command, an option the
// command does not take, or one argument too many.
std::string extra_argument_text(const CLI::App& app, Language language) {
    std::vector<std::string> extras = app.remaining(true);
    if (extras.empty()) return translated(language, "an argument is not expected");
    const std::string& extra = extras.front();
    std::vector<CLI::App*> given = app.get_subcommands();
    const CLI::App* command = given.empty() ? nullptr : given.front();
    std::string shown = name_for_line(extra.c_str(), 0);
    bool option = extra.size() > 1 && extra[0] == '-';
    if (!option) {
        if (command == nullptr) return unknown_command_text(extra, language);
        return say(language, "{1}: the argument \"{2}\" is one too many",
                   {command->get_name(), shown});
    }
    std::string where = command == nullptr ? "ranking-tool" : command->get_name();
    std::string name = extra.substr(0, extra.find('='));
    std::string others = commands_taking(app, name, command);
    if (others.empty()) return say(language, "\"{1}\" is not an option of {2}", {shown, where});
    return say(language, "\"{1}\" is not an option of {2}; it is one of {3}",
               {shown, where, others});
}

// The text of `message` before `separator`, and after it in `rest`; false
// when it holds no `separator`.
bool split_at(const std::string& message, const char* separator, std::string& first,
              std::string& rest) {
    std::size_t at = message.find(separator);
    if (at == std::string::npos) return false;
    first = message.substr(0, at);
    rest = message.substr(at + std::char_traits<char>::length(separator));
    return true;
}

bool ends_with(const std::string& text, const char* end) {
    std::size_t n = std::char_traits<char>::length(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// CLI11 says its faults in English only: each kind is said again from the
// names its message holds, and a message of an unknown shape is quoted.
std::string parse_fault_text(const CLI::App& app, const CLI::ParseError& error, Language language) {
    std::string message = error.what();
    std::string first;
    std::string rest;
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr)
        return extra_argument_text(app, language);
    // Our own checks say their faults in the user's words already.
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) return message;
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr &&
        ends_with(message, " is required"))
        return say(
            language, "{1} is required",
            {message.substr(0, message.size() - std::char_traits<char>::length(" is required"))});
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr &&
        ends_with(message, " missing") && split_at(message, ": ", first, rest))
        return say(language, "{1} needs a value", {first});
    if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr &&
        split_at(message, " excludes ", first, rest))
        return say(language, "{1} cannot be given with {2}", {first, rest});
    if (dynamic_cast<const CLI::RequiresError*>(&error) != nullptr &&
        split_at(message, " requires ", first, rest))
        return say(language, "{1} needs {2}", {first, rest});
    if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr &&
        split_at(message, "Could not convert: ", first, rest) && split_at(rest, " = ", first, rest))
        return say(language, "{1}: \"{2}\" is not a value it takes", {first, rest});
    return say(language, "the command line is not understood: {1}", {message});
}

bool write_all(const std::string& text, std::FILE* stream) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// CLI11 reports a usage error, and asks for help or the version, by throwing.
int parse_and_run(const std::vector<std::string>& arguments, Language language) {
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
    } catch (const CLI::Success& asked) {
        return app.exit(asked) == 0 ? kExitSuccess : kExitUsage;
    } catch (const CLI::ParseError& error) {
        write_all(with_help_hint(parse_fault_text(app, error, language), language), stderr);
        return kExitUsage;
    }
    ToolOutput output;
    output.language = language;
    int status = run_command(app, options, output);
    if (output.out_is_bytes) standard_output_binary();
    bool written = write_all(output.out, stdout) && std::fflush(stdout) == 0;
    write_all(output.err, stderr);
    if (!written) {
        write_all(translated(language, "ranking-tool: cannot write to standard output\n"), stderr);
        if (!output.changed_files) return kExitRefused;
        write_all(translated(language,
                             "ranking-tool: the change was saved, but its report could not be "
                             "written\n"),
                  stderr);
        return kExitSavedUnreported;
    }
    return status;
}

// The language of the messages, from --lang, RANKING_LANG or the user's;
// false, with `language` the one to say so in, when --lang names none.
bool language_of_line(const std::vector<std::string>& arguments, Language& language) {
    const char* option = language_argument(arguments);
    bool known = chosen_language(option, language);
    if (!known) chosen_language(nullptr, language);
    if (!open_catalogue(language)) language = Language::English;
    return known;
}

// A double-click gives no DIR: the game folder is where the program was
// dropped, else where Explorer started it.
std::vector<std::string> explorer_arguments(const std::string& program) {
    std::vector<std::string> arguments = {program, "show"};
    std::string folder = program_folder();
    if (!folder.empty() && path_exists(join_path(folder, "rkg.s"))) arguments.push_back(folder);
    return arguments;
}

int tool_main(std::vector<std::string> arguments) {
    ConsoleCodePage console = console_begin();
    int status = kExitRefused;
    Language language = Language::English;
    // Started by a double-click, the window would close before a word of
    // the usage could be read: the ranking it shows is what was wanted.
    bool from_explorer = arguments.size() == 1 && started_from_explorer();
    if (from_explorer) arguments = explorer_arguments(arguments[0]);
    try {
        if (language_of_line(arguments, language)) {
            status = parse_and_run(arguments, language);
        } else {
            std::string given = name_for_line(language_argument(arguments), 0);
            write_all(with_help_hint(say(language,
                                         "--lang: \"{1}\" is not a language of ranking-tool; "
                                         "give en or es",
                                         {given}),
                                     language),
                      stderr);
            status = kExitUsage;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ranking-tool: %s\n", error.what());
    }
    if (from_explorer) wait_for_key(translated(language, "Press a key to close"));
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
