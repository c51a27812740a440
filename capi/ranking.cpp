// The C face of the library: one opaque handle over the C++ layers. No C++
// type and no exception crosses it; every allocation is checked.
#include "ranking/ranking.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/entry_dates.h"
#include "app/pending_results.h"
#include "app/ranking_edit.h"
#include "app/record.h"
#include "app/table_edits.h"
#include "core/ranking_state.h"
#include "core/score_insertion.h"
#include "platform/directories.h"
#include "platform/message_catalog.h"
#include "platform/system_calls.h"
#include "textfiles/game_result_file.h"
#include "textfiles/refusal_report.h"
#include "textfiles/refusal_text.h"

#ifdef _WIN32
#include "platform/utf8_windows.h"
#endif

namespace {

// Why the last call that did work on a handle failed.
struct LastError {
    // `status` picks the kind of failure. The other fields are filled together with it by
    // set_error, so they describe one and the same failure.
    int status = RANKING_OK;
    std::string file;  // "rkg.s", "result", "rkg.s.pending" or ""
    // Taken from the refusal's position when a load is refused. Other failures set 0, so 0 alone
    // does not mean that the fault is at the first byte.
    std::uint64_t byte = 0;
    std::string message;  // UTF-8
    // The path the failure is about, which can be the directory, rkg.s or a file beside it. Empty
    // for bad arguments and lack of memory.
    std::string path;
};

}  // namespace

// What one caller holds between calls: the directory, a copy of the tables in memory, the last
// placement and the last error. Reads answer from the copy. Recording and editing work on a
// separate state and replace the copy only on success, so a failed call leaves the tables as they
// were.
struct ranking {
    std::string dir;  // UTF-8, as given
    // False when the open was given a null directory. Such a handle has empty tables, can still
    // predict, and is refused by recording and by edits.
    bool has_dir = false;
    // In milliseconds, handed to each record and edit as the longest wait for the lock.
    std::int64_t lock_wait = RANKING_DEFAULT_LOCK_WAIT;
    // The tables as of the last successful open, record or edit through this handle. Other runs
    // may have changed the file since.
    RankingState state;
    bool placed = false;  // `plan` holds the last placement
    // Meaningful only while `placed` is true. The placement calls test that flag before they read
    // it.
    InsertionPlan plan = {};
    LastError error;
    // The dates of `state`'s entries, read at the first ranking_entry_date
    // after the tables changed; null until then. Reading them changes no
    // table, hence mutable.
    mutable std::unique_ptr<EntryDates> dates;
};

namespace {

// kind_of and the placement calls translate between the two numberings, and callers see only the C
// one.
static_assert(RANKING_NON_STANDARD == static_cast<int>(TableKind::NonStandard),
              "the tables are numbered as the state's");
// The two constants are defined apart. A handle whose wait was never set must wait as long as a
// run does, so a change to one has to reach the other.
static_assert(RANKING_DEFAULT_LOCK_WAIT == kLockWaitMilliseconds, "a run's own wait");

// These labels are given out by ranking_error_file untranslated, so a caller can compare them
// whatever the language of the message.
constexpr const char* kRankingLabel = "rkg.s";
constexpr const char* kResultLabel = "result";

// One row of the table ranking_status_text searches. `text` is the English wording, which serves
// as the key for the translation.
struct StatusText {
    int status;
    const char* text;
};

// Translated where they are returned, in the language the game set.
const StatusText kStatusTexts[] = {
    {RANKING_OK, to_translate("ok")},
    {RANKING_FILE_MISSING, to_translate("rkg.s not found")},
    {RANKING_NOT_READABLE, to_translate("rkg.s is not a regular file or cannot be read")},
    {RANKING_REFUSED, to_translate("rkg.s refused")},
    {RANKING_BUSY, to_translate("busy: another run holds the lock rkg.s.lock")},
    {RANKING_SAVE_FAILED, to_translate("rkg.s could not be saved")},
    {RANKING_BAD_ARGUMENT, to_translate("bad argument")},
    {RANKING_OUT_OF_MEMORY, to_translate("out of memory")},
    {RANKING_NOT_KEPT, to_translate("the result could not be kept")},
    {RANKING_NOT_FOUND, to_translate("not found")},
    {RANKING_EDIT_REFUSED, to_translate("edit refused")},
};

// ---- the last error ------------------------------------------------------

int set_error(ranking& handle, int status, const char* file, std::uint64_t byte,
              std::string message, std::string path) {
    // All five fields are written each time, so nothing of an earlier failure survives beside a
    // new one. `file` must not be null, since it is assigned to a std::string. The status is
    // handed back so that callers can record and return in one statement.
    handle.error.status = status;
    handle.error.file = file;
    handle.error.byte = byte;
    handle.error.message = std::move(message);
    handle.error.path = std::move(path);
    return status;
}

// Success is recorded too; otherwise the error calls would go on telling of the failure before it.
int succeeded(ranking& handle) {
    return set_error(handle, RANKING_OK, "", 0, std::string(), std::string());
}

// `message` is English, marked for the catalogue where it is written.
int bad_argument(ranking& handle, const char* message) {
    return set_error(handle, RANKING_BAD_ARGUMENT, "", 0, translated(process_language(), message),
                     std::string());
}

std::string ranking_path(const ranking& handle) {
    // Built anew from `dir` on each use, so there is no second copy to keep in step.
    return ranking_path_in(handle.dir.c_str());
}

// rkg.s did not open: the words name the directory, and the path is the
// directory itself when that is what is missing.
int open_failed(ranking& handle, OpenFailure failure) {
    // The directory is looked at now, after the open failed, because the failure alone does not
    // tell a missing file from a missing directory.
    DirectoryName dir = describe_directory(handle.dir);
    std::string path = ranking_path(handle);
    // A missing directory counts as a missing file whatever the open reported. With
    // OpenFailure::Refused and no directory, the status is RANKING_FILE_MISSING and the path is
    // the directory as shown.
    bool missing = failure == OpenFailure::Missing || !dir.exists;
    int status = missing ? RANKING_FILE_MISSING : RANKING_NOT_READABLE;
    std::string words =
        open_failure_words(process_language(), dir, GameFile::Ranking, path, failure);
    return set_error(handle, status, kRankingLabel, 0, words, dir.exists ? path : dir.shown);
}

// A load of rkg.s that failed, told as `ranking-tool check` tells it; `state`
// holds what the load left, which the message may name.
int load_failed(ranking& handle, const LoadRefusal& refusal, const RankingState& state) {
    // These two reasons mean that nothing was read, so there is no byte to name, and the wording
    // comes from the state of the directory instead. Every other reason is a refusal of the
    // contents and keeps its position.
    if (refusal.reason == RefusalReason::FileMissing)
        return open_failed(handle, OpenFailure::Missing);
    if (refusal.reason == RefusalReason::FileNotOpened)
        return open_failed(handle, OpenFailure::Refused);
    std::string path = ranking_path(handle);
    RefusalFacts facts = refusal_facts(GameFile::Ranking, path, refusal, kStreamEndUnknown);
    return set_error(handle, RANKING_REFUSED, kRankingLabel, refusal.position,
                     refusal_message(process_language(), refusal, state, facts), path);
}

// The holder is named where its note in rkg.s.lock tells it and the lock is
// still held; it may have let go since the wait gave up.
int busy(ranking& handle) {
    std::string path = ranking_path(handle);
    std::string holder;
    Language language = process_language();
    // `holder` is used only when this returns true. Otherwise the shorter sentence, without {2},
    // is chosen.
    bool held = describe_lock_holder(language, path.c_str(), holder);
    std::string wait = std::to_string(handle.lock_wait);
    std::string words =
        held ? say(language,
                   "its lock rkg.s.lock was held by another run for the whole wait ({1} ms): {2}; "
                   "try again",
                   {wait, holder})
             : say(language,
                   "its lock rkg.s.lock was held by another run for the whole wait ({1} ms); try "
                   "again",
                   {wait});
    return set_error(handle, RANKING_BUSY, kRankingLabel, 0, words, path);
}

// Reported as a failed save, since the call changed nothing, but with words that point to the
// journal rather than to the directory.
int journal_unsettled(ranking& handle) {
    return set_error(handle, RANKING_SAVE_FAILED, kRankingLabel, 0,
                     translated(process_language(),
                                "is left as it is: a cut-short repair or undo left a journal "
                                "beside it that cannot be settled (ranking-tool check says which)"),
                     ranking_path(handle));
}

// `file` is rkg.s or a file named as rkg.s with `suffix`; `words` says, with
// the directory for {1}, what became of the ranking.
int not_written(ranking& handle, const char* file, const char* suffix, const char* words) {
    // The label and the path are built apart: for the backup, `file` is "rkg.s.bak" while ".bak"
    // is added to the full path of rkg.s. A caller must pass a matching pair.
    return set_error(handle, RANKING_SAVE_FAILED, file, 0,
                     say(process_language(), words, {describe_directory(handle.dir).shown}),
                     ranking_path(handle) + suffix);
}

// The general answer for a failed save, to which record_failed and edit_failed both fall through.
int ranking_not_written(ranking& handle) {
    return not_written(handle, kRankingLabel, "",
                       to_translate("cannot be written in {1}; it holds what it held"));
}

int record_failed(ranking& handle, const RecordOutcome& outcome, const RankingState& state) {
    // Only the error is set here. `state` is the one the record worked on, not the handle's,
    // because a refusal's message may name what was loaded before the fault.
    switch (outcome.failure) {
        case RecordFailure::Lock:
            // A lock failure has two causes: a file that could not be opened, told by
            // open_failure, and a lock that stayed held for the whole wait, told by None.
            if (outcome.open_failure != OpenFailure::None)
                return open_failed(handle, outcome.open_failure);
            return busy(handle);
        case RecordFailure::Ranking:
            return load_failed(handle, outcome.refusal, state);
        case RecordFailure::Journal:
            return journal_unsettled(handle);
        case RecordFailure::Save:
        case RecordFailure::None:
            break;
    }
    return ranking_not_written(handle);
}

// A result neither entered nor kept in rkg.s.pending: the first failure's
// words, then what became of the result.
int not_kept(ranking& handle, PendingOutcome pending) {
    // A reference into the handle, not a copy, so the new words must be complete before set_error
    // writes over the old message.
    LastError& first = handle.error;
    Language language = process_language();
    std::string words =
        pending == PendingOutcome::Full
            ? say(language, "{1}; rkg.s.pending is full ({2} bytes): the result is lost",
                  {first.message, std::to_string(kMaxPendingSize)})
            : say(language, "{1}; rkg.s.pending cannot be written: the result is lost",
                  {first.message});
    // The status and the path change to the pending file, while the label and byte stay those of
    // the first failure. A load refused at byte 40 is thus still reported with "rkg.s" and 40, but
    // with RANKING_NOT_KEPT.
    return set_error(handle, RANKING_NOT_KEPT, first.file.c_str(), first.byte, words,
                     ranking_path(handle) + ".pending");
}

// ---- arguments -----------------------------------------------------------

bool is_table(int table) {
    // RANKING_BOTH_TABLES is not let through. ranking_remove_player, which accepts it, tests for
    // it first.
    return table == RANKING_STANDARD || table == RANKING_NON_STANDARD;
}

// For a table is_table let through.
TableKind kind_of(int table) {
    // Any number but RANKING_NON_STANDARD gives the standard table, so an unchecked argument would
    // silently pick that one.
    return table == RANKING_NON_STANDARD ? TableKind::NonStandard : TableKind::Standard;
}

// The one bounds check behind the calls that take a category index. Indexes start at 0: with three
// categories, 0 to 2 are found, and 3 or -1 gives null. The result points into the handle's
// tables, so it must not be kept past a change to them.
const Category* category_at(const ranking* handle, int table, int category) {
    if (handle == nullptr || !is_table(table)) return nullptr;
    const RankTable& kept = table_of(handle->state, kind_of(table));
    if (category < 0 || category >= kept.category_count) return nullptr;
    return &kept.categories[category];
}

// The result as the program keeps one; a refused one is told in the words
// the handle's tables let the messages use.
int take_result(ranking& handle, const char* winner, std::int32_t score, const char* game_type,
                const char* category, GameResult& result) {
    // Tested before make_game_result is called, so that a null gets its own message instead of a
    // refusal of its contents.
    if (winner == nullptr || game_type == nullptr || category == nullptr)
        return bad_argument(handle,
                            to_translate("the result's winner, game type or category is null"));
    LoadRefusal refusal = kNoRefusal;
    // The last error is left alone on success; the caller's later steps set it.
    if (make_game_result(winner, score, game_type, category, result, refusal)) return RANKING_OK;
    // The fault lies in the arguments, so the label is "result", and there is neither a byte nor a
    // path to give.
    return set_error(handle, RANKING_BAD_ARGUMENT, kResultLabel, 0,
                     refusal_message(process_language(), refusal, handle.state, kNoFacts),
                     std::string());
}

// ---- the calls' work -----------------------------------------------------

// The dates kept are those of the tables they were read for.
void tables_changed(ranking& handle) {
    // Must accompany every replacement of `state`. Dates are looked up by table, category index
    // and rank, so old ones would be shown beside whichever entries now stand at those places.
    handle.dates.reset();
}

// The dates of the handle's entries, read from the history when first
// asked; null without memory.
const EntryDates* dates_of(const ranking& handle) {
    if (handle.dates != nullptr) return handle.dates.get();
    // Filled as a local and moved into the handle only once the reading is done. If the reading
    // throws, the handle still has no dates and the next call starts afresh, rather than finding a
    // half-filled set.
    std::unique_ptr<EntryDates> dates(new (std::nothrow) EntryDates());
    if (dates == nullptr) return nullptr;
    std::string path = ranking_path(handle);
    read_entry_dates(system_calls(), path.c_str(), handle.state, *dates);
    handle.dates = std::move(dates);
    return handle.dates.get();
}

// Sets the directory before loading, so that the messages can name it and a handle whose load
// failed can still be used for recording and editing.
int open_into(ranking& handle, const char* dir) {
    handle.dir = dir;
    handle.has_dir = true;
    tables_changed(handle);
    reset_state(handle.state);
    LoadRefusal refusal = kNoRefusal;
    std::string path = ranking_path(handle);
    if (load_ranking_untraced(path.c_str(), handle.state, refusal)) return succeeded(handle);
    // The refused load may have left part of the file in the state, and the message may quote it.
    // That part is copied aside before the handle is emptied, so a caller sees empty tables and
    // never half a ranking.
    auto left = std::make_unique<RankingState>(handle.state);
    reset_state(handle.state);
    return load_failed(handle, refusal, *left);
}

// Opens through `open`, which takes the new handle; every failure but memory
// leaves a handle that says why.
template <typename Open>
int open_handle(ranking** out, Open open) {
    // Without a place to put the handle, no error could be read back, so nothing is opened.
    if (out == nullptr) return RANKING_BAD_ARGUMENT;
    *out = nullptr;
    std::unique_ptr<ranking> handle(new (std::nothrow) ranking);
    if (handle == nullptr) return RANKING_OUT_OF_MEMORY;
    // Done before `open` runs, so that a handle refused for a null directory also has valid, empty
    // tables.
    reset_state(handle->state);
    int status = RANKING_OUT_OF_MEMORY;
    try {
        status = open(*handle);
    } catch (...) {
        // The unique_ptr frees the handle and `*out` stays null, which the error calls read as
        // lack of memory.
        return RANKING_OUT_OF_MEMORY;
    }
    *out = handle.release();
    // The handle has been given out even when this is a failure, so the caller must close it in
    // that case too.
    return status;
}

// Adds the result to the file through record_result, which works in `work`. The handle's own
// tables are not the starting point, so entries made by other runs since the open are taken into
// account.
int record_into(ranking& handle, const GameResult& result) {
    std::unique_ptr<RecordWork> work(new (std::nothrow) RecordWork);
    // Returned without setting an error: work_on sees this status and records it.
    if (work == nullptr) return RANKING_OUT_OF_MEMORY;
    reset_state(work->state);
    std::string path = ranking_path(handle);
    RecordOutcome outcome = {};
    if (!record_result(path.c_str(), result, *work, outcome, handle.lock_wait)) {
        // Sets the first failure, whose words not_kept then extends. The order matters, because
        // not_kept reads them from the handle.
        record_failed(handle, outcome, work->state);
        if (outcome.pending == PendingOutcome::Full || outcome.pending == PendingOutcome::Failed)
            return not_kept(handle, outcome.pending);
        // With any other pending outcome the first failure stands, and its status is read back
        // from the handle.
        return handle.error.status;
    }
    // Reached only after a successful record: the handle takes over the tables, drops its dates
    // and gains a placement together, so the rank reported fits the tables shown.
    handle.state = work->state;
    tables_changed(handle);
    handle.plan = outcome.plan;
    handle.placed = true;
    return succeeded(handle);
}

// Runs a call's work with the handle's placement cleared and memory
// failures told; a null handle has nowhere to say why.
template <typename Work>
int work_on(ranking* handle, Work work) {
    if (handle == nullptr) return RANKING_BAD_ARGUMENT;
    // Cleared before the work starts, so a placement from an earlier call cannot be mistaken for
    // that of a call which failed or was an edit.
    handle->placed = false;
    int status = RANKING_OUT_OF_MEMORY;
    try {
        status = work(*handle);
    } catch (...) {
        // No exception may pass into C. Whatever was thrown is reported as lack of memory.
        status = RANKING_OUT_OF_MEMORY;
    }
    // Catches both ways memory can run out: an exception, and a status returned by work that
    // allocates without throwing.
    if (status == RANKING_OUT_OF_MEMORY)
        set_error(*handle, RANKING_OUT_OF_MEMORY, "", 0,
                  translated(process_language(), "out of memory"), std::string());
    return status;
}

int no_directory(ranking& handle) {
    return bad_argument(handle, to_translate("the handle was opened without a directory"));
}

// An edit refused by the edit itself, in the tool's words: its log was made
// in the process's language.
int edit_refused(ranking& handle, const EditLog& log) {
    // CannotHold means that the change itself is impossible. Each other reason is reported as
    // something not found.
    int status = log.why == EditRefusal::CannotHold ? RANKING_EDIT_REFUSED : RANKING_NOT_FOUND;
    return set_error(handle, status, kRankingLabel, 0, log.refusal, ranking_path(handle));
}

int edit_failed(ranking& handle, const EditResult& result, const EditLog& log,
                const RankingState& state) {
    // edit_with calls this only for outcomes other than Saved and Unchanged, so the default branch
    // stands for failures without a case of their own. `state` is what the edit had loaded, for
    // messages about a refused load.
    switch (result.outcome) {
        case EditOutcome::Refused:
            return edit_refused(handle, log);
        case EditOutcome::LockFailed:
            if (result.open_failure == OpenFailure::None) return busy(handle);
            return open_failed(handle, result.open_failure);
        case EditOutcome::LoadRefused:
            return load_failed(handle, result.refusal, state);
        case EditOutcome::BackupFailed:
            return not_written(handle, "rkg.s.bak", ".bak",
                               to_translate("cannot be written in {1}; nothing changed"));
        case EditOutcome::Unsettled:
            return journal_unsettled(handle);
        default:
            break;
    }
    return ranking_not_written(handle);
}

// An edit's log, in the words the game reads.
EditLog process_log() {
    // The language is set before the edit runs, because the edit writes its refusal into the log
    // and edit_refused passes those words on as they are.
    EditLog log;
    log.language = process_language();
    return log;
}

// One of app/table_edits.h's edits, under the run's lock with rkg.s.bak.
int edit_with(ranking& handle, EditFunction edit, const EditLog& log, void* context,
              const HistoryNote& note) {
    // Checked before the path is built, as an empty `dir` would still give some path.
    if (!handle.has_dir) return no_directory(handle);
    std::string path = ranking_path(handle);
    // The edit works on a state of its own on the heap, and the handle's tables stay untouched
    // until the outcome is known.
    auto state = std::make_unique<RankingState>();
    // `context` is the caller's edit, which contains the very log that `log` refers to. What the
    // edit writes there can so be read here after it fails.
    EditRequest request = {path.c_str(), false, false, edit, context};
    request.lock_wait_milliseconds = handle.lock_wait;
    // Only the address is kept. The note is a temporary of the calling expression, which lives
    // until edit_with returns, so the request must not outlast this call.
    request.history = &note;
    EditResult result = edit_ranking(request, *state);
    if (result.outcome != EditOutcome::Saved && result.outcome != EditOutcome::Unchanged)
        return edit_failed(handle, result, log, *state);
    // Also done when the edit changed nothing, so the handle then holds the tables the edit worked
    // on.
    handle.state = *state;
    tables_changed(handle);
    return succeeded(handle);
}

// The shared front of the edits that need one table and one named category. Checking here keeps an
// empty category from reaching reset_table_or_category, to which ranking_reset_table passes an
// empty one itself.
template <typename Edit>
int table_edit(ranking* handle, int table, const char* category, Edit edit) {
    return work_on(handle, [&](ranking& h) {
        if (!is_table(table)) return bad_argument(h, to_translate("the table is neither 0 nor 1"));
        if (category == nullptr || category[0] == '\0')
            return bad_argument(h, to_translate("the category is null or empty"));
        return edit(h, kind_of(table));
    });
}

}  // namespace

extern "C" {

// The number compiled into the library, which a caller can compare with the one in the header it
// was built with.
int ranking_version_number(void) {
    return RANKING_VERSION_NUMBER;
}

const char* ranking_status_text(int status) {
    // A search by value, so the rows need not be in the order of the numbers. A number without a
    // row gets the text below.
    for (const StatusText& entry : kStatusTexts) {
        if (entry.status == status) return translated(process_language(), entry.text);
    }
    return translated(process_language(), "unknown status");
}

int ranking_open(const char* dir, ranking** out) {
    return open_handle(out, [dir](ranking& handle) {
        // Refused inside the callback rather than before it, so the caller still gets a handle
        // that holds the message.
        if (dir == nullptr) return bad_argument(handle, to_translate("the directory is null"));
        return open_into(handle, dir);
    });
}

#ifdef _WIN32
int ranking_open_w(const wchar_t* dir, ranking** out) {
    return open_handle(out, [dir](ranking& handle) {
        if (dir == nullptr) return bad_argument(handle, to_translate("the directory is null"));
        // The narrowed string lives until open_into returns, which is enough because open_into
        // copies it into the handle.
        return open_into(handle, narrow(dir).c_str());
    });
}
#endif

// Null is allowed, as delete ignores it. Strings obtained from the error calls end with the
// handle.
void ranking_close(ranking* handle) {
    delete handle;
}

int ranking_set_lock_wait(ranking* handle, int32_t milliseconds) {
    if (handle == nullptr) return RANKING_BAD_ARGUMENT;
    // Zero is accepted. A refusal here, like success, leaves the last error and the placement
    // untouched, so only the returned status tells of it.
    if (milliseconds < 0) return RANKING_BAD_ARGUMENT;
    handle->lock_wait = milliseconds;
    return RANKING_OK;
}

int ranking_error_status(const ranking* handle) {
    // A null handle is what an open leaves behind when memory runs out, so null is answered with
    // that status here and with matching words in ranking_error_message.
    return handle == nullptr ? RANKING_OUT_OF_MEMORY : handle->error.status;
}

const char* ranking_error_message(const ranking* handle) {
    // The text belongs to the handle and is replaced by the next call that sets an error or
    // success. A caller who needs it longer must copy it.
    return handle == nullptr ? translated(process_language(), "out of memory")
                             : handle->error.message.c_str();
}

const char* ranking_error_file(const ranking* handle) {
    return handle == nullptr ? "" : handle->error.file.c_str();
}

uint64_t ranking_error_byte(const ranking* handle) {
    return handle == nullptr ? 0 : handle->error.byte;
}

const char* ranking_error_path(const ranking* handle) {
    return handle == nullptr ? "" : handle->error.path.c_str();
}

int ranking_category_count(const ranking* handle, int table) {
    // -1 marks a bad argument, so that 0 can mean a table without categories.
    if (handle == nullptr || !is_table(table)) return -1;
    return table_of(handle->state, kind_of(table)).category_count;
}

const char* ranking_category_name(const ranking* handle, int table, int category) {
    const Category* kept = category_at(handle, table, category);
    return kept != nullptr ? kept->name : nullptr;
}

int ranking_find_category(const ranking* handle, int table, const char* name, int* category) {
    if (handle == nullptr || !is_table(table) || name == nullptr || category == nullptr)
        return RANKING_BAD_ARGUMENT;
    char kept[kCategoryNameSize];
    // The name is first put into the form in which categories are kept, so the search compares
    // like with like. A name that cannot be put so is a bad argument, not a missing category.
    if (!make_game_category(name, kept)) return RANKING_BAD_ARGUMENT;
    int found = find_category(table_of(handle->state, kind_of(table)), kept);
    if (found < 0) return RANKING_NOT_FOUND;
    *category = found;
    return RANKING_OK;
}

int ranking_entry_count(const ranking* handle, int table, int category) {
    const Category* kept = category_at(handle, table, category);
    // -1 when there is no such category, as opposed to 0 for one without entries.
    return kept != nullptr ? kept->entry_count : -1;
}

int ranking_entry(const ranking* handle, int table, int category, int rank, const char** player,
                  int32_t* score) {
    // A null handle or a wrong table number is a bad argument; a category or rank outside the
    // tables is merely not found, which lets a caller loop until it meets that status.
    if (handle == nullptr || !is_table(table)) return RANKING_BAD_ARGUMENT;
    const Category* kept = category_at(handle, table, category);
    if (kept == nullptr || rank < 1 || rank > kept->entry_count) return RANKING_NOT_FOUND;
    // Ranks count from 1 and the array from 0. With three entries, rank 3 reads entries[2] and
    // rank 4 has been turned away above.
    const RankEntry& entry = kept->entries[rank - 1];
    // Either output may be null when the caller wants only the other.
    if (player != nullptr) *player = entry.player;
    if (score != nullptr) *score = entry.score;
    return RANKING_OK;
}

int ranking_entry_date(const ranking* handle, int table, int category, int rank,
                       const char** date) {
    if (handle == nullptr || !is_table(table) || date == nullptr) return RANKING_BAD_ARGUMENT;
    const Category* kept = category_at(handle, table, category);
    if (kept == nullptr || rank < 1 || rank > kept->entry_count) return RANKING_NOT_FOUND;
    const EntryDates* dates = nullptr;
    // The first call after a change reads the history and may allocate. This call does not go
    // through work_on, so it has to stop exceptions itself, and it leaves the last error as it
    // was.
    try {
        dates = dates_of(*handle);
    } catch (...) {
        dates = nullptr;
    }
    if (dates == nullptr) return RANKING_OUT_OF_MEMORY;
    // An entry without a known date is no failure: the status is RANKING_OK and `*date` is null.
    const char* text = entry_date(*dates, kind_of(table), category, rank);
    *date = text[0] != '\0' ? text : nullptr;
    return RANKING_OK;
}

int ranking_record(ranking* handle, const char* winner, int32_t score, const char* game_type,
                   const char* category) {
    return work_on(handle, [&](ranking& h) {
        // Tested before the result, so a handle without a directory gets that message even if the
        // result is bad as well.
        if (!h.has_dir) return no_directory(h);
        GameResult result = {};
        int taken = take_result(h, winner, score, game_type, category, result);
        return taken != RANKING_OK ? taken : record_into(h, result);
    });
}

int ranking_predict(ranking* handle, const char* winner, int32_t score, const char* game_type,
                    const char* category) {
    return work_on(handle, [&](ranking& h) {
        GameResult result = {};
        int taken = take_result(h, winner, score, game_type, category, result);
        if (taken != RANKING_OK) return taken;
        // Planned against the handle's tables without reading the file or changing anything. A
        // later ranking_record can place the same result elsewhere if another run has written in
        // between.
        h.plan = plan_insertion(h.state, result);
        h.placed = true;
        return succeeded(h);
    });
}

int ranking_placement_outcome(const ranking* handle) {
    // -1 until a record or a prediction succeeds, and again after any later call that goes through
    // work_on, unless that call places a result itself.
    if (handle == nullptr || !handle->placed) return -1;
    switch (handle->plan.outcome) {
        case InsertionOutcome::Enters:
            return RANKING_ENTERED;
        case InsertionOutcome::NewCategory:
            return RANKING_NEW_CATEGORY;
        case InsertionOutcome::BelowTen:
            return RANKING_BELOW_TEN;
        // A full table leaves the switch for the return below it, which also gives any other value
        // a defined answer.
        case InsertionOutcome::TableFull:
            break;
    }
    return RANKING_NO_ROOM;
}

int ranking_placement_table(const ranking* handle) {
    if (handle == nullptr || !handle->placed) return -1;
    return handle->plan.table == TableKind::NonStandard ? RANKING_NON_STANDARD : RANKING_STANDARD;
}

int ranking_placement_category(const ranking* handle) {
    if (handle == nullptr || !handle->placed) return -1;
    return handle->plan.category;
}

int ranking_placement_rank(const ranking* handle) {
    // 0 can stand for "no placement" here because ranks start at 1. The category call needs -1, as
    // 0 is a valid index there.
    if (handle == nullptr || !handle->placed) return 0;
    return handle->plan.rank;
}

int ranking_placement_dropped(const ranking* handle, const char** player, int32_t* score) {
    // Returns 0 both without a placement and when no entry is pushed out. The outputs are then not
    // written, so the caller must test the result before using them.
    if (handle == nullptr || !handle->placed || !handle->plan.drops) return 0;
    if (player != nullptr) *player = handle->plan.dropped.player;
    if (score != nullptr) *score = handle->plan.dropped.score;
    return 1;
}

int ranking_remove_entry(ranking* handle, int table, const char* category, int rank) {
    return table_edit(handle, table, category, [&](ranking& h, TableKind kind) {
        // Only the lower bound is checked here. Whether the rank exists depends on the tables the
        // edit loads, which may differ from the handle's, so the edit decides that.
        if (rank < 1) return bad_argument(h, to_translate("the rank is below 1"));
        EntryRemoval removal = {kind, category, rank, process_log()};
        return edit_with(h, remove_entry_at_rank, removal.log, &removal,
                         history_note_of(removal, kHistoryByLibrary));
    });
}

int ranking_remove_player(ranking* handle, int table, const char* category, const char* player) {
    return work_on(handle, [&](ranking& h) {
        bool both = table == RANKING_BOTH_TABLES;
        if (!both && !is_table(table))
            return bad_argument(h, to_translate("the table is neither 0, 1 nor 2"));
        if (player == nullptr) return bad_argument(h, to_translate("the player is null"));
        // Null means that no category was named and is passed on below as an empty string. An
        // empty string from the caller is therefore refused, so that it cannot be taken for null.
        if (category != nullptr && category[0] == '\0')
            return bad_argument(h, to_translate("the category is empty"));
        // With RANKING_BOTH_TABLES, kind_of falls back to the standard table; `both` is what tells
        // the edit to go beyond it.
        PlayerRemoval removal = {player, both, kind_of(table), category != nullptr ? category : "",
                                 process_log()};
        return edit_with(h, remove_player_entries, removal.log, &removal,
                         history_note_of(removal, kHistoryByLibrary));
    });
}

int ranking_rename_category(ranking* handle, int table, const char* category,
                            const char* new_name) {
    return table_edit(handle, table, category, [&](ranking& h, TableKind kind) {
        // Only null is refused here. Whether the name can be used is for the edit to say, through
        // its log.
        if (new_name == nullptr) return bad_argument(h, to_translate("the new name is null"));
        CategoryRename rename = {kind, category, new_name, process_log()};
        return edit_with(h, rename_one_category, rename.log, &rename,
                         history_note_of(rename, kHistoryByLibrary));
    });
}

int ranking_reset_category(ranking* handle, int table, const char* category) {
    return table_edit(handle, table, category, [&](ranking& h, TableKind kind) {
        TableReset reset = {kind, category, process_log()};
        return edit_with(h, reset_table_or_category, reset.log, &reset,
                         history_note_of(reset, kHistoryByLibrary));
    });
}

int ranking_reset_table(ranking* handle, int table) {
    return work_on(handle, [&](ranking& h) {
        if (!is_table(table)) return bad_argument(h, to_translate("the table is neither 0 nor 1"));
        // The same edit as for one category, but with the empty name that table_edit refuses, so
        // only this call can ask for it.
        TableReset reset = {kind_of(table), "", process_log()};
        return edit_with(h, reset_table_or_category, reset.log, &reset,
                         history_note_of(reset, kHistoryByLibrary));
    });
}

}  // extern "C"
