/*
 * Identifies a ranking by a text of its hash and size, and uses such texts to tell how far a
 * cut-short repair or undo had got. Settling reads the journal, compares it with the ranking as
 * stored, finishes or drops the work, and removes the journal last, so a kill on the way leaves it
 * to be settled again. The repair is settled before the undo, and a failure in the first stops the
 * second. The same fingerprint, kept after each saved change, later shows whether the ranking has
 * changed since.
 */
#include "app/journals.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/pending_results.h"
#include "platform/file_replace.h"
#include "platform/text_stream.h"

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

// Eight bytes a turn: the history fingerprints a whole ranking twice a run.
std::uint64_t fnv_step(std::uint64_t hash, const unsigned char* data, std::size_t size) {
    std::size_t i = 0;
    // Each byte's step needs the hash of the byte before, so the order within a turn matters. With
    // 19 bytes, two turns take 16 and the loop below takes 3.
    for (; i + 8 <= size; i += 8) {
        hash = (hash ^ data[i]) * kFnvPrime;
        hash = (hash ^ data[i + 1]) * kFnvPrime;
        hash = (hash ^ data[i + 2]) * kFnvPrime;
        hash = (hash ^ data[i + 3]) * kFnvPrime;
        hash = (hash ^ data[i + 4]) * kFnvPrime;
        hash = (hash ^ data[i + 5]) * kFnvPrime;
        hash = (hash ^ data[i + 6]) * kFnvPrime;
        hash = (hash ^ data[i + 7]) * kFnvPrime;
    }
    for (; i < size; ++i)
        hash = (hash ^ data[i]) * kFnvPrime;
    return hash;
}

Fingerprint fingerprint_text(std::uint64_t hash, std::uint64_t size) {
    Fingerprint out;
    // At most 16 hex digits, a space, 20 decimal digits, a line feed and the NUL: 39 bytes, within
    // kFingerprintSize.
    std::snprintf(out.text, sizeof out.text, "%016" PRIx64 " %" PRIu64 "\n", hash, size);
    return out;
}

bool same(const Fingerprint& a, const Fingerprint& b) {
    return std::strcmp(a.text, b.text) == 0;
}

// Returns false in every case, so that a caller can record the failure and return it in one
// statement.
bool fail(SettleResult& result, SettleFailure failure, const char* suffix,
          SideFile found = SideFile::Regular) {
    result.failure = failure;
    result.suffix = suffix;
    result.found = found;
    return false;
}

// What a read of a journal found, as a failure: none when it was read.
bool read_failed(SideFile kind, const char* suffix, SettleResult& result) {
    switch (kind) {
        case SideFile::Regular:
        // An absent journal is no failure; the callers test for it next and take it as nothing to
        // settle.
        case SideFile::Missing:
            return false;
        case SideFile::Link:
        case SideFile::NotRegular:
        case SideFile::HardLinked:
            fail(result, SettleFailure::NotAFile, suffix, kind);
            return true;
        case SideFile::Failed:
        case SideFile::TooLarge:
            break;
    }
    fail(result, SettleFailure::Unreadable, suffix, kind);
    return true;
}

// Decides by the fingerprint in rkg.s.entered whether the repair's save took place. True means
// nothing is left to settle here, also when there was no journal.
bool settle_repair(const SystemCalls& calls, const SideFiles& files, SettleResult& result) {
    std::vector<unsigned char> mark;
    SideFile kind = read_side_file(calls, files.entered, kFingerprintFileLimit, mark);
    if (read_failed(kind, kEnteredSuffix, result)) return false;
    if (kind == SideFile::Missing) return true;
    Fingerprint now;
    if (!fingerprint_of_file(files.ranking, now))
        return fail(result, SettleFailure::Unreadable, "");
    if (holds_fingerprint(mark, now)) {
        // The results go before the mark. After a kill between the two, the mark still matches and
        // this branch is taken again; in the other order the results would be left without a mark
        // and be entered a second time.
        if (!remove_side_file(calls, files.entering))
            return fail(result, SettleFailure::NotRemoved, kEnteringSuffix);
        result.repair_entered = true;
    } else {
        // rkg.s.entering is left in place, as it holds the results that never reached the ranking.
        result.repair_undone = true;
    }
    if (!remove_side_file(calls, files.entered))
        return fail(result, SettleFailure::NotRemoved, kEnteredSuffix);
    return true;
}

bool settle_undo(const SystemCalls& calls, const SideFiles& files, SettleResult& result) {
    std::vector<unsigned char> before;
    SideFile kind = read_side_file(calls, files.undoing, kLargestRankingBytes, before);
    if (read_failed(kind, kUndoingSuffix, result)) return false;
    if (kind == SideFile::Missing) return true;
    Fingerprint now;
    if (!fingerprint_of_file(files.ranking, now))
        return fail(result, SettleFailure::Unreadable, "");
    // Equal bytes mean the undo had not yet replaced the ranking, so the copy has nothing to add
    // and is only removed.
    if (same(fingerprint_of(before.data(), before.size()), now)) {
        result.undo_undone = true;
    } else {
        // This must succeed before rkg.s.undoing is removed, because that file holds the ranking
        // from before the undo. On failure it stays, and a later settling tries again; writing the
        // same bytes twice does no harm.
        if (!replace_side_file(calls, files.backup, before.data(), before.size()))
            return fail(result, SettleFailure::NotWritten, kBackupSuffix);
        // Stale, it would only make the next undo ask for --force.
        (void)replace_side_file(calls, files.edited,
                                reinterpret_cast<const unsigned char*>(now.text),
                                std::strlen(now.text));
        result.undo_finished = true;
    }
    if (!remove_side_file(calls, files.undoing))
        return fail(result, SettleFailure::NotRemoved, kUndoingSuffix);
    return true;
}

// `base` with `suffix` appended, in `out`; false when it does not fit.
bool with_suffix(const char* base, const char* suffix, char (&out)[kPathCapacity]) {
    std::size_t length = std::strlen(base);
    std::size_t extra = std::strlen(suffix);
    // Equality is refused as well, since the NUL needs a byte: "rkg.s" with ".bak" takes 10 bytes
    // for 9 characters.
    if (length + extra >= kPathCapacity) return false;
    std::memcpy(out, base, length);
    // The extra byte is the suffix's NUL.
    std::memcpy(out + length, suffix, extra + 1);
    return true;
}

}  // namespace

// On false, some of the names may already be filled in, so `files` must not be used.
bool side_files_of(const char* ranking_path, SideFiles& files) {
    std::size_t length = std::strlen(ranking_path);
    if (length >= sizeof files.ranking) return false;
    std::memcpy(files.ranking, ranking_path, length + 1);
    // The link, if any, is followed once for all of them.
    char base[kPathCapacity];
    return path_beside_target(ranking_path, "", base) &&
           with_suffix(base, kPendingSuffix, files.pending) &&
           with_suffix(base, kEnteringSuffix, files.entering) &&
           with_suffix(base, kEnteredSuffix, files.entered) &&
           with_suffix(base, kBackupSuffix, files.backup) &&
           with_suffix(base, kUndoingSuffix, files.undoing) &&
           with_suffix(base, kEditedSuffix, files.edited);
}

std::uint64_t fnv1a64(const unsigned char* data, std::size_t size) {
    return fnv_step(kFnvOffset, data, size);
}

Fingerprint fingerprint_of(const unsigned char* data, std::size_t size) {
    return fingerprint_text(fnv1a64(data, size), size);
}

bool holds_fingerprint(const std::vector<unsigned char>& bytes, const Fingerprint& fingerprint) {
    std::size_t length = std::strlen(fingerprint.text);
    // The sizes are compared first, which refuses a cut-short or longer file and keeps memcmp
    // within `bytes`.
    return bytes.size() == length && std::memcmp(bytes.data(), fingerprint.text, length) == 0;
}

bool fnv1a64_of_file(const char* path, std::uint64_t& hash, std::uint64_t& size) {
    std::FILE* file = open_for_reading(path);
    if (file == nullptr) return false;
    std::vector<unsigned char> chunk(kReadChunkSize);
    hash = kFnvOffset;
    size = 0;
    std::size_t got = 0;
    // fread gives 0 both at the end and on an error; ferror below tells them apart. After a read
    // error `hash` and `size` cover only the part that was read.
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        hash = fnv_step(hash, chunk.data(), got);
        size += got;
    }
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool fingerprint_of_file(const char* path, Fingerprint& out) {
    std::uint64_t hash = 0;
    std::uint64_t size = 0;
    if (!fnv1a64_of_file(path, hash, size)) return false;
    out = fingerprint_text(hash, size);
    return true;
}

bool settle_journals(const SystemCalls& calls, const SideFiles& files, SettleResult& result) {
    result = {SettleFailure::None, SideFile::Missing, "", false, false, false, false};
    // With && the undo is not looked at when the repair cannot be settled, so `result` keeps the
    // first failure.
    return settle_repair(calls, files, result) && settle_undo(calls, files, result);
}

bool settle_beside(const char* path, FileLock& lock) {
    // Off the stack: seven paths.
    auto files = std::make_unique<SideFiles>();
    SettleResult result;
    return side_files_of(path, *files) && settle_journals(*lock.calls, *files, result);
}

// `data` must be the bytes just saved as the ranking, or ranking_since_edit will report a change
// that nobody made.
bool note_saved_ranking(const SystemCalls& calls, const SideFiles& files, const unsigned char* data,
                        std::size_t size) {
    Fingerprint saved = fingerprint_of(data, size);
    return replace_side_file(calls, files.edited,
                             reinterpret_cast<const unsigned char*>(saved.text),
                             std::strlen(saved.text));
}

SinceEdit ranking_since_edit(const SystemCalls& calls, const SideFiles& files,
                             const unsigned char* ranking, std::size_t size) {
    std::vector<unsigned char> mark;
    SideFile kind = read_side_file(calls, files.edited, kFingerprintFileLimit, mark);
    if (kind == SideFile::Missing) return SinceEdit::Unknown;
    // Something is at the name but cannot be read as a fingerprint, so it cannot show that the
    // ranking is unchanged.
    if (kind != SideFile::Regular) return SinceEdit::Changed;
    return holds_fingerprint(mark, fingerprint_of(ranking, size)) ? SinceEdit::Unchanged
                                                                  : SinceEdit::Changed;
}
