// The C face of the library: opaque handles over the C++ layers. No C++
// type and no exception crosses it; every allocation is checked.
#include "ranking/ranking.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/pending_results.h"
#include "app/record.h"
#include "core/ranking_state.h"
#include "core/score_insertion.h"
#include "textfiles/game_result_file.h"
#include "textfiles/refusal_report.h"
#include "textfiles/refusal_text.h"

struct ranking {
    RankingState state;
};

namespace {

static_assert(RANKING_PLAYER_SIZE == kPlayerNameSize, "the dropped player is a stored name");
static_assert(static_cast<int>(RANKING_NON_STANDARD) == static_cast<int>(TableKind::NonStandard),
              "the tables are numbered as the state's");

constexpr const char* kRankingLabel = "rkg.s";
constexpr const char* kResultLabel = "result";

struct StatusText {
    ranking_status status;
    const char* text;
};

const StatusText kStatusTexts[] = {
    {RANKING_OK, "ok"},
    {RANKING_FILE_MISSING, "rkg.s not found"},
    {RANKING_NOT_READABLE, "rkg.s is not a regular file or cannot be read"},
    {RANKING_REFUSED, "rkg.s refused"},
    {RANKING_LOCK_NOT_HAD, "the lock rkg.s.lock was not had"},
    {RANKING_SAVE_FAILED, "rkg.s could not be saved"},
    {RANKING_BAD_ARGUMENT, "bad argument"},
    {RANKING_OUT_OF_MEMORY, "out of memory"},
    {RANKING_NOT_KEPT, "the result could not be kept"},
};

// Copies `text` into `field`, cut on a UTF-8 character's start.
void copy_text(char* field, std::size_t size, const char* text) {
    std::size_t length = std::strlen(text);
    if (length >= size) {
        length = size - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// Sets `diag`, when there is one, and returns `status`.
ranking_status report(ranking_diagnostic* diag, ranking_status status, const char* file,
                      std::uint64_t byte, const char* message) {
    if (diag == nullptr) return status;
    diag->status = status;
    copy_text(diag->file, sizeof diag->file, file);
    diag->byte = byte;
    copy_text(diag->message, sizeof diag->message, message);
    return status;
}

ranking_status report_ok(ranking_diagnostic* diag) {
    return report(diag, RANKING_OK, "", 0, "");
}

ranking_status bad_argument(ranking_diagnostic* diag, const char* message) {
    return report(diag, RANKING_BAD_ARGUMENT, "", 0, message);
}

ranking_status out_of_memory(ranking_diagnostic* diag) {
    return report(diag, RANKING_OUT_OF_MEMORY, "", 0, "out of memory");
}

ranking_status open_failed(ranking_diagnostic* diag, OpenFailure failure) {
    ranking_status status =
        failure == OpenFailure::Missing ? RANKING_FILE_MISSING : RANKING_NOT_READABLE;
    return report(diag, status, kRankingLabel, 0, open_failure_text(failure));
}

// A load of rkg.s that failed, told as `ranking-tool check` tells it.
ranking_status load_failed(ranking_diagnostic* diag, const std::string& path,
                           const LoadRefusal& refusal, const RankingState& state) {
    if (refusal.reason == RefusalReason::FileMissing)
        return open_failed(diag, OpenFailure::Missing);
    if (refusal.reason == RefusalReason::FileNotOpened)
        return open_failed(diag, OpenFailure::Refused);
    if (diag == nullptr) return RANKING_REFUSED;
    RefusalFacts facts = refusal_facts(GameFile::Ranking, path, refusal, kStreamEndUnknown);
    std::string message = refusal_message(refusal, state, facts);
    return report(diag, RANKING_REFUSED, kRankingLabel, refusal.position, message.c_str());
}

ranking_status record_failed(ranking_diagnostic* diag, const std::string& path,
                             const RecordOutcome& outcome, const RankingState& state) {
    switch (outcome.failure) {
        case RecordFailure::Lock:
            if (outcome.open_failure != OpenFailure::None)
                return open_failed(diag, outcome.open_failure);
            return report(diag, RANKING_LOCK_NOT_HAD, kRankingLabel, 0,
                          "its lock rkg.s.lock cannot be had (another run holds it, or it cannot "
                          "be made)");
        case RecordFailure::Ranking:
            return load_failed(diag, path, outcome.refusal, state);
        case RecordFailure::Journal:
            return report(diag, RANKING_SAVE_FAILED, kRankingLabel, 0,
                          "is left as it is: a cut-short repair or undo left a journal beside it "
                          "that cannot be settled (ranking-tool check says which)");
        case RecordFailure::Save:
        case RecordFailure::None:
            break;
    }
    return report(diag, RANKING_SAVE_FAILED, kRankingLabel, 0, "cannot be written");
}

// A result neither entered nor kept in rkg.s.pending: the failure's own
// words, cut where they must be so that what became of the result is told.
ranking_status not_kept(ranking_diagnostic* diag, PendingOutcome pending) {
    if (diag == nullptr) return RANKING_NOT_KEPT;
    std::string lost = pending == PendingOutcome::Full
                           ? "; rkg.s.pending is full (" + std::to_string(kMaxPendingSize) +
                                 " bytes): the result is lost"
                           : std::string("; rkg.s.pending cannot be written: the result is lost");
    char file[RANKING_FILE_SIZE];
    char message[RANKING_MESSAGE_SIZE];
    copy_text(file, sizeof file, diag->file);
    copy_text(message, sizeof message - lost.size(), diag->message);
    std::string text = message + lost;
    return report(diag, RANKING_NOT_KEPT, file, diag->byte, text.c_str());
}

// A C caller may pass any int as an enum: it is read as the int it is, never
// loaded as a C++ enum outside its range.
template <typename Enum>
int enum_value(const Enum& value) {
    static_assert(sizeof(Enum) == sizeof(int), "the C enums are ints");
    int number = 0;
    std::memcpy(&number, &value, sizeof number);
    return number;
}

bool is_table(const ranking_table& table) {
    int number = enum_value(table);
    return number == RANKING_STANDARD || number == RANKING_NON_STANDARD;
}

// For a table is_table let through.
TableKind kind_of(const ranking_table& table) {
    return enum_value(table) == RANKING_NON_STANDARD ? TableKind::NonStandard : TableKind::Standard;
}

const Category* category_at(const ranking* handle, const ranking_table& table, int category) {
    if (handle == nullptr || !is_table(table)) return nullptr;
    const RankTable& kept = table_of(handle->state, kind_of(table));
    if (category < 0 || category >= kept.category_count) return nullptr;
    return &kept.categories[category];
}

const RankEntry* entry_at(const ranking* handle, const ranking_table& table, int category,
                          int rank) {
    const Category* kept = category_at(handle, table, category);
    if (kept == nullptr || rank < 1 || rank > kept->entry_count) return nullptr;
    return &kept->entries[rank - 1];
}

// The result as the program keeps one; a refused one is told in `diag`, in
// the words `state` lets the messages use.
ranking_status take_result(const ranking_result* given, GameResult& result,
                           const RankingState& state, ranking_diagnostic* diag) {
    if (given == nullptr) return bad_argument(diag, "the result is null");
    if (given->winner == nullptr || given->game_type == nullptr || given->category == nullptr)
        return bad_argument(diag, "the result's winner, game type or category is null");
    LoadRefusal refusal = kNoRefusal;
    if (make_game_result(given->winner, given->score, given->game_type, given->category, result,
                         refusal))
        return RANKING_OK;
    if (diag == nullptr) return RANKING_BAD_ARGUMENT;
    std::string message = refusal_message(refusal, state, kNoFacts);
    return report(diag, RANKING_BAD_ARGUMENT, kResultLabel, 0, message.c_str());
}

void fill_placement(const InsertionPlan& plan, ranking_placement& placement) {
    bool entered =
        plan.outcome == InsertionOutcome::Enters || plan.outcome == InsertionOutcome::NewCategory;
    placement.table =
        plan.table == TableKind::NonStandard ? RANKING_NON_STANDARD : RANKING_STANDARD;
    placement.category = entered ? plan.category : -1;
    placement.rank = entered ? plan.rank : 0;
    placement.new_category = plan.outcome == InsertionOutcome::NewCategory ? 1 : 0;
    placement.dropped = plan.drops ? 1 : 0;
    copy_name(placement.dropped_player, RANKING_PLAYER_SIZE, plan.drops ? plan.dropped.player : "");
    placement.dropped_score = plan.drops ? plan.dropped.score : 0;
}

ranking_status open_ranking(const char* dir, ranking** out, ranking_diagnostic* diag) {
    std::unique_ptr<ranking> handle(new (std::nothrow) ranking);
    if (handle == nullptr) return out_of_memory(diag);
    std::string path = ranking_path_in(dir);
    LoadRefusal refusal = kNoRefusal;
    if (!load_ranking_untraced(path.c_str(), handle->state, refusal))
        return load_failed(diag, path, refusal, handle->state);
    *out = handle.release();
    return report_ok(diag);
}

ranking_status record(const char* dir, const ranking_result* given, ranking_placement* placement,
                      ranking_diagnostic* diag) {
    std::unique_ptr<RecordWork> work(new (std::nothrow) RecordWork);
    if (work == nullptr) return out_of_memory(diag);
    reset_state(work->state);
    GameResult result = {};
    ranking_status taken = take_result(given, result, work->state, diag);
    if (taken != RANKING_OK) return taken;
    std::string path = ranking_path_in(dir);
    RecordOutcome outcome = {};
    if (!record_result(path.c_str(), result, *work, outcome)) {
        ranking_status status = record_failed(diag, path, outcome, work->state);
        if (outcome.pending == PendingOutcome::Full || outcome.pending == PendingOutcome::Failed)
            return not_kept(diag, outcome.pending);
        return status;
    }
    fill_placement(outcome.plan, *placement);
    return report_ok(diag);
}

}  // namespace

extern "C" {

int ranking_version_number(void) {
    return RANKING_VERSION_NUMBER;
}

const char* ranking_status_text(ranking_status status) {
    for (const StatusText& entry : kStatusTexts) {
        if (entry.status == enum_value(status)) return entry.text;
    }
    return "unknown status";
}

ranking_status ranking_open(const char* dir, ranking** out, ranking_diagnostic* diag) {
    if (out == nullptr) return bad_argument(diag, "the handle's place is null");
    *out = nullptr;
    if (dir == nullptr) return bad_argument(diag, "the directory is null");
    try {
        return open_ranking(dir, out, diag);
    } catch (...) {
        return out_of_memory(diag);
    }
}

void ranking_close(ranking* handle) {
    delete handle;
}

int ranking_category_count(const ranking* handle, ranking_table table) {
    if (handle == nullptr || !is_table(table)) return -1;
    return table_of(handle->state, kind_of(table)).category_count;
}

const char* ranking_category_name(const ranking* handle, ranking_table table, int category) {
    const Category* kept = category_at(handle, table, category);
    return kept != nullptr ? kept->name : nullptr;
}

int ranking_find_category(const ranking* handle, ranking_table table, const char* name) {
    if (handle == nullptr || !is_table(table) || name == nullptr) return -1;
    char category[kCategoryNameSize];
    if (!make_game_category(name, category)) return -1;
    return find_category(table_of(handle->state, kind_of(table)), category);
}

int ranking_entry_count(const ranking* handle, ranking_table table, int category) {
    const Category* kept = category_at(handle, table, category);
    return kept != nullptr ? kept->entry_count : -1;
}

const char* ranking_entry_player(const ranking* handle, ranking_table table, int category,
                                 int rank) {
    const RankEntry* entry = entry_at(handle, table, category, rank);
    return entry != nullptr ? entry->player : nullptr;
}

int32_t ranking_entry_score(const ranking* handle, ranking_table table, int category, int rank) {
    const RankEntry* entry = entry_at(handle, table, category, rank);
    return entry != nullptr ? entry->score : 0;
}

ranking_status ranking_predict(const ranking* handle, const ranking_result* given,
                               ranking_placement* placement) {
    if (handle == nullptr || placement == nullptr) return RANKING_BAD_ARGUMENT;
    GameResult result = {};
    ranking_status taken = take_result(given, result, handle->state, nullptr);
    if (taken != RANKING_OK) return taken;
    fill_placement(plan_insertion(handle->state, result), *placement);
    return RANKING_OK;
}

ranking_status ranking_record(const char* dir, const ranking_result* result,
                              ranking_placement* placement, ranking_diagnostic* diag) {
    if (dir == nullptr) return bad_argument(diag, "the directory is null");
    if (placement == nullptr) return bad_argument(diag, "the placement is null");
    try {
        return record(dir, result, placement, diag);
    } catch (...) {
        return out_of_memory(diag);
    }
}

}  // extern "C"
