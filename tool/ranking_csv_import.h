// The ranking read back from the CSV that `show --csv` writes (see
// ranking_csv), for `import`: what a spreadsheet gives back once an admin
// has edited it.
#pragma once

#include <string>
#include <vector>

#include "core/ranking_state.h"
#include "platform/message_catalog.h"

// Fills both tables of `state` from `text`: a header row
// "table,category,rank,player,score" (",date" may follow; the dates are not
// kept, rkg.s holds none), then one row per entry, as RFC 4180 reads it
// (quoted fields, doubled quotes, CR LF or LF ends, a UTF-8 byte order mark
// in front; ";" between fields when the header has it, as some spreadsheets
// save). A name is its text in UTF-8: "\u00XX" of a control character is that
// character again, and one "'" is taken off a cell that show guarded against
// formulas. The checks are those of ranking_from_json: the table is standard
// or non-standard, a name one that rkg.s keeps as it is, the ranks of a
// category 1, 2, ... on consecutive rows, at most kMaxEntries entries best
// first, at most kMaxCategories categories a table, a score a whole number
// in the signed 32-bit range. False when anything is wrong; `problems` then
// holds a line for each, in `language`: "line 3: the score \"12a\" is not a
// number".
bool ranking_from_csv(Language language, const std::string& text, RankingState& state,
                      std::vector<std::string>& problems);
