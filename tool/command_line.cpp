#include "tool/command_line.h"

#ifdef _WIN32
#include "platform/utf8_windows.h"
#endif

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
