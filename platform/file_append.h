// Records appended to a file that only grows, and the claim of that file
// by the one who enters its records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system_calls.h"

enum class AppendOutcome {
    Appended,
    TooLarge,  // the file would pass the limit: nothing was written
    Failed,    // refused (see append_record), or the write or sync failed: the file is as it was
    Missing,   // (append_existing_record) nothing at the name: nothing was made
};

// Appends the `size` bytes at `data` to the file at `path` (created when
// missing), and syncs it, unless the file would then be longer than `limit`
// bytes. When the file does not end in `separator` (a record cut short by a
// crash), that byte goes in first, so that the next record starts on its
// own. A write or sync that fails is undone: the file is cut back to the
// size it had and synced. Refuses, writing nothing anywhere, a symbolic link
// (also a dangling one), a FIFO, a device, a directory and a file with more
// than one hard link at `path`, and never blocks on a FIFO. Holds the file's
// own lock while it appends (the far byte of file_lock.h, exclusively, which
// the other build's locks under Wine meet), waiting for it, and appends only
// to the file that is at `path` once it has that lock: one that claim_file
// moved away meanwhile is left alone, and the record goes to a new file at
// `path`.
AppendOutcome append_record(const char* path, const unsigned char* data, std::size_t size,
                            std::uint64_t limit, unsigned char separator);
// The same through the calls of `calls`.
AppendOutcome append_record(const SystemCalls& calls, const char* path, const unsigned char* data,
                            std::size_t size, std::uint64_t limit, unsigned char separator);

// append_record for a file that only its owner's choice creates: nothing at
// `path` (also no directory above it) gives Missing, and nothing is made.
AppendOutcome append_existing_record(const SystemCalls& calls, const char* path,
                                     const unsigned char* data, std::size_t size,
                                     std::uint64_t limit, unsigned char separator);

// The most bytes one append takes.
constexpr std::size_t kLargestAppend = 4095;

// Renames the file `from` to `to`, which must not exist, under the lock
// that append_record takes (POSIX: shared, which is enough to keep the
// appends out): an append under way ends first, and every later one goes to
// a new file at `from`. The rename is made durable. False when
// `from` does not open as append_record would open it (a link, no regular
// file, more than one hard link) or the rename fails.
bool claim_file(const char* from, const char* to);
bool claim_file(const SystemCalls& calls, const char* from, const char* to);
