/*
 * Checks the edits that remove, rename and reset parts of the ranking tables, by running them on
 * small tables and comparing the names that are left, in order. Each edit gets the state, a flag
 * that is true throughout these tests, and a context holding both the request and its log. It
 * answers with its return value and with what it writes to the log, so a context must outlive the
 * edit and be writable. The last test needs no tables: it turns the checks of a name into words.
 */
#include "app/table_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/edit_words.h"

#include "test_support.h"

namespace {

// The library tells a caller's mistake about what is there (NotFound) from a
// name the file cannot keep (CannotHold) by `why` alone.
TEST(TableEditsTest, EachRefusalSaysWhichKindItIs) {
    struct Case {
        const char* what;
        EditFunction edit;
        // Must point at the request type that `edit` works on. Being a void pointer, it lets a
        // wrong pair through the compiler, so both have to be changed together.
        void* context;
        // The log inside that same context, given separately because it cannot be reached through
        // the void pointer.
        EditLog* log;
        EditRefusal why;
    };
    // The cases below hold only pointers to these requests, so they have to live as long as the
    // list does.
    EntryRemoval no_category = {TableKind::Standard, "Dificil", 1, {}};
    // Ranks count from 1 and Facil has two entries, so 3 is the first rank past the end and 0
    // names no entry either.
    EntryRemoval rank_past_end = {TableKind::Standard, "Facil", 3, {}};
    EntryRemoval rank_zero = {TableKind::Standard, "Facil", 0, {}};
    PlayerRemoval no_player = {"Zoe", true, TableKind::Standard, "", {}};
    CategoryRename rename_missing = {TableKind::Standard, "Dificil", "Nuevo", {}};
    // "MEDIO" differs from the stored Medio in letter case only. The two would match the same
    // lookups, so the name counts as taken.
    CategoryRename rename_taken = {TableKind::Standard, "Facil", "MEDIO", {}};
    CategoryRename rename_dollar = {TableKind::Standard, "Facil", "a$b", {}};
    CategoryRename rename_empty = {TableKind::Standard, "Facil", "", {}};
    // One byte over the limit of 31 for a category name.
    CategoryRename rename_long = {TableKind::Standard, "Facil", std::string(32, 'c'), {}};
    PlayerRename rename_nobody = {"Zoe", "Ana", true, TableKind::Standard, "", {}};
    PlayerRename rename_player_tilde = {"Ana", "a~b", true, TableKind::Standard, "", {}};
    PlayerRename rename_player_long = {"Ana", std::string(40, 'p'), true, TableKind::Standard, "",
                                       {}};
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
        {"rename of a player with no entry", rename_one_player, &rename_nobody, &rename_nobody.log,
         EditRefusal::NotFound},
        {"rename of a player to a \"~\"", rename_one_player, &rename_player_tilde,
         &rename_player_tilde.log, EditRefusal::CannotHold},
        {"rename of a player to 40 bytes", rename_one_player, &rename_player_long,
         &rename_player_long.log, EditRefusal::CannotHold},
        {"reset of an empty table", reset_table_or_category, &reset_empty_table,
         &reset_empty_table.log, EditRefusal::NotFound},
        {"reset of no category", reset_table_or_category, &reset_missing, &reset_missing.log,
         EditRefusal::NotFound},
    };
    for (const Case& c : cases) {
        // The tables are built anew for every case, so an edit that wrongly changed something
        // cannot disturb the cases after it.
        RankingState& state = test_state();
        reset_state(state);
        add_category(state.standard, "Facil", {{"Ana", 100}, {"Luis", 90}});
        add_category(state.standard, "Medio", {{"Eva", 80}});
        EXPECT_FALSE(c.edit(state, true, c.context)) << c.what;
        EXPECT_EQ(c.log->why, c.why) << c.what;
        EXPECT_NE(c.log->refusal, "") << c.what;
        // The text of a refusal has to stay on one line, so it carries no line break, not even at
        // its end.
        EXPECT_EQ(c.log->refusal.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(c.log->lines, "") << c.what;
        // A refused edit must leave both categories whole, with no half of the work done.
        EXPECT_EQ(names_of(state.standard),
                  (std::vector<std::string>{"Facil Ana Luis", "Medio Eva"}))
            << c.what;
    }
}

TEST(TableEditsTest, PlayerRemovalKeepsToTheTablesAndCategoryAsked) {
    struct Case {
        const char* what;
        // Its values are, in order, the player, whether both tables are meant, the single table to
        // use otherwise, the category and the log.
        PlayerRemoval removal;
        bool removed;
        std::vector<std::string> standard;
        std::vector<std::string> non_standard;
    };
    // Medio holds Ana alone, so once her entry is removed the category is missing from the
    // expected list too. In the last case Medio exists in the standard table only, and a request
    // for the non-standard one must not fall back on it.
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
    // Each case is copied, because the edit writes to the log inside the request and the list is
    // const.
    for (Case c : cases) {
        RankingState& state = test_state();
        reset_state(state);
        add_category(state.standard, "Facil", {{"Ana", 100}, {"Luis", 90}});
        add_category(state.standard, "Medio", {{"Ana", 80}});
        add_category(state.non_standard, "Facil", {{"Ana", 70}, {"Zoe", 60}});
        EXPECT_EQ(remove_player_entries(state, true, &c.removal), c.removed) << c.what;
        EXPECT_EQ(c.removal.log.why, c.removed ? EditRefusal::None : EditRefusal::NotFound)
            << c.what;
        // Both tables are compared even when only one was asked for, so an edit that strays into
        // the other one fails.
        EXPECT_EQ(names_of(state.standard), c.standard) << c.what;
        EXPECT_EQ(names_of(state.non_standard), c.non_standard) << c.what;
    }
}

// A rename changes the name where the entry stands and merges nothing: in the non-standard Facil,
// Ana becomes a second Zoe above the one already there, giving "Facil Zoe Zoe".
TEST(TableEditsTest, PlayerRenameKeepsToTheTablesAndCategoryAsked) {
    struct Case {
        const char* what;
        PlayerRename rename;
        bool renamed;
        std::vector<std::string> standard;
        std::vector<std::string> non_standard;
    };
    const std::vector<Case> cases = {
        {"both tables",
         {"Ana", "Zoe", true, TableKind::NonStandard, "", {}},
         true,
         {"Facil Zoe Luis", "Medio Zoe"},
         {"Facil Zoe Zoe"}},
        {"one category, named as a run matches it",
         {"Ana", "Eva", true, TableKind::Standard, "medio", {}},
         true,
         {"Facil Ana Luis", "Medio Eva"},
         {"Facil Ana Zoe"}},
        {"one table",
         {"Ana", "Eva", false, TableKind::NonStandard, "", {}},
         true,
         {"Facil Ana Luis", "Medio Ana"},
         {"Facil Eva Zoe"}},
        // a player's name is matched byte for byte, as remove matches it
        {"another letter case",
         {"ANA", "Eva", true, TableKind::Standard, "", {}},
         false,
         {"Facil Ana Luis", "Medio Ana"},
         {"Facil Ana Zoe"}},
    };
    // A copy again, since the rename writes to its own log.
    for (Case c : cases) {
        RankingState& state = test_state();
        reset_state(state);
        add_category(state.standard, "Facil", {{"Ana", 100}, {"Luis", 90}});
        add_category(state.standard, "Medio", {{"Ana", 80}});
        add_category(state.non_standard, "Facil", {{"Ana", 70}, {"Zoe", 60}});
        EXPECT_EQ(rename_one_player(state, true, &c.rename), c.renamed) << c.what;
        EXPECT_EQ(names_of(state.standard), c.standard) << c.what;
        EXPECT_EQ(names_of(state.non_standard), c.non_standard) << c.what;
    }
}

// The history keeps English whatever the user reads: its note points at
// the log's English lines, which say the same as the shown ones.
TEST(TableEditsTest, HistoryNoteTellsTheEnglishLines) {
    RankingState& state = test_state();
    reset_state(state);
    // Zoe already has an entry here, so renaming Ana gives her two. That is what brings the second
    // line of the log.
    add_category(state.standard, "Facil", {{"Ana", 100}, {"Zoe", 100}});
    PlayerRename rename = {"Ana", "Zoe", true, TableKind::Standard, "", {}};
    // Set before the edit runs, as the edit writes the lines.
    rename.log.language = Language::Spanish;
    // The note is made before the edit, when there is nothing to tell yet. It keeps the address of
    // the English text and not a copy, so it shows what the edit writes later, and `rename` must
    // stay alive and in place while the note is in use.
    HistoryNote note = history_note_of(rename, "test");
    ASSERT_TRUE(rename_one_player(state, true, &rename));
    ASSERT_EQ(note.detail, &rename.log.english);
    EXPECT_EQ(rename.log.english,
              "renamed Ana 100 at rank 1 of Facil in the standard table to Zoe\n"
              "Zoe now has 2 entries in Facil in the standard table\n");
    // The Spanish wording is not compared; two line breaks show that there are as many shown lines
    // as English ones.
    EXPECT_EQ(std::count(rename.log.lines.begin(), rename.log.lines.end(), '\n'), 2);
}

TEST(TableEditsTest, RefusedNameSaysWhichCharacter) {
    struct Case {
        // A std::string, because one name holds a NUL. Its length of 4 is given explicitly, since
        // a plain literal would be cut to "ab".
        std::string name;
        // Chooses both the check and the wording, as the character that ends a name differs: "$"
        // for a category, "~" for a player.
        bool player;
        const char* fault;
    };
    // Positions count bytes from 1: the "$" of "ab$c" has index 2 and is reported as byte 3.
    const std::vector<Case> cases = {
        {"ab$c", false, "holds a \"$\" at byte 3, where rkg.s would end a category's name"},
        {"ab~c", true, "holds a \"~\" at byte 3, where rkg.s would end a player's name"},
        {std::string("ab\0c", 4), true,
         "holds a NUL character at byte 3, which ends a name in rkg.s"},
        {"a\rb", false, "holds a carriage return (CR) at byte 2, which reading rkg.s drops"},
        {"\x1A", true,
         "holds the character 0x1A (Ctrl+Z) at byte 1, where reading rkg.s would end the file"},
        {"", false, "empty"},
        {std::string(32, 'c'), false, "32 bytes, more than 31"},
    };
    for (const Case& c : cases) {
        // The size goes along with the pointer, so the check can find a NUL inside the name
        // instead of stopping there.
        NameCheck check = c.player ? check_player_name(c.name.data(), c.name.size())
                                   : check_category_name(c.name.data(), c.name.size());
        EXPECT_EQ(name_fault_text(Language::English, check, c.player), c.fault) << c.name;
    }
}

}  // namespace
