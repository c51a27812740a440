#include "platform/directories.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The console's output code page before the tool set UTF-8; 0 when unchanged.
UINT g_old_output_code_page = 0;

DWORD attributes_of(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

}  // namespace

DirectoryName describe_directory(const std::string& dir) {
    const char* name = dir.empty() ? "." : dir.c_str();
    if (!is_directory(name)) return {name, false};
    char full[MAX_PATH];
    if (_fullpath(full, name, sizeof full) == nullptr) return {name, true};
    return {full, true};
}

// Either separator ends a directory name on Windows.
std::string join_path(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    if (dir.back() == '\\' || dir.back() == '/') return dir + name;
    return dir + kPathSeparator + name;
}

bool path_exists(const std::string& path) {
    return attributes_of(path) != INVALID_FILE_ATTRIBUTES;
}

bool is_directory(const std::string& path) {
    DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool make_directory(const std::string& path, std::string& reason) {
    if (_mkdir(path.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

// Names are written as UTF-8; a console left in its OEM code page would show
// them garbled.
void console_begin() {
    UINT current = GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        g_old_output_code_page = current;
}

void console_end() {
    if (g_old_output_code_page != 0) SetConsoleOutputCP(g_old_output_code_page);
}

void standard_output_binary() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
