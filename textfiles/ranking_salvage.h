// Reading what still reads of a ranking file, and what a load passes over.
//
// The salvage reads each table as the program does, but finds its categories
// by their keys ("REST", "RDES") between the table's count and the next
// table's count, rather than by the count: a count too high or too low, a
// category that cannot be read, or text between the pieces then costs no
// other category. Every piece it cannot keep, and every place where the
// program's own load keeps less than the file holds, is noted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ranking_state.h"
#include "textfiles/field_patterns.h"
#include "textfiles/load_refusal.h"

enum class SalvageNoteKind {
    TextSkipped,      // bytes between two pieces that no piece reads: `length` of them
    CountMissing,     // the table's count key is not there
    CountOutOfRange,  // the count `value` is below 0 or above kMaxCategories
    CountDiffers,     // the count says `value`, but `limit` categories follow
    CategoryDropped,  // its name cannot be read: `reason`, `field`, `value`, `limit`
    EntriesDropped,   // cut from entry `entry` (0-based) on: `reason`, `field`, ...
    CategoryEmpty,    // its name was read, but not one entry
    PastTenth,        // `value` entries: those after the tenth are dropped
    OutOfOrder,       // entry `entry` has a higher score than the one before it
    ScoreJunk,        // the score `value` of entry `entry` is followed by a byte that is
                      // no "$" or "&", which ends the category: `length` bytes from there
                      // to the next category are dropped
    ScoreClamped,     // the score of entry `entry`, `length` bytes, does not fit 32 bits
    ScoreAtEnd,       // the file ends right after the score of entry `entry`: digits may be lost
    LetterCaseTwin,   // category `category` equals category `value` but for letter case
};

struct SalvageNote {
    SalvageNoteKind kind;
    std::uint64_t position;  // 1-based byte in the file as stored; 0 for a whole table
    std::uint64_t length;
    std::uint64_t other;  // CountDiffers: the first category key past a count too low
    TableKind table;
    int category;  // 0-based slot in the salvaged table, or -1
    int entry;     // 0-based, or -1
    std::int64_t value;
    std::int64_t limit;
    Field field;
    RefusalReason reason;
};

constexpr int kMaxSalvageNotes = 256;

struct SalvageReport {
    SalvageNote notes[kMaxSalvageNotes];
    int note_count;
    int notes_left_out;  // notes past kMaxSalvageNotes
};

// Salvages the ranking held in the `size` bytes at `data` (the file as
// stored) into both tables of `state`, with the program's text mode: a CR is
// skipped and a 0x1A ends the file. Always succeeds; a table with nothing
// left is empty. `report` lists what was noted, in file order within each
// table.
void salvage_ranking(const unsigned char* data, std::size_t size, RankingState& state,
                     SalvageReport& report);

// True when the salvage of a file that the program loads keeps more than
// the program would: categories past a count that is too low.
bool salvage_keeps_more(const SalvageReport& report);

// The 0-based offset of the first byte of the first match of `key` at or
// after `from`, as the scanner finds a key: a CR is never part of the text,
// and a byte that breaks a partial match is not tried as a new start.
// `size` when the key does not occur before `size`.
std::size_t find_key(const unsigned char* data, std::size_t size, std::size_t from,
                     const char* key);
