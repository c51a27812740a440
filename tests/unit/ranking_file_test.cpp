/*
 * Holds the reader and the writer of the ranking file to exact bytes. Most loads go from a string
 * through read_ranking into the shared test state, which is then written out again and compared as
 * text, so a load is judged by what it would save. A refused load is judged by the refusal it
 * leaves: field, reason, position, value and category. Further tests load through real files, and
 * the last two compare the writer's two ways of putting out a category and check the size limit of
 * the image.
 */
#include "textfiles/ranking_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ranking_state.h"
#include "test_support.h"

namespace {

// Both tables as the ranking file writes them.
std::string tables_as_file() {
    std::string image(kMaxRankingFileSize, '\0');
    TextWriter out;
    text_writer_init(out, reinterpret_cast<unsigned char*>(&image[0]), image.size(), nullptr);
    write_ranking(out, test_state());
    EXPECT_FALSE(out.failed);
    image.resize(out.length);
    return image;
}

// Shared by the loads and not cleared between them, so the cases also show that a load that
// succeeds sets the reason back to None.
LoadRefusal g_refusal;

bool load_from(const std::string& bytes) {
    TraceCapture trace;
    reset_state(test_state());
    StringStream stream(bytes);
    return read_ranking(stream.reader(), test_state(), trace.writer(), g_refusal);
}

// What a refused load must report.
struct Refused {
    Field field;
    RefusalReason reason;
    // Counted from 1 over the stored bytes, CRs included. It is where the refused value starts or,
    // for a key not found, where the search for it began: NUMCATESTR=1& takes 13 bytes, so a
    // missing REST key after it gives 14.
    std::uint64_t position;
    std::int64_t value = 0;  // the length or the count, where the reason has one
    // Index within its own table, counted from 0; -1 for a refusal outside a category, such as
    // that of a count.
    int category = -1;
};

struct LoadCase {
    const char* name;
    std::string input;
    std::string saved;  // what the loaded tables save as; empty when the load must fail
    Refused refused = {Field::File, RefusalReason::None, 0};
};

const std::string kEmpty = "NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg";
// The longest names that load are 31 bytes for a category and 39 for a player; the cases that add
// an x to them get 32 and 40 and are refused.
const std::string kName31(31, 'n');
const std::string kPlayer39(39, 'p');

// A byte that breaks a partly matched key is used up: the second R of RREST0 is lost and the key
// with it, while in xRxREST0 the x takes that loss. The first byte of a name is taken whatever it
// is, so $a&b runs on to the next $, and in B$& the & begins a player name that never meets its ~.
// Scores read as %i does, so 0x1F is 31 and 017 is 15. The x in 5x ends the category, and $b~4 is
// passed over in the search for the next key.
const std::vector<LoadCase> kLoadCases = {
    {"empty_tables", kEmpty, kEmpty},
    {"both_tables",
     "NUMCATESTR=1&REST0=Facil$Luis~120$Ana~95&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg",
     "NUMCATESTR=1&REST0=Facil$Luis~120$Ana~95&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg"},
    {"eleventh_entry_dropped_next_category_read",
     "NUMCATESTR=2&REST0=A$a~11$b~10$c~9$d~8$e~7$f~6$g~5$h~4$i~3$j~2$k~1&REST1=B$z~1&"
     "NUMCATDESR=0&ZZ=dfg",
     "NUMCATESTR=2&REST0=A$a~11$b~10$c~9$d~8$e~7$f~6$g~5$h~4$i~3$j~2&REST1=B$z~1&"
     "NUMCATDESR=0&ZZ=dfg"},
    {"dropped_entry_name_is_not_checked",
     "NUMCATESTR=1&REST0=A$a~11$b~10$c~9$d~8$e~7$f~6$g~5$h~4$i~3$j~2$" + std::string(300, 'k') +
         "~1&NUMCATDESR=0&",
     "NUMCATESTR=1&REST0=A$a~11$b~10$c~9$d~8$e~7$f~6$g~5$h~4$i~3$j~2&NUMCATDESR=0&ZZ=dfg"},
    {"ends_after_last_score", "NUMCATESTR=0&NUMCATDESR=1&RDES0=D$Eva~7",
     "NUMCATESTR=0&NUMCATDESR=1&RDES0=D$Eva~7&ZZ=dfg"},
    {"ends_after_count_digits",
     "NUMCATESTR=0&NUMCATDESR=0",
     "",
     {Field::NonStandardCount, RefusalReason::KeyNotFound, 14}},
    {"junk_before_and_between_skipped",
     "junk\nNUMCATESTR=2&REST0=A$a~1&  more junk &REST1=B$b~2&xyzNUMCATDESR=0&",
     "NUMCATESTR=2&REST0=A$a~1&REST1=B$b~2&NUMCATDESR=0&ZZ=dfg"},
    {"stray_r_hides_key",
     "NUMCATESTR=1&RREST0=A$b~1&NUMCATDESR=0&",
     "",
     {Field::StandardIndex, RefusalReason::KeyNotFound, 14, 0, 0}},
    {"stray_r_apart", "NUMCATESTR=1&xRxREST0=A$b~1&NUMCATDESR=0&",
     "NUMCATESTR=1&REST0=A$b~1&NUMCATDESR=0&ZZ=dfg"},
    {"index_read_and_ignored", "NUMCATESTR=1&REST41=A$b~1&NUMCATDESR=0&",
     "NUMCATESTR=1&REST0=A$b~1&NUMCATDESR=0&ZZ=dfg"},
    {"scores_by_percent_i", "NUMCATESTR=1&REST0=A$h~0x1F$o~017$z~0$n~-0x10$s~ +7&NUMCATDESR=0&",
     "NUMCATESTR=1&REST0=A$h~31$o~15$z~0$n~-16$s~7&NUMCATDESR=0&ZZ=dfg"},
    {"score_out_of_range_saturates",
     "NUMCATESTR=1&REST0=A$a~999999999999999999999999999999$b~-999999999999999999999999999999&"
     "NUMCATDESR=0&",
     "NUMCATESTR=1&REST0=A$a~2147483647$b~-2147483648&NUMCATDESR=0&ZZ=dfg"},
    {"any_byte_after_score_ends_category", "NUMCATESTR=1&REST0=A$a~5x$b~4&NUMCATDESR=0&",
     "NUMCATESTR=1&REST0=A$a~5&NUMCATDESR=0&ZZ=dfg"},
    {"score_without_digit",
     "NUMCATESTR=1&REST0=A$a~x&NUMCATDESR=0&",
     "",
     {Field::Score, RefusalReason::ScoreWithoutDigit, 24, 0, 0}},
    {"score_missing_at_end",
     "NUMCATESTR=0&NUMCATDESR=1&RDES0=D$Eva~",
     "",
     {Field::Score, RefusalReason::ScoreWithoutDigit, 39, 0, 0}},
    {"names_keep_odd_bytes", "NUMCATESTR=1&REST0=$a&b\n\xF1\xC7$~x$y\n~3&NUMCATDESR=0&",
     "NUMCATESTR=1&REST0=$a&b\r\n\xF1\xC7$~x$y\r\n~3&NUMCATDESR=0&ZZ=dfg"},
    {"names_at_full_length", "NUMCATESTR=1&REST0=" + kName31 + "$" + kPlayer39 + "~1&NUMCATDESR=0&",
     "NUMCATESTR=1&REST0=" + kName31 + "$" + kPlayer39 + "~1&NUMCATDESR=0&ZZ=dfg"},
    {"category_name_too_long",
     "NUMCATESTR=1&REST0=" + kName31 + "x$a~1&NUMCATDESR=0&",
     "",
     {Field::CategoryName, RefusalReason::ValueTooLong, 20, 32, 0}},
    {"player_name_too_long",
     "NUMCATESTR=1&REST0=A$" + kPlayer39 + "x~1&NUMCATDESR=0&",
     "",
     {Field::PlayerName, RefusalReason::ValueTooLong, 22, 40, 0}},
    {"huge_name",
     "NUMCATESTR=1&REST0=" + std::string(5000, 'n') + "$a~1&NUMCATDESR=0&",
     "",
     {Field::CategoryName, RefusalReason::ValueTooLong, 20, 5000, 0}},
    {"empty_category_name",
     bytes("NUMCATESTR=1&REST0=\0A$a~1&NUMCATDESR=0&"),
     "",
     {Field::CategoryName, RefusalReason::ValueEmpty, 20, 0, 0}},
    {"empty_player_name",
     bytes("NUMCATESTR=1&REST0=A$\0a~1&NUMCATDESR=0&"),
     "",
     {Field::PlayerName, RefusalReason::ValueEmpty, 22, 0, 0}},
    {"negative_count",
     "NUMCATESTR=-1&NUMCATDESR=0&",
     "",
     {Field::StandardCount, RefusalReason::CountOutOfRange, 12, -1}},
    {"count_above_table",
     "NUMCATESTR=0&NUMCATDESR=1025&",
     "",
     {Field::NonStandardCount, RefusalReason::CountOutOfRange, 25, 1025}},
    {"count_not_a_number", "NUMCATESTR=abc&NUMCATDESR=0&", "NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg"},
    {"count_larger_than_categories",
     "NUMCATESTR=2&REST0=A$a~1&NUMCATDESR=0&ZZ=dfg",
     "",
     {Field::StandardIndex, RefusalReason::KeyNotFound, 26, 0, 1}},
    {"category_without_entries",
     "NUMCATESTR=1&REST0=A&NUMCATDESR=0&ZZ=dfg",
     "",
     {Field::CategoryName, RefusalReason::KeyNotFound, 20, 0, 0}},
    {"empty_file", "", "", {Field::StandardCount, RefusalReason::KeyNotFound, 1}},
    {"crs_counted_in_position",
     "NUMCATESTR=1&\r\nREST0=A$a~\r\rx&",
     "",
     {Field::Score, RefusalReason::ScoreWithoutDigit, 26, 0, 0}},
    {"refused_in_second_table_says_so",
     "NUMCATESTR=0&NUMCATDESR=2&RDES0=A$a~1&RDES1=B$&",
     "",
     {Field::PlayerName, RefusalReason::KeyNotFound, 47, 0, 1}},
};

TEST(ReadRanking, Cases) {
    for (const LoadCase& c : kLoadCases) {
        bool ok = load_from(c.input);
        EXPECT_EQ(ok, !c.saved.empty()) << c.name;
        if (ok && !c.saved.empty()) {
            EXPECT_EQ(tables_as_file(), c.saved) << c.name;
        }
        const Refused& r = c.refused;
        EXPECT_EQ(g_refusal.reason, r.reason) << c.name;
        if (ok || r.reason == RefusalReason::None) continue;
        EXPECT_EQ(g_refusal.field, r.field) << c.name;
        EXPECT_EQ(g_refusal.position, r.position) << c.name;
        EXPECT_EQ(g_refusal.value, r.value) << c.name;
        EXPECT_EQ(g_refusal.category, r.category) << c.name;
    }
}

// 1024 is the highest count that loads, one below the 1025 refused in count_above_table. The names
// c0 to c1023 all differ, so a category stored at the wrong index would change the saved text.
TEST(ReadRanking, FullTableOf1024Categories) {
    std::string file = "NUMCATESTR=0&NUMCATDESR=1024&";
    for (int i = 0; i < 1024; ++i)
        file += "RDES" + std::to_string(i) + "=c" + std::to_string(i) + "$a~1&";
    file += "ZZ=dfg";
    ASSERT_TRUE(load_from(file));
    EXPECT_EQ(test_state().non_standard.category_count, 1024);
    EXPECT_STREQ(test_state().non_standard.categories[1023].name, "c1023");
    EXPECT_EQ(tables_as_file(), file);
}

#ifdef __linux__
// The file opens, but reading it fails. That must not pass for an empty file, which stops at the
// same field and the same position 1 but with KeyNotFound as its reason.
TEST(ReadRanking, ReadErrorRefusesFile) {
    TraceCapture trace;
    reset_state(test_state());
    auto reader = std::make_unique<TextReader>();
    ASSERT_TRUE(text_reader_open(*reader, kUnreadableFile));
    EXPECT_FALSE(read_ranking(*reader, test_state(), trace.writer(), g_refusal));
    EXPECT_EQ(g_refusal.reason, RefusalReason::ReadError);
    EXPECT_EQ(g_refusal.field, Field::StandardCount);
    EXPECT_EQ(g_refusal.position, 1u);
    text_reader_close(*reader);
}
#endif

TEST(LoadRanking, FileThatDoesNotOpenIsRefusedAsSuch) {
    TraceCapture trace;
    EXPECT_FALSE(load_ranking("no_such_ranking.tmp", test_state(), trace.writer(), g_refusal));
    EXPECT_EQ(g_refusal.field, Field::File);
    EXPECT_EQ(g_refusal.reason, RefusalReason::FileMissing);
    // No byte was reached, hence 0 and not the 1 an empty file gives.
    EXPECT_EQ(g_refusal.position, 0u);
#ifndef _WIN32
    // A directory is there, so it must not be reported as missing, only as not opened. Neither
    // refusal may leave anything in the trace, as the last check shows.
    EXPECT_FALSE(load_ranking(".", test_state(), trace.writer(), g_refusal));
    EXPECT_EQ(g_refusal.reason, RefusalReason::FileNotOpened);
#endif
    EXPECT_EQ(trace.text(), "");
}

#ifdef __linux__
#endif

// A file over several read chunks, with CRs everywhere (around the chunk
// boundaries too), loads exactly as the same bytes without them, trace and
// all.
TEST(LoadRanking, FileOverManyChunksReadsAsMemory) {
    // Built just as a save writes it, with indexes in order and plain decimal scores; the last
    // check of the test depends on that.
    std::string plain = "NUMCATESTR=1024&";
    for (int i = 0; i < kMaxCategories; ++i) {
        plain += "REST" + std::to_string(i) + "=Category number " + std::to_string(i) + "$";
        for (int j = 0; j < 5; ++j) {
            plain += (j > 0 ? "$Player " : "Player ") + std::to_string(j) + " of category " +
                     std::to_string(i) + "~" + std::to_string(i * 7 - j);
        }
        plain += "&";
    }
    plain += "NUMCATDESR=0&ZZ=dfg";
    ASSERT_GT(plain.size(), 2 * kReadChunkSize);
    std::string with_crs;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The offset within a chunk at which the next byte would land. Arriving at kReadChunkSize
        // - 2, a CR goes there and the text byte after it fills the chunk; the next chunk then
        // starts with a CR at 0 and a text byte at 1. Arriving at kReadChunkSize - 1, the CRs land
        // there and at 1. Either way there are CRs on both sides of the boundary.
        std::size_t in_chunk = with_crs.size() % kReadChunkSize;
        if (i % 97 == 0 || in_chunk >= kReadChunkSize - 2 || in_chunk < 2) with_crs += "\r";
        with_crs += plain[i];
    }
    with_crs +=
        "\x1A"
        "NUMCATDESR=5&";  // never read

    const char* path = "ranking_file_test_chunks.tmp";
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(with_crs.data(), 1, with_crs.size(), f);
    std::fclose(f);

    std::string from_file_trace;
    std::string from_file_tables;
    {
        TraceCapture trace(8u << 20);
        reset_state(test_state());
        ASSERT_TRUE(load_ranking(path, test_state(), trace.writer(), g_refusal));
        from_file_trace = trace.text();
        from_file_tables = tables_as_file();
    }
    std::remove(path);
    TraceCapture trace(8u << 20);
    reset_state(test_state());
    StringStream stream(plain);
    ASSERT_TRUE(read_ranking(stream.reader(), test_state(), trace.writer(), g_refusal));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two traces that may run to
    // megabytes.
    EXPECT_TRUE(trace.text() == from_file_trace);
    EXPECT_EQ(tables_as_file(), from_file_tables);
    // The check above only shows that the two loads agree; this one shows that they agree on the
    // right tables.
    EXPECT_EQ(from_file_tables, plain);
}

// A category goes in at once where the writer has room for the longest
// one, else piece by piece through the writer's checks: both ways must give
// the same bytes. The piece-by-piece way is what a file writer with a small
// buffer takes for every category; the image's own end, sized to the file,
// makes the last categories take it too. Names with an LF (CR LF in the
// file) and at full width, the extreme scores and an empty category.
TEST(WriteRanking, AtOnceAsPieceByPiece) {
    RankingState& state = test_state();
    reset_state(state);
    std::string full_player(kPlayerNameSize - 1, 'p');
    std::string full_name(kCategoryNameSize - 1, 'c');
    for (int i = 0; i < 40; ++i) {
        add_category(state.standard, "Cat" + std::to_string(i),
                     {{"Luis", 120}, {full_player, INT32_MIN}, {"a\nb", INT32_MAX}, {"Zoe", 0}});
    }
    add_category(state.standard, full_name, {{full_player, -1}});
    add_category(state.standard, "line\nfeed", {{"x", 5}});
    add_category(state.non_standard, "Empty", {});
    add_category(state.non_standard, "Last", numbered_entries({9, 8, 7, 6, 5, 4, 3, 2, 1, -1}));

    ScratchFile scratch("ranking");
    std::FILE* f = scratch.get();
    ASSERT_NE(f, nullptr);
    // Too small for the longest category, whose ten player names alone can take 390 bytes, so the
    // writer never has room to put one in at once.
    unsigned char small[64];
    TextWriter pieces;
    text_writer_init(pieces, small, sizeof small, f);
    write_ranking(pieces, state);
    // The end of the text may still be in the small buffer, so the flush has to come before the
    // rewind and the read.
    ASSERT_TRUE(text_writer_flush(pieces));
    std::rewind(f);
    std::string want(kMaxRankingFileSize, '\0');
    want.resize(std::fread(&want[0], 1, want.size(), f));
    ASSERT_NE(want.find("a\r\nb"), std::string::npos);

    // With no slack the image ends where the file does, so the first categories go in at once and
    // the last ones, short of room for the longest, piece by piece. With kMaxRankingFileSize to
    // spare there is room at once for each of them.
    for (std::size_t slack : {std::size_t{0}, kMaxRankingFileSize}) {
        // The one extra byte is not given to the writer: its # must still stand after the write,
        // or the writer went past its limit.
        std::vector<unsigned char> image(want.size() + slack + 1, '#');
        TextWriter at_once;
        text_writer_init(at_once, image.data(), want.size() + slack, nullptr);
        write_ranking(at_once, state);
        EXPECT_FALSE(at_once.failed) << slack;
        EXPECT_EQ(std::string(image.begin(), image.begin() + static_cast<long>(at_once.length)),
                  want)
            << slack;
        EXPECT_EQ(image[want.size() + slack], '#') << slack;
    }
}

TEST(WriteRanking, LargestTablesFitTheImage) {
    RankingState& state = test_state();
    reset_state(state);
    // Fills both tables with what takes the most room in the file. An LF is written as CR LF, so
    // 31 of them make 62 bytes of category name and 39 make 78 of player name, and INT32_MIN takes
    // 11 characters, more than any other score.
    for (RankTable* table : {&state.standard, &state.non_standard}) {
        table->category_count = kMaxCategories;
        for (Category& category : table->categories) {
            std::fill(category.name, category.name + kCategoryNameSize - 1, '\n');
            category.name[kCategoryNameSize - 1] = '\0';
            category.entry_count = kMaxEntries;
            for (RankEntry& entry : category.entries) {
                std::fill(entry.player, entry.player + kPlayerNameSize - 1, '\n');
                entry.player[kPlayerNameSize - 1] = '\0';
                entry.score = INT32_MIN;
            }
        }
    }
    std::vector<unsigned char> image(kMaxRankingFileSize);
    TextWriter out;
    text_writer_init(out, image.data(), image.size(), nullptr);
    write_ranking(out, state);
    EXPECT_FALSE(out.failed);
    // The bound is tight: only the indexes below 1000 are shorter than four digits.
    EXPECT_GT(out.length, kMaxRankingFileSize - 2 * 1000 * (kMaxCountDigits - 1));
}

}  // namespace
