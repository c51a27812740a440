/*
 * Checks how names are compared and copied into fixed fields, and what a reset of the ranking
 * state clears and leaves. The reset test works on the state shared through test_state(); the two
 * name tests use local data.
 */
#include "core/ranking_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NamesEqual, IgnoresCaseOfAsciiLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Nivel 1", "NIVEL 1", true},
        {"facil", "Facil", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"abcd", "abc", false},
        {"", "a", false},
        {"Ni\xF1o", "NI\xD1O", false},  // 0xF1 and 0xD1 are not ASCII letters
        {"Ni\xF1o", "NI\xF1O", true},
        {"@", "`", false},  // neighbours of the letter ranges stay apart
        {"[", "{", false},
        {"z", "Z", true},
        {"a1_", "A1_", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        // Equality must not depend on the order of the arguments, so each pair is compared both
        // ways round.
        EXPECT_EQ(names_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(ResetState, EmptiesResultAndCountsButKeepsSlots) {
    RankingState& state = test_state();
    state.standard.category_count = 5;
    state.non_standard.category_count = 7;
    // Slot 0 gets a name that must outlive the reset: afterwards the count of 0 alone says that no
    // slot is in use.
    std::strcpy(state.standard.categories[0].name, "kept");
    std::strcpy(state.result.winner, "Ana");
    std::strcpy(state.result.category, "facil");
    state.result.score = 10;
    state.result.kind = TableKind::NonStandard;

    reset_state(test_state());

    EXPECT_EQ(state.standard.category_count, 0);
    EXPECT_EQ(state.non_standard.category_count, 0);
    EXPECT_STREQ(state.result.winner, "");
    EXPECT_STREQ(state.result.category, "");
    EXPECT_EQ(state.result.score, -1);
    EXPECT_EQ(state.result.kind, TableKind::Unset);
    EXPECT_STREQ(state.standard.categories[0].name, "kept");
}

TEST(CopyName, CutsToFieldAndTerminates) {
    char field[5];
    // With no zero byte in the field beforehand, the terminator must come from copy_name: 5 bytes
    // take 4 characters and the zero.
    std::memset(field, '#', sizeof field);
    copy_name(field, sizeof field, "abcdefgh");
    EXPECT_STREQ(field, "abcd");
    copy_name(field, sizeof field, "xy");
    EXPECT_STREQ(field, "xy");
}

}  // namespace
