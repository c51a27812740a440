// Where a file's bytes live, the names of the files that go beside it (its
// lock file and its temporary file), and the directory that holds a path.
#pragma once

#include <cstddef>

#include "platform/system_calls.h"

constexpr std::size_t kPathCapacity = 4096;

// Writes to `out` the path of the file whose bytes `path` names. POSIX
// follows a symbolic link to its final target; Windows replaces a link rather
// than following it, so there the path is taken as it is. False when a link
// cannot be followed or the name does not fit.
bool target_of(const char* path, char (&out)[kPathCapacity]);
bool target_of(const SystemCalls& calls, const char* path, char (&out)[kPathCapacity]);

// Writes to `out` the path of a file in the directory of `path`'s target (see
// target_of), named as the last part of `path` with `suffix` appended:
// "rkg.s" gives "rkg.s.lock", and so does a link rkg.s to "store/ranking",
// in "store/". Every link to one file thus shares what goes beside it. False
// when a link cannot be followed or the name does not fit.
bool path_beside_target(const char* path, const char* suffix, char (&out)[kPathCapacity]);
// The forms with `calls` make their system calls through it.
bool path_beside_target(const SystemCalls& calls, const char* path, const char* suffix,
                        char (&out)[kPathCapacity]);

// The length of `path` up to and with its last separator (Windows: also "\\"
// and a drive's ":"): 0 for a bare name.
std::size_t directory_length(const char* path);
#ifdef _WIN32
std::size_t directory_length(const wchar_t* path);
#endif

#ifndef _WIN32
// The directory that holds `path`, as open and opendir take it: "." for a
// bare name, "/" for a name just below the root. False when it does not fit.
bool directory_of(const char* path, char (&out)[kPathCapacity]);
#endif
