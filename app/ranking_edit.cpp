#include "app/ranking_edit.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/run_lock.h"
#include "platform/file_replace.h"
#include "platform/target_path.h"
#include "textfiles/ranking_file.h"

namespace {

constexpr std::size_t kTraceScratchSize = 4096;

struct Scratch {
    TextReader reader;
    unsigned char trace[kTraceScratchSize];
    unsigned char image[kMaxRankingFileSize];
};

// The file as save_ranking would write it, in `scratch.image`.
std::size_t format_ranking(const RankingState& state, Scratch& scratch) {
    TextWriter out;
    text_writer_init(out, scratch.image, sizeof scratch.image, nullptr);
    write_ranking(out, state);
    return out.length;
}

bool backup_path(const char* path, char (&out)[kPathCapacity]) {
    return path_beside_target(path, kBackupSuffix, out);
}

bool same_bytes(const std::vector<unsigned char>& old_bytes, const unsigned char* data,
                std::size_t size) {
    return old_bytes.size() == size && std::equal(old_bytes.begin(), old_bytes.end(), data);
}

// The steps after the lock is taken (when it is).
EditResult edit_read_file(const EditRequest& request, RankingState& state, Scratch& scratch) {
    EditResult result = {EditOutcome::Saved, OpenFailure::None, kNoRefusal, true};
    std::vector<unsigned char> old_bytes;
    OpenFailure failure = OpenFailure::None;
    if (!read_file_bytes(request.path, old_bytes, failure)) {
        result.outcome = EditOutcome::LoadRefused;
        result.refusal = open_refusal(failure);
        result.loaded = false;
        return result;
    }
    reset_state(state);
    if (!load_ranking_bytes(old_bytes.data(), old_bytes.size(), state, result.refusal)) {
        result.loaded = false;
        if (!request.load_optional) {
            result.outcome = EditOutcome::LoadRefused;
            return result;
        }
        reset_state(state);
    }
    if (!request.edit(state, result.loaded, request.context)) {
        result.outcome = EditOutcome::Refused;
        return result;
    }
    std::size_t size = format_ranking(state, scratch);
    if (same_bytes(old_bytes, scratch.image, size)) {
        result.outcome = EditOutcome::Unchanged;
        return result;
    }
    if (request.dry_run) {
        result.outcome = EditOutcome::DryRun;
        return result;
    }
    char backup[kPathCapacity];
    if (!backup_path(request.path, backup) ||
        !replace_file_contents(backup, old_bytes.data(), old_bytes.size())) {
        result.outcome = EditOutcome::BackupFailed;
        return result;
    }
    if (!replace_file_contents(request.path, scratch.image, size))
        result.outcome = EditOutcome::SaveFailed;
    return result;
}

bool lock_ranking(FileLock& lock, const char* path, OpenFailure& failure) {
    return take_run_lock(lock, path, steady_wait_clock(), failure);
}

}  // namespace

bool read_file_bytes(const char* path, std::vector<unsigned char>& bytes, OpenFailure& failure) {
    auto reader = std::make_unique<TextReader>();
    if (!text_reader_open(*reader, path)) {
        failure = reader->open_failure;
        return false;
    }
    // The reader opened the file in binary: its stream gives the stored bytes.
    bytes.clear();
    unsigned char chunk[16 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, reader->file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    bool ok = std::ferror(reader->file) == 0;
    text_reader_close(*reader);
    if (!ok) failure = OpenFailure::Refused;
    return ok;
}

bool load_ranking_bytes(const unsigned char* data, std::size_t size, RankingState& state,
                        LoadRefusal& refusal) {
    auto reader = std::make_unique<TextReader>();
    text_reader_over_memory(*reader, data, size);
    unsigned char scratch[kTraceScratchSize];
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    refusal = kNoRefusal;
    return read_ranking(*reader, state, trace, refusal);
}

EditResult edit_ranking(const EditRequest& request, RankingState& state) {
    auto scratch = std::make_unique<Scratch>();
    if (request.dry_run) return edit_read_file(request, state, *scratch);
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!lock_ranking(lock, request.path, failure))
        return {EditOutcome::LockFailed, failure, kNoRefusal, false};
    EditResult result = edit_read_file(request, state, *scratch);
    file_lock_close(lock);
    return result;
}

namespace {

void swap_locked(const char* path, bool dry_run, SwapResult& result) {
    char backup[kPathCapacity];
    if (!read_file_bytes(path, result.ranking, result.open_failure)) {
        result.outcome = EditOutcome::LoadRefused;
        return;
    }
    OpenFailure backup_failure = OpenFailure::None;
    if (!backup_path(path, backup) || !read_file_bytes(backup, result.backup, backup_failure)) {
        result.outcome = backup_failure == OpenFailure::Missing ? EditOutcome::NoBackup
                                                                : EditOutcome::BackupFailed;
        result.open_failure = backup_failure;
        return;
    }
    if (dry_run) {
        result.outcome = EditOutcome::DryRun;
        return;
    }
    if (!replace_file_contents(backup, result.ranking.data(), result.ranking.size())) {
        result.outcome = EditOutcome::BackupFailed;
        return;
    }
    if (replace_file_contents(path, result.backup.data(), result.backup.size())) return;
    // rkg.s still holds what it held: rkg.s.bak gets its own bytes back.
    replace_file_contents(backup, result.backup.data(), result.backup.size());
    result.outcome = EditOutcome::SaveFailed;
}

}  // namespace

SwapResult swap_with_backup(const char* path, bool dry_run) {
    SwapResult result = {EditOutcome::Saved, OpenFailure::None, {}, {}};
    if (dry_run) {
        swap_locked(path, dry_run, result);
        return result;
    }
    FileLock lock;
    if (!lock_ranking(lock, path, result.open_failure)) {
        result.outcome = EditOutcome::LockFailed;
        return result;
    }
    swap_locked(path, dry_run, result);
    file_lock_close(lock);
    return result;
}
