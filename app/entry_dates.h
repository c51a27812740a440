// The date of each entry of the ranking: the time of the history's line that
// entered it (see app/history_read.h), where no later change took it out.
#pragma once

#include "app/history_read.h"
#include "core/ranking_state.h"
#include "platform/clock.h"

// About 430 KB: for the heap.
struct EntryDates {
    // [table][category slot][rank - 1], as the line gives it
    // ("2026-12-21T10:15:00Z"); "" where the history does not know
    char time[2][kMaxCategories][kMaxEntries][kUtcTimeSize];
};

// Whether a history is kept: rkg.s.history is there, a regular file. Where
// it is not, the views show no dates at all.
bool history_kept(const HistoryFiles& files);

// Dates the entries of `state` from the lines of `files`, in one pass over
// them, oldest first: the lines replay the tables' entries with the time of
// the line that entered each (results, removals, renames, resets, undo),
// and each entry of `state` takes the time of the first replayed entry of
// its category with the same player's bytes and score. An entry that no line
// entered (one made by hand, merged, imported, or entered before the
// history) has no date. Skipped lines (torn, not ours, too long) change
// nothing; a change by hand or a lost line neither. Besides the lines it
// holds the replayed tables twice: once more for what rkg.s.bak holds.
void date_entries(const HistoryFiles& files, const RankingState& state, EntryDates& dates);

// Reads the history beside the ranking at `ranking_path` and dates the
// entries of `state`, which holds that ranking. Every date is "" where no
// history is kept or it cannot be read.
void read_entry_dates(const SystemCalls& calls, const char* ranking_path, const RankingState& state,
                      EntryDates& dates);

// The date of the entry at `rank` (from 1) of category `slot` of the table
// of `kind`: "" where unknown or out of range.
const char* entry_date(const EntryDates& dates, TableKind kind, int slot, int rank);
