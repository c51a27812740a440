// Replacing a file's contents so that a failure never loses the old ones.
#pragma once

#include <cstddef>

// Makes the file at `path` hold exactly the `size` bytes at `data`.
//
// The file must open for writing (it is created if missing); if it cannot,
// the result is false and nothing changes. The bytes go to a new temporary
// file beside the file, which is synced and then moved over it. Only when the
// directory lets no temporary file be made there is the file rewritten in
// place.
// False on any failure to open, write, sync, close or move; on the move path
// the file then holds what it held before. No temporary file remains.
//
// POSIX: a symbolic link survives (the temporary file goes beside its
// target), and the old owner, group and permission bits are kept where the
// user may set them.
// Windows: the move is MoveFileEx, which fails while any other process has
// the file open without sharing its deletion; a symbolic link is replaced,
// not followed, and attributes are not carried over.
bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size);
