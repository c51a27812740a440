// Entering the last game into the ranking.
#pragma once

#include "core/ranking_state.h"

enum class InsertionOutcome {
    Enters,       // into an existing category
    NewCategory,  // a category appended behind the others in its table
    BelowTen,     // the score is below a full ten: nothing changes
    TableFull,    // no such category and no room for one: nothing changes
};

// Where the result goes, worked out without changing anything.
struct InsertionPlan {
    InsertionOutcome outcome;
    TableKind table;    // Standard or NonStandard
    int category;       // the category's slot in `table` (the new one's for
                        // NewCategory); -1 for TableFull
    int rank;           // 1-based place in the category; 0 when not entered
    bool drops;         // a full ten loses its tenth entry
    RankEntry dropped;  // that entry, when `drops`
};

// Where insert_score would put `result` into the tables of `state` (whose own
// result is not looked at): the table by the result's kind
// (NonStandard, or standard for any other), the first category whose name is
// names_equal to the result's, and in it the place above every score that is
// not greater. A missing category is appended at rank 1 when the table has
// room.
InsertionPlan plan_insertion(const RankingState& state, const GameResult& result);

// plan_insertion of `score` into `table` (of `kind`) where its category is
// already found: at `slot`, or -1 for none.
InsertionPlan plan_insertion_at(const RankTable& table, TableKind kind, int slot,
                                std::int32_t score);

// Puts the winner and score of `state.result` where plan_insertion says; a table that
// already holds kMaxCategories categories, or a score below a full top ten,
// changes nothing. The new category keeps the result's letter case.
void insert_score(RankingState& state);
