#include "platform/directories.h"

#include <direct.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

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
