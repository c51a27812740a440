// The history beside rkg.s: its JSON text, its lines written and read back,
// and the file appended to, rotated, started and stopped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/history.h"
#include "platform/clock.h"
#include "test_support.h"
#include "textfiles/history_line.h"
#include "textfiles/json_writer.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Takes the text by out.size, with no reliance on a terminating NUL. An overflow comes back as
// "(overflow)", which matches no expected text in the cases, so a cut string cannot pass for a
// short one.
std::string json_of(const char* text) {
    char buffer[256];
    JsonOut out = json_out(buffer, sizeof buffer);
    json_string(out, text);
    return out.overflow ? "(overflow)" : std::string(buffer, out.size);
}

TEST(JsonWriter, StringsAreEscapedAsLinesNeedThem) {
    struct Case {
        const char* text;
        const char* json;
    };
    // Controls take the four-digit form, line breaks included, because a raw LF inside a string
    // would end the history line early. The bytes C2 85 decode to U+0085 and are escaped as that
    // one code point. ED A0 80 would decode to U+D800, which UTF-8 does not allow, so its three
    // bytes give three U+FFFD.
    const Case cases[] = {
        {"Zoe", "\"Zoe\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nbreak\r", "\"line\\u000Abreak\\u000D\""},
        {"\x01\x1F\x7F", "\"\\u0001\\u001F\\u007F\""},
        {"C1 \xC2\x85", "\"C1 \\u0085\""},  // NEL, a control
        {"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8E\xB2",
         "\"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8E\xB2\""},
        {"Jos\xE9", "\"Jos\xEF\xBF\xBD\""},                            // no UTF-8: U+FFFD
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"", "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json_of(c.text), c.json) << c.text;
}

// The caller passes no commas or colons: the writer places them from what came before, none after
// an opening bracket or a key. INT64_MIN is included because its negation does not fit in 64 bits,
// so a writer that negates first would go wrong on it.
TEST(JsonWriter, ValuesAreSeparatedAndWhatDoesNotFitIsOverflow) {
    char buffer[128];
    JsonOut out = json_out(buffer, sizeof buffer);
    json_open(out, '{');
    json_key(out, "a");
    json_integer(out, INT64_MIN);
    json_key(out, "b");
    json_open(out, '[');
    json_bool(out, true);
    json_integer(out, 0);
    json_string(out, "x");
    json_close(out, ']');
    json_key(out, "c");
    json_open(out, '{');
    json_close(out, '}');
    json_close(out, '}');
    ASSERT_FALSE(out.overflow);
    EXPECT_EQ(std::string(buffer, out.size),
              "{\"a\":-9223372036854775808,\"b\":[true,0,\"x\"],\"c\":{}}");

    // With its quotes the text needs nine bytes and the capacity given is four. The array behind
    // it is larger, so the refusal must come from the size passed to json_out.
    JsonOut small = json_out(buffer, 4);
    json_string(small, "toolong");
    EXPECT_TRUE(small.overflow);
}

TEST(UtcTime, SecondsAreWrittenAsIso8601) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // 951786061 is 11016 days and 3661 seconds, which gives 01:01:01 on a leap day that exists
    // because 2000 is divisible by 400. Times before 1970 are held at the epoch and those too late
    // at the end of year 9999, so the year keeps four digits.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {951786061, "2000-02-29T01:01:01Z"},
        {1797848100, "2026-12-21T10:15:00Z"}, {4102444799, "2099-12-31T23:59:59Z"},
        {-5, "1970-01-01T00:00:00Z"},         {INT64_MAX, "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        char text[kUtcTimeSize];
        utc_time_text(c.seconds, text);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

// Stands for 2026-12-21T10:15:00Z. The expected lines below and the stopped file's name in clear()
// spell out this instant, so they must change together with it.
std::int64_t fixed_clock() {
    return 1797848100;
}

// The hash and size are fixed sample values, not taken from a file. Outcome and rank are stored as
// given, without a check that they agree: the callers pass rank 0 for a result that did not enter.
HistoryRecord result_record(const char* winner, std::int32_t score, InsertionOutcome outcome,
                            int rank) {
    HistoryRecord record = history_record_now(HistoryChange::Result, "ranking", fixed_clock);
    record.result.table = TableKind::NonStandard;
    copy_name(record.result.category, kCategoryNameSize, "Arena");
    copy_name(record.result.winner, kPlayerNameSize, winner);
    record.result.score = score;
    record.result.outcome = outcome;
    record.result.rank = rank;
    record.fnv1a64 = 0xcbf29ce484222325ULL;
    record.size = 1234;
    return record;
}

// The string includes the closing LF, so lines can be joined as they would stand in a file, and
// its length can be used to work out file sizes.
std::string line_of(const HistoryRecord& record) {
    char line[kHistoryLineCapacity];
    std::size_t size = format_history_line(record, line, sizeof line);
    return std::string(line, size);
}

// Reads just the first line and drops the offset. The line must still have its LF, or the answer
// is Torn, whatever it holds.
HistoryStep read_back(const std::string& line, HistoryRecord& record) {
    std::size_t offset = 0;
    return next_history_line(reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                             offset, record);
}

TEST(HistoryLine, AResultIsWrittenAsOneLineAndReadBack) {
    HistoryRecord record = result_record("Zoe", 150, InsertionOutcome::Enters, 2);
    record.result.drops = true;
    copy_name(record.result.dropped.player, kPlayerNameSize, "Max");
    record.result.dropped.score = 20;
    std::string line = line_of(record);
    // Comparing the whole text fixes the order of the keys and the form of the hash: 16 lowercase
    // hex digits in a string, since many JSON readers would round a 64-bit number.
    EXPECT_EQ(line,
              "{\"time\":\"2026-12-21T10:15:00Z\",\"by\":\"ranking\",\"change\":\"result\","
              "\"table\":\"non-standard\",\"category\":\"Arena\",\"winner\":\"Zoe\",\"score\":150,"
              "\"rank\":2,\"new_category\":false,\"dropped\":{\"player\":\"Max\",\"score\":20},"
              "\"ranking\":{\"fnv1a64\":\"cbf29ce484222325\",\"size\":1234}}\n");
    HistoryRecord back;
    ASSERT_EQ(read_back(line, back), HistoryStep::Line);
    EXPECT_STREQ(back.time, "2026-12-21T10:15:00Z");
    EXPECT_STREQ(back.by, "ranking");
    EXPECT_EQ(back.change, HistoryChange::Result);
    EXPECT_EQ(back.result.table, TableKind::NonStandard);
    EXPECT_STREQ(back.result.category, "Arena");
    EXPECT_STREQ(back.result.winner, "Zoe");
    EXPECT_EQ(back.result.score, 150);
    // The line has no key for the outcome itself: Enters is worked out from a rank together with
    // "new_category":false.
    EXPECT_EQ(back.result.outcome, InsertionOutcome::Enters);
    EXPECT_EQ(back.result.rank, 2);
    ASSERT_TRUE(back.result.drops);
    EXPECT_STREQ(back.result.dropped.player, "Max");
    EXPECT_EQ(back.result.dropped.score, 20);
    EXPECT_EQ(back.fnv1a64, 0xcbf29ce484222325ULL);
    EXPECT_EQ(back.size, 1234u);
}

TEST(HistoryLine, AnEditNamesWhatItWorkedOnAndBothRankingsReadBack) {
    HistoryRecord record =
        history_record_now(HistoryChange::Rename, "ranking-tool rename", fixed_clock);
    record.edit.tables = HistoryTables::Both;
    copy_name(record.edit.category, kCategoryNameSize, "Arena");
    // A lone EB byte starts a longer UTF-8 sequence that does not follow. The line shows it as the
    // character U+00EB and adds the name's bytes in hex, 5A 6F EB; from these the reader restores
    // the single byte.
    copy_name(record.edit.renamed_to, kCategoryNameSize, "Zo\xEB");  // not UTF-8
    copy_name(record.edit.player, kPlayerNameSize, "Max");
    copy_name(record.edit.player_renamed_to, kPlayerNameSize, "M\xE1x");  // not UTF-8
    record.edit.rank = 3;
    record.fnv1a64 = 2;
    record.size = 20;
    record.has_before = true;
    record.before_fnv1a64 = 1;
    record.before_size = 10;
    record.lines_missing = true;
    std::string line = line_of(record);
    EXPECT_EQ(line,
              "{\"time\":\"2026-12-21T10:15:00Z\",\"by\":\"ranking-tool rename\","
              "\"change\":\"rename\",\"table\":\"both\",\"category\":\"Arena\","
              "\"renamed_to\":\"Zo\u00eb\",\"renamed_to_bytes\":\"5A6FEB\",\"player\":\"Max\","
              "\"player_renamed_to\":\"M\u00e1x\",\"player_renamed_to_bytes\":\"4DE178\","
              "\"rank\":3,\"ranking\":{\"fnv1a64\":\"0000000000000002\",\"size\":20},"
              "\"ranking_before\":{\"fnv1a64\":\"0000000000000001\",\"size\":10},"
              "\"lines_missing\":true}\n");
    HistoryRecord back;
    ASSERT_EQ(read_back(line, back), HistoryStep::Line);
    EXPECT_EQ(back.edit.tables, HistoryTables::Both);
    EXPECT_STREQ(back.edit.category, "Arena");
    EXPECT_STREQ(back.edit.renamed_to, "Zo\xEB");
    EXPECT_STREQ(back.edit.player, "Max");
    EXPECT_STREQ(back.edit.player_renamed_to, "M\xE1x");
    EXPECT_EQ(back.edit.rank, 3);
    EXPECT_TRUE(back.has_before);
    EXPECT_EQ(back.before_fnv1a64, 1u);
    EXPECT_EQ(back.before_size, 10u);
    EXPECT_TRUE(back.lines_missing);
    // A result's table is one table.
    std::string both = line_of(result_record("Zoe", 1, InsertionOutcome::Enters, 1));
    // The replaced word is 12 characters long and its quotes stay, so the line is still good JSON
    // and is refused for its meaning alone.
    both.replace(both.find("non-standard"), 12, "both");
    EXPECT_EQ(read_back(both, back), HistoryStep::NotOurs);
}

TEST(HistoryLine, EachOutcomeOfAResultReadsBackAsItWas) {
    struct Case {
        InsertionOutcome outcome;
        int rank;
        const char* words;
    };
    // A result that entered is told by its rank and "new_category", one that did not by the reason
    // in "not_entered", and its rank reads back as 0.
    const Case cases[] = {
        {InsertionOutcome::NewCategory, 1, "\"rank\":1,\"new_category\":true"},
        {InsertionOutcome::BelowTen, 0, "\"not_entered\":\"below-ten\""},
        {InsertionOutcome::TableFull, 0, "\"not_entered\":\"no-room\""},
    };
    for (const Case& c : cases) {
        std::string line = line_of(result_record("Zoe", -7, c.outcome, c.rank));
        EXPECT_NE(line.find(c.words), std::string::npos) << line;
        // A fresh record for each case, so that a value left from the case before cannot make a
        // check pass.
        HistoryRecord back;
        ASSERT_EQ(read_back(line, back), HistoryStep::Line) << line;
        EXPECT_EQ(back.result.outcome, c.outcome) << line;
        EXPECT_EQ(back.result.rank, c.rank) << line;
        EXPECT_EQ(back.result.score, -7) << line;
        EXPECT_FALSE(back.result.drops) << line;
    }
}

// As show --json: the name as text, and its bytes where it is no UTF-8.
TEST(HistoryLine, NamesThatAreNotUtf8CarryTheirBytesAndReadBackExactly) {
    HistoryRecord record = result_record("Jos\xE9", 5, InsertionOutcome::Enters, 1);
    // The literal is split because a hex escape takes in as many hex digits as follow: joined,
    // \xE1 would swallow the c of "cil".
    copy_name(record.result.category, kCategoryNameSize,
              "F\xE1"
              "cil\x01");
    std::string line = line_of(record);
    // json_string by itself turns this E9 into U+FFFD, as the JsonWriter cases show. A name is
    // therefore converted first, E9 to U+00E9, which is C3 A9 in UTF-8.
    EXPECT_NE(line.find("\"winner\":\"Jos\xC3\xA9\",\"winner_bytes\":\"4A6F73E9\""),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("\"category\":\"F\xC3\xA1"
                        "cil\\u0001\",\"category_bytes\":\"46E163696C01\""),
              std::string::npos)
        << line;
    HistoryRecord back;
    ASSERT_EQ(read_back(line, back), HistoryStep::Line) << line;
    EXPECT_STREQ(back.result.winner, "Jos\xE9");
    EXPECT_STREQ(back.result.category,
                 "F\xE1"
                 "cil\x01");
}

TEST(HistoryLine, AnEditCarriesItsWordsAndWhatDoesNotFitIsCounted) {
    HistoryRecord record =
        history_record_now(HistoryChange::Remove, "ranking-tool remove", fixed_clock);
    record.detail_count = 2;
    copy_name(record.detail[0], static_cast<int>(kHistoryDetailCapacity),
              "removed Zoe 150 from \"Arena\"");
    copy_name(record.detail[1], static_cast<int>(kHistoryDetailCapacity), "tab\there");
    std::string line = line_of(record);
    EXPECT_NE(line.find("\"detail\":[\"removed Zoe 150 from \\\"Arena\\\"\",\"tab\\u0009here\"]"),
              std::string::npos)
        << line;
    HistoryRecord back;
    ASSERT_EQ(read_back(line, back), HistoryStep::Line) << line;
    EXPECT_EQ(back.change, HistoryChange::Remove);
    EXPECT_STREQ(back.by, "ranking-tool remove");
    ASSERT_EQ(back.detail_count, 2);
    EXPECT_STREQ(back.detail[1], "tab\there");

    // Every line of controls is six times as long escaped: not all fit.
    record.detail_count = kHistoryDetailLines;
    for (auto& detail : record.detail) {
        // Fills the detail to its last usable byte; the NUL set next keeps it a proper string.
        std::memset(detail, '\x01', kHistoryDetailCapacity - 1);
        detail[kHistoryDetailCapacity - 1] = '\0';
    }
    line = line_of(record);
    ASSERT_FALSE(line.empty());
    EXPECT_LE(line.size(), kHistoryLineCapacity);
    // A line too long for its details is still written: some are left out and "detail_cut" says
    // so, rather than the whole record being lost.
    EXPECT_NE(line.find("\"detail_cut\":"), std::string::npos);
    ASSERT_EQ(read_back(line, back), HistoryStep::Line) << line;
    // The count read back is that of the details kept in the line, not the number the record had
    // when it was written.
    EXPECT_GT(back.detail_count, 0);
    EXPECT_LT(back.detail_count, kHistoryDetailLines);
}

TEST(HistoryLine, ATornLastLineIsSkippedAndSaidSo) {
    std::string whole = line_of(result_record("Zoe", 150, InsertionOutcome::Enters, 1));
    // The second half-line has no LF, as after a write that was cut short.
    std::string bytes = whole + whole.substr(0, whole.size() / 2);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The offset carries the place from one call to the next. A torn line moves it to the end of
    // the bytes, so the third call gives End instead of Torn again.
    std::size_t offset = 0;
    HistoryRecord record;
    EXPECT_EQ(next_history_line(data, bytes.size(), offset, record), HistoryStep::Line);
    EXPECT_EQ(next_history_line(data, bytes.size(), offset, record), HistoryStep::Torn);
    EXPECT_EQ(next_history_line(data, bytes.size(), offset, record), HistoryStep::End);
    // Cut before its LF only, it is still torn: it may have been longer.
    bytes = whole.substr(0, whole.size() - 1);
    offset = 0;
    // The pointer is taken anew because assigning to bytes may have moved its storage, which would
    // leave data dangling.
    EXPECT_EQ(next_history_line(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                offset, record),
              HistoryStep::Torn);
}

TEST(HistoryLine, LinesThatAreNotOursAreSkippedAndSaidSo) {
    std::string ours =
        line_of(history_record_now(HistoryChange::Start, "ranking-tool history", fixed_clock));
    // Drops the LF so that the cases can spoil the end of the line itself; the loop puts one back.
    ours.pop_back();
    const std::string head = "{\"time\":\"2026-12-21T10:15:00Z\",\"by\":\"x\",\"change\":";
    // A valid block, so that a case using it is refused for its own flaw and not for a bad
    // ranking.
    const std::string ranking = "\"ranking\":{\"fnv1a64\":\"0000000000000001\",\"size\":1}";
    // An empty line counts as NotOurs, not as End. The hash must have its 16 digits, and the size
    // must be plain digits that fit 64 bits: 1e3 is refused, and so are twenty nines, being above
    // 18446744073709551615. The last case gives its length, 9, because the NUL it ends with would
    // otherwise be left out.
    const std::vector<std::string> not_ours = {
        "",
        "not json",
        "[]",
        "{}",
        ours + ",",
        ours + "}",
        ours.substr(0, ours.size() - 1),
        head + "\"start\"}",                    // no ranking
        head + "\"explode\"," + ranking + "}",  // no change of ours
        head + "\"result\"," + ranking + "}",   // a result without its fields
        "{\"time\":\"2026-12-21 10:15:00\",\"by\":\"x\",\"change\":\"start\"," + ranking + "}",
        head + "\"start\",\"ranking\":{\"fnv1a64\":\"1\",\"size\":1}}",
        head + "\"start\",\"ranking\":{\"fnv1a64\":\"0000000000000001\",\"size\":1e3}}",
        head +
            "\"start\",\"ranking\":{\"fnv1a64\":\"0000000000000001\",\"size\":99999999999999999999}"
            "}",
        head + "\"start\"," + ranking + ",\"by\":\"\\ud800\"}",  // a lone surrogate
        head + "\"start\"," + ranking + ",\"x\":\"a\x01\"}",     // a raw control
        head + "\"start\"," + ranking + ",\"x\":\"\xFF\"}",      // no UTF-8
        head + "\"start\"," + ranking + ",\"x\":" + std::string(40, '[') + std::string(40, ']') +
            "}",
        std::string("{\"time\":\0", 9),
    };
    for (const std::string& line : not_ours) {
        HistoryRecord record;
        EXPECT_EQ(read_back(line + "\n", record), HistoryStep::NotOurs) << line;
    }
    // Keys a later version may add are skipped.
    HistoryRecord record;
    // A skipped value may take forms that a known field may not, such as 2.5e3, and a key longer
    // than the reader's buffer is passed over rather than refused.
    EXPECT_EQ(read_back(head + "\"start\"," + ranking +
                            ",\"new\":[1,2.5e3,null,{\"a\":false}],\"a_much_longer_key_than_any_"
                            "of_ours_that_does_not_fit_the_buffer_at_all\":\"x\"}\n",
                        record),
              HistoryStep::Line);
    EXPECT_EQ(record.change, HistoryChange::Start);
    EXPECT_EQ(record.fnv1a64, 1u);
}

TEST(HistoryLine, ALineLongerThanTheLimitIsRefusedWhole) {
    std::string ours =
        line_of(history_record_now(HistoryChange::Init, "ranking-tool init", fixed_clock));
    // One byte over the limit, then a good line. TooLong must use up the long line and its LF in a
    // single step, or the second call would start inside the spaces and not at the good line.
    std::string bytes = std::string(kLongestHistoryLine + 1, ' ') + "\n" + ours;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t offset = 0;
    HistoryRecord record;
    EXPECT_EQ(next_history_line(data, bytes.size(), offset, record), HistoryStep::TooLong);
    EXPECT_EQ(next_history_line(data, bytes.size(), offset, record), HistoryStep::Line);
    EXPECT_EQ(record.change, HistoryChange::Init);
}

// ---- the file ----

class HistoryFile : public ::testing::Test {
   protected:
    // Clears first, since a run that was killed may have left its files behind, and an old history
    // would turn the keeping on for a test that expects it off.
    void SetUp() override {
        directory = test_file_name("dir");
        clear();
        make_directory(directory);
        ranking = directory + "/rkg.s";
        history = ranking + ".history";
        write_bytes_to(ranking, "NUMCATESTR=0&NUMCATDESR=0&");
    }
    void TearDown() override {
        clear();
        remove_directory(directory);
    }
    // Lists the names the tests and the history code create here. A new one must be added, or its
    // file stays behind and keeps the directory from being removed.
    void clear() {
        for (const char* name :
             {"rkg.s", "rkg.s.lock", "rkg.s.history", "rkg.s.history.1", "rkg.s.history.next",
              "rkg.s.history.stopped-2026-12-21T101500Z", "target"}) {
            std::string path = directory + "/" + name;
            // std::remove deletes an empty directory on POSIX but not on Windows, hence the second
            // try. For a name that does not exist both fail, which does no harm.
            if (std::remove(path.c_str()) != 0) remove_directory(path);
        }
    }
    static bool exists(const std::string& path) {
        std::string bytes;
        return read_bytes_of(path, bytes);
    }
    // The score tells the appended lines apart. A low rotate_at lets a test reach a rotation after
    // a few lines.
    HistoryAppend append(std::int32_t score, std::uint64_t rotate_at = kHistoryRotateBytes) {
        return append_history_line(system_calls(), ranking.c_str(),
                                   result_record("Zoe", score, InsertionOutcome::Enters, 1),
                                   rotate_at);
    }
    HistoryStart start() {
        return start_history(
            system_calls(), ranking.c_str(),
            history_record_now(HistoryChange::Start, "ranking-tool history", fixed_clock));
    }
    std::string directory;
    std::string ranking;
    std::string history;
};

// The file's presence is the switch: an append does not create it, and leaves no lock file behind
// either.
TEST_F(HistoryFile, WithoutAFileNothingIsWrittenAndNothingMade) {
    EXPECT_EQ(append(1).outcome, HistoryOutcome::Off);
    EXPECT_FALSE(exists(history));
    EXPECT_FALSE(exists(history + ".next"));
    EXPECT_FALSE(exists(ranking + ".lock"));
}

TEST_F(HistoryFile, AStartedHistoryTakesALineForEachChange) {
    ASSERT_EQ(start(), HistoryStart::Started);
    // The second start must add no line: the walk below finds one Start line, then the two
    // results, then the end.
    EXPECT_EQ(start(), HistoryStart::AlreadyOn);
    EXPECT_EQ(append(1).outcome, HistoryOutcome::Appended);
    EXPECT_EQ(append(2).outcome, HistoryOutcome::Appended);
    std::string bytes;
    ASSERT_TRUE(read_bytes_of(history, bytes));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t offset = 0;
    HistoryRecord record;
    ASSERT_EQ(next_history_line(data, bytes.size(), offset, record), HistoryStep::Line);
    EXPECT_EQ(record.change, HistoryChange::Start);
    for (std::int32_t score : {1, 2}) {
        ASSERT_EQ(next_history_line(data, bytes.size(), offset, record), HistoryStep::Line);
        EXPECT_EQ(record.result.score, score);
    }
    EXPECT_EQ(next_history_line(data, bytes.size(), offset, record), HistoryStep::End);
}

TEST_F(HistoryFile, PastTheLimitTheFileMovesToDotOneAndAnOlderOneGoes) {
    ASSERT_EQ(start(), HistoryStart::Started);
    std::string start_line;
    ASSERT_TRUE(read_bytes_of(history, start_line));
    // Scores of one digit make the result lines equally long, so this size holds for the later
    // ones too.
    std::string one = line_of(result_record("Zoe", 1, InsertionOutcome::Enters, 1));
    // Two result lines (the start line is shorter) and no more.
    ASSERT_LT(start_line.size(), one.size());
    // With s for the start line and n for a result line, the limit is 2n. Append 1 reaches s+n and
    // stays. Append 2 would reach s+2n, so the file moves first and the line opens a new one.
    // Append 3 reaches exactly 2n, which is still allowed, and append 4 rotates again.
    std::uint64_t limit = 2 * one.size();
    EXPECT_FALSE(append(1, limit).rotated);
    HistoryAppend second = append(2, limit);
    EXPECT_EQ(second.outcome, HistoryOutcome::Appended);
    EXPECT_TRUE(second.rotated);
    std::string bytes;
    ASSERT_TRUE(read_bytes_of(history + ".1", bytes));
    EXPECT_EQ(bytes, start_line + one);
    EXPECT_FALSE(append(3, limit).rotated);
    EXPECT_TRUE(append(4, limit).rotated);
    // The second rotation replaces ".1", so the start line and result 1 are gone for good.
    ASSERT_TRUE(read_bytes_of(history + ".1", bytes));
    EXPECT_EQ(bytes, line_of(result_record("Zoe", 2, InsertionOutcome::Enters, 1)) +
                         line_of(result_record("Zoe", 3, InsertionOutcome::Enters, 1)));
    ASSERT_TRUE(read_bytes_of(history, bytes));
    EXPECT_EQ(bytes, line_of(result_record("Zoe", 4, InsertionOutcome::Enters, 1)));
    EXPECT_FALSE(exists(history + ".next"));
}

// A kill between the two moves of a rotation.
TEST_F(HistoryFile, ARotationCutShortIsFinishedByTheNextAppend) {
    // Stands for the moment when the old file has left its name and the new one has not yet taken
    // it. The append must see this as a history that is on, not as Off, and move ".next" into
    // place before writing.
    write_bytes_to(history + ".next", "");
    EXPECT_EQ(append(1).outcome, HistoryOutcome::Appended);
    EXPECT_FALSE(exists(history + ".next"));
    std::string bytes;
    ASSERT_TRUE(read_bytes_of(history, bytes));
    EXPECT_EQ(bytes, line_of(result_record("Zoe", 1, InsertionOutcome::Enters, 1)));
}

TEST_F(HistoryFile, AStopKeepsTheFileUnderItsOwnNameAndEndsTheKeeping) {
    ASSERT_EQ(start(), HistoryStart::Started);
    char kept[kPathCapacity];
    HistoryRecord last =
        history_record_now(HistoryChange::Stop, "ranking-tool history", fixed_clock);
    ASSERT_EQ(stop_history(system_calls(), ranking.c_str(), last, kept), HistoryStop::Stopped);
    // The stamp is the fixed clock's, so it comes from the record passed in and not from the
    // system's time. It has no colons, which Windows does not allow in file names.
    EXPECT_EQ(std::string(kept), history + ".stopped-2026-12-21T101500Z");
    std::string bytes;
    ASSERT_TRUE(read_bytes_of(kept, bytes));
    // The stop line is in the file that was kept, so the history's last line tells why it ends.
    EXPECT_NE(bytes.find("\"change\":\"stop\""), std::string::npos);
    EXPECT_FALSE(exists(history));
    EXPECT_EQ(append(1).outcome, HistoryOutcome::Off);
    EXPECT_EQ(stop_history(system_calls(), ranking.c_str(), last, kept), HistoryStop::AlreadyOff);
}

TEST_F(HistoryFile, SomethingElseAtTheNameIsRefusedAndLeftAlone) {
    std::vector<std::string> kinds = {"directory"};
#ifndef _WIN32
    kinds.push_back("link");
    kinds.push_back("dangling link");
    kinds.push_back("fifo");
    kinds.push_back("hard link");
#endif
    for (const std::string& kind : kinds) {
        std::string target = directory + "/target";
        if (kind == "directory") make_directory(history);
#ifndef _WIN32
        if (kind == "link" || kind == "hard link") write_bytes_to(target, "theirs");
        bool planted = true;
        // The link's text is relative and resolved from the link's own directory, so it points at
        // the target path above. For the dangling kind nothing has been written there.
        if (kind == "link" || kind == "dangling link")
            planted = symlink("target", history.c_str()) == 0;
        // Opening a fifo just for writing waits for a reader, so code that opened it without care
        // would hang here instead of failing.
        if (kind == "fifo") planted = mkfifo(history.c_str(), 0600) == 0;
        // A hard link is a regular file by its type; its link count of two is what shows that the
        // bytes also belong to another name.
        if (kind == "hard link") planted = link(target.c_str(), history.c_str()) == 0;
        ASSERT_TRUE(planted) << kind;
#endif
        EXPECT_EQ(append(1).outcome, HistoryOutcome::NotAFile) << kind;
        EXPECT_EQ(start(), HistoryStart::NotAFile) << kind;
        std::string bytes;
        if (kind == "link" || kind == "hard link") {
            EXPECT_TRUE(read_bytes_of(target, bytes) && bytes == "theirs") << kind;
        } else {
            // For the dangling link this shows that nothing was created through it: a plain open
            // that may create files would have made the target.
            EXPECT_FALSE(read_bytes_of(target, bytes)) << kind;
        }
        clear();
        make_directory(directory);
        // clear() has removed rkg.s along with the planted entry, so the next kind needs it
        // written again.
        write_bytes_to(ranking, "NUMCATESTR=0&NUMCATDESR=0&");
    }
}

#ifndef _WIN32
// As the lock file: a shared ranking's history opens for every user of it.
TEST_F(HistoryFile, ItIsMadeWithThePermissionBitsOfRkgS) {
    ASSERT_EQ(chmod(ranking.c_str(), 0640), 0);
    // This mask would turn 0640 into 0600 on a plain create, so the bits must be set in spite of
    // it. It holds for the whole process and is put back before the first assertion that could
    // leave the test.
    mode_t old_mask = umask(077);
    HistoryStart started = start();
    umask(old_mask);
    ASSERT_EQ(started, HistoryStart::Started);
    struct stat info;
    ASSERT_EQ(stat(history.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}
#endif

}  // namespace
