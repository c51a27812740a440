// Replacing a file's contents so that a failure never loses the old ones.
#pragma once

#include <cstddef>

// The temporary file is named as the file with this appended (see
// path_beside_target).
constexpr const char* kTemporarySuffix = ".tmp";

// Makes the file at `path` hold exactly the `size` bytes at `data`.
//
// The caller must hold the file's lock (see file_lock_open): the temporary
// file has one fixed name. The file must be a regular file that opens for
// writing (it is created if missing); if it is not, the result is false and
// nothing changes. The bytes go to a new temporary file beside the file (any
// old one under that name is removed first, and nothing planted there can
// redirect the write), which is synced and then moved over it. Only when the
// directory lets no temporary file be made there is the file rewritten in
// place, after room for the new bytes has been reserved on the disk.
// False on any failure to open, reserve, write, sync, close or move; on the
// move path, and when the reservation fails, the file then holds what it held
// before. No temporary file remains. Only a crash during a rewrite in place
// can leave the file damaged.
//
// POSIX: a symbolic link survives (the temporary file goes beside its
// target), and the old owner, group and permission bits are kept where the
// user may set them.
// Windows: the move is MoveFileEx, which fails while any other process has
// the file open without sharing its deletion; a symbolic link is replaced,
// not followed, and attributes are not carried over.
bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size);
