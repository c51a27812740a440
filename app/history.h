// The history beside rkg.s ("rkg.s.history", see textfiles/history_line.h):
// one line per change to the ranking, appended by whoever holds the run's
// lock, after the change is in rkg.s. It is kept only where the file
// exists: nothing but start_history creates it, so a game directory gets
// no new file unless someone asked for one. A line that cannot be appended
// never fails the change it tells of.
//
// Past kHistoryRotateBytes the file moves to "rkg.s.history.1" (one
// generation: an older one goes) and a new one takes its place. The new
// file is made first, at "rkg.s.history.next", and moved in last, so that at
// every point each line is in one of the two files, and a kill between the
// two moves leaves "next" for the following append to move in: the keeping
// never stops by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/side_file.h"
#include "platform/system_calls.h"
#include "platform/target_path.h"
#include "textfiles/history_line.h"

constexpr const char* kHistorySuffix = ".history";
constexpr const char* kHistoryOldSuffix = ".history.1";
constexpr const char* kHistoryNextSuffix = ".history.next";
constexpr const char* kHistoryStoppedSuffix = ".history.stopped-";
// Made, empty, when a line could not be written; the next line says so and
// removes it.
constexpr const char* kHistoryMissedSuffix = ".history.missed";
// What made a change, as a line says: a run, the library, or the tool's
// "ranking-tool COMMAND".
constexpr const char* kHistoryByRun = "ranking";
constexpr const char* kHistoryByLibrary = "library";
constexpr std::uint64_t kHistoryRotateBytes = 8 * 1024 * 1024;

// The history's path beside rkg.s's target (as the lock file's: see
// path_beside_target). False when the name does not fit or a link cannot be
// followed.
bool history_path_beside(const char* ranking_path, char (&out)[kPathCapacity]);

// A record of `change` made by `by`, dated now by `clock` (wall_seconds, or
// a test's).
HistoryRecord history_record_now(HistoryChange change, const char* by, WallClock clock);

// Puts the fingerprint of the rkg.s bytes the change left into `record`.
void set_history_ranking(HistoryRecord& record, const unsigned char* data, std::size_t size);

enum class HistoryOutcome {
    Appended,
    Off,       // no history file: nothing was written, nothing made
    NotAFile,  // a link, a FIFO, a directory or a second name at its name: refused, left alone
    Failed,    // the write or sync failed (a full disk...): the file is as it was
};

struct HistoryAppend {
    HistoryOutcome outcome;
    SideFile found;  // for NotAFile: what is at the name
    bool rotated;    // the file was moved to rkg.s.history.1 first
};

// Appends the line of `record` to the history of the ranking at
// `ranking_path`, with one write and a sync, rotating first when the file
// would pass `rotate_at` bytes. The caller holds the run's lock and has
// already put the change into rkg.s.
HistoryAppend append_history_line(const SystemCalls& calls, const char* ranking_path,
                                  const HistoryRecord& record,
                                  std::uint64_t rotate_at = kHistoryRotateBytes);
HistoryAppend append_history_line(const char* ranking_path, const HistoryRecord& record);

// What a change of rkg.s learns of the history before it saves, under the
// run's lock: whether the history is on, and the rkg.s the change starts
// from. Costs nothing more than a look at the name when the history is off.
struct HistoryKeeping {
    bool on;
    bool lines_missing;  // rkg.s.history.missed is there
    bool has_before;
    std::uint64_t before_fnv1a64;
    std::uint64_t before_size;
};

// For a change that has the bytes of rkg.s as it found them (`found`; null
// when there was no rkg.s).
HistoryKeeping history_before_change(const SystemCalls& calls, const char* ranking_path,
                                     const unsigned char* found, std::size_t size);
// For a change that streamed rkg.s: reads it again when the history is on.
HistoryKeeping history_before_change(const SystemCalls& calls, const char* ranking_path);

// Once the change is in rkg.s, whose bytes are now `saved`: appends the line
// of `record` when the history is on, with both fingerprints. A line that
// cannot be written leaves rkg.s.history.missed, for the next line and for
// `check` to tell; the change stands either way.
HistoryAppend history_after_change(const SystemCalls& calls, const char* ranking_path,
                                   const HistoryKeeping& keeping, HistoryRecord& record,
                                   const unsigned char* saved, std::size_t size);

// What an edit tells the history of itself.
struct HistoryNote {
    HistoryChange change;
    const char* by;  // "ranking-tool remove", "library"
    HistoryEdit edit;
    // what the edit did, "\n"-ended lines as it logs them, read once it ran;
    // may be null
    const std::string* detail;
};

// A note of `change` by `by`, naming nothing.
HistoryNote history_note(HistoryChange change, const char* by, const std::string* detail);

// The record of `note`, dated now: its first kHistoryDetailLines detail
// lines, each cut to what a detail line holds.
HistoryRecord history_record_of(const HistoryNote& note);

// history_after_change for a game's result entered as `plan` says into
// `state` (the tables as saved), made by `by` ("ranking", "library"), dated
// now.
HistoryAppend history_after_result(const SystemCalls& calls, const char* ranking_path,
                                   const HistoryKeeping& keeping, const GameResult& result,
                                   const InsertionPlan& plan, const RankingState& state,
                                   const char* by, const unsigned char* saved, std::size_t size);

enum class HistoryStart {
    Started,
    AlreadyOn,  // a history file is there already: left as it is
    NotAFile,   // something else is at its name: left alone
    Failed,     // nothing was made
};

// Creates the history, with rkg.s's permission bits and group as the lock
// file gets them, and appends `first` to it (a "start" or "init" line).
// Never replaces anything at the name. Under the run's lock.
HistoryStart start_history(const SystemCalls& calls, const char* ranking_path,
                           const HistoryRecord& first);

enum class HistoryStop {
    Stopped,
    AlreadyOff,  // no history file
    NotAFile,    // something else is at its name: left alone
    Failed,      // the file stays and keeping goes on
};

// Appends `last` (a "stop" line) to the history, then moves the file to
// "rkg.s.history.stopped-YYYY-MM-DDTHHMMSSZ" (the time of `last`; no colons,
// which Windows refuses in a name), whose path goes to `kept`: no later
// append or rotation ever touches that name, and it sorts by date beside
// others. A name already taken gets "-2" to "-9" behind it; rkg.s.history.1
// goes to that name with ".1" behind it. Under the run's lock.
HistoryStop stop_history(const SystemCalls& calls, const char* ranking_path,
                         const HistoryRecord& last, char (&kept)[kPathCapacity]);
