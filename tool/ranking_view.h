// Both tables of a ranking as a user, a script, a spreadsheet or a web page
// reads them. Names go through name_to_utf8. Where a history is kept, each
// view is given the entries' dates (`dates`, see app/entry_dates.h) and
// shows them; with null it is the view of a ranking with no history, byte
// for byte.
#pragma once

#include <string>

#include "app/entry_dates.h"
#include "core/ranking_state.h"

// An aligned text table, one line per entry: table, category, rank, player,
// score; tables and categories in file order, entries best first. A header
// line comes first, even for empty tables. With `dates`, a last column
// "date": UTC, "2026-12-21 10:15:00", blank where unknown.
std::string ranking_table_text(const RankingState& state, const EntryDates* dates = nullptr);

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
// "2026-12-21T10:15:00Z" (UTC said in the cell), empty where unknown.
std::string ranking_csv(const RankingState& state, const EntryDates* dates = nullptr);

// The date of entry `entry` (from 0) of category `slot` of `kind`, "" where
// unknown or where `dates` is null.
const char* date_of(const EntryDates* dates, TableKind kind, int slot, int entry);

// "2026-12-21T10:15:00Z" as a person reads it: "2026-12-21 10:15:00".
std::string readable_date(const char* date);
