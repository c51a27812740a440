#include "platform/target_path.h"

#include <cstring>

#ifndef _WIN32
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#endif

namespace {

bool is_separator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

// The length of `path` up to and with its last separator: 0 for a bare name.
std::size_t directory_length(const char* path) {
    std::size_t length = std::strlen(path);
    while (length > 0 && !is_separator(path[length - 1]))
        --length;
    return length;
}

// Appends `count` bytes of `text` at `used` in `out`; false when they do not
// fit with the final NUL.
bool append(char (&out)[kPathCapacity], std::size_t& used, const char* text, std::size_t count) {
    if (count >= sizeof out - used) return false;
    std::memcpy(out + used, text, count);
    used += count;
    out[used] = '\0';
    return true;
}

}  // namespace

bool target_of(const char* path, char (&out)[kPathCapacity]) {
    return target_of(system_calls(), path, out);
}

bool target_of(const SystemCalls& calls, const char* path, char (&out)[kPathCapacity]) {
#ifndef _WIN32
    struct stat link_info;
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
    std::size_t name_start = directory_length(path);
    std::size_t used = 0;
    return append(out, used, target, directory_length(target)) &&
           append(out, used, path + name_start, std::strlen(path + name_start)) &&
           append(out, used, suffix, std::strlen(suffix));
}
