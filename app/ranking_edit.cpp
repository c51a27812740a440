/*
 * Rewrites a ranking file under its lock, either through a caller's edit or through an undo that
 * swaps it with its backup. An edit turns the bytes read into a RankingState, runs the caller's
 * function on it and formats an image in memory, which is compared with those bytes before any
 * write. The undo moves raw bytes and parses neither file as a ranking. Both settle leftover
 * journals before they read, since settling can finish an interrupted undo. A dry run passes a
 * null lock down the same path and stops before the writes.
 */
#include "app/ranking_edit.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/history.h"
#include "app/run_lock.h"
#include "platform/file_replace.h"
#include "platform/side_file.h"
#include "platform/target_path.h"
#include "textfiles/ranking_file.h"

namespace {

// The new file, formatted in memory before anything is written.
struct Image {
    unsigned char bytes[kMaxRankingFileSize];
    std::size_t size;
};

bool same_bytes(const std::vector<unsigned char>& old_bytes, const Image& image) {
    // The sizes are compared first because std::equal reads as many bytes from the image as the
    // old file has, and an old file may be longer than the image's buffer.
    return old_bytes.size() == image.size &&
           std::equal(old_bytes.begin(), old_bytes.end(), image.bytes);
}

// Reads the file and loads it into `state`. False when the edit stops here;
// `result` then says why.
bool load_for_edit(const EditRequest& request, RankingState& state,
                   std::vector<unsigned char>& old_bytes, EditResult& result) {
    OpenFailure failure = OpenFailure::None;
    result.loaded = false;
    // A file that cannot be read stops the edit even with load_optional, which only covers bytes
    // that were read but did not load. The reason goes into `refusal`, while `open_failure` stays
    // None.
    if (!read_file_bytes(request.path, old_bytes, failure)) {
        result.outcome = EditOutcome::LoadRefused;
        result.refusal = open_refusal(failure);
        return false;
    }
    reset_state(state);
    result.loaded = load_ranking_bytes(old_bytes.data(), old_bytes.size(), state, result.refusal);
    if (result.loaded) return true;
    if (!request.load_optional) {
        result.outcome = EditOutcome::LoadRefused;
        return false;
    }
    // Drops whatever the refused load left in the state, so that the edit starts from two empty
    // tables. `refusal` still says why the file did not load.
    reset_state(state);
    return true;
}

// rkg.s.bak first: rkg.s is never new while rkg.s.bak is not. rkg.s.edited
// last: stale, it only makes undo ask for --force.
EditOutcome keep_and_save(const SideFiles& files, const std::vector<unsigned char>& old_bytes,
                          const Image& image, FileLock& lock, const HistoryNote* note) {
    const SystemCalls& calls = *lock.calls;
    HistoryKeeping history = {};
    if (note != nullptr)
        history = history_before_change(calls, files.ranking, old_bytes.data(), old_bytes.size());
    if (!replace_side_file(calls, files.backup, old_bytes.data(), old_bytes.size()))
        return EditOutcome::BackupFailed;
    // On failure rkg.s.bak already holds the same bytes as rkg.s, so the backup that was there
    // before is gone.
    if (!replace_file_contents(files.ranking, image.bytes, image.size, lock))
        return EditOutcome::SaveFailed;
    (void)note_saved_ranking(calls, files, image.bytes, image.size);
    // With a null note `history` stays zeroed and `on` is false, so `note` is dereferenced only
    // when there is one.
    if (history.on) {
        HistoryRecord record = history_record_of(*note);
        (void)history_after_change(calls, files.ranking, history, record, image.bytes, image.size);
    }
    return EditOutcome::Saved;
}

// The lock holder's first duty: nothing changes rkg.s while a journal that
// would then be misread is left unsettled.
bool settle_for(const char* path, FileLock& lock, SideFiles& files, SettleResult& settle) {
    if (!side_files_of(path, files)) {
        settle = {SettleFailure::Unreadable, SideFile::Failed, "", false, false, false, false};
        return false;
    }
    return settle_journals(*lock.calls, files, settle);
}

// The steps after the lock is taken; `lock` is null for a dry run, which
// takes none and writes nothing.
EditResult edit_read_file(const EditRequest& request, RankingState& state, Image& image,
                          FileLock* lock) {
    EditResult result = {EditOutcome::Saved, OpenFailure::None, kNoRefusal, true, {}};
    SideFiles files;
    // A dry run skips this and leaves `files` unfilled, which is harmless because only
    // keep_and_save uses it, and that needs a lock.
    if (lock != nullptr && !settle_for(request.path, *lock, files, result.settle)) {
        result.outcome = EditOutcome::Unsettled;
        return result;
    }
    std::vector<unsigned char> old_bytes;
    if (!load_for_edit(request, state, old_bytes, result)) return result;
    if (!request.edit(state, result.loaded, request.context)) {
        result.outcome = EditOutcome::Refused;
        return result;
    }
    image.size = format_ranking(state, image.bytes, sizeof image.bytes);
    // Tested before the dry run, so a dry run also reports Unchanged when the edit makes no
    // difference.
    if (same_bytes(old_bytes, image)) {
        result.outcome = EditOutcome::Unchanged;
    } else if (request.dry_run || lock == nullptr) {
        result.outcome = EditOutcome::DryRun;
    } else {
        result.outcome = keep_and_save(files, old_bytes, image, *lock, request.history);
    }
    return result;
}

// The lock's note names the holder as the history does ("ranking-tool
// remove", "library").
bool lock_ranking(FileLock& lock, const char* path, OpenFailure& failure,
                  std::int64_t wait_milliseconds, const HistoryNote* note,
                  const SystemCalls* calls = nullptr) {
    const char* holder = note != nullptr ? note->by : nullptr;
    return take_run_lock(calls != nullptr ? *calls : system_calls(), lock, path,
                         steady_wait_clock(), failure, wait_milliseconds, holder);
}

}  // namespace

// On failure `bytes` may hold the part read so far, or its earlier contents when the file did not
// open, so callers must not use it then.
bool read_file_bytes(const char* path, std::vector<unsigned char>& bytes, OpenFailure& failure,
                     std::uint64_t limit) {
    auto reader = std::make_unique<TextReader>();
    if (!text_reader_open(*reader, path)) {
        failure = reader->open_failure;
        return false;
    }
    // The reader opened the file in binary: its stream gives the stored bytes.
    bytes.clear();
    unsigned char chunk[16 * 1024];
    std::size_t got = 0;
    bool within = true;
    while (within && (got = std::fread(chunk, 1, sizeof chunk, reader->file)) > 0) {
        // A file of exactly `limit` bytes passes. With a limit of 20000 and a file of 30000, the
        // first chunk of 16384 is kept; the next brings 13616, the sum of 30000 is too much, and
        // that chunk is dropped and the loop ends.
        within = bytes.size() + got <= limit;
        if (within) bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread gives 0 both at the end of the file and on an error; ferror tells them apart and has
    // to be asked before the reader is closed.
    bool ok = within && std::ferror(reader->file) == 0;
    text_reader_close(*reader);
    if (!ok) failure = OpenFailure::Refused;
    return ok;
}

EditResult edit_ranking(const EditRequest& request, RankingState& state) {
    auto image = std::make_unique<Image>();
    if (request.dry_run) return edit_read_file(request, state, *image, nullptr);
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!lock_ranking(lock, request.path, failure, request.lock_wait_milliseconds, request.history,
                      request.calls))
        return {EditOutcome::LockFailed, failure, kNoRefusal, false, {}};
    // Every outcome past the lock comes back here as a value, so the one close below covers them
    // all.
    EditResult result = edit_read_file(request, state, *image, &lock);
    file_lock_close(lock);
    return result;
}

namespace {

// What is at rkg.s.bak, read as a copy of rkg.s that the tool kept.
bool read_backup(const SideFiles& files, const SystemCalls& calls, SwapResult& result) {
    SideFile found = read_side_file(calls, files.backup, kLargestRankingBytes, result.backup);
    result.backup_found = found;
    switch (found) {
        case SideFile::Regular:
            return true;
        case SideFile::Missing:
            result.outcome = EditOutcome::NoBackup;
            return false;
        case SideFile::Link:
        case SideFile::NotRegular:
        case SideFile::HardLinked:
            result.outcome = EditOutcome::BackupNotAFile;
            return false;
        case SideFile::Failed:
        case SideFile::TooLarge:
            break;
    }
    result.outcome = EditOutcome::BackupFailed;
    result.open_failure = OpenFailure::Refused;
    return false;
}

// rkg.s goes to rkg.s.undoing before anything changes, so that whatever
// stops the swap, both rankings are on disk (see journals.h).
void swap_files(const SideFiles& files, FileLock& lock, SwapResult& result,
                const HistoryNote* note) {
    const SystemCalls& calls = *lock.calls;
    HistoryKeeping history = {};
    if (note != nullptr)
        history = history_before_change(calls, files.ranking, result.ranking.data(),
                                        result.ranking.size());
    // With ranking A and backup B, the steps give: undoing A, then rkg.s B, then rkg.s.bak A, then
    // undoing removed. A is thus on disk under another name before rkg.s loses it.
    if (!replace_side_file(calls, files.undoing, result.ranking.data(), result.ranking.size())) {
        result.outcome = EditOutcome::JournalFailed;
        return;
    }
    if (!replace_file_contents(files.ranking, result.backup.data(), result.backup.size(), lock)) {
        result.outcome = EditOutcome::SaveFailed;
        // rkg.s holds what it held: the journal says nothing the next holder needs.
        (void)remove_side_file(calls, files.undoing);
        return;
    }
    if (history.on) {
        HistoryRecord record = history_record_of(*note);
        (void)history_after_change(calls, files.ranking, history, record, result.backup.data(),
                                   result.backup.size());
    }
    // rkg.s is already swapped here, so a failure leaves the outcome at Saved and only sets
    // journal_left. The journal must stay, as it holds the old ranking that did not reach the
    // backup.
    if (!replace_side_file(calls, files.backup, result.ranking.data(), result.ranking.size())) {
        result.journal_left = true;
        return;
    }
    (void)note_saved_ranking(calls, files, result.backup.data(), result.backup.size());
    if (!remove_side_file(calls, files.undoing)) result.journal_left = true;
}

void swap_locked(const char* path, bool dry_run, bool force, FileLock* lock, SwapResult& result,
                 const HistoryNote* note) {
    SideFiles files;
    if (!side_files_of(path, files)) {
        result.outcome = EditOutcome::BackupFailed;
        return;
    }
    const SystemCalls& calls = lock != nullptr ? *lock->calls : system_calls();
    if (lock != nullptr && !settle_journals(calls, files, result.settle)) {
        result.outcome = EditOutcome::Unsettled;
        return;
    }
    // The undo asked for is the one a kill cut short: once finished, another
    // swap would take it back.
    if (result.settle.undo_finished) {
        result.outcome = EditOutcome::Unchanged;
        return;
    }
    // Held to the same size limit as the backup, since each file's bytes are to take the other's
    // place.
    if (!read_file_bytes(path, result.ranking, result.open_failure, kLargestRankingBytes)) {
        result.outcome = EditOutcome::LoadRefused;
        return;
    }
    if (!read_backup(files, calls, result)) return;
    bool changed = ranking_since_edit(calls, files, result.ranking.data(), result.ranking.size()) ==
                   SinceEdit::Changed;
    // Comes before the dry run test, so a dry run also tells that `force` would be needed.
    if (changed && !force) {
        result.outcome = EditOutcome::ChangedSince;
        return;
    }
    if (dry_run || lock == nullptr) {
        result.outcome = EditOutcome::DryRun;
        return;
    }
    swap_files(files, *lock, result, note);
}

}  // namespace

SwapResult swap_with_backup(const char* path, bool dry_run, bool force,
                            const HistoryNote* history) {
    // The outcome starts as Saved and swap_files overwrites it only on failure, so every earlier
    // stop has to set its own.
    SwapResult result = {
        EditOutcome::Saved, OpenFailure::None, SideFile::Missing, {}, false, {}, {}};
    if (dry_run) {
        swap_locked(path, dry_run, force, nullptr, result, history);
        return result;
    }
    FileLock lock;
    if (!lock_ranking(lock, path, result.open_failure, kLockWaitMilliseconds, history)) {
        result.outcome = EditOutcome::LockFailed;
        return result;
    }
    swap_locked(path, dry_run, force, &lock, result, history);
    file_lock_close(lock);
    return result;
}
