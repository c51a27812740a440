// The ranking file: both tables on one line of key=value pieces.
//
//   NUMCATESTR=1&REST0=Facil$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg
#pragma once

#include <cstddef>

#include "core/ranking_state.h"
#include "platform/file_lock.h"
#include "platform/text_stream.h"
#include "textfiles/load_refusal.h"

// The longest file save_ranking can write: every count, index and score at
// its widest, and every name byte an LF (which goes out as CR LF).
constexpr std::size_t kMaxCountDigits = 4;   // kMaxCategories, and every index below it
constexpr std::size_t kMaxScoreLength = 11;  // "-2147483648"
constexpr std::size_t kMaxEntrySize = 1 + 2 * (kPlayerNameSize - 1) + 1 + kMaxScoreLength;
constexpr std::size_t kMaxCategorySize =
    4 + kMaxCountDigits + 1 + 2 * (kCategoryNameSize - 1) + kMaxEntries * kMaxEntrySize + 1;
constexpr std::size_t kMaxTableSize = 11 + kMaxCountDigits + 1 + kMaxCategories * kMaxCategorySize;
constexpr std::size_t kMaxRankingFileSize = 2 * kMaxTableSize + 6;  // "ZZ=dfg" at the end

// The scratch of an untraced read's discarding writer, which the scanner
// never writes to.
constexpr std::size_t kUntracedScratchSize = 4096;

// Fills both tables of `state` from `stream`, tracing every field to `trace`.
// False, at once, when a key or separator is missing, a count is below 0 or
// above kMaxCategories, a category name or a kept player name is empty or
// longer than its field, a score has no digit, or the stream met a read
// error; `refusal` then says which and where, and the tables may hold part
// of the file. On true, `refusal` is kNoRefusal.
bool read_ranking(TextReader& stream, RankingState& state, TextWriter& trace, LoadRefusal& refusal);

// Opens the file at `path` and reads it with read_ranking, through a reader
// on the heap. A file that does not open is refused as Field::File; without
// the reader's memory, as a read error at byte 1.
bool load_ranking(const char* path, RankingState& state, TextWriter& trace, LoadRefusal& refusal);

// Writes both tables of `state` in the file's format to `out` (in text mode).
void write_ranking(TextWriter& out, const RankingState& state);

// The file of `state`, formatted into `out` as save_ranking writes it; its
// length, or 0 when it does not fit in `capacity` bytes (kMaxRankingFileSize
// holds any ranking).
std::size_t format_ranking(const RankingState& state, unsigned char* out, std::size_t capacity);

// load_ranking with the trace thrown away, into `state` made empty first.
bool load_ranking_untraced(const char* path, RankingState& state, LoadRefusal& refusal);

// The same for `stream`, as read_ranking reads it.
bool read_ranking_untraced(TextReader& stream, RankingState& state, LoadRefusal& refusal);

// The same for the `size` bytes at `data`, as if a file held them.
bool load_ranking_bytes(const unsigned char* data, std::size_t size, RankingState& state,
                        LoadRefusal& refusal);

// Formats the whole file in memory (kMaxRankingFileSize bytes of the heap),
// then replaces the file at `path` with it for the holder of `lock` on it
// (see replace_file_contents with a lock): on Windows the lock keeps the file
// open, which bars any other move. False when the memory could not be had, or
// the file could not be replaced: it then holds what it held before, except
// after a failed rewrite in place.
bool save_ranking(const char* path, const RankingState& state, FileLock& lock);

// save_ranking for the holder of `lock`, with the file's image formatted in
// the caller's `image` of `capacity` bytes (kMaxRankingFileSize holds any
// ranking), so that saves in two threads share nothing. False also when the
// image does not fit. On true, `saved_size` (when given) is the image's size.
bool save_ranking_in(const char* path, const RankingState& state, unsigned char* image,
                     std::size_t capacity, FileLock& lock, std::size_t* saved_size = nullptr);
