#include "platform/directories.h"

#include <direct.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/utf8_windows.h"

namespace {

// A path that is no UTF-8 widens to nothing, which names no file.
DWORD attributes_of(const std::string& path) {
    return GetFileAttributesW(widen(path).c_str());
}

// The absolute form of `path`; empty when there is none.
std::wstring full_path_of(const std::wstring& path) {
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring full(needed, L'\0');
    DWORD written = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
    if (written == 0 || written >= needed) return std::wstring();
    full.resize(written);
    return full;
}

}  // namespace

DirectoryName describe_directory(const std::string& dir) {
    std::string name = dir.empty() ? "." : dir;
    if (!is_directory(name)) return {name, false};
    std::wstring full = full_path_of(widen(name));
    if (full.empty()) return {name, true};
    return {narrow(full.c_str()), true};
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
    if (_wmkdir(widen(path).c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

bool directory_takes_new_files(const std::string& dir) {
    std::wstring probe = widen(join_path(dir.empty() ? "." : dir, "rkg.s.probe-"));
    if (probe.empty()) return true;
    probe += std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    DWORD error = GetLastError();
    return error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT;
}

// A 32-bit program sees the 32-bit folder as ProgramFiles, and the other one
// as ProgramW6432; a 64-bit one the other one as ProgramFiles(x86).
std::vector<std::string> program_files_folders() {
    std::vector<std::string> folders;
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
        wchar_t value[MAX_PATH];
        DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
        if (length > 0 && length < MAX_PATH) folders.push_back(narrow(value));
    }
    return folders;
}
