/*
 * Checks where a result would land in a ranking and the English sentence that tells it. The tests
 * build a state with state_with, let plan_insertion work out the outcome for the state's own
 * result, and in most checks hand that plan and the same state to next_run_text. Tests that need
 * another table or a full one alter the state after it is built and before planning.
 */
#include "tool/words.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ranking_state.h"

namespace {

using Entries = std::vector<std::pair<const char*, int>>;

// A state off the stack with one standard category "Facil" holding `entries`
// and the result `winner` `score` in `category`.
std::unique_ptr<RankingState> state_with(const Entries& entries, const char* winner, int score,
                                         const char* category = "facil") {
    auto state = std::make_unique<RankingState>();
    reset_state(*state);
    Category& facil = state->standard.categories[0];
    copy_name(facil.name, kCategoryNameSize, "Facil");
    // The list goes in as given, unsorted and with no bound check, so callers pass at most
    // kMaxEntries entries, highest score first.
    facil.entry_count = static_cast<int>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        copy_name(facil.entries[i].player, kPlayerNameSize, entries[i].first);
        facil.entries[i].score = entries[i].second;
    }
    state->standard.category_count = 1;
    copy_name(state->result.winner, kPlayerNameSize, winner);
    // The default "facil" differs in case from the stored "Facil", and the expected sentences show
    // the stored spelling.
    copy_name(state->result.category, kCategoryNameSize, category);
    state->result.score = score;
    state->result.kind = TableKind::Standard;
    return state;
}

Entries ten_of(const char* player, int score) {
    // The parentheses pick the count constructor: kMaxEntries copies of one pair, which leaves no
    // free place.
    return Entries(kMaxEntries, {player, score});
}

struct RankCase {
    const char* what;
    Entries entries;
    const char* winner;
    int score;
    const char* text;
};

// A tie goes above its equals: 150 against 200, 150, 150 takes rank 2, not 4. That holds in a full
// list too, where 200 against ten 200s enters at rank 1 and pushes the last out, while 199 finds
// no place.
const RankCase kRankCases[] = {
    {"above a lower score",
     {{"Luis", 120}},
     "Zoe",
     150,
     "next run: enters Zoe 150 at rank 1 of Facil in the standard table"},
    {"above every equal score",
     {{"Luis", 200}, {"Ana", 150}, {"Eva", 150}},
     "Zoe",
     150,
     "next run: enters Zoe 150 at rank 2 of Facil in the standard table"},
    {"above an equal entry of the same player",
     {{"Zoe", 150}, {"Ana", 150}},
     "Zoe",
     150,
     "next run: enters Zoe 150 at rank 1 of Facil in the standard table"},
    {"at the end",
     {{"Luis", 200}},
     "Zoe",
     10,
     "next run: enters Zoe 10 at rank 2 of Facil in the standard table"},
    {"into a full ten, the tenth out", ten_of("Luis", 200), "Zoe", 200,
     "next run: enters Zoe 200 at rank 1 of Facil in the standard table; Luis 200 drops out"},
    {"ten equal entries and an equal one", ten_of("Zoe", 150), "Zoe", 150,
     "next run: enters Zoe 150 at rank 1 of Facil in the standard table; Zoe 150 drops out"},
    {"below a full ten", ten_of("Luis", 200), "Zoe", 199,
     "next run: the score is below the ten in Facil: nothing changes"},
};

TEST(NextRun, SaysWhereTheScoreGoes) {
    for (const RankCase& c : kRankCases) {
        auto state = state_with(c.entries, c.winner, c.score);
        // EXPECT_EQ lets the loop go on after a mismatch, so `what` tells which case failed.
        EXPECT_EQ(next_run_text(Language::English, *state, plan_insertion(*state, state->result)),
                  c.text)
            << c.what;
    }
}

TEST(NextRun, NewCategoryGoesToTheResultsTable) {
    auto state = state_with({{"Luis", 120}}, "Zoe", 5, "Nivel 2");
    state->result.kind = TableKind::NonStandard;
    InsertionPlan next = plan_insertion(*state, state->result);
    EXPECT_EQ(next.outcome, InsertionOutcome::NewCategory);
    EXPECT_EQ(next_run_text(Language::English, *state, next),
              "next run: enters Zoe 5 at rank 1 of Nivel 2, a new category at the end of the "
              "non-standard table");
}

TEST(NextRun, FullTableTakesOnlyItsOwnCategories) {
    auto state = state_with({{"Luis", 120}}, "Zoe", 150, "Nivel 2");
    RankTable& table = state->standard;
    // Starts at 1 to keep Facil in slot 0; the copies are named "1", "2" and so on, so none
    // matches "Nivel 2".
    for (int i = 1; i < kMaxCategories; ++i) {
        table.categories[i] = table.categories[0];
        copy_name(table.categories[i].name, kCategoryNameSize, std::to_string(i).c_str());
    }
    table.category_count = kMaxCategories;
    EXPECT_EQ(next_run_text(Language::English, *state, plan_insertion(*state, state->result)),
              "next run: the standard table is full: the result would not be entered");
    // With every slot taken, a result for a category already there still enters: "FACIL" finds
    // "Facil", and 150 beats its 120.
    copy_name(state->result.category, kCategoryNameSize, "FACIL");
    EXPECT_EQ(plan_insertion(*state, state->result).outcome, InsertionOutcome::Enters);
}

}  // namespace
