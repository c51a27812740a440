#include "core/run.h"

#include "core/ranking_state.h"
#include "core/score_insertion.h"
#include "platform/paths.h"
#include "platform/trace_output.h"
#include "textfiles/game_result_file.h"
#include "textfiles/ranking_file.h"

namespace {

constexpr std::int32_t kSuccess = 0;
constexpr std::int32_t kFailure = -1;

// The ranking comes first: a broken one ends the run before any wait for the
// game's result.
std::int32_t run_phases() {
    reset_state();
    if (!load_ranking(kRankingPath)) return kFailure;
    if (!load_game_result(kGameResultPath)) return kFailure;
    insert_score();
    if (!save_ranking(kRankingPath)) return kFailure;
    return kSuccess;
}

}  // namespace

std::int32_t run() {
    trace_start();
    std::int32_t status = run_phases();
    trace_finish();
    return status;
}
