// Replacing a file's contents so that a failure never loses the old ones.
#pragma once

#include <cstddef>

#include "platform/file_lock.h"
#include "platform/system_calls.h"

// A temporary file is named as the file with this appended (see
// path_beside_target), then a dash and kFixedTemporary, or, while another
// save holds that name, a part that makes it this save's own. Such a save
// keeps the note (the same, a dash and kTemporaryNote) locked until its
// file is gone, and the note stays until a later save's listing of the
// directory finds no temporary file left: only then is the directory
// listed.
constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kFixedTemporary = "save";
constexpr const char* kTemporaryNote = "others";

// Makes the file at `path` hold exactly the `size` bytes at `data`.
//
// The file must be a regular file that opens for writing, or not exist yet;
// otherwise the result is false and nothing changes. The bytes go to a new
// temporary file beside the file, under a name that no other save uses at
// the same time, and
// locked while it exists, so that no other save ever touches it; it is
// synced and then moved over the file. A missing file thus appears whole or
// not at all. Temporary files that killed saves left behind are removed
// first, but only those that their lock proves abandoned: at the fixed
// name and the one name of older versions, and, while the note is there,
// every one that the directory lists; without the note, a leftover of a
// version before the note (a name of its own) stays. Only when the
// directory lets no temporary file be made there is the file rewritten in
// place, after room for the new bytes has been reserved on the disk.
// False on any failure to open, reserve, write, sync, close or move; on the
// move path, and when the reservation fails, the file then holds what it held
// before, byte for byte, even if another process saves it at the same time
// without sharing its lock. This save's temporary file never remains. Only a
// crash or a failed write during a rewrite in place can leave the file
// damaged.
//
// POSIX: a symbolic link survives (the temporary file goes beside its
// target), and the old owner, group and permission bits are kept where the
// user may set them.
// Windows: the move fails while any other process has the file open
// without sharing its deletion; a symbolic link is replaced, not followed,
// and attributes are not carried over.
bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size);

// The same for the holder of `lock` on the file (see file_lock_open), through
// the lock's calls. On Windows the file itself is let go just before the
// move, which a handle on it would bar; and where only the file itself is
// locked (no lock file could be opened), the file is rewritten in place,
// which keeps the file, and so the lock, that other holders wait for.
bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size,
                           FileLock& lock);

// replace_file_contents through `calls`, with no lock held.
bool replace_file_contents(const SystemCalls& calls, const char* path, const unsigned char* data,
                           std::size_t size);

// replace_file_contents for a file that the game directory keeps beside
// rkg.s (see side_file.h), at the name `path` itself: whatever is at that
// name, a symbolic link, a FIFO or a file that has other names too, is
// replaced by a new regular file and never written through; a directory
// there is refused (false). The new file takes the owner and permission
// bits of the old one only when that was a regular file with one name.
bool replace_side_file(const char* path, const unsigned char* data, std::size_t size);
bool replace_side_file(const SystemCalls& calls, const char* path, const unsigned char* data,
                       std::size_t size);
