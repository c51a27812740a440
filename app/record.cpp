#include "app/record.h"

#include "app/paths.h"
#include "app/run_lock.h"
#include "platform/directories.h"
#include "platform/file_lock.h"

namespace {

constexpr std::size_t kTraceScratchSize = 4096;

// The steps the lock is held around, as in a run.
bool record_locked(const char* path, const GameResult& result, RecordWork& work,
                   RecordOutcome& outcome) {
    if (!load_ranking_untraced(path, work.state, outcome.refusal)) {
        outcome.failure = RecordFailure::Ranking;
        return false;
    }
    work.state.result = result;
    outcome.plan = plan_insertion(work.state, result);
    insert_score(work.state);
    if (!save_ranking_in(path, work.state, work.image, sizeof work.image)) {
        outcome.failure = RecordFailure::Save;
        return false;
    }
    return true;
}

// PENDING: a result that could not be entered is to be appended to the
// ranking's pending file here, for a later run to enter. Called with the
// run's lock held, except when the lock itself was not had (Lock).
void keep_unentered_result(const char* path, const GameResult& result,
                           const RecordOutcome& outcome) {
    static_cast<void>(path);
    static_cast<void>(result);
    static_cast<void>(outcome);
}

}  // namespace

std::string ranking_path_in(const char* dir) {
    return join_path(dir, kRankingPath);
}

bool load_ranking_untraced(const char* path, RankingState& state, LoadRefusal& refusal) {
    unsigned char scratch[kTraceScratchSize];
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    reset_state(state);
    return load_ranking(path, state, trace, refusal);
}

bool record_result(const char* path, const GameResult& result, RecordWork& work,
                   RecordOutcome& outcome) {
    outcome = {RecordFailure::None, OpenFailure::None, kNoRefusal, {}};
    outcome.plan.outcome = InsertionOutcome::TableFull;
    outcome.plan.category = -1;
    FileLock lock;
    if (!take_run_lock(lock, path, steady_wait_clock(), outcome.open_failure)) {
        outcome.failure = RecordFailure::Lock;
        keep_unentered_result(path, result, outcome);
        return false;
    }
    bool entered = record_locked(path, result, work, outcome);
    if (!entered) keep_unentered_result(path, result, outcome);
    file_lock_close(lock);
    return entered;
}
