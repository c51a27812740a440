// Opening a path only as a regular file, without blocking on a FIFO, telling
// one file from another, and making a change of a directory durable (POSIX).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/system_calls.h"
#include "platform/text_stream.h"

// Opens `path` with `flags` (O_NONBLOCK and O_CLOEXEC added) and `mode`, so
// that a FIFO cannot hang the open; anything but a regular file is closed
// again. The descriptor comes back blocking. -1 on failure, with `failure`
// saying why; after a failed open errno is the open's.
int open_regular_file(const char* path, int flags, mode_t mode, OpenFailure& failure);

// The same through the calls of `calls`.
int open_regular_file(const SystemCalls& calls, const char* path, int flags, mode_t mode,
                      OpenFailure& failure);

// Creates the file `path`, which must not exist (a link there, even a
// dangling one, counts), for reading and writing: with the permission bits
// of `like` and, where the user may, its group, whatever the umask, so that
// every user of a shared file can open it; with 0666 less the umask when
// `like` is null. -1 on failure, with errno EEXIST when something is there.
int create_regular_file_like(const SystemCalls& calls, const char* path, const struct stat* like,
                             OpenFailure& failure);

// Syncs the directory that holds `path`, through `calls`: a rename or a
// removal there is durable only then. A failure is ignored: the bytes
// themselves are already safe, and nothing else would be done otherwise.
void sync_directory_of(const SystemCalls& calls, const char* path);

// True when `a` and `b` describe one file.
bool same_file(const struct stat& a, const struct stat& b);

// True when the name `path` itself, no link followed, is the file `opened`.
bool names_file(const SystemCalls& calls, const char* path, const struct stat& opened);
