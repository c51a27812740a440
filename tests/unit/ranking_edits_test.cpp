/*
 * Checks the calls that edit a ranking table in memory and the checks a name has to pass to be
 * held in one. The first test removes entries and categories from a small table and looks at what
 * is left and in which order. The second sends names through the checks, writes them out with the
 * table and loads the text into a second state, so that the rules for names stay in step with what
 * the ranking file can hold. Both clear the shared test state before they fill it.
 */
#include "core/ranking_edits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "textfiles/ranking_file.h"

namespace {

TEST(RankingEditsTest, RemovingEntriesAndCategoriesMovesTheRestUp) {
    RankingState& state = test_state();
    reset_state(state);
    add_category(state.standard, "Facil", {{"Zoe", 100}, {"Luis", 99}, {"Ana", 98}});
    add_category(state.standard, "Medio", {{"Eva", 100}});
    add_category(state.standard, "Dificil", {{"Ana", 100}});
    EXPECT_EQ(find_category(state.standard, "MEDIO"), 1);
    EXPECT_FALSE(remove_entry(state.standard, 0, 0));
    // Facil still had entries after the first removal, so that call returned false. Here the
    // category goes with its last entry, the call returns true and Dificil moves from index 2 to
    // 1.
    EXPECT_TRUE(remove_entry(state.standard, 1, 0));  // Medio's last entry
    EXPECT_EQ(names_of(state.standard),
              (std::vector<std::string>{"Facil Luis Ana", "Dificil Ana"}));
    remove_category(state.standard, 0);
    EXPECT_EQ(names_of(state.standard), (std::vector<std::string>{"Dificil Ana"}));
    EXPECT_EQ(find_category(state.standard, "Medio"), -1);
}

struct NameCase {
    std::string name;
    bool player;
    NameFault fault;
};

// Each name the checks let through must come back from a save and a load as
// it was, and each held byte they refuse must not.
TEST(RankingEditsTest, NameChecksAgreeWithTheFile) {
    const std::vector<NameCase> cases = {
        {"Nivel 1", false, NameFault::None},
        {"$first", false, NameFault::None},
        {"a$b", false, NameFault::HeldByte},
        {"line\nfeed & \xF1", false, NameFault::None},
        {"cr\r", false, NameFault::HeldByte},
        {"end\x1A", false, NameFault::HeldByte},
        {"~Ana", true, NameFault::None},
        {"An~a", true, NameFault::HeldByte},
        {"An$a", true, NameFault::None},
        {std::string(31, 'c'), false, NameFault::None},
        {std::string(32, 'c'), false, NameFault::TooLong},
        {std::string(39, 'p'), true, NameFault::None},
        {std::string(40, 'p'), true, NameFault::TooLong},
        {"", true, NameFault::Empty},
        {bytes("a\0b"), true, NameFault::HeldByte},
    };
    auto loaded = std::make_unique<RankingState>();
    for (const NameCase& c : cases) {
        NameCheck check = c.player ? check_player_name(c.name.data(), c.name.size())
                                   : check_category_name(c.name.data(), c.name.size());
        EXPECT_EQ(check.fault, c.fault) << c.name;
        if (c.fault != NameFault::None && c.fault != NameFault::HeldByte) continue;
        // Names sit in the tables as zero-terminated arrays, which cannot hold a zero byte as part
        // of a name, so a round trip would show nothing about it.
        if (c.name.find('\0') != std::string::npos) continue;
        RankingState& state = test_state();
        reset_state(state);
        add_category(state.standard, c.player ? "Facil" : c.name,
                     {{c.player ? c.name : "Ana", 100}, {"Luis", 99}});
        std::vector<unsigned char> image(kMaxRankingFileSize);
        TextWriter out;
        text_writer_init(out, image.data(), image.size(), nullptr);
        write_ranking(out, state);
        StringStream stream(std::string(reinterpret_cast<const char*>(image.data()), out.length));
        TraceCapture trace;
        LoadRefusal refusal = kNoRefusal;
        reset_state(*loaded);
        // A refused load counts as a difference, and so does one that gives other names. An~a is
        // refused because its score would start at the a; a$b loads, but as category a with a
        // player b$Ana.
        bool same = read_ranking(stream.reader(), *loaded, trace.writer(), refusal) &&
                    names_of(loaded->standard) == names_of(state.standard);
        EXPECT_EQ(same, c.fault == NameFault::None) << c.name;
    }
}

}  // namespace
