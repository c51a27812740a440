// An exclusive lock that lets one process at a time work on a file. The
// operating system releases it when its holder ends, however it ends, so a
// crash never leaves a stale lock.
#pragma once

#include <cstdint>

#include "platform/text_stream.h"

constexpr const char* kLockSuffix = ".lock";

struct FileLock {
    std::intptr_t handle;  // a descriptor (POSIX) or a HANDLE (Windows); -1 when closed
    bool held;
    bool on_lock_file;  // false when the file itself is locked
};

enum class LockTry {
    Taken,
    Busy,    // another holder has it
    Failed,  // the system refused to lock at all
};

// Opens what the lock on the file at `path` is taken on, without taking it.
// That is a lock file beside the file, named as `path` with kLockSuffix
// appended (see path_beside_target): created when missing and never removed,
// since removing it would race with the next holder. An existing lock file is used
// even when it opens only for reading. Where the lock file can be neither
// created nor opened (a directory that refuses new files), the file itself
// is locked: a file rewritten in place keeps its identity, so that lock still
// excludes the others.
// Never blocks. False, with nothing created, when `path` names no regular
// file (missing, a directory, a FIFO, a device...) or neither opens;
// `failure` then says why.
bool file_lock_open(FileLock& lock, const char* path, OpenFailure& failure);

// Opens the lock of a file that is about to be created, for the one who
// creates it: always the lock file beside `path` (as file_lock_open names
// it), created when missing, since a file that is not there cannot be locked
// itself. `path` need not exist. Never blocks. False when the lock file can
// be neither created nor opened; `failure` then says why.
bool file_lock_open_for_new(FileLock& lock, const char* path, OpenFailure& failure);

// Takes the lock if nobody holds it, without waiting. Two FileLocks exclude
// each other even within one process.
LockTry file_lock_try(FileLock& lock);

// Releases the lock, if held, and closes it. Safe on a closed lock.
void file_lock_close(FileLock& lock);
