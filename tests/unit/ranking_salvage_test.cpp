/*
 * Checks what can be saved from a ranking file that is damaged or cut short. Each case passes its
 * bytes to salvage_ranking, which fills the shared test state and a report; the tables are then
 * written out as text and compared with what should be kept, and the notes with what should be
 * said about the rest. Other tests hold salvage to the normal reader on a file that loads, pin the
 * position in a note, and check that find_key passes over bytes as the reader's key search does.
 */
#include "textfiles/ranking_salvage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"
#include "textfiles/ranking_file.h"

namespace {

using Kind = SalvageNoteKind;

struct Salvaged {
    std::string file;  // the salvaged tables as save_ranking writes them
    std::vector<Kind> kinds;
    // Runs parallel to kinds: the same index in both belongs to the same note of the report.
    std::vector<std::uint64_t> positions;
};

// Clears the shared state first, so nothing from the case before can show up among the kept
// tables, and copies the notes out because the report ends with the call.
Salvaged salvage(const std::string& bytes) {
    RankingState& state = test_state();
    reset_state(state);
    auto report = std::make_unique<SalvageReport>();
    salvage_ranking(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), state,
                    *report);
    TraceCapture out;
    write_ranking(out.writer(), state);
    Salvaged s = {out.text(), {}, {}};
    for (int i = 0; i < report->note_count; ++i) {
        s.kinds.push_back(report->notes[i].kind);
        s.positions.push_back(report->notes[i].position);
    }
    return s;
}

// The count is held against the keys found, not the categories kept. With a count of 2 and
// REST1=Nam cut short both keys are there, so only the dropped category is noted; with RETS1 one
// key is left, and the count differs as well. Kept categories move up: when the 33-byte name in
// REST0 is dropped, B is saved as REST0 instead of REST1.
struct SalvageCase {
    const char* name;
    std::string input;
    std::string kept;
    // The order counts too: garbage gives the first table's missing count, the skipped text, then
    // the second table's missing count.
    std::vector<Kind> kinds;
};

// An empty second table and the closing ZZ=dfg. The writer puts both out whatever the input held,
// so this also ends the kept text of files that were cut short.
const std::string kTail = "NUMCATDESR=0&ZZ=dfg";

// A dropped category is noted as such; the count only when the file holds
// another number of category keys.
const SalvageCase kCases[] = {
    {"whole file",
     "NUMCATESTR=1&REST0=Facil$Luis~120$Ana~95&NUMCATDESR=1&RDES0=D$Eva~-5&ZZ=dfg",
     "NUMCATESTR=1&REST0=Facil$Luis~120$Ana~95&NUMCATDESR=1&RDES0=D$Eva~-5&ZZ=dfg",
     {}},
    {"count too high",
     "NUMCATESTR=3&REST0=A$a~1&REST1=B$b~2&" + kTail,
     "NUMCATESTR=2&REST0=A$a~1&REST1=B$b~2&" + kTail,
     {Kind::CountDiffers}},
    {"count too low",
     "NUMCATESTR=1&REST0=A$a~1&REST1=B$b~2&" + kTail,
     "NUMCATESTR=2&REST0=A$a~1&REST1=B$b~2&" + kTail,
     {Kind::CountDiffers}},
    {"cut in a player name",
     "NUMCATESTR=1&REST0=A$a~1$bo",
     "NUMCATESTR=1&REST0=A$a~1&" + kTail,
     {Kind::EntriesDropped, Kind::CountMissing}},
    {"cut in a category name",
     "NUMCATESTR=2&REST0=A$a~1&REST1=Nam",
     "NUMCATESTR=1&REST0=A$a~1&" + kTail,
     {Kind::CategoryDropped, Kind::CountMissing}},
    {"a misspelled key",
     "NUMCATESTR=2&REST0=A$a~1&RETS1=B$b~2&" + kTail,
     "NUMCATESTR=1&REST0=A$a~1&" + kTail,
     {Kind::TextSkipped, Kind::CountDiffers}},
    {"a name too long, then a good category",
     "NUMCATESTR=2&REST0=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefg$a~1&REST1=B$b~2&" + kTail,
     "NUMCATESTR=1&REST0=B$b~2&" + kTail,
     {Kind::CategoryDropped}},
    {"a player name too long keeps the entries before it",
     "NUMCATESTR=1&REST0=A$a~3$ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn~2$c~1&" + kTail,
     "NUMCATESTR=1&REST0=A$a~3&" + kTail,
     {Kind::EntriesDropped}},
    {"eleven entries keep ten",
     "NUMCATESTR=1&REST0=A$a~11$b~10$c~9$d~8$e~7$f~6$g~5$h~4$i~3$j~2$k~1&" + kTail,
     "NUMCATESTR=1&REST0=A$a~11$b~10$c~9$d~8$e~7$f~6$g~5$h~4$i~3$j~2&" + kTail,
     {Kind::PastTenth}},
    {"entries out of order stay so",
     "NUMCATESTR=1&REST0=A$a~1$b~2&" + kTail,
     "NUMCATESTR=1&REST0=A$a~1$b~2&" + kTail,
     {Kind::OutOfOrder}},
    {"junk after a score ends the category",
     "NUMCATESTR=1&REST0=A$a~12x$b~1&" + kTail,
     "NUMCATESTR=1&REST0=A$a~12&" + kTail,
     {Kind::ScoreJunk}},
    {"a score clamped",
     "NUMCATESTR=1&REST0=A$a~99999999999&" + kTail,
     "NUMCATESTR=1&REST0=A$a~2147483647&" + kTail,
     {Kind::ScoreClamped}},
    {"the widest score is no clamp",
     "NUMCATESTR=1&REST0=A$a~-2147483648&" + kTail,
     "NUMCATESTR=1&REST0=A$a~-2147483648&" + kTail,
     {}},
    {"categories equal but for case",
     "NUMCATESTR=2&REST0=Ab$a~1&REST1=aB$b~1&" + kTail,
     "NUMCATESTR=2&REST0=Ab$a~1&REST1=aB$b~1&" + kTail,
     {Kind::LetterCaseTwin}},
    // As the scanner: a stray R hides the key, a CR is never seen, a 0x1A ends.
    {"a stray R hides a key",
     "NUMCATESTR=2&REST0=A$a~1&RREST1=B$b~1&" + kTail,
     "NUMCATESTR=1&REST0=A$a~1&" + kTail,
     {Kind::TextSkipped, Kind::CountDiffers}},
    {"CR bytes are skipped",
     "NUMCATESTR=1&RE\rST0=A\r$a~1&" + kTail,
     "NUMCATESTR=1&REST0=A$a~1&" + kTail,
     {}},
    {"a 0x1A ends the file",
     "NUMCATESTR=1&REST0=A$a~1&\x1A" + kTail,
     "NUMCATESTR=1&REST0=A$a~1&" + kTail,
     {Kind::CountMissing}},
    // The search for the next table's key from the table's start passes the
    // first N with one byte of the key matched, so it misses the key.
    {"a category that ends within part of the next table's key",
     "NUMCATESTR=1&REST0=A$a~1$b~NNUMCATDESR=1&RDES0=D$x~5&ZZ=dfg",
     "NUMCATESTR=1&REST0=A$a~1&NUMCATDESR=1&RDES0=D$x~5&ZZ=dfg",
     {Kind::EntriesDropped}},
    {"garbage keeps two empty tables",
     "garbage",
     "NUMCATESTR=0&" + kTail,
     {Kind::CountMissing, Kind::TextSkipped, Kind::CountMissing}},
};

// Without it the test's name would carry the case's bytes, pointers included.
void PrintTo(const SalvageCase& c, std::ostream* out) {
    *out << c.name;
}

class SalvageTable : public ::testing::TestWithParam<SalvageCase> {};

TEST_P(SalvageTable, KeepsWhatReadsAndNotesTheRest) {
    const SalvageCase& c = GetParam();
    Salvaged s = salvage(c.input);
    EXPECT_EQ(s.file, c.kept);
    EXPECT_EQ(s.kinds, c.kinds);
}

INSTANTIATE_TEST_SUITE_P(Files, SalvageTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SalvageCase>& param) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and needs them to be unique, so two cases must differ in more
                             // than spaces or punctuation. The cast keeps isalnum from getting a
                             // negative value.
                             std::string name;
                             for (const char* p = param.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A file the program loads gives the same tables by its keys as by its counts.
TEST(Salvage, AgreesWithTheProgramOnAFileItLoads) {
    // Off the form a save has, yet it loads: a byte before the first key, a doubled &, an & inside
    // a player name and a hex score that is saved as -16. Only the tables are compared, not the
    // notes.
    const std::string file =
        "xNUMCATESTR=2&REST0=F$Lu~1&&REST1=N 1$E&va~3$A~2&NUMCATDESR=1&RDES0=D$x~-0x10&ZZ=dfg";
    StringStream stream(file);
    TraceCapture trace;
    LoadRefusal refusal = kNoRefusal;
    auto loaded = std::make_unique<RankingState>();
    reset_state(*loaded);
    ASSERT_TRUE(read_ranking(stream.reader(), *loaded, trace.writer(), refusal));
    TraceCapture expected;
    write_ranking(expected.writer(), *loaded);
    EXPECT_EQ(salvage(file).file, expected.text());
}

TEST(Salvage, PositionsCountStoredBytes) {
    // The count takes 13 bytes and the category 13 more with its CR, so the first x is byte 27,
    // counted from 1. The two x together make one note.
    Salvaged s = salvage("NUMCATESTR=1&REST0=A\r$a~1&xx" + kTail);
    ASSERT_EQ(s.kinds.size(), 1u);
    EXPECT_EQ(s.kinds[0], Kind::TextSkipped);
    EXPECT_EQ(s.positions[0], 27u);  // the first x, counting the CR
}

// The result is an offset from 0, unlike the positions in notes, and the size of the text when the
// key is not there: 6 for RREST0 and 3 for RES. A CR inside a key does not break the match, and
// the offset is that of the key's first byte.
TEST(FindKey, MatchesAsTheScannerDoes) {
    auto find = [](const std::string& text, const char* key) {
        return find_key(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0, key);
    };
    EXPECT_EQ(find("abREST0", "REST"), 2u);
    EXPECT_EQ(find("RREST0", "REST"), 6u);  // the second R is not tried again
    EXPECT_EQ(find("xRxREST0", "REST"), 3u);
    EXPECT_EQ(find("RE\rST", "REST"), 0u);
    EXPECT_EQ(find("RES", "REST"), 3u);
}

}  // namespace
