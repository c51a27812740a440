// What every writing command of the tool goes through, with a run's
// guarantees: under the run's lock, the current rkg.s is read, kept byte for
// byte as rkg.s.bak, changed and saved with the crash-safe save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/journals.h"
#include "app/run_lock.h"
#include "core/ranking_state.h"
#include "platform/text_stream.h"
#include "textfiles/load_refusal.h"
#include "textfiles/ranking_file.h"

enum class EditOutcome {
    Saved,         // rkg.s.bak holds the old file, rkg.s the new one
    Unchanged,     // the new file would be the old one, byte for byte: nothing written
    DryRun,        // changed in memory; nothing written, no lock taken
    Refused,       // the edit refused: nothing written
    LockFailed,    // the lock could not be had, or rkg.s is no regular file
    LoadRefused,   // rkg.s does not load, or does not read once locked: nothing written
    NoBackup,      // (undo) there is no rkg.s.bak
    BackupFailed,  // rkg.s.bak could not be written: nothing written
    SaveFailed,    // rkg.s.bak was written, rkg.s still holds what it held
    Unsettled,     // a journal beside rkg.s cannot be settled (`settle` says why): nothing written
    BackupNotAFile,  // (undo) a link, FIFO, directory or second name at rkg.s.bak: nothing written
    ChangedSince,    // (undo) rkg.s changed since rkg.s.bak was kept, and no `force`
    JournalFailed,   // (undo) rkg.s.undoing could not be written: nothing changed
};

struct HistoryNote;

// Changes `state`, which holds the loaded ranking (two empty tables when the
// file did not load: `loaded` false). False refuses the edit.
using EditFunction = bool (*)(RankingState& state, bool loaded, void* context);

struct EditRequest {
    const char* path;    // rkg.s
    bool dry_run;        // no lock and no write: only the edit in memory
    bool load_optional;  // a file that does not load is edited as two empty tables
    EditFunction edit;
    void* context;
    std::int64_t lock_wait_milliseconds = kLockWaitMilliseconds;  // see take_run_lock
    // the line the history gets once the edit is saved (see app/history.h)
    const HistoryNote* history = nullptr;
    // what the lock and every write go through; null: the system's own (a
    // test gives a fault or crash table)
    const SystemCalls* calls = nullptr;
};

struct EditResult {
    EditOutcome outcome;
    OpenFailure open_failure;  // why, for LockFailed
    LoadRefusal refusal;       // why, for LoadRefused
    bool loaded;               // the file loaded (false only with load_optional)
    SettleResult settle;       // what the lock holder found and settled first
};

// Takes the run's lock on `request.path` (waiting as a run waits), settles
// the journals it finds (see journals.h), reads the file and loads it into
// `state`, runs the edit, and unless the edit refused or left the bytes as
// they were: replaces rkg.s.bak with the bytes read (replace_side_file), then
// rkg.s with the new ranking (replace_file_contents), then notes the new
// one's fingerprint in rkg.s.edited, then the line of `request.history` into
// the history when it is on. So at any moment each of the two files
// holds either its old or its new bytes, and a run that waits for the lock
// reads the edited ranking.
EditResult edit_ranking(const EditRequest& request, RankingState& state);

struct SwapResult {
    // Saved, DryRun, LockFailed, LoadRefused (rkg.s does not read), NoBackup,
    // BackupNotAFile, BackupFailed, ChangedSince, Unsettled, JournalFailed or
    // SaveFailed (both files then hold what they held)
    EditOutcome outcome;
    OpenFailure open_failure;  // why rkg.s (LockFailed) or rkg.s.bak (BackupFailed) did not open
    SideFile backup_found;     // what is at rkg.s.bak, for BackupNotAFile
    SettleResult settle;       // what the lock holder found and settled first
    // Saved, but rkg.s.bak or rkg.s.undoing could not be written or removed:
    // the old rkg.s waits in rkg.s.undoing for the next lock holder
    bool journal_left;
    std::vector<unsigned char> ranking;  // rkg.s as it was
    std::vector<unsigned char> backup;   // rkg.s.bak as it was
};

// Under the run's lock, swaps the bytes of rkg.s and rkg.s.bak: rkg.s is
// kept in rkg.s.undoing first, so that a kill at any point leaves both
// rankings on disk for the next lock holder to settle (see journals.h).
// Refuses with ChangedSince when rkg.s.edited shows that rkg.s changed since
// rkg.s.bak was kept (results that runs entered would leave), unless `force`.
// Unchanged when settling finished an undo that a kill had cut short: that
// was the undo asked for.
// Once saved, the history gets the line of `history` when it is on.
SwapResult swap_with_backup(const char* path, bool dry_run, bool force,
                            const HistoryNote* history = nullptr);

// Reads the whole of the file at `path`, as stored (no text mode), opening it
// as the loaders do (never blocking). False when it does not open (`failure`
// says why), cannot be read, or holds more than `limit` bytes (then nothing
// is read past the limit).
bool read_file_bytes(const char* path, std::vector<unsigned char>& bytes, OpenFailure& failure,
                     std::uint64_t limit = UINT64_MAX);
