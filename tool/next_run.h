// What `check` says about the two files: a line for each, and what the next
// run of the program would do with them.
#pragma once

#include <string>

#include "core/ranking_state.h"

enum class NextRunOutcome {
    Enters,       // into an existing category
    NewCategory,  // a category appended at the end of its table
    BelowTen,     // the score is below a full ten: nothing changes
    TableFull,    // no such category and no room for one
};

struct NextRun {
    NextRunOutcome outcome;
    TableKind table;    // Standard or NonStandard
    int category;       // the category's slot in `table`; -1 for TableFull
    int rank;           // 1-based, for Enters and NewCategory
    bool drops;         // the tenth entry drops out
    RankEntry dropped;  // that entry, when `drops`
};

// What insert_score will do with `state.result`, found by running it on a
// copy of `state`.
NextRun predict_next_run(const RankingState& state);

// "next run: enters Zoe 150 at rank 1 of Facil in the standard table".
std::string next_run_text(const RankingState& state, const NextRun& next);

// "rkg.s: standard table 2 categories, 3 entries; non-standard table ...".
std::string ranking_summary(const RankingState& state);

// "data/dump.s: winner "Ana", score 150, game type standard, category "Facil"",
// the names as they will be stored.
std::string result_summary(const GameResult& result);
