// The lines of the history beside rkg.s ("rkg.s.history"): one JSON object
// a line, UTF-8, each ended by LF, one line per change to the ranking.
//
//   {"time":"2026-12-21T10:15:00Z","by":"ranking","change":"result",
//    "table":"standard","category":"Arena","winner":"Zoe","score":150,
//    "rank":2,"new_category":false,"dropped":{"player":"Max","score":20},
//    "ranking":{"fnv1a64":"cbf29ce484222325","size":1234}}
//
// "by" says what made the change: "ranking", "library", or "ranking-tool"
// and its command ("ranking-tool remove"). A result gives "rank" (1-based)
// when it was entered, else "not_entered": "below-ten" or "no-room" (no such
// category and no room for one); "dropped" only when an entry fell out of
// a full ten. An edit gives the lines the edit says what it did in, as
// "detail": [...]. "ranking" is the rkg.s the change left: FNV-1a-64 of its
// bytes (16 lower-case hex digits) and its size, as repair's journal keeps.
// "ranking_before" is the rkg.s the change started from, in the same form:
// where it is not the "ranking" of the line before, rkg.s changed between
// the two without a line (by hand, or a change whose line was lost), and
// "lines_missing": true says that the history could not be written for a
// change in between (a full disk). An edit names what it worked on, where
// that is one thing: "table" ("standard", "non-standard" or "both"),
// "category", "renamed_to" (a category renamed), "player",
// "player_renamed_to" (a player renamed) and "rank" (an entry removed by its
// rank).
// Names are as `show --json` gives them: text, and where the name is not
// valid UTF-8, its exact bytes beside it under "_bytes" ("winner_bytes").
// A reader skips the keys it does not know.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ranking_state.h"
#include "core/score_insertion.h"
#include "platform/clock.h"
#include "platform/file_append.h"

enum class HistoryChange {
    Result,
    Remove,
    Rename,
    Reset,
    Merge,
    Import,
    Undo,
    Repair,
    Init,
    Start,
    Stop,
};

// The tables an edit worked on.
enum class HistoryTables { None, Standard, NonStandard, Both };

// What an edit named, for a reader that follows the tables through the
// lines (a category renamed, a table reset); empty names are not given.
struct HistoryEdit {
    HistoryTables tables;
    char category[kCategoryNameSize];
    char renamed_to[kCategoryNameSize];
    char player[kPlayerNameSize];
    char player_renamed_to[kPlayerNameSize];
    int rank;  // the rank an entry was removed at, from 1; 0 when none
};

// The word of `change` in a line: "result", "remove", ...
const char* history_change_word(HistoryChange change);

constexpr std::size_t kHistoryByCapacity = 64;  // "ranking-tool COMMAND" and a NUL
constexpr int kHistoryDetailLines = 16;
constexpr std::size_t kHistoryDetailCapacity = 256;  // one detail line, its NUL included

// What a result did (see InsertionPlan).
struct HistoryResult {
    TableKind table;  // Standard or NonStandard
    char category[kCategoryNameSize];
    char winner[kPlayerNameSize];
    std::int32_t score;
    InsertionOutcome outcome;  // Enters or NewCategory: entered at `rank`
    int rank;                  // 1-based; 0 when not entered
    bool drops;
    RankEntry dropped;  // when `drops`
};

struct HistoryRecord {
    char time[kUtcTimeSize];  // "2026-12-21T10:15:00Z"
    char by[kHistoryByCapacity];
    HistoryChange change;
    HistoryResult result;  // for HistoryChange::Result
    int detail_count;      // lines in `detail`
    int detail_left_out;   // lines past the kHistoryDetailLines kept, told in "detail_cut"
    char detail[kHistoryDetailLines][kHistoryDetailCapacity];
    HistoryEdit edit;       // for the edits
    std::uint64_t fnv1a64;  // of the rkg.s the change left
    std::uint64_t size;
    bool has_before;  // the rkg.s the change started from is known:
    std::uint64_t before_fnv1a64;
    std::uint64_t before_size;
    bool lines_missing;  // a change before this one has no line
};

// An empty record of `change`: no result, no detail, a zero fingerprint.
HistoryRecord history_record(HistoryChange change, const char* time, const char* by);

// The result of `plan`, of the game result `result`, as a record's result.
// The category is named as `state` (the tables the plan was made on, or
// made into) stores it where it exists, else as the result spells it.
HistoryResult history_result(const GameResult& result, const InsertionPlan& plan,
                             const RankingState& state);

// The longest line written: what one append takes, its LF included.
constexpr std::size_t kHistoryLineCapacity = kLargestAppend;

// Writes the line of `record`, its LF included, into `out` (which holds
// `capacity` bytes, at most kHistoryLineCapacity used) and returns its
// length. Detail lines that do not fit are left out, and the line then says
// how many under "detail_cut". 0 when not even the line without its detail
// fits.
std::size_t format_history_line(const HistoryRecord& record, char* out, std::size_t capacity);

// The longest line a reader takes; a longer one is refused whole.
constexpr std::size_t kLongestHistoryLine = 64 * 1024;

enum class HistoryStep {
    Line,     // a line of ours, in `record`
    NotOurs,  // a whole line that is no line of this history: skipped
    TooLong,  // a line longer than kLongestHistoryLine: skipped
    Torn,     // the last bytes, with no LF after them (a write cut short): skipped
    End,      // no more bytes
};

// Reads the line of `data` that starts at `offset` (0 for the first) and
// moves `offset` past it. A line of ours is an object with a valid "time",
// "by", "change" and "ranking", and for a result "table", "category",
// "winner", "score" and "rank" or "not_entered"; a name's "_bytes", when
// there, gives its exact bytes. Never reads outside [data, data + size).
HistoryStep next_history_line(const unsigned char* data, std::size_t size, std::size_t& offset,
                              HistoryRecord& record);

// The same for one line's bytes, without its LF: Line or NotOurs.
HistoryStep read_history_line(const char* line, std::size_t size, HistoryRecord& record);
