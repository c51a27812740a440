/*
 * Keeps the log of ranking changes in step with the ranking file, using the presence of the log
 * file as its on/off switch. A change calls history_before_change before it saves and
 * history_after_change once it has saved, with the HistoryKeeping of the first carrying the old
 * fingerprint to the second. Both end in append_history_line, which formats the record, appends
 * it, and rotates or completes a broken rotation when the append asks for it. Starting creates the
 * file with a first line, and stopping appends a last line and moves the file to a dated name. No
 * state lives in memory between calls: the files beside the ranking hold it all.
 */
#include "app/history.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/journals.h"
#include "platform/file_append.h"

namespace {

constexpr unsigned char kLineEnd = '\n';
constexpr int kStoppedNameTries = 9;
constexpr const char* kHistoryRotatedEnd = ".1";

struct HistoryPaths {
    char history[kPathCapacity];
    char old[kPathCapacity];
    char next[kPathCapacity];
};

// One path that cannot be built fails all three, before any file is touched.
bool history_paths_of(const SystemCalls& calls, const char* ranking_path, HistoryPaths& paths) {
    return path_beside_target(calls, ranking_path, kHistorySuffix, paths.history) &&
           path_beside_target(calls, ranking_path, kHistoryOldSuffix, paths.old) &&
           path_beside_target(calls, ranking_path, kHistoryNextSuffix, paths.next);
}

// A missing name is not refused: callers tell that case apart themselves.
bool is_refused(SideFile found) {
    return found == SideFile::Link || found == SideFile::NotRegular ||
           found == SideFile::HardLinked;
}

// `found` means something only with NotAFile, and `rotated` starts false for append_history_line
// to set at its end.
HistoryAppend outcome(HistoryOutcome kind, SideFile found = SideFile::Regular) {
    return {kind, found, false};
}

// Moves the full file to .1 behind a new empty one, made before either move.
bool rotate(const SystemCalls& calls, const char* ranking_path, const HistoryPaths& paths) {
    // Clears what an earlier rotation may have left, since only a newly created file counts here.
    if (!remove_side_file(calls, paths.next)) return false;
    if (create_side_file(calls, paths.next, ranking_path) != SideFileCreation::Created)
        return false;
    // The old generation has to go before the full file can take its name. If either step fails,
    // the new file is dropped again, so that no later append takes it for a rotation cut short.
    if (!remove_side_file(calls, paths.old) || !claim_file(calls, paths.history, paths.old)) {
        (void)remove_side_file(calls, paths.next);
        return false;
    }
    // A failure here leaves .next in place on purpose: the history's name is empty now, and
    // finish_rotation needs that file to bring the keeping back.
    return claim_file(calls, paths.next, paths.history);
}

// A rotation cut short between its moves left the new file at .next.
bool finish_rotation(const SystemCalls& calls, const HistoryPaths& paths) {
    // With no regular file at .next this gives false, and the caller goes on to treat the history
    // as off.
    return look_at_side_file(calls, paths.next) == SideFile::Regular &&
           claim_file(calls, paths.next, paths.history);
}

AppendOutcome append_line(const SystemCalls& calls, const HistoryPaths& paths, const char* line,
                          std::size_t size, std::uint64_t limit) {
    return append_existing_record(
        calls, paths.history, reinterpret_cast<const unsigned char*>(line), size, limit, kLineEnd);
}

// Why the file at `path` took no line.
HistoryAppend failure_at(const SystemCalls& calls, const char* path) {
    // Looks only after the failure, to tell a refused kind of file from a plain failure; a missing
    // or regular file gives Failed.
    SideFile found = look_at_side_file(calls, path);
    return is_refused(found) ? outcome(HistoryOutcome::NotAFile, found)
                             : outcome(HistoryOutcome::Failed);
}

// "2026-12-21T10:15:00Z" as "2026-12-21T101500Z".
void stopped_suffix(const char* time, int attempt, char* out, std::size_t capacity) {
    // Dropping colons only shortens the time, so the size of the full text is enough; the loop's
    // bound keeps one byte for the NUL.
    char compact[kUtcTimeSize];
    std::size_t n = 0;
    for (const char* p = time; *p != '\0' && n + 1 < sizeof compact; ++p) {
        if (*p != ':') compact[n++] = *p;
    }
    compact[n] = '\0';
    // The first try has no number: ".history.stopped-2026-12-21T101500Z", then the same with "-2"
    // behind it.
    if (attempt == 1) {
        std::snprintf(out, capacity, "%s%s", kHistoryStoppedSuffix, compact);
    } else {
        std::snprintf(out, capacity, "%s%s-%d", kHistoryStoppedSuffix, compact, attempt);
    }
}

}  // namespace

bool history_path_beside(const char* ranking_path, char (&out)[kPathCapacity]) {
    return path_beside_target(ranking_path, kHistorySuffix, out);
}

HistoryRecord history_record_now(HistoryChange change, const char* by, WallClock clock) {
    char time[kUtcTimeSize];
    utc_time_text(clock(), time);
    return history_record(change, time, by);
}

void set_history_ranking(HistoryRecord& record, const unsigned char* data, std::size_t size) {
    record.fnv1a64 = fnv1a64(data, size);
    record.size = size;
}

HistoryAppend append_history_line(const char* ranking_path, const HistoryRecord& record) {
    return append_history_line(system_calls(), ranking_path, record);
}

HistoryAppend append_history_line(const SystemCalls& calls, const char* ranking_path,
                                  const HistoryRecord& record, std::uint64_t rotate_at) {
    HistoryPaths paths;
    if (!history_paths_of(calls, ranking_path, paths)) return outcome(HistoryOutcome::Failed);
    char line[kHistoryLineCapacity];
    // Formatted before any file is touched, so a record that gives no line cannot set off a
    // rotation.
    std::size_t size = format_history_line(record, line, sizeof line);
    if (size == 0) return outcome(HistoryOutcome::Failed);
    AppendOutcome appended = append_line(calls, paths, line, size, rotate_at);
    // Missing means either that no history is kept or that a rotation stopped halfway. The append
    // is tried again only when a file was moved in from .next; otherwise Missing stands and
    // becomes Off below.
    if (appended == AppendOutcome::Missing && finish_rotation(calls, paths))
        appended = append_line(calls, paths, line, size, rotate_at);
    bool rotated = false;
    // The limit makes the append ask for a rotation. With a limit of 100, a file of 90 bytes and a
    // line of 20, the file moves away and the line goes into the empty one. This is done once, so
    // a second TooLarge cannot loop.
    if (appended == AppendOutcome::TooLarge) {
        if (!rotate(calls, ranking_path, paths)) return failure_at(calls, paths.history);
        rotated = true;
        appended = append_line(calls, paths, line, size, rotate_at);
    }
    HistoryAppend result = outcome(HistoryOutcome::Appended);
    switch (appended) {
        case AppendOutcome::Appended:
            break;
        case AppendOutcome::Missing:
            result = outcome(HistoryOutcome::Off);
            break;
        case AppendOutcome::TooLarge:  // one line longer than a whole file may be
            result = outcome(HistoryOutcome::Failed);
            break;
        case AppendOutcome::Failed:
            result = failure_at(calls, paths.history);
            break;
    }
    // Set for failures too: the file may have been moved although the line then did not get in.
    result.rotated = rotated;
    return result;
}

HistoryKeeping history_before_change(const SystemCalls& calls, const char* ranking_path,
                                     const unsigned char* found, std::size_t size) {
    HistoryKeeping keeping = {false, false, false, 0, 0};
    char path[kPathCapacity];
    // A path that cannot be built counts as no history, and the change goes on without one.
    if (!path_beside_target(calls, ranking_path, kHistorySuffix, path) ||
        look_at_side_file(calls, path) == SideFile::Missing)
        return keeping;
    // Anything else at the name is refused by the append, which says so.
    keeping.on = true;
    // Reached only with the history on, so a change without one pays for no second look.
    char missed[kPathCapacity];
    // Only our own marker counts: anything else at its name is another's.
    keeping.lines_missing = path_beside_target(calls, ranking_path, kHistoryMissedSuffix, missed) &&
                            look_at_side_file(calls, missed) == SideFile::Regular;
    // Null leaves has_before false, which keeps "no file before" apart from an empty file, whose
    // size is also 0.
    if (found != nullptr) {
        keeping.has_before = true;
        keeping.before_fnv1a64 = fnv1a64(found, size);
        keeping.before_size = size;
    }
    return keeping;
}

HistoryKeeping history_before_change(const SystemCalls& calls, const char* ranking_path) {
    // The null here fetches only the on and lines_missing flags; the fingerprint is then read from
    // the file itself. This must run before the change is saved, or the file would give the new
    // bytes as the old ones.
    HistoryKeeping keeping = history_before_change(calls, ranking_path, nullptr, 0);
    if (keeping.on)
        keeping.has_before =
            fnv1a64_of_file(ranking_path, keeping.before_fnv1a64, keeping.before_size);
    return keeping;
}

HistoryAppend history_after_change(const SystemCalls& calls, const char* ranking_path,
                                   const HistoryKeeping& keeping, HistoryRecord& record,
                                   const unsigned char* saved, std::size_t size) {
    if (!keeping.on) return outcome(HistoryOutcome::Off);
    // The new fingerprint comes from the saved bytes, the old one from `keeping`, as the file no
    // longer holds what it was made of.
    set_history_ranking(record, saved, size);
    record.has_before = keeping.has_before;
    record.before_fnv1a64 = keeping.before_fnv1a64;
    record.before_size = keeping.before_size;
    // The line itself carries the news of missed lines, which is why the marker may go once this
    // line is in, and not before.
    record.lines_missing = keeping.lines_missing;
    HistoryAppend appended = append_history_line(calls, ranking_path, record);
    // A failed append makes the marker, and a successful one removes a marker seen before the
    // change. Off and NotAFile leave it as it is.
    bool marker_changes = appended.outcome == HistoryOutcome::Failed ||
                          (appended.outcome == HistoryOutcome::Appended && keeping.lines_missing);
    char missed[kPathCapacity];
    if (!marker_changes || !path_beside_target(calls, ranking_path, kHistoryMissedSuffix, missed))
        return appended;
    if (appended.outcome == HistoryOutcome::Appended && keeping.lines_missing) {
        (void)remove_side_file(calls, missed);
    } else if (appended.outcome == HistoryOutcome::Failed) {
        // Empty: on a full disk a name may still be had where a block is not.
        (void)create_side_file(calls, missed, ranking_path);
    }
    return appended;
}

HistoryNote history_note(HistoryChange change, const char* by, const std::string* detail) {
    HistoryNote note;
    // Zeroed so that the names in the edit are empty strings and its numbers 0, which readers take
    // as not given. The tables are set by name below, whatever value None has.
    std::memset(&note.edit, 0, sizeof note.edit);
    note.change = change;
    note.by = by;
    note.edit.tables = HistoryTables::None;
    note.detail = detail;
    return note;
}

HistoryRecord history_record_of(const HistoryNote& note) {
    HistoryRecord record = history_record_now(note.change, note.by, wall_seconds);
    record.edit = note.edit;
    if (note.detail == nullptr) return record;
    const std::string& text = *note.detail;
    std::size_t start = 0;
    // Each turn takes one line without its "\n". A last line with no "\n" counts as well: `end`
    // becomes the text's size and `start` passes it, which ends the loop.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Once the record is full the rest is still walked through, so that detail_left_out holds
        // the exact number of lines dropped.
        if (record.detail_count == kHistoryDetailLines) {
            ++record.detail_left_out;
            start = end + 1;
            continue;
        }
        // Cut by bytes, keeping one for the NUL written below.
        std::size_t length = std::min(end - start, kHistoryDetailCapacity - 1);
        char* line = record.detail[record.detail_count++];
        std::memcpy(line, text.data() + start, length);
        line[length] = '\0';
        start = end + 1;
    }
    return record;
}

HistoryAppend history_after_result(const SystemCalls& calls, const char* ranking_path,
                                   const HistoryKeeping& keeping, const GameResult& result,
                                   const InsertionPlan& plan, const RankingState& state,
                                   const char* by, const unsigned char* saved, std::size_t size) {
    // Checked here as well as in history_after_change, so that no record is built when the history
    // is off.
    if (!keeping.on) return outcome(HistoryOutcome::Off);
    HistoryRecord record = history_record_now(HistoryChange::Result, by, wall_seconds);
    record.result = history_result(result, plan, state);
    return history_after_change(calls, ranking_path, keeping, record, saved, size);
}

HistoryStart start_history(const SystemCalls& calls, const char* ranking_path,
                           const HistoryRecord& first) {
    HistoryPaths paths;
    if (!history_paths_of(calls, ranking_path, paths)) return HistoryStart::Failed;
    char line[kHistoryLineCapacity];
    // Formatting comes before creation: a record that gives no line must not leave an empty file,
    // which would turn the history on.
    std::size_t size = format_history_line(first, line, sizeof line);
    if (size == 0) return HistoryStart::Failed;
    switch (create_side_file(calls, paths.history, ranking_path)) {
        case SideFileCreation::Created:
            break;
        case SideFileCreation::Exists: {
            // The creation says only that the name is taken; this look tells a history already
            // kept from something else there.
            SideFile found = look_at_side_file(calls, paths.history);
            return found == SideFile::Regular ? HistoryStart::AlreadyOn : HistoryStart::NotAFile;
        }
        case SideFileCreation::Failed:
            return HistoryStart::Failed;
    }
    // A new start never revives the file of an old rotation cut short.
    (void)remove_side_file(calls, paths.next);
    // A start counts only with its first line written. Otherwise the file made above is removed
    // again, since its mere presence would turn the history on.
    if (append_line(calls, paths, line, size, kHistoryRotateBytes) == AppendOutcome::Appended)
        return HistoryStart::Started;
    (void)remove_side_file(calls, paths.history);
    return HistoryStart::Failed;
}

HistoryStop stop_history(const SystemCalls& calls, const char* ranking_path,
                         const HistoryRecord& last, char (&kept)[kPathCapacity]) {
    // Stays empty on every return but Stopped.
    kept[0] = '\0';
    HistoryPaths paths;
    if (!history_paths_of(calls, ranking_path, paths)) return HistoryStop::Failed;
    SideFile found = look_at_side_file(calls, paths.history);
    if (found == SideFile::Missing) {
        // A rotation cut short is no history to revive after a stop.
        (void)remove_side_file(calls, paths.next);
        return HistoryStop::AlreadyOff;
    }
    if (is_refused(found)) return HistoryStop::NotAFile;
    if (found != SideFile::Regular) return HistoryStop::Failed;
    // The last line is told but not needed: a full disk must not stop a stop.
    (void)append_history_line(calls, ranking_path, last);
    // A name is taken when, for instance, two stops fall in the same second. Attempts 2 to 9 add
    // their number, and after the ninth the stop fails with the history still at its own name.
    for (int attempt = 1; attempt <= kStoppedNameTries; ++attempt) {
        // The longest suffix is 17 + 18 characters, 2 for "-9" and 2 for the ".1" added later: 39
        // and a NUL, well within 64.
        char suffix[64];
        stopped_suffix(last.time, attempt, suffix, sizeof suffix);
        char to[kPathCapacity];
        if (!path_beside_target(calls, ranking_path, suffix, to)) return HistoryStop::Failed;
        // A name that holds anything is passed over, so an earlier stopped history is not
        // replaced.
        if (look_at_side_file(calls, to) != SideFile::Missing) continue;
        // From here the history is off; a failed move ends the stop instead of trying the next
        // name.
        if (!claim_file(calls, paths.history, to)) return HistoryStop::Failed;
        (void)remove_side_file(calls, paths.next);
        // The generation before goes with it: a later start begins afresh.
        std::strncat(suffix, kHistoryRotatedEnd, sizeof suffix - std::strlen(suffix) - 1);
        char older[kPathCapacity];
        // Looked at only now, because appending the last line may itself have rotated and put a
        // new file at .1. The move is extra: if its target is taken or the move fails, the file
        // stays at .1 and the stop still counts.
        if (look_at_side_file(calls, paths.old) == SideFile::Regular &&
            path_beside_target(calls, ranking_path, suffix, older) &&
            look_at_side_file(calls, older) == SideFile::Missing)
            (void)claim_file(calls, paths.old, older);
        std::memcpy(kept, to, sizeof kept);
        return HistoryStop::Stopped;
    }
    return HistoryStop::Failed;
}
