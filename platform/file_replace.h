// Replacing a file's contents so that a failure never loses the old ones.
#pragma once

#include <cstddef>

// Makes the file at `path` hold exactly the `size` bytes at `data`.
//
// The file must open for writing (it is created if missing); if it cannot,
// the result is false and nothing changes. The bytes go to a new temporary
// file beside the file (beside its target when `path` is a symbolic link,
// which then survives), which is synced and renamed over it, keeping the old
// owner and permission bits where it may. Only when the directory lets no temporary file be made
// there is the file rewritten in place.
// False on any failure to open, write, sync, close or rename; on the rename
// path the file then holds what it held before. No temporary file remains.
bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size);
