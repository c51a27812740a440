#include "tool/command_line.h"

#include "textfiles/name_text.h"

#ifdef _WIN32
#include "platform/utf8_windows.h"
#endif

std::string decimal_number(const std::string& text, long long low, long long high,
                           long long& value) {
    std::string shown = "\"" + name_for_line(text.c_str(), 0) + "\"";
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos)
        return shown + " is not a whole number in decimal digits";
    bool negative = text[0] == '-';
    // Built on the side of its sign, so that the lowest long long fits too.
    long long number = 0;
    bool in_range = true;
    for (std::size_t i = at; i < text.size() && in_range; ++i) {
        int digit = text[i] - '0';
        if (negative) {
            in_range = number >= (low + digit) / 10 && number * 10 - digit >= low;
            if (in_range) number = number * 10 - digit;
        } else {
            in_range = number <= (high - digit) / 10 && number * 10 + digit <= high;
            if (in_range) number = number * 10 + digit;
        }
    }
    if (!in_range || number < low || number > high)
        return shown + " is out of range: from " + std::to_string(low) + " to " +
               std::to_string(high);
    value = number;
    return "";
}

void take_windows_help(std::vector<std::string>& arguments) {
    for (std::string& argument : arguments) {
        if (argument == "/?") argument = "--help";
    }
}

std::string directory_from_windows_argument(std::string argument) {
    if (!argument.empty() && argument.back() == '"') argument.pop_back();
    return argument;
}

#ifdef _WIN32
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(narrow(argv[i]));
    return arguments;
}
#endif

CLI::Option* add_directory(CLI::App& command, const char* name, std::string& dir,
                           const char* help) {
    CLI::Option* option = command.add_option(name, dir, help);
#ifdef _WIN32
    option->transform(directory_from_windows_argument);
#endif
    return option;
}

CLI::Option* add_game_directory(CLI::App& command, std::string& dir) {
    return add_directory(command, "DIR", dir, "The game directory (default: the current one)");
}

CLI::Option* add_dry_run(CLI::App& command, bool& dry_run, const char* help) {
    return command.add_flag("--dry-run", dry_run, help);
}

CLI::Option* add_edit_dry_run(CLI::App& command, bool& dry_run) {
    return add_dry_run(command, dry_run, "Print what would change; write nothing");
}

void add_edit_arguments(CLI::App& command, std::string& dir, bool& dry_run) {
    add_game_directory(command, dir);
    add_edit_dry_run(command, dry_run);
}

CLI::Option* add_table(CLI::App& command, std::string& table) {
    return command.add_option("--table", table, "standard or non-standard")
        ->check(CLI::IsMember({"standard", "non-standard"}));
}

CLI::Option* add_category(CLI::App& command, std::string& category) {
    return command.add_option("--category", category, "A category, matched as a run matches it");
}

// The transform hands CLI11 the plain digits.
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

TableKind table_kind(const std::string& table) {
    return table == "non-standard" ? TableKind::NonStandard : TableKind::Standard;
}
