// Reading the history beside rkg.s: "rkg.s.history.1" (the generation before
// the last rotation, when there) and "rkg.s.history", as one run of lines,
// oldest first. Every reader of the history reads it through here, so that
// each skips and tells the same lines: a torn last line (a write cut short),
// a line that is not one of ours, one too long to be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/side_file.h"
#include "platform/system_calls.h"
#include "textfiles/history_line.h"

// The most a reader takes of one file: a full file, and a last line past it.
constexpr std::uint64_t kLargestHistoryRead = 9 * 1024 * 1024;

struct HistoryFile {
    SideFile found;  // Regular when read; Missing when not there
    std::vector<unsigned char> bytes;
};

struct HistoryFiles {
    HistoryFile older;      // rkg.s.history.1
    HistoryFile current;    // rkg.s.history
    bool missed;            // rkg.s.history.missed: a line could not be written
    SideFile missed_found;  // what is at that name (only Regular is the marker)
    SideFile next_found;    // what is at rkg.s.history.next (a rotation's new file)
};

// Reads both files beside the ranking at `ranking_path`, each as a side file
// (a link, a FIFO, a directory or a second name is not read: `found` says
// what is there). False when a name cannot be made.
bool read_history_files(const SystemCalls& calls, const char* ranking_path, HistoryFiles& files);

// Where a line is: which file, and its bytes there (its LF not counted).
struct HistoryLinePlace {
    bool older;
    std::size_t offset;
    std::size_t length;
};

// Calls `on_line(step, record, place)` for each line, oldest first: Line with
// its record, or NotOurs, TooLong or Torn (the record then empty). One
// record is reused for every call.
template <typename OnLine>
void for_each_history_line(const HistoryFiles& files, HistoryRecord& record, OnLine on_line) {
    for (const HistoryFile* file : {&files.older, &files.current}) {
        const unsigned char* data = file->bytes.data();
        std::size_t size = file->bytes.size();
        std::size_t offset = 0;
        for (;;) {
            std::size_t start = offset;
            HistoryStep step = next_history_line(data, size, offset, record);
            if (step == HistoryStep::End) break;
            std::size_t length = offset - start;
            if (step != HistoryStep::Torn && length > 0) --length;
            on_line(step, record, HistoryLinePlace{file == &files.older, start, length});
        }
    }
}

// The record of the line at `place`: Line or NotOurs.
HistoryStep history_line_at(const HistoryFiles& files, const HistoryLinePlace& place,
                            HistoryRecord& record);

// ---- times ----

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// A time as the history's readers take one, in UTC.
struct UtcDate {
    std::int64_t seconds;  // since 1970-01-01T00:00:00Z, of its first second
    bool whole_day;        // given as a day, which lasts kSecondsPerDay
};

// Reads "YYYY-MM-DD" (a whole day), "YYYY-MM-DDTHH:MM:SS" or the same with a
// trailing "Z", all of it UTC, into `date`: a day that the month has (leap
// years as the Gregorian calendar has them), hours 00 to 23, no leap second.
// False for anything else, `date` then untouched.
bool parse_utc_date(const char* text, UtcDate& date);

// ---- the chain of fingerprints ----

// The rkg.s a line left or started from.
struct HistoryFingerprint {
    bool known;
    std::uint64_t fnv1a64;
    std::uint64_t size;
};

// What lies between two lines, or between the newest line and rkg.s as it is.
enum class HistoryGap {
    None,
    ByHand,        // rkg.s changed, and no program's line says how
    LinesMissing,  // a change could not be written to the history
};

// What lies between a line that left `previous` (unknown before the first
// line) and `record`, the line after it. A "start" line begins the keeping
// anew: what came before it is no gap. "lines_missing" tells a lost line
// from a change by hand.
HistoryGap history_gap(const HistoryFingerprint& previous, const HistoryRecord& record);

// What lies between the newest line (which left `newest`) and rkg.s as it
// is now (`now`), `missed` being whether rkg.s.history.missed is there.
// None when either is unknown and nothing is missed.
HistoryGap history_gap_to_now(const HistoryFingerprint& newest, bool missed,
                              const HistoryFingerprint& now);

// The lines of one file that every reader skips.
struct HistorySkipped {
    bool torn;                // its last bytes have no LF: a write cut short
    std::size_t torn_length;  // their count
    int not_ours;
    int too_long;
};

// A line of ours, and what lies between it and the line before it.
struct HistoryLineSeen {
    HistoryLinePlace place;
    HistoryGap gap;
};

// What a reading of both files, oldest first, found.
struct HistoryChain {
    int lines;  // of ours
    HistorySkipped older;
    HistorySkipped current;
    char newest_time[kUtcTimeSize];  // "" when there is no line
    HistoryFingerprint newest;       // the rkg.s the newest line left
};

// Reads the lines of `files` once, oldest first, following the chain; the
// lines of ours go to `seen` when it is not null (a few bytes each, not
// their records), oldest first.
HistoryChain read_history_chain(const HistoryFiles& files, std::vector<HistoryLineSeen>* seen);
