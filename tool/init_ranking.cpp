#include "tool/init_ranking.h"

#include <memory>

#include "app/run_lock.h"
#include "core/ranking_state.h"
#include "platform/directories.h"
#include "textfiles/ranking_file.h"

// Under the lock that runs take, so that the test for an rkg.s and the save
// are one step for every other writer of this ranking.
InitOutcome init_ranking(const std::string& path) {
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_lock_for_new_file(lock, path.c_str(), steady_wait_clock(), failure))
        return InitOutcome::LockFailed;
    InitOutcome outcome = InitOutcome::AlreadyThere;
    if (!path_exists(path)) {
        auto state = std::make_unique<RankingState>();
        reset_state(*state);
        outcome = save_ranking(path.c_str(), *state, lock) ? InitOutcome::Created
                                                           : InitOutcome::WriteFailed;
    }
    file_lock_close(lock);
    return outcome;
}
