// The files a game directory keeps beside rkg.s: rkg.s.bak, rkg.s.broken
// and its numbered forms, the journals of repair and undo, and any later
// one. They are the directory's own: whoever may write into a shared game
// directory can plant a link, a FIFO or a second name at them, so they are
// looked at by the name itself, never through a link, and never waited on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system_calls.h"

enum class SideFile {
    Regular,     // a regular file with one name: read and written as it is
    Missing,     // nothing at the name
    Link,        // a symbolic link (Windows: any reparse point)
    NotRegular,  // a directory, a FIFO, a device, a socket
    HardLinked,  // a regular file that also has another name
    Failed,      // it could not be looked at or read
    TooLarge,    // (read_side_file) more bytes than the reader takes
};

// What is at the name `path` itself.
SideFile look_at_side_file(const SystemCalls& calls, const char* path);
SideFile look_at_side_file(const char* path);

// Reads the side file at `path` whole into `bytes` when it is Regular and
// holds at most `limit` bytes; otherwise `bytes` is left empty and the
// result says what is there. Opens without following a link and without
// blocking, and checks the file it opened, not only the name.
SideFile read_side_file(const SystemCalls& calls, const char* path, std::uint64_t limit,
                        std::vector<unsigned char>& bytes);
SideFile read_side_file(const char* path, std::uint64_t limit, std::vector<unsigned char>& bytes);

enum class SideFileCreation {
    Created,
    Exists,  // something is at the name already, a link or a directory too: left alone
    Failed,
};

// Creates an empty side file at `path`, which must be free, as the lock file
// is made (see file_lock_open): POSIX gives it the permission bits of the
// file at `like` (rkg.s, followed where it is a link) and, where the user
// may, its group, whatever the umask; 0666 less the umask where `like` is no
// regular file. Nothing at the name is ever replaced or followed. The new
// name is made durable.
SideFileCreation create_side_file(const SystemCalls& calls, const char* path, const char* like);

// Removes the name `path`, whatever it is but a directory (a link goes, not
// its target), and makes that durable. True when nothing is at the name
// afterwards; false when something still is.
bool remove_side_file(const SystemCalls& calls, const char* path);
bool remove_side_file(const char* path);
