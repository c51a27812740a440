/*
 * Feeds texts of the last game result to read_game_result and compares what it stores, or how it
 * refuses, with tables of expected values. Accepted texts are checked for score, winner, kind and
 * category, refused ones for the field, the reason and the position reached. The reads share one
 * state, so reset_state runs before each of them and keeps an earlier row's result out of the next
 * comparison. make_game_result, which builds the same record from separate texts, is held to the
 * reader's rules by passing the same texts through both.
 */
#include "textfiles/game_result_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ranking_state.h"
#include "test_support.h"

namespace {

// Winner and category are the bytes expected in the record, after cutting and replacing, so they
// may differ from those in the input.
struct ResultCase {
    const char* name;
    std::string input;
    bool ok;
    std::int32_t score = 0;
    std::string winner = "";
    TableKind kind = TableKind::Unset;
    std::string category = "";
};

// Starts with the & that ends the winner, so a row can append it straight after the name. It must
// stay above kResultCases: both are built at run time in order of definition, and the rows copy
// it.
const std::string kTail = "&__tipoJuego=estandar&__categoriaJuego=c&";

// The score is read up to the first byte that is no digit: 12x4 gives 12 and abc gives 0, without
// a refusal. The game type ignores case but must match whole, so estandar2 is NonStandard. A
// winner keeps 39 bytes and a category 31. After the first byte, ~ becomes _ in a winner and $
// becomes _ in a category, while the other separator stays. In the last row the empty winner takes
// the & and the first type key as its text, and the repeated key then supplies the type.
const std::vector<ResultCase> kResultCases = {
    {"example",
     "__ultimaPuntuacion=340&__ultimoGanador=Ana Maria&__tipoJuego=estandar&"
     "__categoriaJuego=Nivel 1&",
     true, 340, "Ana Maria", TableKind::Standard, "Nivel 1"},
    {"type_upper",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=ESTANDAR&__categoriaJuego=c&", true, 1,
     "a", TableKind::Standard, "c"},
    {"type_mixed",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=Estandar&__categoriaJuego=c&", true, 1,
     "a", TableKind::Standard, "c"},
    {"type_longer",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=estandar2&__categoriaJuego=c&", true, 1,
     "a", TableKind::NonStandard, "c"},
    {"type_other", "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=torneo&__categoriaJuego=c&",
     true, 1, "a", TableKind::NonStandard, "c"},
    {"negative_score", "__ultimaPuntuacion=-15&__ultimoGanador=a" + kTail, true, -15, "a",
     TableKind::Standard, "c"},
    {"letters_score", "__ultimaPuntuacion=abc&__ultimoGanador=a" + kTail, true, 0, "a",
     TableKind::Standard, "c"},
    {"mixed_score", "__ultimaPuntuacion=12x4&__ultimoGanador=a" + kTail, true, 12, "a",
     TableKind::Standard, "c"},
    {"junk_around_keys",
     "x=1&__ultimaPuntuacion=7&y=2&__ultimoGanador=Eva&z&__tipoJuego=torneo&__categoriaJuego=D&w",
     true, 7, "Eva", TableKind::NonStandard, "D"},
    {"winner_cut_to_39", "__ultimaPuntuacion=1&__ultimoGanador=" + std::string(45, 'w') + kTail,
     true, 1, std::string(39, 'w'), TableKind::Standard, "c"},
    {"category_cut_to_31",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=x&__categoriaJuego=" +
         std::string(300, 'k') + "&",
     true, 1, "a", TableKind::NonStandard, std::string(31, 'k')},
    {"separators_replaced_after_first_byte",
     "__ultimaPuntuacion=1&__ultimoGanador=~A~n$a~&__tipoJuego=x&__categoriaJuego=$N$v~l$&", true,
     1, "~A_n$a_", TableKind::NonStandard, "$N_v~l_"},
    {"cut_before_replacing",
     "__ultimaPuntuacion=1&__ultimoGanador=" + std::string(39, 'w') + "~" + kTail, true, 1,
     std::string(39, 'w'), TableKind::Standard, "c"},
    {"empty_winner_recovers_if_key_repeats",
     "__ultimaPuntuacion=1&__ultimoGanador=&__tipoJuego=estandar&__tipoJuego=torneo&"
     "__categoriaJuego=c&",
     true, 1, "&__tipoJuego=estandar", TableKind::NonStandard, "c"},
};

// Positions count bytes from 1. For a missing key it is where the search for that key began, and
// for an empty value it is where the value should have started.
struct RefusalCase {
    const char* name;
    std::string input;
    Field field;
    RefusalReason reason;
    std::uint64_t position;
};

// The first row shows the count: the score takes 21 bytes, the winner key ends at 37, and the
// winner runs from 38 to the & at 59, swallowing the only type key. The search for the type
// therefore starts at 60. A category with no closing & is reported as a missing key, at 54 where
// its search began, although the key is there. A score may end with the file: 22 bytes are read
// and the winner is missed at 23.
const std::vector<RefusalCase> kRefusalCases = {
    {"empty_winner_takes_next_key",
     "__ultimaPuntuacion=1&__ultimoGanador=&__tipoJuego=estandar&__categoriaJuego=c&",
     Field::GameType, RefusalReason::KeyNotFound, 60},
    {"nul_winner",
     bytes("__ultimaPuntuacion=1&__ultimoGanador=\0x&__tipoJuego=x&__categoriaJuego=c&"),
     Field::Winner, RefusalReason::ValueEmpty, 38},
    {"nul_category",
     bytes("__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=x&__categoriaJuego=\0&"),
     Field::GameCategory, RefusalReason::ValueEmpty, 71},
    {"keys_out_of_order",
     "__ultimoGanador=a&__ultimaPuntuacion=1&__tipoJuego=x&__categoriaJuego=c&", Field::Winner,
     RefusalReason::KeyNotFound, 40},
    {"category_needs_terminator",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=x&__categoriaJuego=c", Field::GameCategory,
     RefusalReason::KeyNotFound, 54},
    {"score_at_end_of_file", "__ultimaPuntuacion=340", Field::Winner, RefusalReason::KeyNotFound,
     23},
    {"empty", "", Field::LastScore, RefusalReason::KeyNotFound, 1},
    {"crs_counted", "\r\n\r\n__ultimaPuntuacion=1&\r\n", Field::Winner, RefusalReason::KeyNotFound,
     26},
};

TEST(ReadGameResult, Refusals) {
    for (const RefusalCase& c : kRefusalCases) {
        TraceCapture trace;
        reset_state(test_state());
        StringStream stream(c.input);
        // Declared inside the loop, so a refusal left by the previous row cannot satisfy this one.
        LoadRefusal refusal;
        EXPECT_FALSE(
            read_game_result(stream.reader(), test_state().result, trace.writer(), refusal))
            << c.name;
        EXPECT_EQ(refusal.field, c.field) << c.name;
        EXPECT_EQ(refusal.reason, c.reason) << c.name;
        EXPECT_EQ(refusal.position, c.position) << c.name;
    }
}

TEST(ReadGameResult, Cases) {
    for (const ResultCase& c : kResultCases) {
        TraceCapture trace;
        reset_state(test_state());
        StringStream stream(c.input);
        LoadRefusal refusal;
        bool ok = read_game_result(stream.reader(), test_state().result, trace.writer(), refusal);
        EXPECT_EQ(ok, c.ok) << c.name;
        // A successful read must leave no reason behind, since callers may look at the refusal as
        // well as at the returned value.
        EXPECT_EQ(refusal.reason, RefusalReason::None) << c.name;
        // After a failed read the record holds nothing worth comparing; the mismatch has been
        // reported above, and the other rows still run.
        if (!ok || !c.ok) continue;
        const GameResult& result = test_state().result;
        EXPECT_EQ(result.score, c.score) << c.name;
        EXPECT_EQ(std::string(result.winner), c.winner) << c.name;
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(std::string(result.category), c.category) << c.name;
    }
}

TEST(ReadGameResult, RefusalStopsScanning) {
    // Nothing after a refused winner is scanned: the trace ends with its line.
    TraceCapture trace;
    reset_state(test_state());
    // The NUL inside the literal is part of the input: it is the winner's first byte and makes the
    // value empty as a C string.
    StringStream stream(bytes("__ultimaPuntuacion=1&__ultimoGanador=\0&__tipoJuego=x&"));
    LoadRefusal refusal;
    EXPECT_FALSE(read_game_result(stream.reader(), test_state().result, trace.writer(), refusal));
    const std::string text = trace.text();
    // These ten bytes are the trace line of the refused winner, with nothing after the label. A
    // scan for the type would have added text behind it.
    EXPECT_EQ(text.substr(text.size() - 10), "PARSER: \r\n");
    // The & that closes the refused winner has been consumed, so the stream stands at the first
    // byte of the next key.
    EXPECT_EQ(stream.rest(), "__tipoJuego=x&");
}

// make_game_result keeps texts as read_game_result keeps a file written
// with them: the same winner, kind and category, whatever the texts hold
// (no text here holds the next key, which would end its value early in the
// file).
TEST(MakeGameResult, KeepsWhatTheFileWouldGive) {
    struct Texts {
        const char* what;
        std::string winner;
        std::string game_type;
        std::string category;
    };
    // Each text goes in raw, so the rows cover what the file format itself would alter: an & past
    // the first byte ends a value, long names are cut, and separators are replaced. Ana&Eva is
    // thus read as Ana, and the rest is skipped on the way to the next key.
    const std::vector<Texts> cases = {
        {"plain", "Ana Maria", "estandar", "Nivel 1"},
        {"game type in capitals", "a", "ESTANDAR", "c"},
        {"another game type", "a", "estandar2", "c"},
        {"long names", std::string(300, 'w'), "x", std::string(300, 'k')},
        {"separators", "~A~n$a~", "x", "$N$v~l$"},
        {"cut before replacing", std::string(38, 'a') + "~~", "x", std::string(30, 'c') + "$$"},
        {"an & after the first byte", "Ana&Eva", "estandar&x", "Fa&cil"},
        {"an & first", "&Ana", "&", "&c"},
        {"CR bytes", "A\rna\r", "estan\rdar", "\r\nc"},
        {"bytes from 0x80", "Jos\xe9", "x", "\xc3\x91"},
        {"LF in names", "A\nB", "x", "c\n"},
    };
    for (const Texts& c : cases) {
        TraceCapture trace;
        reset_state(test_state());
        // The score written here must equal the 5 passed to make_game_result below, or the score
        // comparison fails for every row.
        StringStream stream("__ultimaPuntuacion=5&__ultimoGanador=" + c.winner + "&__tipoJuego=" +
                            c.game_type + "&__categoriaJuego=" + c.category + "&");
        LoadRefusal refusal;
        // The read is the reference for the comparison, so the test stops here if it fails.
        ASSERT_TRUE(read_game_result(stream.reader(), test_state().result, trace.writer(), refusal))
            << c.what;
        GameResult made = {};
        EXPECT_TRUE(make_game_result(c.winner.c_str(), 5, c.game_type.c_str(), c.category.c_str(),
                                     made, refusal))
            << c.what;
        const GameResult& read = test_state().result;
        EXPECT_EQ(std::string(made.winner), std::string(read.winner)) << c.what;
        EXPECT_EQ(made.score, read.score) << c.what;
        EXPECT_EQ(made.kind, read.kind) << c.what;
        EXPECT_EQ(std::string(made.category), std::string(read.category)) << c.what;
    }
}

TEST(MakeGameResult, RefusesAnEmptyName) {
    GameResult made = {};
    LoadRefusal refusal;
    EXPECT_FALSE(make_game_result("", 1, "estandar", "c", made, refusal));
    EXPECT_EQ(refusal.field, Field::Winner);
    EXPECT_EQ(refusal.reason, RefusalReason::ValueEmpty);
    // Carriage returns are not kept as text, so two of them leave an empty category. The valid
    // winner lets the check get as far as the category.
    EXPECT_FALSE(make_game_result("a", 1, "estandar", "\r\r", made, refusal));
    EXPECT_EQ(refusal.field, Field::GameCategory);
    EXPECT_EQ(refusal.reason, RefusalReason::ValueEmpty);
    // No file is involved, so there is no place to report; 0 cannot be mistaken for a file
    // position, as those start at 1.
    EXPECT_EQ(refusal.position, 0u);
}

}  // namespace
