/*
 * Works out paths as text in fixed buffers supplied by the caller, asking the system only whether
 * a POSIX path is a link and where it leads. A companion file's path is put together from the
 * directory of the resolved target, the last part of the path as given, and a suffix. Anything
 * that does not fit with its final NUL is reported as false, never cut short.
 */
#include "platform/target_path.h"

#include <cstring>
#include <cwchar>

#ifndef _WIN32
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#endif

namespace {

template <typename Char>
bool is_separator(Char c) {
#ifdef _WIN32
    // The colon makes "C:rkg.s" split into "C:" and "rkg.s".
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

template <typename Char>
std::size_t length_to_separator(const Char* path, std::size_t length) {
    // Tests the character before the cut, so the separator stays in the count: "store/rkg.s" goes
    // from 11 down to 6.
    while (length > 0 && !is_separator(path[length - 1]))
        --length;
    return length;
}

// Appends `count` bytes of `text` at `used` in `out`; false when they do not
// fit with the final NUL.
bool append(char (&out)[kPathCapacity], std::size_t& used, const char* text, std::size_t count) {
    // `used` stays below the capacity, so the subtraction cannot wrap. With 4090 bytes used, 6 are
    // left: 5 more fit with the NUL, 6 do not.
    if (count >= sizeof out - used) return false;
    std::memcpy(out + used, text, count);
    used += count;
    out[used] = '\0';
    return true;
}

}  // namespace

std::size_t directory_length(const char* path) {
    return length_to_separator(path, std::strlen(path));
}

#ifdef _WIN32
std::size_t directory_length(const wchar_t* path) {
    return length_to_separator(path, std::wcslen(path));
}
#endif

#ifndef _WIN32
bool directory_of(const char* path, char (&out)[kPathCapacity]) {
    std::size_t length = directory_length(path);
    if (length >= sizeof out) return false;
    if (length == 0) {
        std::strcpy(out, ".");
        return true;
    }
    // The separator goes, but for the root's own.
    std::size_t kept = length > 1 ? length - 1 : length;
    // "store/rkg.s" has length 6 and gives "store"; "/rkg.s" has length 1 and keeps its "/".
    std::memcpy(out, path, kept);
    out[kept] = '\0';
    return true;
}
#endif

bool target_of(const char* path, char (&out)[kPathCapacity]) {
    return target_of(system_calls(), path, out);
}

bool target_of(const SystemCalls& calls, const char* path, char (&out)[kPathCapacity]) {
#ifndef _WIN32
    struct stat link_info;
    // When lstat fails, the path is used as it stands, so a file that does not exist yet still
    // gets a name. Only a link in the last part leads to realpath; a link whose target is missing
    // makes that fail.
    if (calls.lstat(path, &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
        char target[PATH_MAX];
        if (calls.realpath(path, target) == nullptr) return false;
        std::size_t used = 0;
        return append(out, used, target, std::strlen(target));
    }
#else
    (void)calls;
#endif
    std::size_t used = 0;
    return append(out, used, path, std::strlen(path));
}

bool path_beside_target(const char* path, const char* suffix, char (&out)[kPathCapacity]) {
    return path_beside_target(system_calls(), path, suffix, out);
}

bool path_beside_target(const SystemCalls& calls, const char* path, const char* suffix,
                        char (&out)[kPathCapacity]) {
    char target[kPathCapacity];
    if (!target_of(calls, path, target)) return false;
    // The name comes from `path`, not from the target. If rkg.s links to /data/store/ranking, the
    // pieces are "/data/store/", "rkg.s" and the suffix, each appended where `used` stands.
    std::size_t name_start = directory_length(path);
    std::size_t used = 0;
    return append(out, used, target, directory_length(target)) &&
           append(out, used, path + name_start, std::strlen(path + name_start)) &&
           append(out, used, suffix, std::strlen(suffix));
}
