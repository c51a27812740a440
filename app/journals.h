// The files that ranking-tool keeps beside rkg.s while it changes it, so
// that a kill at any point loses no ranking and enters no result twice, and
// their settling: every holder of the run's lock (a run, a library record,
// an edit, undo, repair) settles what it finds before it changes rkg.s, as
// a database settles the journal it finds when it opens. Otherwise a run
// that came first would change rkg.s, and a finished repair would look
// unfinished.
//
// repair: renames rkg.s.pending to rkg.s.entering (the results it enters),
// writes to rkg.s.entered the fingerprint of the rkg.s that will hold them,
// saves rkg.s, then removes rkg.s.entering and rkg.s.entered. Found with an
// rkg.s of that fingerprint, the results are in: both files go. With any
// other rkg.s the save never happened: rkg.s.entered goes, and
// rkg.s.entering waits for the next repair.
//
// undo: keeps rkg.s as it was in rkg.s.undoing, puts rkg.s.bak's bytes in
// rkg.s, the old ones in rkg.s.bak, then removes rkg.s.undoing. Found with
// rkg.s holding what rkg.s.undoing holds, rkg.s was not yet put back: the
// file goes. With any other rkg.s, it was: rkg.s.undoing's bytes go to
// rkg.s.bak.
//
// Each change the tool saves also writes to rkg.s.edited the fingerprint of
// the rkg.s it saved, so that undo can tell whether runs entered results
// since rkg.s.bak was kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_lock.h"
#include "platform/side_file.h"
#include "platform/system_calls.h"
#include "platform/target_path.h"

constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kEnteringSuffix = ".entering";
constexpr const char* kEnteredSuffix = ".entered";
constexpr const char* kUndoingSuffix = ".undoing";
constexpr const char* kEditedSuffix = ".edited";

// The most bytes the tool reads of an rkg.s or of a copy of one: more than
// any ranking the format can hold (about 2 MB), with room.
constexpr std::uint64_t kLargestRankingBytes = 64 * 1024 * 1024;

// "%016x %zu\n": FNV-1a-64 of the bytes and their count.
constexpr std::size_t kFingerprintSize = 48;
// More than any fingerprint file holds: a larger one is no fingerprint.
constexpr std::uint64_t kFingerprintFileLimit = 256;

// rkg.s and the files beside it (beside its target, as the lock file is).
struct SideFiles {
    char ranking[kPathCapacity];  // as given
    char pending[kPathCapacity];
    char entering[kPathCapacity];
    char entered[kPathCapacity];
    char backup[kPathCapacity];
    char undoing[kPathCapacity];
    char edited[kPathCapacity];
};

// False when a name does not fit or rkg.s's link cannot be followed.
bool side_files_of(const char* ranking_path, SideFiles& files);

struct Fingerprint {
    char text[kFingerprintSize];  // NUL-terminated
};

// FNV-1a-64 of `size` bytes at `data`: what a fingerprint holds beside the size.
std::uint64_t fnv1a64(const unsigned char* data, std::size_t size);

Fingerprint fingerprint_of(const unsigned char* data, std::size_t size);

// FNV-1a-64 and the size of the file at `path` as stored, read in chunks.
// False when it cannot be read.
bool fnv1a64_of_file(const char* path, std::uint64_t& hash, std::uint64_t& size);

// The fingerprint of the file at `path` as stored, read in chunks. False when
// it cannot be read.
bool fingerprint_of_file(const char* path, Fingerprint& out);

// True when the `bytes` of a fingerprint file are `fingerprint`'s text.
bool holds_fingerprint(const std::vector<unsigned char>& bytes, const Fingerprint& fingerprint);

enum class SettleFailure {
    None,
    NotAFile,    // a link, FIFO, directory or second name at a journal's name
    Unreadable,  // a journal, or rkg.s, could not be read
    NotRemoved,  // a journal could not be removed
    NotWritten,  // rkg.s.bak could not be written (undo)
};

struct SettleResult {
    SettleFailure failure;
    SideFile found;       // what was at the name, for NotAFile
    const char* suffix;   // the journal concerned: kEnteringSuffix, ...
    bool repair_entered;  // a cut-short repair's results were found in rkg.s
    bool repair_undone;   // a cut-short repair never saved: its results wait
    bool undo_finished;   // a cut-short undo had put rkg.s back
    bool undo_undone;     // a cut-short undo had not
};

// Settles the journals beside rkg.s, through `calls`, for the holder of the
// run's lock. False, with `result` saying why, when one is there and cannot
// be settled: rkg.s must then not change, or results would be lost or
// entered twice.
bool settle_journals(const SystemCalls& calls, const SideFiles& files, SettleResult& result);

// settle_journals for the holder of `lock` on the ranking at `path`, when
// it needs no more than whether rkg.s may change.
bool settle_beside(const char* path, FileLock& lock);

// Writes the fingerprint of `data` to rkg.s.edited (see above).
bool note_saved_ranking(const SystemCalls& calls, const SideFiles& files, const unsigned char* data,
                        std::size_t size);

// Whether rkg.s holds what the tool last saved, by rkg.s.edited.
enum class SinceEdit {
    Unchanged,  // rkg.s is what the last change saved
    Changed,    // something else changed rkg.s since (runs entered results)
    Unknown,    // there is no rkg.s.edited (kept by older versions)
};
SinceEdit ranking_since_edit(const SystemCalls& calls, const SideFiles& files,
                             const unsigned char* ranking, std::size_t size);
