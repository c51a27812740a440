// Entering the last game into the ranking.
#pragma once

#include "core/ranking_state.h"

// Puts the result's winner and score into its category's top ten, in the
// non-standard table for kind NonStandard and the standard table otherwise.
// A new category is appended behind the others; a table that already holds
// kMaxCategories categories, or a score below a full top ten, changes nothing.
void insert_score(RankingState& state);
