// The history as readers find it: the times they are asked for, and the
// chain of fingerprints that tells a change by hand or a lost line.
#include "app/history_read.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A date alone means its midnight and sets whole_day, while a date with a clock time does not,
// even at 00:00:00. The final Z is optional and changes nothing: both forms are UTC. Times before
// 1970 are negative, so -1 is a valid result and only the returned bool tells failure. The last
// second of 2026 and the whole day 2027-01-01 differ by exactly one, which checks the carry over a
// year's end.
TEST(UtcDate, TakesDaysAndSecondsOfTheCalendar) {
    struct Case {
        const char* text;
        std::int64_t seconds;
        bool whole_day;
    };
    const Case cases[] = {
        {"1970-01-01", 0, true},
        {"1970-01-01T00:00:00", 0, false},
        {"1970-01-01T00:00:01Z", 1, false},
        {"1969-12-31T23:59:59Z", -1, false},
        {"2000-02-29", 951782400, true},  // 400 years: a leap year
        {"2024-02-29T12:00:00", 1709208000, false},
        {"2026-12-21T10:15:00Z", 1797848100, false},
        {"2026-12-31T23:59:59", 1798761599, false},
        {"2027-01-01", 1798761600, true},
        {"9999-12-31T23:59:59Z", 253402300799, false},
    };
    for (const Case& c : cases) {
        // No row expects -7, so a parser that returned true without storing the seconds would be
        // caught.
        UtcDate date = {-7, false};
        ASSERT_TRUE(parse_utc_date(c.text, date)) << c.text;
        EXPECT_EQ(date.seconds, c.seconds) << c.text;
        EXPECT_EQ(date.whole_day, c.whole_day) << c.text;
    }
}

TEST(UtcDate, RefusesWhatIsNoTimeOfTheCalendar) {
    const char* const refused[] = {
        "",
        "2026-13-01",           // month 13
        "2026-00-10",           // month 0
        "2026-02-30",           // February 30
        "2026-02-29",           // no leap year
        "1900-02-29",           // a century is none, unless by 400
        "2026-04-31",           // April has 30
        "2026-01-00",           // day 0
        "2026-12-21T24:00:00",  // 24:00:00 is the next day's 00:00:00
        "2026-12-21T23:60:00",
        "2026-12-21T23:59:60",  // no leap second
        "2026-12-21T10:15",
        "2026-12-21 10:15:00",
        "2026-12-21t10:15:00",
        "2026-12-21T10:15:00z",
        "2026-12-21T10:15:00+01:00",
        "2026-12-21Z",
        "26-12-21",
        "2026-1-21",
        "2026/12/21",
        "+026-12-21",
        "2026-12-2a",
        "2026-12-21T10:15:00ZZ",
        " 2026-12-21",
    };
    for (const char* text : refused) {
        UtcDate date = {-7, false};
        EXPECT_FALSE(parse_utc_date(text, date)) << text;
        // A refused text must leave the caller's seconds as they were, so a half-parsed date is
        // not stored.
        EXPECT_EQ(date.seconds, -7) << text;
    }
}

// ---- the chain ----

constexpr std::uint64_t kFirst = 0x1111;
// Fingerprints must not be 0 here, because line_of takes a before of 0 to mean that no rkg.s was
// found.
constexpr std::uint64_t kSecond = 0x2222;
// Used as the before of a line that follows a line ending in another fingerprint, which is how a
// change made outside the history shows.
constexpr std::uint64_t kHand = 0x3333;

// Builds a line that turns fingerprint before into after. Both sizes are 30, so two lines join
// whenever their hashes agree, and a test that wants a size mismatch has to set it afterwards.
// Only a Result line gets the result fields.
HistoryRecord line_of(HistoryChange change, const char* time, std::uint64_t before,
                      std::uint64_t after) {
    HistoryRecord record = history_record(change, time, "ranking");
    if (change == HistoryChange::Result) {
        std::strcpy(record.result.category, "Facil");
        std::strcpy(record.result.winner, "Zoe");
        record.result.table = TableKind::Standard;
        record.result.score = 150;
        record.result.outcome = InsertionOutcome::Enters;
        record.result.rank = 1;
    }
    record.has_before = before != 0;
    record.before_fnv1a64 = before;
    record.before_size = 30;
    record.fnv1a64 = after;
    record.size = 30;
    return record;
}

// The returned text includes the closing newline, so several of them can be put one after another
// in a file without a separator.
std::string text_of(const HistoryRecord& record) {
    auto line = std::make_unique<char[]>(kHistoryLineCapacity);
    std::size_t size = format_history_line(record, line.get(), kHistoryLineCapacity);
    return std::string(line.get(), size);
}

// Appends, so the order of the calls is the order of the lines in the file, and marks the file as
// found, which no_files leaves as Missing.
void put(HistoryFile& file, const std::string& text) {
    file.found = SideFile::Regular;
    file.bytes.insert(file.bytes.end(), text.begin(), text.end());
}

HistoryFiles no_files() {
    HistoryFiles files;
    files.older.found = SideFile::Missing;
    files.current.found = SideFile::Missing;
    files.missed = false;
    return files;
}

// A line follows the previous one when both hash and size of its before match what that one left.
// With no previous line there is nothing to compare, and a Start line opens a new sequence, so
// neither counts as a gap even with kHand as before.
TEST(HistoryGap, TellsEachWayTwoLinesFollow) {
    struct Case {
        const char* what;
        HistoryFingerprint previous;
        HistoryRecord record;
        HistoryGap gap;
    };
    const HistoryFingerprint none = {false, 0, 0};
    const HistoryFingerprint first = {true, kFirst, 30};
    // Its before does not match either, so this row also shows that a line admitting lost lines is
    // reported as LinesMissing rather than ByHand.
    HistoryRecord missing = line_of(HistoryChange::Result, "2026-12-21T10:15:00Z", kHand, kSecond);
    missing.lines_missing = true;
    // The hash matches the previous line and only the size differs, 31 against 30, which is enough
    // for ByHand.
    HistoryRecord other_size = line_of(HistoryChange::Result, "2026-12-21T10:15:00Z", kFirst, 1);
    other_size.before_size = 31;
    const Case cases[] = {
        {"the first line", none,
         line_of(HistoryChange::Result, "2026-12-21T10:15:00Z", kHand, kSecond), HistoryGap::None},
        {"follows", first, line_of(HistoryChange::Remove, "2026-12-21T10:15:00Z", kFirst, kSecond),
         HistoryGap::None},
        {"another rkg.s", first,
         line_of(HistoryChange::Result, "2026-12-21T10:15:00Z", kHand, kSecond),
         HistoryGap::ByHand},
        {"the same hash, another size", first, other_size, HistoryGap::ByHand},
        {"no rkg.s found", first, line_of(HistoryChange::Init, "2026-12-21T10:15:00Z", 0, kSecond),
         HistoryGap::ByHand},
        {"a line lost", first, missing, HistoryGap::LinesMissing},
        {"a new start", first, line_of(HistoryChange::Start, "2026-12-21T10:15:00Z", kHand, kHand),
         HistoryGap::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(history_gap(c.previous, c.record), c.gap) << c.what;
}

// Compares the newest line with rkg.s as it is now. The bool says that lines were missed, and it
// decides first: the answer is LinesMissing even when the fingerprints agree. If either side is
// unknown and no line was missed, no gap is claimed.
TEST(HistoryGap, ToNowTellsAHandEditFromALostLine) {
    const HistoryFingerprint none = {false, 0, 0};
    const HistoryFingerprint newest = {true, kFirst, 30};
    const HistoryFingerprint same = {true, kFirst, 30};
    const HistoryFingerprint other = {true, kFirst, 31};
    EXPECT_EQ(history_gap_to_now(newest, false, same), HistoryGap::None);
    EXPECT_EQ(history_gap_to_now(newest, false, other), HistoryGap::ByHand);
    EXPECT_EQ(history_gap_to_now(newest, true, other), HistoryGap::LinesMissing);
    EXPECT_EQ(history_gap_to_now(newest, true, same), HistoryGap::LinesMissing);
    EXPECT_EQ(history_gap_to_now(none, false, other), HistoryGap::None);
    EXPECT_EQ(history_gap_to_now(newest, false, none), HistoryGap::None);
}

// The older file is read before the current one, and the last fingerprint carries over between
// them: the first file ends in kFirst and the second begins from it. The third line starts from
// kHand although the second left kSecond, so the gap is reported on the third, the line after the
// change.
TEST(HistoryChain, FollowsTheLinesThroughBothFilesOldestFirst) {
    HistoryFiles files = no_files();
    put(files.older,
        text_of(line_of(HistoryChange::Start, "2026-12-20T08:00:00Z", kFirst, kFirst)));
    put(files.current,
        text_of(line_of(HistoryChange::Result, "2026-12-20T09:00:00Z", kFirst, kSecond)));
    put(files.current,
        text_of(line_of(HistoryChange::Result, "2026-12-21T10:15:00Z", kHand, kFirst)));
    std::vector<HistoryLineSeen> seen;
    HistoryChain chain = read_history_chain(files, &seen);
    EXPECT_EQ(chain.lines, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].place.older);
    EXPECT_EQ(seen[0].gap, HistoryGap::None);
    EXPECT_FALSE(seen[1].place.older);
    // Offsets count from the start of the file the line is in, not from the start of the whole
    // history.
    EXPECT_EQ(seen[1].place.offset, 0u);
    EXPECT_EQ(seen[1].gap, HistoryGap::None);  // the rotation is no gap
    EXPECT_EQ(seen[2].gap, HistoryGap::ByHand);
    EXPECT_STREQ(chain.newest_time, "2026-12-21T10:15:00Z");
    EXPECT_TRUE(chain.newest.known);
    EXPECT_EQ(chain.newest.fnv1a64, kFirst);
    auto record = std::make_unique<HistoryRecord>();
    // Reads the line again from its recorded place; the kHand before belongs to the third line
    // alone, so it proves the place leads back to the right one.
    ASSERT_EQ(history_line_at(files, seen[2].place, *record), HistoryStep::Line);
    EXPECT_EQ(record->before_fnv1a64, kHand);
}

// Skipped lines are counted per file and leave the chain intact: the two good lines still join
// without a gap. The older file has two complete lines that are no history records, one of them
// JSON with a time and nothing else.
TEST(HistoryChain, CountsTheLinesItSkipsInTheFileTheyAreIn) {
    HistoryFiles files = no_files();
    put(files.older, "not a line\n");
    put(files.older,
        text_of(line_of(HistoryChange::Start, "2026-12-20T08:00:00Z", kFirst, kFirst)));
    put(files.older, "{\"time\":\"2026-12-20T08:30:00Z\"}\n");
    // One byte over the longest line, newline not included. It counts as too long and not also as
    // not_ours.
    put(files.current, std::string(kLongestHistoryLine + 1, 'x') + "\n");
    put(files.current,
        text_of(line_of(HistoryChange::Result, "2026-12-20T09:00:00Z", kFirst, kSecond)));
    // Without a closing newline this is a torn end of 16 bytes, not a line: it adds nothing to
    // not_ours, and the newest fingerprint stays that of the line before it.
    put(files.current, "{\"time\":\"2026-12");  // cut short
    std::vector<HistoryLineSeen> seen;
    HistoryChain chain = read_history_chain(files, &seen);
    EXPECT_EQ(chain.lines, 2);
    EXPECT_EQ(chain.older.not_ours, 2);
    EXPECT_EQ(chain.older.too_long, 0);
    EXPECT_FALSE(chain.older.torn);
    EXPECT_EQ(chain.current.not_ours, 0);
    EXPECT_EQ(chain.current.too_long, 1);
    EXPECT_TRUE(chain.current.torn);
    EXPECT_EQ(chain.current.torn_length, 16u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].gap, HistoryGap::None);
    EXPECT_EQ(chain.newest.fnv1a64, kSecond);
}

// The list of seen lines is optional, so null is passed for it. With no line, newest is not known,
// which history_gap_to_now answers with None if no line was missed, and newest_time is an empty
// string rather than null.
TEST(HistoryChain, NoFileIsNoLine) {
    HistoryChain chain = read_history_chain(no_files(), nullptr);
    EXPECT_EQ(chain.lines, 0);
    EXPECT_FALSE(chain.newest.known);
    EXPECT_STREQ(chain.newest_time, "");
    EXPECT_FALSE(chain.current.torn);
}

}  // namespace
