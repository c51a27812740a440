// What every writing command of the tool goes through, with a run's
// guarantees: under the run's lock, the current rkg.s is read, kept byte for
// byte as rkg.s.bak, changed and saved with the crash-safe save.
#pragma once

#include <cstddef>
#include <vector>

#include "core/ranking_state.h"
#include "platform/text_stream.h"
#include "textfiles/load_refusal.h"

// rkg.s.bak goes beside rkg.s's target, as its lock file does.
constexpr const char* kBackupSuffix = ".bak";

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
};

// Changes `state`, which holds the loaded ranking (two empty tables when the
// file did not load: `loaded` false). False refuses the edit.
using EditFunction = bool (*)(RankingState& state, bool loaded, void* context);

struct EditRequest {
    const char* path;    // rkg.s
    bool dry_run;        // no lock and no write: only the edit in memory
    bool load_optional;  // a file that does not load is edited as two empty tables
    EditFunction edit;
    void* context;
};

struct EditResult {
    EditOutcome outcome;
    OpenFailure open_failure;  // why, for LockFailed
    LoadRefusal refusal;       // why, for LoadRefused
    bool loaded;               // the file loaded (false only with load_optional)
};

// Takes the run's lock on `request.path` (waiting as a run waits), reads the
// file and loads it into `state`, runs the edit, and unless the edit refused
// or left the bytes as they were: replaces rkg.s.bak with the bytes read,
// then rkg.s with the new ranking, each through replace_file_contents. So at
// any moment each of the two files holds either its old or its new bytes, and
// a run that waits for the lock reads the edited ranking.
EditResult edit_ranking(const EditRequest& request, RankingState& state);

struct SwapResult {
    // Saved, DryRun, LockFailed, LoadRefused (rkg.s does not read), NoBackup,
    // BackupFailed or SaveFailed (both files then hold what they held)
    EditOutcome outcome;
    OpenFailure open_failure;  // why rkg.s (LockFailed) or rkg.s.bak (BackupFailed) did not open
    std::vector<unsigned char> ranking;  // rkg.s as it was
    std::vector<unsigned char> backup;   // rkg.s.bak as it was
};

// Under the run's lock, swaps the bytes of rkg.s and rkg.s.bak: rkg.s.bak
// first, so that a failure or a crash in between loses neither.
SwapResult swap_with_backup(const char* path, bool dry_run);

// Reads the whole of the file at `path`, as stored (no text mode), opening it
// as the loaders do (never blocking). False when it does not open (`failure`
// says why) or cannot be read.
bool read_file_bytes(const char* path, std::vector<unsigned char>& bytes, OpenFailure& failure);

// Loads a ranking from `size` bytes as load_ranking would from a file holding
// them.
bool load_ranking_bytes(const unsigned char* data, std::size_t size, RankingState& state,
                        LoadRefusal& refusal);
