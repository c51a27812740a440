// A game's result entered from inside the game: the run's sequence on a
// game directory's rkg.s, with the result handed over in memory, no
// data/dump.s and no trace.
#pragma once

#include <cstddef>
#include <string>

#include "app/pending_results.h"
#include "app/run_lock.h"
#include "core/ranking_state.h"
#include "core/score_insertion.h"
#include "platform/text_stream.h"
#include "textfiles/load_refusal.h"
#include "textfiles/ranking_file.h"

// Where rkg.s is in `dir`; an empty `dir` is the current directory.
std::string ranking_path_in(const char* dir);

enum class RecordFailure {
    None,
    Lock,     // the lock was not had: the ranking is missing or cannot be
              // opened (`open_failure` says so), or another holder kept it
    Ranking,  // rkg.s did not load: `refusal` says why
    Save,     // the save failed; rkg.s holds what it held, as save_ranking says
    Journal,  // a journal of a cut-short repair or undo could not be settled
              // (see app/journals.h): rkg.s is left as it is
};

struct RecordOutcome {
    RecordFailure failure;
    OpenFailure open_failure;  // for Lock; None when the wait ran out
    LoadRefusal refusal;       // for Ranking
    InsertionPlan plan;        // where the result went, once rkg.s loaded
    PendingOutcome pending;    // for a result not entered: what rkg.s.pending made of it
};

// What a record works on: about 3 MB, for the heap, one per thread.
struct RecordWork {
    RankingState state;
    unsigned char image[kMaxRankingFileSize];
};

// Enters `result` (as make_game_result leaves one) into the ranking at
// `path` as a run does: the run's lock taken (see take_run_lock), rkg.s
// loaded, insert_score, save_ranking, the lock let go. Shares nothing with
// another record in the process but the lock. False at the first step that
// fails; `outcome` says which, and whether the result was kept in
// rkg.s.pending where a run would keep it (else its `pending` is None).
// The lock is waited for up to `lock_wait_milliseconds` (see take_run_lock);
// on true, `work.state` holds the tables as saved.
bool record_result(const char* path, const GameResult& result, RecordWork& work,
                   RecordOutcome& outcome,
                   std::int64_t lock_wait_milliseconds = kLockWaitMilliseconds);
