#include "app/record.h"

#include "app/history.h"
#include "app/journals.h"
#include "app/paths.h"
#include "app/pending_results.h"
#include "app/run_lock.h"
#include "platform/directories.h"
#include "platform/file_lock.h"

namespace {

// The steps the lock is held around, as in a run.
bool record_locked(const char* path, const GameResult& result, RecordWork& work, FileLock& lock,
                   RecordOutcome& outcome) {
    bool settled = settle_beside(path, lock);
    if (!load_ranking_untraced(path, work.state, outcome.refusal)) {
        outcome.failure = RecordFailure::Ranking;
        return false;
    }
    work.state.result = result;
    outcome.plan = plan_insertion(work.state, result);
    HistoryKeeping history = history_before_change(*lock.calls, path);
    insert_score(work.state);
    if (!settled) {
        outcome.failure = RecordFailure::Journal;
        return false;
    }
    std::size_t saved = 0;
    if (!save_ranking_in(path, work.state, work.image, sizeof work.image, lock, &saved)) {
        outcome.failure = RecordFailure::Save;
        return false;
    }
    (void)history_after_result(*lock.calls, path, history, result, outcome.plan, work.state,
                               kHistoryByLibrary, work.image, saved);
    return true;
}

// A result that could not be entered goes to the pending file, as a run's
// does, for `ranking-tool repair`: when rkg.s was refused for what it holds,
// the lock was not had in time, or the save failed. The caller's game type
// is known only as its kind, and is written as the word for it.
void keep_unentered_result(const char* path, const GameResult& result, RecordOutcome& outcome) {
    bool keep = false;
    switch (outcome.failure) {
        case RecordFailure::Lock:
            keep = outcome.open_failure == OpenFailure::None;
            break;
        case RecordFailure::Ranking:
            keep = keeps_refused_result(outcome.refusal);
            break;
        case RecordFailure::Save:
        case RecordFailure::Journal:
            keep = true;
            break;
        case RecordFailure::None:
            break;
    }
    if (keep)
        outcome.pending = record_pending_result(path, result, game_type_word(result.kind), nullptr);
}

}  // namespace

std::string ranking_path_in(const char* dir) {
    return join_path(dir, kRankingPath);
}

bool record_result(const char* path, const GameResult& result, RecordWork& work,
                   RecordOutcome& outcome, std::int64_t lock_wait_milliseconds) {
    outcome = {RecordFailure::None, OpenFailure::None, kNoRefusal, {}, PendingOutcome::None};
    outcome.plan.outcome = InsertionOutcome::TableFull;
    outcome.plan.category = -1;
    FileLock lock;
    if (!take_run_lock(lock, path, steady_wait_clock(), outcome.open_failure,
                       lock_wait_milliseconds, kLibraryHolder)) {
        outcome.failure = RecordFailure::Lock;
        keep_unentered_result(path, result, outcome);
        return false;
    }
    bool entered = record_locked(path, result, work, lock, outcome);
    if (!entered) keep_unentered_result(path, result, outcome);
    file_lock_close(lock);
    return entered;
}
