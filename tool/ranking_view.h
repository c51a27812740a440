// Both tables of a ranking as a user, a script, a spreadsheet or a web page
// reads them. Names go through name_to_utf8. Where a history is kept, each
// view is given the entries' dates (`dates`, see app/entry_dates.h) and
// shows them; with null it is the view of a ranking with no history, byte
// for byte.
#pragma once

#include <memory>
#include <string>

#include "app/entry_dates.h"
#include "core/ranking_state.h"
#include "platform/message_catalog.h"

// The entry a view's entry was in the whole ranking: its place (from 1) and
// the rank it shares with equal scores there.
struct ShownRank {
    int place;
    SharedRank shared;
};

// Where a filtered view's entries stood: [table][category slot][entry], as
// the filtered state holds them.
struct ShownRanks {
    ShownRank at[2][kMaxCategories][kMaxEntries];
};

// Where entry `entry` of category `slot` of `table` (of `kind`) stood: as
// `ranks` says for a filtered view, else where it is.
ShownRank rank_in(const RankTable& table, TableKind kind, int slot, int entry,
                  const ShownRanks* ranks);

// What show is asked to show; empty or 0 where not given.
struct RankingFilter {
    std::string table;     // "standard" or "non-standard"
    std::string category;  // matched as a run matches it (names_equal)
    std::string player;    // matched as categories are: A-Z as a-z, other bytes exact
    int top = 0;           // the first `top` entries of each category
};

// A ranking as a filter leaves it: the entries it keeps, in their order; a
// category left with none is left out. Its dates (null without a history)
// and the ranks its entries had in the whole ranking.
struct FilteredRanking {
    std::unique_ptr<RankingState> state;
    std::unique_ptr<EntryDates> dates;
    std::unique_ptr<ShownRanks> ranks;
};

// True when the filter names anything to leave out.
bool filters_anything(const RankingFilter& filter);

// `state` (with `dates`, may be null) through `filter`.
FilteredRanking filtered_ranking(const RankingState& state, const EntryDates* dates,
                                 const RankingFilter& filter);

// An aligned text table, one line per entry: table, category, rank, player,
// score; tables and categories in file order, entries best first. A header
// line comes first, in `language`, even for empty tables. Equal scores share
// the rank of the first of them, written "1=". With `dates`, a last column
// "date": UTC, "2026-12-21 10:15:00", blank where unknown. With `ranks`,
// each entry's rank is the one it has there.
std::string ranking_table_text(Language language, const RankingState& state,
                               const EntryDates* dates, const ShownRanks* ranks);

// One JSON document: {"standard": [...], "non_standard": [...]}, each table a
// list of {"name", "entries": [{"player", "score"}]} in file order, entries
// best first. A name that is not valid UTF-8 gets its exact bytes beside it,
// in "name_bytes" or "player_bytes" (see ranking_json_import.h). With
// `dates`, an entry whose date is known has "date": "2026-12-21T10:15:00Z".
std::string ranking_json(const RankingState& state, const EntryDates* dates = nullptr);

// RFC 4180: a header row, then one row per entry (table, category, rank,
// player, score) in file order; rows end in CR LF; a field holding a comma
// or a quote is quoted, its quotes doubled. Names have their control
// characters written as \u00XX; a text cell that starts, after any "'"s,
// with "=", "+", "-", "@", TAB or CR gets one more "'" in front, so that no
// spreadsheet runs it as a formula. With `dates`, a last column "date":
// "2026-12-21T10:15:00Z" (UTC said in the cell), empty where unknown. The
// rank is the entry's place, ties or not; with `ranks`, its place there.
std::string ranking_csv(const RankingState& state, const EntryDates* dates = nullptr,
                        const ShownRanks* ranks = nullptr);

// The date of entry `entry` (from 0) of category `slot` of `kind`, "" where
// unknown or where `dates` is null.
const char* date_of(const EntryDates* dates, TableKind kind, int slot, int entry);

// "2026-12-21T10:15:00Z" as a person reads it: "2026-12-21 10:15:00".
std::string readable_date(const char* date);

// Whether a spreadsheet runs a cell starting, after any "'"s, with `c` as a
// formula: "=", "+", "-", "@", TAB or CR. ranking_csv guards such cells with
// one more "'", and the CSV import takes it off again.
bool csv_formula_start(char c);
