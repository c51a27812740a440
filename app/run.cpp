#include "app/run.h"

#include "app/history.h"
#include "app/journals.h"
#include "app/paths.h"
#include "app/pending_results.h"
#include "app/run_lock.h"
#include "core/ranking_state.h"
#include "core/score_insertion.h"
#include "platform/clock.h"
#include "platform/trace_output.h"
#include "textfiles/game_result_file.h"
#include "textfiles/ranking_file.h"

namespace {

constexpr std::int32_t kSuccess = 0;
constexpr std::int32_t kFailure = -1;

// What a run works on. The ranking state is about 1 MB and the saved file's
// image 2 MB: too much for a stack, and only the program's own.
struct Run {
    RankingState state;
    unsigned char image[kMaxRankingFileSize];
    unsigned char trace_buffer[kTraceBufferSize];
    TextWriter trace;
    LoadRefusal refusal;  // nobody is told: the exit code is the only report
};

// A result this run cannot enter goes to the pending file, for
// `ranking-tool repair`: read here, once and untraced, when the run did not
// get as far as reading it.
void keep_result_unread(Run& r) {
    char game_type[kGameTypeSize];
    if (read_result_quietly(kGameResultPath, r.state.result, game_type))
        record_pending_result(kRankingPath, r.state.result, game_type, kGameResultPath);
}

// The ranking comes first: a broken one ends the run before any wait for the
// game's result. A journal that cannot be settled keeps rkg.s as it is: the
// result then waits in the pending file, as after a failed save.
std::int32_t run_locked_phases(Run& r, FileLock& lock) {
    bool settled = settle_beside(kRankingPath, lock);
    if (!load_ranking(kRankingPath, r.state, r.trace, r.refusal)) {
        if (keeps_refused_result(r.refusal)) keep_result_unread(r);
        return kFailure;
    }
    if (!load_game_result(kGameResultPath, r.state.result, r.trace, r.refusal, clock_seconds))
        return kFailure;
    HistoryKeeping history = history_before_change(*lock.calls, kRankingPath);
    InsertionPlan plan = {};
    if (history.on) plan = plan_insertion(r.state, r.state.result);
    insert_score(r.state);
    std::size_t saved = 0;
    if (!settled ||
        !save_ranking_in(kRankingPath, r.state, r.image, sizeof r.image, lock, &saved)) {
        record_pending_result(kRankingPath, r.state.result, nullptr, kGameResultPath);
        return kFailure;
    }
    (void)history_after_result(*lock.calls, kRankingPath, history, r.state.result, plan, r.state,
                               kHistoryByRun, r.image, saved);
    return kSuccess;
}

// The lock is held from before the ranking is read until the save is over,
// so that a run sharing the ranking reads what this one wrote.
std::int32_t run_phases(Run& r) {
    reset_state(r.state);
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_run_lock(lock, kRankingPath, steady_wait_clock(), failure)) {
        r.refusal = open_refusal(failure);
        // The lock file opened, but the lock was not had in time.
        if (failure == OpenFailure::None) keep_result_unread(r);
        return kFailure;
    }
    std::int32_t status = run_locked_phases(r, lock);
    file_lock_close(lock);
    return status;
}

}  // namespace

std::int32_t run() {
    static Run r;
    trace_to_stdout(r.trace, r.trace_buffer, sizeof r.trace_buffer);
    std::int32_t status = run_phases(r);
    trace_finish(r.trace);
    return status;
}
