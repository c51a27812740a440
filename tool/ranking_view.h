// Both tables of a ranking as a user or a script reads them. Names go
// through name_to_utf8.
#pragma once

#include <string>

#include "core/ranking_state.h"

// An aligned text table, one line per entry: table, category, rank, player,
// score; tables and categories in file order, entries best first. A header
// line comes first, even for empty tables.
std::string ranking_table_text(const RankingState& state);

// One JSON document: {"standard": [...], "non_standard": [...]}, each table a
// list of {"name", "entries": [{"player", "score"}]} in file order, entries
// best first. A name that is not valid UTF-8 gets its exact bytes beside it,
// in "name_bytes" or "player_bytes" (see ranking_json_import.h).
std::string ranking_json(const RankingState& state);
