// The ranking file: both tables on one line of key=value pieces.
//
//   NUMCATESTR=1&REST0=Facil$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg
#pragma once

#include <cstddef>

#include "platform/text_stream.h"

// The longest file save_ranking can write: every count, index and score at
// its widest, and every name byte an LF (which goes out as CR LF).
constexpr std::size_t kMaxRankingFileSize =
    2 * (16 + 1024 * (4 + 4 + 1 + 2 * 31 + 10 * (1 + 2 * 39 + 1 + 11) + 1)) + 6;

// Fills both tables of the ranking state from the file at `path`. False when
// it cannot be opened or read_ranking refuses it.
bool load_ranking(const char* path);

// Fills both tables from `stream`. False, at once, when a key or separator is
// missing, a count is below 0 or above kMaxCategories, a category name or a
// kept player name is empty or longer than its field, a score has no digit,
// or the stream met a read error. The tables may then hold part of the file.
bool read_ranking(TextReader& stream);

// Writes both tables in the file's format to `out` (in text mode).
void write_ranking(TextWriter& out);

// Formats the whole file in memory, then replaces the file at `path` with it
// (see replace_file_contents). False when the file could not be replaced;
// it then holds what it held before.
bool save_ranking(const char* path);
