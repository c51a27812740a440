#include "platform/file_system.h"

#include <windows.h>

#include <string>

#include "platform/utf8_windows.h"

namespace {

bool is_slash(char c) {
    return c == '\\' || c == '/';
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True when `path` holds `word` at `at`, letters without case, either slash
// for a backslash of `word`.
bool holds_at(const std::string& path, std::size_t at, const char* word) {
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= path.size()) return false;
        char c = path[at + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        bool same = word[i] == '\\' ? is_slash(c) : c == word[i];
        if (!same) return false;
    }
    return true;
}

// The first `count` components of `path` from `start`, each with a
// backslash after it: "server\share\"; empty when one is missing.
std::string components(const std::string& path, std::size_t start, int count) {
    std::string taken;
    std::size_t at = start;
    for (int i = 0; i < count; ++i) {
        std::size_t end = at;
        while (end < path.size() && !is_slash(path[end]))
            ++end;
        if (end == at) return std::string();
        taken += path.substr(at, end - at) + '\\';
        at = end + 1;
    }
    return taken;
}

std::string letter_root(char letter) {
    return std::string(1, letter) + ":\\";
}

// After "\\?\" or "\\.\", which turn off the system's reading of the rest.
std::string prefixed_root(const std::string& path) {
    if (holds_at(path, 4, "UNC\\")) {
        std::string share = components(path, 8, 2);
        return share.empty() ? share : "\\\\" + share;
    }
    if (path.size() >= 6 && is_letter(path[4]) && path[5] == ':') return letter_root(path[4]);
    if (path[2] == '?' && holds_at(path, 4, "VOLUME{")) {
        std::string volume = components(path, 4, 1);
        return volume.empty() ? volume : "\\\\?\\" + volume;
    }
    return std::string();
}

bool is_share_root(const std::string& root) {
    return root.size() > 2 && root[0] == '\\' && root[1] == '\\' && root[2] != '?';
}

}  // namespace

std::string drive_root(const std::string& path) {
    if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') return letter_root(path[0]);
    if (path.size() < 3 || !is_slash(path[0]) || !is_slash(path[1])) return std::string();
    if ((path[2] == '?' || path[2] == '.') && path.size() > 3 && is_slash(path[3]))
        return prefixed_root(path);
    std::string share = components(path, 2, 2);
    return share.empty() ? share : "\\\\" + share;
}

FileSystemDescription file_system_from_drive(const std::string& path, unsigned drive_type) {
    std::string root = drive_root(path);
    std::string shown = root.empty() ? root : root.substr(0, root.size() - 1);
    // Even a share of this machine goes through the network redirector.
    if (is_share_root(root)) return {FileSystemKind::Network, shown};
    switch (drive_type) {
        case DRIVE_REMOTE:
            return {FileSystemKind::Network,
                    shown.empty() ? "network drive" : "network drive " + shown};
        case DRIVE_FIXED:
        case DRIVE_REMOVABLE:
        case DRIVE_CDROM:
        case DRIVE_RAMDISK:
            return {FileSystemKind::Local, std::string()};
        default:
            return {FileSystemKind::Unknown, std::string()};
    }
}

FileSystemDescription describe_file_system(const char* path) {
    std::wstring wide = widen(path);
    if (wide.empty() || GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES)
        return {FileSystemKind::Unknown, std::string()};
    std::string root = drive_root(path);
    bool device = is_slash(path[0]) && is_slash(path[1]);
    if (root.empty() && device) return {FileSystemKind::Unknown, std::string()};
    // No root in the path: it lies on the current directory's drive.
    UINT drive_type = root.empty() ? GetDriveTypeW(nullptr) : GetDriveTypeW(widen(root).c_str());
    return file_system_from_drive(path, drive_type);
}
