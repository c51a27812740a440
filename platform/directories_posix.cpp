/*
 * Implements path queries and directory creation directly on POSIX calls, keeping no state between
 * calls.
 */
#include "platform/directories.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

DirectoryName describe_directory(const std::string& dir) {
    const char* name = dir.empty() ? "." : dir.c_str();
    // Given a null buffer, realpath allocates its result with malloc, so free must release it.
    std::unique_ptr<char, void (*)(void*)> resolved(realpath(name, nullptr), std::free);
    if (resolved == nullptr || !is_directory(resolved.get())) return {name, false};
    return {resolved.get(), true};
}

std::string join_path(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    // The root gains no second separator: "/" and "a" give "/a".
    if (dir.back() == kPathSeparator) return dir + name;
    return dir + kPathSeparator + name;
}

bool path_exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool make_directory(const std::string& path, std::string& reason) {
    // The umask narrows 0777: under 022 the directory gets 0755.
    if (mkdir(path.c_str(), 0777) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

void console_begin() {}

void console_end() {}

// POSIX output translates no line endings, so there is no mode to switch.
void standard_output_binary() {}
