#include "textfiles/game_result_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ranking_state.h"
#include "platform/clock.h"
#include "test_support.h"

namespace {

struct ResultCase {
    const char* name;
    std::string input;
    bool ok;
    std::int32_t score = 0;
    std::string winner = "";
    TableKind kind = Unset;
    std::string category = "";
};

const std::string kTail = "&__tipoJuego=estandar&__categoriaJuego=c&";

const std::vector<ResultCase> kResultCases = {
    {"example",
     "__ultimaPuntuacion=340&__ultimoGanador=Ana Maria&__tipoJuego=estandar&"
     "__categoriaJuego=Nivel 1&",
     true, 340, "Ana Maria", Standard, "Nivel 1"},
    {"type_upper",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=ESTANDAR&__categoriaJuego=c&", true, 1,
     "a", Standard, "c"},
    {"type_mixed",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=Estandar&__categoriaJuego=c&", true, 1,
     "a", Standard, "c"},
    {"type_longer",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=estandar2&__categoriaJuego=c&", true, 1,
     "a", NonStandard, "c"},
    {"type_other", "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=torneo&__categoriaJuego=c&",
     true, 1, "a", NonStandard, "c"},
    {"negative_score", "__ultimaPuntuacion=-15&__ultimoGanador=a" + kTail, true, -15, "a", Standard,
     "c"},
    {"letters_score", "__ultimaPuntuacion=abc&__ultimoGanador=a" + kTail, true, 0, "a", Standard,
     "c"},
    {"mixed_score", "__ultimaPuntuacion=12x4&__ultimoGanador=a" + kTail, true, 12, "a", Standard,
     "c"},
    {"junk_around_keys",
     "x=1&__ultimaPuntuacion=7&y=2&__ultimoGanador=Eva&z&__tipoJuego=torneo&__categoriaJuego=D&w",
     true, 7, "Eva", NonStandard, "D"},
    {"winner_cut_to_39", "__ultimaPuntuacion=1&__ultimoGanador=" + std::string(45, 'w') + kTail,
     true, 1, std::string(39, 'w'), Standard, "c"},
    {"category_cut_to_31",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=x&__categoriaJuego=" +
         std::string(300, 'k') + "&",
     true, 1, "a", NonStandard, std::string(31, 'k')},
    {"separators_replaced_after_first_byte",
     "__ultimaPuntuacion=1&__ultimoGanador=~A~n$a~&__tipoJuego=x&__categoriaJuego=$N$v~l$&", true,
     1, "~A_n$a_", NonStandard, "$N_v~l_"},
    {"cut_before_replacing",
     "__ultimaPuntuacion=1&__ultimoGanador=" + std::string(39, 'w') + "~" + kTail, true, 1,
     std::string(39, 'w'), Standard, "c"},
    {"empty_winner_takes_next_key",
     "__ultimaPuntuacion=1&__ultimoGanador=&__tipoJuego=estandar&"
     "__categoriaJuego=c&",
     false},
    {"empty_winner_recovers_if_key_repeats",
     "__ultimaPuntuacion=1&__ultimoGanador=&__tipoJuego=estandar&__tipoJuego=torneo&"
     "__categoriaJuego=c&",
     true, 1, "&__tipoJuego=estandar", NonStandard, "c"},
    {"nul_winner",
     bytes("__ultimaPuntuacion=1&__ultimoGanador=\0x&__tipoJuego=x&__categoriaJuego=c&"), false},
    {"nul_category",
     bytes("__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=x&__categoriaJuego=\0&"), false},
    {"keys_out_of_order",
     "__ultimoGanador=a&__ultimaPuntuacion=1&__tipoJuego=x&__categoriaJuego=c&", false},
    {"category_needs_terminator",
     "__ultimaPuntuacion=1&__ultimoGanador=a&__tipoJuego=x&__categoriaJuego=c", false},
    {"score_at_end_of_file", "__ultimaPuntuacion=340", false},
    {"empty", "", false},
};

TEST(ReadGameResult, Cases) {
    for (const ResultCase& c : kResultCases) {
        TraceCapture trace;
        reset_state();
        StringStream stream(c.input);
        bool ok = read_game_result(stream.reader());
        EXPECT_EQ(ok, c.ok) << c.name;
        if (!ok || !c.ok) continue;
        const GameResult& result = ranking_state().result;
        EXPECT_EQ(result.score, c.score) << c.name;
        EXPECT_EQ(std::string(result.winner), c.winner) << c.name;
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(std::string(result.category), c.category) << c.name;
    }
}

TEST(ReadGameResult, RefusalStopsScanning) {
    // Nothing after a refused winner is scanned: the trace ends with its line.
    TraceCapture trace;
    reset_state();
    StringStream stream(bytes("__ultimaPuntuacion=1&__ultimoGanador=\0&__tipoJuego=x&"));
    EXPECT_FALSE(read_game_result(stream.reader()));
    const std::string text = trace.text();
    EXPECT_EQ(text.substr(text.size() - 10), "PARSER: \r\n");
    EXPECT_EQ(stream.rest(), "__tipoJuego=x&");
}

// A clock that moves one second each time it is read.
std::int64_t g_now = 0;
int g_reads = 0;
const char* g_appear_path = nullptr;
int g_appear_at_read = -1;

std::int64_t ticking_clock() {
    ++g_reads;
    if (g_reads == g_appear_at_read && g_appear_path != nullptr) {
        std::FILE* f = std::fopen(g_appear_path, "wb");
        std::fclose(f);
    }
    return g_now++;
}

class RetryTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // ctest runs each test in its own process, side by side: one file each.
        path_text = std::string("retry_test_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tmp";
        path = path_text.c_str();
        g_now = 1000;
        g_reads = 0;
        g_appear_path = nullptr;
        g_appear_at_read = -1;
        std::remove(path);
        clock_override(ticking_clock);
    }
    void TearDown() override {
        clock_override(nullptr);
        std::remove(path);
    }
    std::string path_text;
    const char* path = nullptr;
    std::unique_ptr<TextReader> reader = std::make_unique<TextReader>();
};

// A clock that reads 1000, 1001, is then set back to 400 and ticks on.
std::int64_t clock_set_back() {
    ++g_reads;
    return g_reads <= 2 ? 999 + g_reads : 400 + (g_reads - 3);
}

TEST_F(RetryTest, ClockSetBackDoesNotStretchThePause) {
    clock_override(clock_set_back);
    EXPECT_FALSE(open_with_retries(*reader, path));
    // Two pauses counted from the new reading, not a wait for 1002 to come back.
    EXPECT_LT(g_reads, 20);
}

TEST_F(RetryTest, MissingFileGivesUpAfterTwoFullPauses) {
    EXPECT_FALSE(open_with_retries(*reader, path));
    // Each pause lasts until the clock reads two more than at its start.
    EXPECT_GE(g_now - 1000, 2 * kRetryPauseSeconds);
    EXPECT_LE(g_now - 1000, 2 * (kRetryPauseSeconds + 1));
}

TEST_F(RetryTest, PresentFileOpensWithoutReadingTheClock) {
    std::fclose(std::fopen(path, "wb"));
    EXPECT_TRUE(open_with_retries(*reader, path));
    EXPECT_EQ(g_reads, 0);
    text_reader_close(*reader);
}

TEST_F(RetryTest, FileAppearingDuringFirstPauseIsOpenedAfterIt) {
    g_appear_path = path;
    g_appear_at_read = 1;  // as soon as the first pause starts
    EXPECT_TRUE(open_with_retries(*reader, path));
    // The pause ran to its end, and there was no second one.
    EXPECT_GE(g_now - 1000, kRetryPauseSeconds);
    EXPECT_LE(g_now - 1000, kRetryPauseSeconds + 1);
    text_reader_close(*reader);
}

TEST_F(RetryTest, FileAppearingDuringSecondPauseIsOpened) {
    g_appear_path = path;
    g_appear_at_read = 5;
    EXPECT_TRUE(open_with_retries(*reader, path));
    EXPECT_GE(g_now - 1000, 2 * kRetryPauseSeconds);
    text_reader_close(*reader);
}

}  // namespace
