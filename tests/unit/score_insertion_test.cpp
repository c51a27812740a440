/*
 * Checks where a game result lands in the ranking tables, first by running insert_score and
 * reading the tables back, then by comparing the answer of plan_insertion with what insert_score
 * does. Each test resets the state shared through test_state() and then adds the categories it
 * needs. insert_score takes the result from that state, so it must be stored there first, while
 * plan_insertion gets it as an argument. Entries are compared as text, which covers names, scores
 * and order at once.
 */
#include "core/score_insertion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ranking_state.h"
#include "test_support.h"

namespace {

// An entry as "name:score".
std::vector<std::string> entries_of(const Category& category) {
    // Slots past entry_count are left out: a reset lowers counts but keeps slots, so what lies
    // there need not belong to the current case.
    std::vector<std::string> out;
    for (int i = 0; i < category.entry_count; ++i) {
        out.push_back(std::string(category.entries[i].player) + ":" +
                      std::to_string(category.entries[i].score));
    }
    return out;
}

// `scores` stand from highest to lowest and become the entries p0, p1 and so on; `expected` is the
// whole category once N's new_score has been offered to it.
struct PlaceCase {
    const char* name;
    std::vector<std::int32_t> scores;
    std::int32_t new_score;
    std::vector<std::string> expected;
};

// A result goes above the entries with an equal score: 80 offered to 100, 80, 80, 50 takes rank 2
// and moves p1 to rank 3. In a full category, 40 therefore takes the place of p9's 40, while 39
// leaves all ten entries as they were.
TEST(InsertScore, PlacesByScoreNewestFirstAmongEquals) {
    // The last case sets INT32_MIN against INT32_MAX: scores have to be compared directly, since
    // their difference would overflow 32 bits.
    const std::vector<PlaceCase> cases = {
        {"equal_scores_newest_first",
         {100, 80, 80, 50},
         80,
         {"p0:100", "N:80", "p1:80", "p2:80", "p3:50"}},
        {"below_all_with_room", {90, 80, 70}, 10, {"p0:90", "p1:80", "p2:70", "N:10"}},
        {"above_all", {90, 80}, 95, {"N:95", "p0:90", "p1:80"}},
        {"negative_scores_order", {-5, -20}, -10, {"p0:-5", "N:-10", "p1:-20"}},
        {"full_ties_last_place",
         {90, 85, 80, 75, 70, 65, 60, 55, 50, 40},
         40,
         {"p0:90", "p1:85", "p2:80", "p3:75", "p4:70", "p5:65", "p6:60", "p7:55", "p8:50", "N:40"}},
        {"full_below_last_changes_nothing",
         {90, 85, 80, 75, 70, 65, 60, 55, 50, 40},
         39,
         {"p0:90", "p1:85", "p2:80", "p3:75", "p4:70", "p5:65", "p6:60", "p7:55", "p8:50",
          "p9:40"}},
        {"full_two_equal_at_the_bottom",
         {90, 85, 80, 75, 70, 65, 60, 55, 40, 40},
         40,
         {"p0:90", "p1:85", "p2:80", "p3:75", "p4:70", "p5:65", "p6:60", "p7:55", "N:40", "p8:40"}},
        {"full_top_pushes_last_out",
         {90, 85, 80, 75, 70, 65, 60, 55, 50, 40},
         1000,
         {"N:1000", "p0:90", "p1:85", "p2:80", "p3:75", "p4:70", "p5:65", "p6:60", "p7:55",
          "p8:50"}},
        {"nine_then_one_below",
         {9, 8, 7, 6, 5, 4, 3, 2, 1},
         0,
         {"p0:9", "p1:8", "p2:7", "p3:6", "p4:5", "p5:4", "p6:3", "p7:2", "p8:1", "N:0"}},
        {"extremes", {INT32_MAX, 0}, INT32_MIN, {"p0:2147483647", "p1:0", "N:-2147483648"}},
    };
    for (const PlaceCase& c : cases) {
        reset_state(test_state());
        RankTable& table = test_state().standard;
        add_category(table, "Facil", numbered_entries(c.scores));
        // The result says "facil" where the table has "Facil", so each case also needs the lookup
        // that ignores case. A missed match would add a second category, which the count checked
        // below would show.
        test_state().result = game_result("N", c.new_score, "facil", TableKind::Standard);
        insert_score(test_state());
        EXPECT_EQ(entries_of(table.categories[0]), c.expected) << c.name;
        EXPECT_EQ(table.category_count, 1) << c.name;
    }
}

// Categories keep the order in which they came and are not sorted: "alfa" goes behind "Zeta". With
// no stored name to match, the new slot takes the result's own spelling.
TEST(InsertScore, NewCategoryIsAppendedInResultCase) {
    reset_state(test_state());
    RankTable& table = test_state().standard;
    add_category(table, "Zeta", numbered_entries({5}));
    test_state().result = game_result("Ana", 150, "alfa", TableKind::Standard);
    insert_score(test_state());
    ASSERT_EQ(table.category_count, 2);
    EXPECT_STREQ(table.categories[0].name, "Zeta");
    EXPECT_STREQ(table.categories[1].name, "alfa");
    EXPECT_EQ(entries_of(table.categories[1]), std::vector<std::string>{"Ana:150"});
}

// Two categories match "nivel 1", and the one in the lower slot wins: Eva's 15 goes above the 10
// in slot 1, and the twin in slot 2 keeps its single 20.
TEST(InsertScore, LookupIgnoresCaseAndKeepsStoredName) {
    reset_state(test_state());
    RankTable& table = test_state().standard;
    add_category(table, "Otra", numbered_entries({1}));
    add_category(table, "Nivel 1", numbered_entries({10}));
    add_category(table, "NIVEL 1", numbered_entries({20}));  // a twin in a higher slot
    test_state().result = game_result("Eva", 15, "nivel 1", TableKind::Standard);
    insert_score(test_state());
    EXPECT_EQ(table.category_count, 3);
    EXPECT_STREQ(table.categories[1].name, "Nivel 1");
    EXPECT_EQ(entries_of(table.categories[1]), (std::vector<std::string>{"Eva:15", "p0:10"}));
    EXPECT_EQ(entries_of(table.categories[2]), std::vector<std::string>{"p0:20"});
}

TEST(InsertScore, KindChoosesTable) {
    // A result whose kind is Unset, as a reset leaves it, counts as a standard one.
    const std::pair<TableKind, bool> cases[] = {
        {TableKind::Standard, true}, {TableKind::NonStandard, false}, {TableKind::Unset, true}};
    for (const auto& [kind, goes_to_standard] : cases) {
        reset_state(test_state());
        test_state().result = game_result("Ana", 1, "x", kind);
        insert_score(test_state());
        // Both counts are checked, so a result that went into both tables would fail as well.
        EXPECT_EQ(test_state().standard.category_count, goes_to_standard ? 1 : 0);
        EXPECT_EQ(test_state().non_standard.category_count, goes_to_standard ? 0 : 1);
    }
}

TEST(InsertScore, FullTableTakesNoNewCategory) {
    reset_state(test_state());
    RankTable& table = test_state().non_standard;
    // Fills the table to its last slot, each category holding one entry whose score is the slot's
    // index. The name c1023 expected below also ties the test to a limit of 1024 categories.
    for (int i = 0; i < kMaxCategories; ++i)
        add_category(table, "c" + std::to_string(i), numbered_entries({i}));
    // There is no slot left for this category, so the result is dropped. The last slot is checked
    // below because that is where a newcomer might overwrite an existing category.
    test_state().result = game_result("Ana", 99, "new one", TableKind::NonStandard);
    insert_score(test_state());
    EXPECT_EQ(table.category_count, kMaxCategories);
    EXPECT_STREQ(table.categories[kMaxCategories - 1].name, "c1023");
    EXPECT_EQ(entries_of(table.categories[kMaxCategories - 1]),
              std::vector<std::string>{"p0:1023"});

    // An existing category of a full table still takes the result.
    test_state().result = game_result("Ana", 99, "C7", TableKind::NonStandard);
    insert_score(test_state());
    EXPECT_EQ(entries_of(table.categories[7]), (std::vector<std::string>{"Ana:99", "p0:7"}));
}

// Every category of both tables as "name: player:score ...", to show that a
// plan or an insertion that must change nothing changed nothing.
std::vector<std::string> tables_of(const RankingState& state) {
    // A "|" closes each table. Without it, a category that moved from the end of the standard
    // table to the start of the non-standard one would give the same text.
    std::vector<std::string> out;
    for (const RankTable* table : {&state.standard, &state.non_standard}) {
        for (int i = 0; i < table->category_count; ++i) {
            std::string line = table->categories[i].name + std::string(":");
            for (const std::string& entry : entries_of(table->categories[i]))
                line += " " + entry;
            out.push_back(line);
        }
        out.push_back("|");
    }
    return out;
}

// As many scores as a category can hold, so whatever enters pushes p9 out, and 40 is the lowest
// score that still gets in.
const std::vector<std::int32_t> kFullTen = {90, 85, 80, 75, 70, 65, 60, 55, 50, 40};

using Kind = TableKind;
using Outcome = InsertionOutcome;

// What plan_insertion must say.
struct Planned {
    Outcome outcome;
    Kind table;
    // The slot in `table`. For a new category it is the slot it will take, which equals the count
    // before the insertion: 3 behind Otra, Facil and FACIL. A result below the tenth still names
    // the category it was measured against.
    int category;
    // Counts from 1; 0 means that the result gets no place.
    int rank;
    std::string dropped;  // "player:score", or empty when nothing drops
};

// The result is N's `score` in `category`. The standard table holds Otra,
// Facil (the case's scores) and its letter case twin FACIL; the non-standard
// one holds Facil alone.
struct PlanCase {
    const char* what;
    std::vector<std::int32_t> facil;
    std::int32_t score;
    const char* category;
    Kind kind;
    Planned planned;
};

// Ties show the rule best: against a full ten ending in 40, 40, a new 40 takes rank 9, ahead of
// p8, and p9 drops although its score is equal. When all ten scores are equal, the result even
// takes rank 1.
const PlanCase kPlanCases[] = {
    {"above a lower score",
     {100, 80},
     90,
     "facil",
     Kind::Standard,
     {Outcome::Enters, Kind::Standard, 1, 2, ""}},
    {"above every equal score",
     {100, 80, 80, 50},
     80,
     "FACIL",
     Kind::Standard,
     {Outcome::Enters, Kind::Standard, 1, 2, ""}},
    {"last, with room",
     {90, 80, 70},
     10,
     "Facil",
     Kind::Standard,
     {Outcome::Enters, Kind::Standard, 1, 4, ""}},
    {"among negative scores",
     {-5, -20},
     -10,
     "facil",
     Kind::Standard,
     {Outcome::Enters, Kind::Standard, 1, 2, ""}},
    {"first of a full ten",
     kFullTen,
     1000,
     "facil",
     Kind::Standard,
     {Outcome::Enters, Kind::Standard, 1, 1, "p9:40"}},
    {"equal to the tenth of a full ten",
     kFullTen,
     40,
     "facil",
     Kind::Standard,
     {Outcome::Enters, Kind::Standard, 1, 10, "p9:40"}},
    {"equal to the last two of a full ten",
     {90, 85, 80, 75, 70, 65, 60, 55, 40, 40},
     40,
     "facil",
     Kind::Standard,
     {Outcome::Enters, Kind::Standard, 1, 9, "p9:40"}},
    {"equal to all of a full ten",
     std::vector<std::int32_t>(kMaxEntries, INT32_MIN),
     INT32_MIN,
     "facil",
     Kind::Standard,
     {Outcome::Enters, Kind::Standard, 1, 1, "p9:-2147483648"}},
    {"below the tenth",
     kFullTen,
     39,
     "facil",
     Kind::Standard,
     {Outcome::BelowTen, Kind::Standard, 1, 0, ""}},
    {"a new category, behind the others",
     {100},
     5,
     "Nivel 2",
     Kind::Standard,
     {Outcome::NewCategory, Kind::Standard, 3, 1, ""}},
    {"the non-standard table",
     {100},
     9,
     "facil",
     Kind::NonStandard,
     {Outcome::Enters, Kind::NonStandard, 0, 1, ""}},
    {"a new category in the non-standard table",
     {100},
     9,
     "Otra",
     Kind::NonStandard,
     {Outcome::NewCategory, Kind::NonStandard, 1, 1, ""}},
    {"an unset kind takes the standard table",
     {100},
     9,
     "facil",
     Kind::Unset,
     {Outcome::Enters, Kind::Standard, 1, 2, ""}},
};

// The plan says where the result goes and what drops out, and insert_score
// does just that. (A message names the case, not SCOPED_TRACE: see
// tests/tool/name_text_test.cpp.)
TEST(PlanInsertion, SaysWhereTheResultGoesAndWhatDrops) {
    for (const PlanCase& c : kPlanCases) {
        RankingState& state = test_state();
        reset_state(state);
        add_category(state.standard, "Otra", numbered_entries({5}));
        add_category(state.standard, "Facil", numbered_entries(c.facil));
        // The twin sits in slot 2, behind Facil in slot 1. The case that asks for "FACIL" still
        // expects slot 1: the first match without regard to case wins over an exact match further
        // on.
        add_category(state.standard, "FACIL", numbered_entries({1000}));
        add_category(state.non_standard, "Facil", numbered_entries({7}));
        // Not the result planned: the plan must not look at it.
        state.result = game_result("Old", 1, "Otra", Kind::NonStandard);
        const std::vector<std::string> before = tables_of(state);

        const GameResult result = game_result("N", c.score, c.category, c.kind);
        const Planned& want = c.planned;
        InsertionPlan plan = plan_insertion(state, result);
        EXPECT_EQ(plan.outcome, want.outcome) << c.what;
        EXPECT_EQ(plan.table, want.table) << c.what;
        EXPECT_EQ(plan.category, want.category) << c.what;
        EXPECT_EQ(plan.rank, want.rank) << c.what;
        EXPECT_EQ(plan.drops, !want.dropped.empty()) << c.what;
        // `dropped` is read only when the plan says that something drops; a wrong flag has already
        // been reported by the line above.
        if (plan.drops) {
            EXPECT_EQ(std::string(plan.dropped.player) + ":" + std::to_string(plan.dropped.score),
                      want.dropped)
                << c.what;
        }
        EXPECT_EQ(tables_of(state), before) << c.what;

        // Only now does the planned result replace the old one, because insert_score reads it from
        // the state.
        state.result = result;
        insert_score(state);
        // Such a result has rank 0, so there is no entry to look up below; the tables must simply
        // be unchanged.
        if (want.outcome == Outcome::BelowTen) {
            EXPECT_EQ(tables_of(state), before) << c.what;
            continue;
        }
        // The place comes from the expected values and not from the plan, so a wrong plan cannot
        // confirm an insertion that is wrong in the same way.
        std::vector<std::string> entries =
            entries_of(table_of(state, want.table).categories[want.category]);
        // These two stop the test before entries[rank - 1] could be read outside the list.
        ASSERT_GE(want.rank, 1) << c.what;
        ASSERT_GE(entries.size(), static_cast<std::size_t>(want.rank)) << c.what;
        EXPECT_EQ(entries[static_cast<std::size_t>(want.rank - 1)], "N:" + std::to_string(c.score))
            << c.what;
        // One entry came in and one went out, so the size stays at kMaxEntries. The dropped entry
        // is searched by name and score, since its score alone may also belong to entries that
        // stay.
        if (!want.dropped.empty()) {
            EXPECT_EQ(entries.size(), static_cast<std::size_t>(kMaxEntries)) << c.what;
            EXPECT_EQ(std::count(entries.begin(), entries.end(), want.dropped), 0) << c.what;
        }
    }
}

TEST(PlanInsertion, AFullTableHasNoRoomForANewCategoryOnly) {
    RankingState& state = test_state();
    reset_state(state);
    for (int i = 0; i < kMaxCategories; ++i)
        add_category(state.non_standard, "c" + std::to_string(i), numbered_entries({i}));

    // Nothing is inserted between the three plans, so each one sees the same full non-standard
    // table and the same empty standard table.
    InsertionPlan full = plan_insertion(state, game_result("N", 99, "new", Kind::NonStandard));
    EXPECT_EQ(full.outcome, Outcome::TableFull);
    EXPECT_EQ(full.table, Kind::NonStandard);
    // No slot can be named here, unlike for a result below the tenth, whose category exists.
    EXPECT_EQ(full.category, -1);
    EXPECT_EQ(full.rank, 0);
    EXPECT_FALSE(full.drops);

    InsertionPlan existing = plan_insertion(state, game_result("N", 99, "C7", Kind::NonStandard));
    // "C7" matches the stored c7, so no new slot is needed; 99 ranks above its only entry, 7.
    EXPECT_EQ(existing.outcome, Outcome::Enters);
    EXPECT_EQ(existing.category, 7);
    EXPECT_EQ(existing.rank, 1);

    // The other table's room is its own.
    InsertionPlan other = plan_insertion(state, game_result("N", 99, "new", Kind::Standard));
    EXPECT_EQ(other.outcome, Outcome::NewCategory);
    EXPECT_EQ(other.table, Kind::Standard);
    EXPECT_EQ(other.category, 0);
}

}  // namespace
