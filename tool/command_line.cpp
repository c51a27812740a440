/*
 * Turns what the user typed into checked values and declares the options that commands share. The
 * add_ helpers bind an option to the caller's variable, which CLI11 fills while parsing, so that
 * variable must stay in place until then. Whole numbers go through decimal_number, which
 * decimal_range wraps as a validator. An empty string from either means the value is good; any
 * other string is the fault to report.
 */
#include "tool/command_line.h"

#include "textfiles/name_text.h"

#ifdef _WIN32
#include "platform/utf8_windows.h"
#endif

namespace {

// A value of the command line as a message quotes it.
std::string shown_value(const std::string& text) {
    return name_for_line(text.c_str(), 0);
}

}  // namespace

std::string decimal_number(Language language, const std::string& text, long long low,
                           long long high, long long& value) {
    // Skips one sign at most. Empty text and a lone sign both leave `at` equal to the size and are
    // refused next, which is why text[0] can be read below.
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos)
        return say(language, "\"{1}\" is not a whole number in decimal digits",
                   {shown_value(text)});
    bool negative = text[0] == '-';
    // Built on the side of its sign, so that the lowest long long fits too.
    long long number = 0;
    bool in_range = true;
    for (std::size_t i = at; i < text.size() && in_range; ++i) {
        int digit = text[i] - '0';
        if (negative) {
            // The division is tested before number * 10 is formed, so the product cannot overflow.
            // With low -25, "-25" reaches number -2 and digit 5: -2 >= -20 / 10 holds and -25 is
            // taken. For "-26", -19 / 10 is -1, and -2 >= -1 fails.
            in_range = number >= (low + digit) / 10 && number * 10 - digit >= low;
            if (in_range) number = number * 10 - digit;
        } else {
            // The second test is needed because division rounds toward zero: with high 3 and digit
            // 5, (3 - 5) / 10 is 0 and 0 <= 0 passes, but 5 <= 3 does not.
            in_range = number <= (high - digit) / 10 && number * 10 + digit <= high;
            if (in_range) number = number * 10 + digit;
        }
    }
    // The loop holds the number to one bound, the one on the side of its sign. The other is tested
    // here: 5 passes the loop for a range from 10 to 20 and is refused now.
    if (!in_range || number < low || number > high)
        return say(language, "\"{1}\" is out of range: from {2} to {3}",
                   {shown_value(text), std::to_string(low), std::to_string(high)});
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

CLI::Option* add_game_directory(CLI::App& command, std::string& dir, Language language) {
    return add_directory(command, "DIR", dir,
                         translated(language, "The game directory (default: the current one)"));
}

CLI::Option* add_dry_run(CLI::App& command, bool& dry_run, const char* help) {
    return command.add_flag("--dry-run", dry_run, help);
}

CLI::Option* add_edit_dry_run(CLI::App& command, bool& dry_run, Language language) {
    return add_dry_run(command, dry_run,
                       translated(language, "Print what would change; write nothing"));
}

void add_edit_arguments(CLI::App& command, std::string& dir, bool& dry_run, Language language) {
    add_game_directory(command, dir, language);
    add_edit_dry_run(command, dry_run, language);
}

// In our words, not CLI11's "not in {standard,non-standard}".
CLI::Option* add_table(CLI::App& command, std::string& table, Language language) {
    // The lambda runs at parse time, after this function has returned, so it holds `language` by
    // value.
    CLI::Validator table_name(
        [language](std::string& input) -> std::string {
            if (input == "standard" || input == "non-standard") return "";
            return say(language, "\"{1}\" is neither standard nor non-standard",
                       {shown_value(input)});
        },
        "");
    return command.add_option("--table", table, translated(language, "standard or non-standard"))
        ->type_name("standard|non-standard")
        ->check(table_name);
}

CLI::Option* add_category(CLI::App& command, std::string& category, Language language) {
    return command.add_option("--category", category,
                              translated(language, "A category, matched as a run matches it"));
}

// The transform hands CLI11 the plain digits.
CLI::Validator decimal_range(Language language, long long low, long long high, const char* name) {
    return CLI::Validator(
        [language, low, high](std::string& input) {
            long long value = 0;
            std::string fault = decimal_number(language, input, low, high, value);
            if (fault.empty()) input = std::to_string(value);
            return fault;
        },
        name);
}

TableKind table_kind(const std::string& table) {
    // An empty value, for --table not given, also yields Standard. A caller for which that means
    // both tables has to test for empty first.
    return table == "non-standard" ? TableKind::NonStandard : TableKind::Standard;
}
