// The steps of the file lock that each system takes its own way, for
// platform/file_lock.cpp, which puts them in order (see file_lock.h).
// platform/file_lock_posix.cpp and file_lock_windows.cpp define them. A
// handle is a descriptor or a HANDLE as a number, kNoHandle for none.
#pragma once

#include <cstdint>

#include "platform/file_lock.h"
#include "platform/system_calls.h"
#include "platform/text_stream.h"

constexpr std::intptr_t kNoHandle = -1;

// Windows bars renaming over a file that any process holds open.
#ifdef _WIN32
constexpr bool kOpenFileBarsMove = true;
#else
constexpr bool kOpenFileBarsMove = false;
#endif

// What the look at the file found before its lock file is made.
struct NamedFile {
#ifdef _WIN32
    DWORD attributes;
#else
    struct stat info;  // its mode and group go to a new lock file
#endif
};

// False, with `failure` saying why, unless a regular file is at `path`
// (Windows: anything but a directory).
bool look_at_named_file(const SystemCalls& calls, const char* path, NamedFile& file,
                        OpenFailure& failure);

// Opens, without following a link, the lock file beside `path` (see
// file_lock_open); `file` is null for a file about to be created. kNoHandle
// when it can be neither made nor opened. `read_only`: it opened for reading
// alone (POSIX).
std::intptr_t open_lock_file(const SystemCalls& calls, const char* path, const NamedFile* file,
                             bool& read_only);

// Locks the open lock file exclusively, without waiting.
LockTry lock_lock_file(const SystemCalls& calls, std::intptr_t lock_file, bool read_only);

// Opens the regular file at `path` itself, for writing too when `exclusive`
// (a write lock needs it). kNoHandle on failure; `missing` then says that
// nothing is at the name.
std::intptr_t open_file_itself(const SystemCalls& calls, const char* path, bool exclusive,
                               bool& missing);

// Locks the far byte of the file open as `file`, without waiting.
LockTry lock_file_itself(const SystemCalls& calls, std::intptr_t file, bool exclusive);

// Taken when `path` (a link followed) still names the file open as `file`,
// Busy when another file or none is there, Failed when the open file cannot
// be looked at (Windows: Busy).
LockTry check_still_named(const SystemCalls& calls, std::intptr_t file, const char* path);

// Closes `handle`, first unlocking its far byte when `unlock` (Windows;
// POSIX: the close releases it).
void close_lock_handle(const SystemCalls& calls, std::intptr_t handle, bool unlock);

// Writes `length` bytes at the start of the lock file open as `handle` and
// cuts the file where the write ended. Nothing but the note moves the lock
// file's offset, so a descriptor opened for the lock is still at its start.
void write_lock_note(const SystemCalls& calls, std::intptr_t handle, const char* note,
                     std::size_t length);

// Reads at most `capacity` bytes from the start of the lock file open as
// `handle`: how many were read, 0 on failure.
std::size_t read_lock_note(const SystemCalls& calls, std::intptr_t handle, char* out,
                           std::size_t capacity);
