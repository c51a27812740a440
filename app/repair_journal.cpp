/*
 * Takes a repair from the results that wait, through the save, to the removal of its journal
 * files. take_pending_results fills a PendingResults from the claimed file or, failing that, from
 * the pending one. save_repair then writes the side files and the ranking in a fixed order and
 * stops at the first step that fails. finish_repair comes last, once the ranking holds the
 * results, since it deletes what a later repair would need to pick up the work. The `claimed` flag
 * from the first step tells the last one whether there is a claimed file to remove.
 */
#include "app/repair_journal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/pending_results.h"
#include "platform/file_append.h"
#include "platform/file_replace.h"
#include "platform/text_stream.h"

namespace {

// Drops whatever was read, so that a refusal never carries records, and returns false so that
// callers can return the call itself. `source` and `claimed` keep what the caller had set.
bool refuse(PendingResults& out, ResultsProblem problem, const char* suffix,
            SideFile found = SideFile::Regular) {
    out.problem = problem;
    out.suffix = suffix;
    out.found = found;
    out.records.clear();
    return false;
}

bool read_results(const SystemCalls& calls, const char* path, const char* suffix,
                  PendingResults& out) {
    SideFile found = read_side_file(calls, path, kLargestPendingRead, out.records);
    switch (found) {
        case SideFile::Regular:
            return true;
        case SideFile::TooLarge:
            return refuse(out, ResultsProblem::TooLarge, suffix);
        case SideFile::Failed:
        // The name was there when it was looked at, so finding it gone at the read counts as a
        // failed read, not as having no results.
        case SideFile::Missing:
            return refuse(out, ResultsProblem::Unreadable, suffix);
        case SideFile::Link:
        case SideFile::NotRegular:
        case SideFile::HardLinked:
            break;
    }
    return refuse(out, ResultsProblem::NotAFile, suffix, found);
}

// What settling would find: rkg.s.entered naming the rkg.s that is there.
bool entered_already(const SystemCalls& calls, const SideFiles& files) {
    std::vector<unsigned char> mark;
    Fingerprint now;
    // The ranking is fingerprinted only when the mark could be read as a plain file. A failure in
    // either read gives false, and the results then count as still waiting.
    return read_side_file(calls, files.entered, kFingerprintFileLimit, mark) == SideFile::Regular &&
           fingerprint_of_file(files.ranking, now) && holds_fingerprint(mark, now);
}

bool same_bytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // The sizes are compared first because std::equal takes its length from `a` alone and would
    // run past the end of a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The first rkg.s.broken name that holds nothing, or these bytes already;
// an empty file there is what a repair killed inside the save left. A name
// that holds anything but a plain file is not ours, and is passed by.
bool set_aside_old(const SystemCalls& calls, const SideFiles& files,
                   const std::vector<unsigned char>& old_bytes, RepairSave& save) {
    // With other bytes in rkg.s.broken and nothing at rkg.s.broken.2, the first pass goes on and
    // the second writes there, so broken_number is 2. An older file with content is never
    // overwritten.
    for (int n = 1; n <= kMostBrokenFiles; ++n) {
        char path[kPathCapacity];
        if (!broken_path(files.ranking, n, path)) return false;
        std::vector<unsigned char> earlier;
        SideFile found = read_side_file(calls, path, kLargestRankingBytes, earlier);
        if (found == SideFile::Regular && !earlier.empty()) {
            if (!same_bytes(earlier, old_bytes)) continue;
            save.broken_number = n;
            save.broken_before = true;
            return true;
        }
        if (found != SideFile::Missing && found != SideFile::Regular) continue;
        save.broken_number = n;
        return replace_side_file(calls, path, old_bytes.data(), old_bytes.size());
    }
    return false;
}

}  // namespace

bool take_pending_results(const SystemCalls& calls, const SideFiles& files, bool locked,
                          PendingResults& out) {
    out = {ResultsSource::None, false, false, ResultsProblem::None, "", SideFile::Missing, {}};
    SideFile entering = look_at_side_file(calls, files.entering);
    // Only a dry run compares fingerprints. On a match the claimed file is treated as missing, and
    // the search goes on to the pending file.
    if (entering == SideFile::Regular && !locked && entered_already(calls, files)) {
        out.entered = true;
        entering = SideFile::Missing;
    }
    // A failed look is not taken for an absent file: going on could end in a claim onto a name
    // whose content is unknown.
    if (entering == SideFile::Failed)
        return refuse(out, ResultsProblem::LookFailed, kEnteringSuffix);
    // Whatever stands at this name ends the search, even a link or a directory. read_results then
    // refuses what is no plain file, and the pending file is left alone.
    if (entering != SideFile::Missing) {
        out.source = ResultsSource::Entering;
        out.claimed = locked && entering == SideFile::Regular;
        return read_results(calls, files.entering, kEnteringSuffix, out);
    }
    SideFile pending = look_at_side_file(calls, files.pending);
    // Success with no records: `source` stays None, though `entered` may be true.
    if (pending == SideFile::Missing) return true;
    out.source = ResultsSource::Pending;
    // Only a claimed file is entered: its results then leave the pending file.
    if (!locked) return read_results(calls, files.pending, kPendingSuffix, out);
    if (pending == SideFile::Failed) return refuse(out, ResultsProblem::LookFailed, kPendingSuffix);
    if (pending != SideFile::Regular)
        return refuse(out, ResultsProblem::NotAFile, kPendingSuffix, pending);
    // From here the results are read under the entering name, since the pending name may already
    // hold a new file with later results.
    if (!claim_file(calls, files.pending, files.entering))
        return refuse(out, ResultsProblem::NotClaimed, kPendingSuffix);
    out.claimed = true;
    return read_results(calls, files.entering, kEnteringSuffix, out);
}

bool broken_path(const char* ranking_path, int number, char (&out)[kPathCapacity]) {
    // The longest suffix for a number up to kMostBrokenFiles is ".broken.1000", 12 characters and
    // the terminator, well inside the 32 bytes.
    char suffix[32];
    if (number == 1) {
        std::snprintf(suffix, sizeof suffix, "%s", kBrokenSuffix);
    } else {
        std::snprintf(suffix, sizeof suffix, "%s.%d", kBrokenSuffix, number);
    }
    return path_beside_target(ranking_path, suffix, out);
}

RepairSave save_repair(const SideFiles& files, FileLock& lock,
                       const std::vector<unsigned char>& old_bytes, const unsigned char* image,
                       std::size_t size, bool journal, bool set_aside, const HistoryNote* history) {
    const SystemCalls& calls = *lock.calls;
    RepairSave save = {RepairStep::Done, 0, false};
    HistoryKeeping keeping = {};
    // Runs before anything is written, with the old bytes as the state that the history line will
    // follow.
    if (history != nullptr)
        keeping = history_before_change(calls, files.ranking, old_bytes.data(), old_bytes.size());
    if (journal) {
        // The mark names the image to come, not the ranking on disk. After a kill before the
        // ranking is replaced it does not match, so the claimed results still count as waiting;
        // after a later kill it does match, and they count as entered.
        Fingerprint mark = fingerprint_of(image, size);
        if (!replace_side_file(calls, files.entered,
                               reinterpret_cast<const unsigned char*>(mark.text),
                               std::strlen(mark.text))) {
            save.failed = RepairStep::Fingerprint;
            return save;
        }
    }
    // Each branch runs only when the one before it succeeded, so the ranking is replaced only
    // after the old bytes are in the backup and, if asked for, set aside.
    if (!replace_side_file(calls, files.backup, old_bytes.data(), old_bytes.size())) {
        save.failed = RepairStep::Backup;
    } else if (set_aside && !set_aside_old(calls, files, old_bytes, save)) {
        save.failed = RepairStep::SetAside;
    } else if (!replace_file_contents(files.ranking, image, size, lock)) {
        save.failed = RepairStep::Ranking;
    }
    if (save.failed != RepairStep::Done) {
        // rkg.s holds what it held: the fingerprint would only be settled away.
        if (journal) (void)remove_side_file(calls, files.entered);
        return save;
    }
    (void)note_saved_ranking(calls, files, image, size);
    // `keeping` starts out zeroed and is filled only when `history` is not null, so `on` also
    // guards the dereference below.
    if (keeping.on) {
        HistoryRecord record = history_record_of(*history);
        (void)history_after_change(calls, files.ranking, keeping, record, image, size);
    }
    return save;
}

// The claimed results go first and the fingerprint second. If the results cannot be removed, the
// fingerprint stays too: it is the proof that they are in the ranking, and without it the next
// repair would enter them again.
bool finish_repair(const SystemCalls& calls, const SideFiles& files, bool claimed, bool journal,
                   const char*& left) {
    left = nullptr;
    if (claimed && !remove_side_file(calls, files.entering)) {
        left = kEnteringSuffix;
    } else if (journal && !remove_side_file(calls, files.entered)) {
        left = kEnteredSuffix;
    }
    return left == nullptr;
}
