#include "core/score_insertion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ranking_state.h"
#include "test_support.h"

namespace {

// An entry as "name:score".
std::vector<std::string> entries_of(const Category& category) {
    std::vector<std::string> out;
    for (int i = 0; i < category.entry_count; ++i) {
        out.push_back(std::string(category.entries[i].player) + ":" +
                      std::to_string(category.entries[i].score));
    }
    return out;
}

void fill_category(Category& category, const char* name, const std::vector<int>& scores) {
    std::strcpy(category.name, name);
    category.entry_count = static_cast<std::int32_t>(scores.size());
    for (std::size_t i = 0; i < scores.size(); ++i) {
        std::string player = "p" + std::to_string(i);
        std::strcpy(category.entries[i].player, player.c_str());
        category.entries[i].score = scores[i];
    }
}

void set_result(const char* winner, int score, const char* category, TableKind kind) {
    GameResult& result = test_state().result;
    std::strcpy(result.winner, winner);
    result.score = score;
    std::strcpy(result.category, category);
    result.kind = kind;
}

struct PlaceCase {
    const char* name;
    std::vector<int> scores;
    int new_score;
    std::vector<std::string> expected;
};

TEST(InsertScore, PlacesByScoreNewestFirstAmongEquals) {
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
        fill_category(table.categories[0], "Facil", c.scores);
        table.category_count = 1;
        set_result("N", c.new_score, "facil", TableKind::Standard);
        insert_score(test_state());
        EXPECT_EQ(entries_of(table.categories[0]), c.expected) << c.name;
        EXPECT_EQ(table.category_count, 1) << c.name;
    }
}

TEST(InsertScore, NewCategoryIsAppendedInResultCase) {
    reset_state(test_state());
    RankTable& table = test_state().standard;
    fill_category(table.categories[0], "Zeta", {5});
    table.category_count = 1;
    set_result("Ana", 150, "alfa", TableKind::Standard);
    insert_score(test_state());
    ASSERT_EQ(table.category_count, 2);
    EXPECT_STREQ(table.categories[0].name, "Zeta");
    EXPECT_STREQ(table.categories[1].name, "alfa");
    EXPECT_EQ(entries_of(table.categories[1]), std::vector<std::string>{"Ana:150"});
}

TEST(InsertScore, LookupIgnoresCaseAndKeepsStoredName) {
    reset_state(test_state());
    RankTable& table = test_state().standard;
    fill_category(table.categories[0], "Otra", {1});
    fill_category(table.categories[1], "Nivel 1", {10});
    fill_category(table.categories[2], "NIVEL 1", {20});  // a twin in a higher slot
    table.category_count = 3;
    set_result("Eva", 15, "nivel 1", TableKind::Standard);
    insert_score(test_state());
    EXPECT_EQ(table.category_count, 3);
    EXPECT_STREQ(table.categories[1].name, "Nivel 1");
    EXPECT_EQ(entries_of(table.categories[1]), (std::vector<std::string>{"Eva:15", "p0:10"}));
    EXPECT_EQ(entries_of(table.categories[2]), std::vector<std::string>{"p0:20"});
}

TEST(InsertScore, KindChoosesTable) {
    const std::pair<TableKind, bool> cases[] = {
        {TableKind::Standard, true}, {TableKind::NonStandard, false}, {TableKind::Unset, true}};
    for (const auto& [kind, goes_to_standard] : cases) {
        reset_state(test_state());
        set_result("Ana", 1, "x", kind);
        insert_score(test_state());
        EXPECT_EQ(test_state().standard.category_count, goes_to_standard ? 1 : 0);
        EXPECT_EQ(test_state().non_standard.category_count, goes_to_standard ? 0 : 1);
    }
}

TEST(InsertScore, FullTableTakesNoNewCategory) {
    reset_state(test_state());
    RankTable& table = test_state().non_standard;
    for (int i = 0; i < kMaxCategories; ++i) {
        fill_category(table.categories[i], ("c" + std::to_string(i)).c_str(), {i});
    }
    table.category_count = kMaxCategories;
    set_result("Ana", 99, "new one", TableKind::NonStandard);
    insert_score(test_state());
    EXPECT_EQ(table.category_count, kMaxCategories);
    EXPECT_STREQ(table.categories[kMaxCategories - 1].name, "c1023");
    EXPECT_EQ(entries_of(table.categories[kMaxCategories - 1]),
              std::vector<std::string>{"p0:1023"});

    // An existing category of a full table still takes the result.
    set_result("Ana", 99, "C7", TableKind::NonStandard);
    insert_score(test_state());
    EXPECT_EQ(entries_of(table.categories[7]), (std::vector<std::string>{"Ana:99", "p0:7"}));
}

}  // namespace
