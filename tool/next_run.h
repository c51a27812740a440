// What `check` says about the two files: a line for each, and what the next
// run of the program would do with them.
#pragma once

#include <string>

#include "core/ranking_state.h"
#include "core/score_insertion.h"

// "next run: enters Zoe 150 at rank 1 of Facil in the standard table".
// `plan` is plan_insertion(state, state.result).
std::string next_run_text(const RankingState& state, const InsertionPlan& plan);

// "rkg.s: standard table 2 categories, 3 entries; non-standard table ...".
std::string ranking_summary(const RankingState& state);

// "data/dump.s: winner "Ana", score 150, game type standard, category "Facil"",
// the names as they will be stored.
std::string result_summary(const GameResult& result);
