#include "app/table_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The library tells a caller's mistake about what is there (NotFound) from a
// name the file cannot keep (CannotHold) by `why` alone.
TEST(TableEditsTest, EachRefusalSaysWhichKindItIs) {
    struct Case {
        const char* what;
        EditFunction edit;
        void* context;
        EditLog* log;
        EditRefusal why;
    };
    EntryRemoval no_category = {TableKind::Standard, "Dificil", 1, {}};
    EntryRemoval rank_past_end = {TableKind::Standard, "Facil", 3, {}};
    EntryRemoval rank_zero = {TableKind::Standard, "Facil", 0, {}};
    PlayerRemoval no_player = {"Zoe", true, TableKind::Standard, "", {}};
    CategoryRename rename_missing = {TableKind::Standard, "Dificil", "Nuevo", {}};
    CategoryRename rename_taken = {TableKind::Standard, "Facil", "MEDIO", {}};
    CategoryRename rename_dollar = {TableKind::Standard, "Facil", "a$b", {}};
    CategoryRename rename_empty = {TableKind::Standard, "Facil", "", {}};
    CategoryRename rename_long = {TableKind::Standard, "Facil", std::string(32, 'c'), {}};
    TableReset reset_empty_table = {TableKind::NonStandard, "", {}};
    TableReset reset_missing = {TableKind::Standard, "Dificil", {}};
    const std::vector<Case> cases = {
        {"no category", remove_entry_at_rank, &no_category, &no_category.log,
         EditRefusal::NotFound},
        {"rank past the end", remove_entry_at_rank, &rank_past_end, &rank_past_end.log,
         EditRefusal::NotFound},
        {"rank 0", remove_entry_at_rank, &rank_zero, &rank_zero.log, EditRefusal::NotFound},
        {"no entry of the player", remove_player_entries, &no_player, &no_player.log,
         EditRefusal::NotFound},
        {"rename of no category", rename_one_category, &rename_missing, &rename_missing.log,
         EditRefusal::NotFound},
        {"rename to a name in use", rename_one_category, &rename_taken, &rename_taken.log,
         EditRefusal::CannotHold},
        {"rename to a \"$\"", rename_one_category, &rename_dollar, &rename_dollar.log,
         EditRefusal::CannotHold},
        {"rename to nothing", rename_one_category, &rename_empty, &rename_empty.log,
         EditRefusal::CannotHold},
        {"rename to 32 bytes", rename_one_category, &rename_long, &rename_long.log,
         EditRefusal::CannotHold},
        {"reset of an empty table", reset_table_or_category, &reset_empty_table,
         &reset_empty_table.log, EditRefusal::NotFound},
        {"reset of no category", reset_table_or_category, &reset_missing, &reset_missing.log,
         EditRefusal::NotFound},
    };
    for (const Case& c : cases) {
        RankingState& state = test_state();
        reset_state(state);
        add_category(state.standard, "Facil", {{"Ana", 100}, {"Luis", 90}});
        add_category(state.standard, "Medio", {{"Eva", 80}});
        EXPECT_FALSE(c.edit(state, true, c.context)) << c.what;
        EXPECT_EQ(c.log->why, c.why) << c.what;
        EXPECT_NE(c.log->refusal, "") << c.what;
        EXPECT_EQ(c.log->refusal.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(c.log->lines, "") << c.what;
        EXPECT_EQ(names_of(state.standard),
                  (std::vector<std::string>{"Facil Ana Luis", "Medio Eva"}))
            << c.what;
    }
}

TEST(TableEditsTest, PlayerRemovalKeepsToTheTablesAndCategoryAsked) {
    struct Case {
        const char* what;
        PlayerRemoval removal;
        bool removed;
        std::vector<std::string> standard;
        std::vector<std::string> non_standard;
    };
    const std::vector<Case> cases = {
        // `kind` counts for nothing with both tables
        {"both tables",
         {"Ana", true, TableKind::NonStandard, "", {}},
         true,
         {"Facil Luis"},
         {"Facil Zoe"}},
        {"one category, named as a run matches it, in both tables",
         {"Ana", true, TableKind::Standard, "FACIL", {}},
         true,
         {"Facil Luis", "Medio Ana"},
         {"Facil Zoe"}},
        {"one table",
         {"Ana", false, TableKind::NonStandard, "", {}},
         true,
         {"Facil Ana Luis", "Medio Ana"},
         {"Facil Zoe"}},
        {"one category of one table",
         {"Ana", false, TableKind::Standard, "Medio", {}},
         true,
         {"Facil Ana Luis"},
         {"Facil Ana Zoe"}},
        {"a category the table has not",
         {"Ana", false, TableKind::NonStandard, "Medio", {}},
         false,
         {"Facil Ana Luis", "Medio Ana"},
         {"Facil Ana Zoe"}},
    };
    for (Case c : cases) {
        RankingState& state = test_state();
        reset_state(state);
        add_category(state.standard, "Facil", {{"Ana", 100}, {"Luis", 90}});
        add_category(state.standard, "Medio", {{"Ana", 80}});
        add_category(state.non_standard, "Facil", {{"Ana", 70}, {"Zoe", 60}});
        EXPECT_EQ(remove_player_entries(state, true, &c.removal), c.removed) << c.what;
        EXPECT_EQ(c.removal.log.why, c.removed ? EditRefusal::None : EditRefusal::NotFound)
            << c.what;
        EXPECT_EQ(names_of(state.standard), c.standard) << c.what;
        EXPECT_EQ(names_of(state.non_standard), c.non_standard) << c.what;
    }
}

}  // namespace
