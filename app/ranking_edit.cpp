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

// The new file, formatted in memory before anything is written.
struct Image {
    unsigned char bytes[kMaxRankingFileSize];
    std::size_t size;
};

// The file as save_ranking would write it.
void format_ranking(const RankingState& state, Image& image) {
    TextWriter out;
    text_writer_init(out, image.bytes, sizeof image.bytes, nullptr);
    write_ranking(out, state);
    image.size = out.length;
}

bool backup_path(const char* path, char (&out)[kPathCapacity]) {
    return path_beside_target(path, kBackupSuffix, out);
}

bool same_bytes(const std::vector<unsigned char>& old_bytes, const Image& image) {
    return old_bytes.size() == image.size &&
           std::equal(old_bytes.begin(), old_bytes.end(), image.bytes);
}

// Reads the file and loads it into `state`. False when the edit stops here;
// `result` then says why.
bool load_for_edit(const EditRequest& request, RankingState& state,
                   std::vector<unsigned char>& old_bytes, EditResult& result) {
    OpenFailure failure = OpenFailure::None;
    result.loaded = false;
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
    reset_state(state);
    return true;
}

// rkg.s.bak first: rkg.s is never new while rkg.s.bak is not.
EditOutcome keep_and_save(const char* path, const std::vector<unsigned char>& old_bytes,
                          const Image& image, FileLock& lock) {
    char backup[kPathCapacity];
    if (!backup_path(path, backup) ||
        !replace_file_contents(backup, old_bytes.data(), old_bytes.size()))
        return EditOutcome::BackupFailed;
    if (!replace_file_contents(path, image.bytes, image.size, lock)) return EditOutcome::SaveFailed;
    return EditOutcome::Saved;
}

// The steps after the lock is taken; `lock` is null for a dry run, which
// takes none and writes nothing.
EditResult edit_read_file(const EditRequest& request, RankingState& state, Image& image,
                          FileLock* lock) {
    EditResult result = {EditOutcome::Saved, OpenFailure::None, kNoRefusal, true};
    std::vector<unsigned char> old_bytes;
    if (!load_for_edit(request, state, old_bytes, result)) return result;
    if (!request.edit(state, result.loaded, request.context)) {
        result.outcome = EditOutcome::Refused;
        return result;
    }
    format_ranking(state, image);
    if (same_bytes(old_bytes, image)) {
        result.outcome = EditOutcome::Unchanged;
    } else if (request.dry_run || lock == nullptr) {
        result.outcome = EditOutcome::DryRun;
    } else {
        result.outcome = keep_and_save(request.path, old_bytes, image, *lock);
    }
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
    auto image = std::make_unique<Image>();
    if (request.dry_run) return edit_read_file(request, state, *image, nullptr);
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!lock_ranking(lock, request.path, failure))
        return {EditOutcome::LockFailed, failure, kNoRefusal, false};
    EditResult result = edit_read_file(request, state, *image, &lock);
    file_lock_close(lock);
    return result;
}

namespace {

void swap_locked(const char* path, bool dry_run, FileLock* lock, SwapResult& result) {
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
    if (dry_run || lock == nullptr) {
        result.outcome = EditOutcome::DryRun;
        return;
    }
    if (!replace_file_contents(backup, result.ranking.data(), result.ranking.size())) {
        result.outcome = EditOutcome::BackupFailed;
        return;
    }
    if (replace_file_contents(path, result.backup.data(), result.backup.size(), *lock)) return;
    // rkg.s still holds what it held: rkg.s.bak gets its own bytes back.
    replace_file_contents(backup, result.backup.data(), result.backup.size());
    result.outcome = EditOutcome::SaveFailed;
}

}  // namespace

SwapResult swap_with_backup(const char* path, bool dry_run) {
    SwapResult result = {EditOutcome::Saved, OpenFailure::None, {}, {}};
    if (dry_run) {
        swap_locked(path, dry_run, nullptr, result);
        return result;
    }
    FileLock lock;
    if (!lock_ranking(lock, path, result.open_failure)) {
        result.outcome = EditOutcome::LockFailed;
        return result;
    }
    swap_locked(path, dry_run, &lock, result);
    file_lock_close(lock);
    return result;
}
