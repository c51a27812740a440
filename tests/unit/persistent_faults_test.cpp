// A dying disk: every system call from the N-th on fails, for every N up to
// the calls of a whole run. A run is the program's own steps (see
// app/run.cpp) with its lock, and so every call of the save, through such a
// table; an edit of the tool the same way. At each N the run must say that
// it failed unless the new rkg.s was already moved in, rkg.s must hold the
// old bytes when it failed, the result must be in rkg.s.pending where that
// file could still be written, and a good run afterwards must leave no file
// that a clean run does not. Reads of rkg.s and of the result file do not go
// through the table: only the lock's, the save's and the side files' calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/history.h"
#include "app/journals.h"
#include "app/pending_results.h"
#include "app/ranking_edit.h"
#include "app/record.h"
#include "app/run_lock.h"
#include "core/score_insertion.h"
#include "platform/clock.h"
#include "platform/file_append.h"
#include "platform/file_lock.h"
#include "platform/file_replace.h"
#include "platform/system_calls.h"
#include "test_support.h"
#include "textfiles/ranking_file.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <dirent.h>

namespace {

// The calls made so far, the first one that fails (0: none does), and the
// last rename or move made.
int g_calls = 0;
int g_dead_from = 0;
int g_moved_at = 0;

bool dead() {
    ++g_calls;
    return g_dead_from != 0 && g_calls >= g_dead_from;
}

const SystemCalls& real() {
    return system_calls();
}

// What a disk that died answers: an I/O error, or, for what would take
// room, a full disk.
template <typename T>
T io_error(T value) {
#ifdef _WIN32
    SetLastError(ERROR_IO_DEVICE);
#endif
    errno = EIO;
    return value;
}

template <typename T>
T disk_full(T value) {
#ifdef _WIN32
    SetLastError(ERROR_DISK_FULL);
#endif
    errno = ENOSPC;
    return value;
}

#define DEAD(member, value, error)                                                         \
    calls.member = [](auto... a) {                                                         \
        return dead() ? error(decltype(real().member(a...))(value)) : real().member(a...); \
    }
// A close on a dead disk still lets go of what it closes, as the systems do;
// the process would leak it otherwise.
#define DEAD_CLOSE(member, value)                                    \
    calls.member = [](auto... a) {                                   \
        bool failing = dead();                                       \
        auto result = real().member(a...);                           \
        return failing ? io_error(decltype(result)(value)) : result; \
    }

SystemCalls dying_calls() {
    SystemCalls calls = real();
#ifdef _WIN32
    DEAD(create_file, INVALID_HANDLE_VALUE, io_error);
    DEAD_CLOSE(close_handle, FALSE);
    DEAD(get_file_type, FILE_TYPE_UNKNOWN, io_error);
    DEAD(get_file_attributes, INVALID_FILE_ATTRIBUTES, io_error);
    DEAD(get_file_information, FALSE, io_error);
    DEAD(get_file_size, FALSE, io_error);
    DEAD(set_file_pointer, FALSE, io_error);
    DEAD(set_end_of_file, FALSE, disk_full);
    DEAD(write_file, FALSE, disk_full);
    DEAD(read_file, FALSE, io_error);
    DEAD(flush_file_buffers, FALSE, disk_full);
    DEAD(set_file_information, FALSE, io_error);
    calls.move_file = [](const wchar_t* from, const wchar_t* to, DWORD flags) {
        if (dead()) return io_error(FALSE);
        BOOL moved = real().move_file(from, to, flags);
        if (moved) g_moved_at = g_calls;
        return moved;
    };
    DEAD(lock_file, FALSE, io_error);
    DEAD(unlock_file, FALSE, io_error);
    DEAD(find_first_file, INVALID_HANDLE_VALUE, io_error);
    DEAD(find_next_file, FALSE, io_error);
    DEAD_CLOSE(find_close, FALSE);
    DEAD(delete_file, FALSE, io_error);
#else
    DEAD(open, -1, io_error);
    DEAD_CLOSE(close, -1);
    DEAD(stat, -1, io_error);
    DEAD(lstat, -1, io_error);
    DEAD(fstat, -1, io_error);
    DEAD(fcntl_int, -1, io_error);
    DEAD(fcntl_lock, -1, io_error);
    DEAD(flock, -1, io_error);
    DEAD(write, -1, disk_full);
    DEAD(read, -1, io_error);
    DEAD(pread, -1, io_error);
    DEAD(fsync, -1, disk_full);
    DEAD(ftruncate, -1, io_error);
    DEAD(fallocate, -1, disk_full);
    // It returns the error instead of setting errno.
    calls.posix_fallocate = [](int fd, off_t offset, off_t length) {
        return dead() ? ENOSPC : real().posix_fallocate(fd, offset, length);
    };
    DEAD(fchown, -1, io_error);
    DEAD(fchmod, -1, io_error);
    calls.rename = [](const char* from, const char* to) {
        if (dead()) return io_error(-1);
        int moved = real().rename(from, to);
        if (moved == 0) g_moved_at = g_calls;
        return moved;
    };
    DEAD(unlink, -1, io_error);
    DEAD(opendir, nullptr, io_error);
    DEAD(readdir, nullptr, io_error);
    DEAD_CLOSE(closedir, -1);
    DEAD(realpath, nullptr, io_error);
#endif
    return calls;
}

const SystemCalls kDying = dying_calls();

const std::string kOld = "NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg";
const std::string kResult =
    "__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=Facil&";
const std::string kRecords =
    "__ultimaPuntuacion=1&__ultimoGanador=Eva&__tipoJuego=otro&__categoriaJuego=B&\n";

std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return names;
    for (struct dirent* entry = readdir(listing); entry != nullptr; entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

void empty_folder(const std::string& directory) {
    for (const std::string& name : names_in(directory))
        std::remove((directory + "/" + name).c_str());
}

enum class Scenario {
    // The pending file written as a run writes it: record_pending_result
    // takes no table, and goes on with the real calls.
    Run,
    RunDiskDead,     // the pending file on the same dying disk
    RunWithHistory,  // as Run, with the history on: its line after the save
};

const char* name_of(Scenario scenario) {
    switch (scenario) {
        case Scenario::Run:
            return "Run";
        case Scenario::RunDiskDead:
            return "RunDiskDead";
        case Scenario::RunWithHistory:
            return "RunWithHistory";
    }
    return "?";
}

void PrintTo(Scenario scenario, std::ostream* out) {
    *out << name_of(scenario);
}

// What one run did.
struct RunReport {
    bool entered;            // the run's 0, else its -1
    int moved_at;            // the call that moved the new rkg.s in; 0 when none did
    PendingOutcome pending;  // for a result not entered
    // Why the lock did not open: a ranking that does not open keeps no
    // result, as it has none to wait for (see keeps_refused_result).
    OpenFailure open_failure;
};

struct Folder {
    std::string directory, ranking, result, pending, history;
};

// Keeps a result that was not entered: as the run does, or with the pending
// file's calls on the dying disk too.
PendingOutcome keep_result(const SystemCalls* calls, const Folder& folder, const GameResult& result,
                           const char* game_type) {
    if (calls == nullptr)
        return record_pending_result(folder.ranking.c_str(), result, game_type,
                                     folder.result.c_str());
    unsigned char record[kMaxRecordSize];
    std::size_t size = format_pending_record(result, game_type, record, sizeof record);
    switch (
        append_record(*calls, folder.pending.c_str(), record, size, kMaxPendingSize, kRecordEnd)) {
        case AppendOutcome::Appended:
            return PendingOutcome::Kept;
        case AppendOutcome::TooLarge:
            return PendingOutcome::Full;
        default:
            return PendingOutcome::Failed;
    }
}

// What a run reads before it takes the lock, in this test: the result file
// does not wait here.
struct RunInput {
    const Folder& folder;
    const SystemCalls* pending_calls;  // null: the result kept as a run keeps it
    bool have_result;
    GameResult result;
    char game_type[kGameTypeSize];
};

void keep(const RunInput& input, RunReport& report, bool reread_game_type) {
    if (!input.have_result) return;
    // A run reads the game type again after a failed save.
    const char* game_type =
        reread_game_type && input.pending_calls == nullptr ? nullptr : input.game_type;
    report.pending = keep_result(input.pending_calls, input.folder, input.result, game_type);
}

// The steps of run_locked_phases in app/run.cpp, in their order, for the
// holder of `lock`: every call goes through the lock's table.
void run_locked_phases(const RunInput& input, FileLock& lock, RecordWork& work, RunReport& report) {
    const char* path = input.folder.ranking.c_str();
    bool settled = settle_beside(path, lock);
    LoadRefusal refusal = kNoRefusal;
    if (!load_ranking_untraced(path, work.state, refusal)) {
        if (keeps_refused_result(refusal)) keep(input, report, false);
        return;
    }
    if (!input.have_result) return;
    work.state.result = input.result;
    HistoryKeeping history = history_before_change(*lock.calls, path);
    InsertionPlan plan = {};
    if (history.on) plan = plan_insertion(work.state, work.state.result);
    insert_score(work.state);
    std::size_t saved = 0;
    report.entered =
        settled && save_ranking_in(path, work.state, work.image, sizeof work.image, lock, &saved);
    report.moved_at = g_moved_at;
    if (!report.entered) {
        keep(input, report, true);
        return;
    }
    (void)history_after_result(*lock.calls, path, history, work.state.result, plan, work.state,
                               kHistoryByRun, work.image, saved);
}

// The steps of run_phases in app/run.cpp, with the lock opened through
// `calls`; the lock is tried once, as no other holder is there.
RunReport locked_run(const SystemCalls& calls, const SystemCalls* pending_calls,
                     const Folder& folder, RecordWork& work) {
    RunReport report = {false, 0, PendingOutcome::None, OpenFailure::None};
    RunInput input = {folder, pending_calls, false, {}, {}};
    input.have_result = read_result_quietly(folder.result.c_str(), input.result, input.game_type);
    reset_state(work.state);
    FileLock lock;
    if (!file_lock_open(calls, lock, folder.ranking.c_str(), report.open_failure)) {
        if (report.open_failure == OpenFailure::None) keep(input, report, false);
        return report;
    }
    if (file_lock_try(lock) != LockTry::Taken) {
        file_lock_close(lock);
        keep(input, report, false);
        return report;
    }
    std::string note = lock_note_text(nullptr, this_process_facts(), wall_seconds());
    file_lock_write_note(lock, note.data(), note.size());
    run_locked_phases(input, lock, work, report);
    file_lock_close(lock);
    return report;
}

// What one edit did: EditOutcome's Saved, LockFailed, LoadRefused,
// Unsettled, BackupFailed or SaveFailed.
struct EditReport {
    EditOutcome outcome;
    int moved_at;  // the call that moved the new rkg.s in; 0 when none did
};

// Enters a score by hand, as an edit of the tool would change the tables.
void add_score(RankingState& state) {
    state.result = game_result("Eva", 130, "Facil", TableKind::Standard);
    insert_score(state);
}

// The steps of edit_ranking (app/ranking_edit.cpp), in their order, with the
// lock opened through `calls`: rkg.s.bak, then rkg.s, then rkg.s.edited.
EditReport locked_edit(const SystemCalls& calls, const Folder& folder, RecordWork& work) {
    EditReport report = {EditOutcome::LockFailed, 0};
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!file_lock_open(calls, lock, folder.ranking.c_str(), failure)) return report;
    if (file_lock_try(lock) != LockTry::Taken) {
        file_lock_close(lock);
        return report;
    }
    std::string note = lock_note_text("ranking-tool add", this_process_facts(), wall_seconds());
    file_lock_write_note(lock, note.data(), note.size());
    auto files = std::make_unique<SideFiles>();
    SettleResult settle;
    std::vector<unsigned char> old_bytes;
    LoadRefusal refusal = kNoRefusal;
    reset_state(work.state);
    if (!side_files_of(folder.ranking.c_str(), *files) ||
        !settle_journals(*lock.calls, *files, settle)) {
        report.outcome = EditOutcome::Unsettled;
    } else if (!read_file_bytes(folder.ranking.c_str(), old_bytes, failure) ||
               !load_ranking_bytes(old_bytes.data(), old_bytes.size(), work.state, refusal)) {
        report.outcome = EditOutcome::LoadRefused;
    } else {
        add_score(work.state);
        std::size_t size = format_ranking(work.state, work.image, sizeof work.image);
        if (!replace_side_file(*lock.calls, files->backup, old_bytes.data(), old_bytes.size())) {
            report.outcome = EditOutcome::BackupFailed;
        } else if (!replace_file_contents(files->ranking, work.image, size, lock)) {
            report.outcome = EditOutcome::SaveFailed;
        } else {
            report.outcome = EditOutcome::Saved;
            report.moved_at = g_moved_at;
            (void)note_saved_ranking(*lock.calls, *files, work.image, size);
        }
    }
    file_lock_close(lock);
    return report;
}

// A folder of the running test's own, with rkg.s and the result file.
class DyingDisk : public ::testing::Test {
   protected:
    void SetUp() override {
        // A parameterised suite's name holds a slash.
        std::string directory = test_file_name("folder");
        std::replace(directory.begin(), directory.end(), '/', '_');
        folder.directory = directory;
        empty_folder(directory);
        make_directory(directory);
        folder.ranking = directory + "/rkg.s";
        folder.result = directory + "/dump.s";
        folder.pending = folder.ranking + kPendingSuffix;
        folder.history = folder.ranking + ".history";
        work = std::make_unique<RecordWork>();
    }
    void TearDown() override {
        empty_folder(folder.directory);
        remove_directory(folder.directory);
    }
    void seed() {
        empty_folder(folder.directory);
        write_bytes_to(folder.ranking, kOld);
        write_bytes_to(folder.result, kResult);
        write_bytes_to(folder.pending, kRecords);
    }
    static void start_dying_from(int dead_from) {
        g_calls = 0;
        g_moved_at = 0;
        g_dead_from = dead_from;
    }
    static std::string text_of(const std::string& path) {
        std::string bytes;
        return read_bytes_of(path, bytes) ? bytes : "(missing)";
    }
    Folder folder;
    std::unique_ptr<RecordWork> work;
};

class PersistentFaults : public DyingDisk, public ::testing::WithParamInterface<Scenario> {
   protected:
    void seed_run() {
        seed();
        if (GetParam() == Scenario::RunWithHistory) write_bytes_to(folder.history, "");
    }
    // The run with every call from `dead_from` on failing (0: none).
    RunReport run_dying_from(int dead_from) {
        start_dying_from(dead_from);
        const SystemCalls* pending_calls = GetParam() == Scenario::RunDiskDead ? &kDying : nullptr;
        RunReport report = locked_run(kDying, pending_calls, folder, *work);
        g_dead_from = 0;
        return report;
    }
};

TEST_P(PersistentFaults, EveryCallFromTheNthOnFailingKeepsTheOldRankingAndTheResult) {
    // A good run through the table counts the calls, and shows what is left.
    seed_run();
    RunReport good = run_dying_from(0);
    ASSERT_TRUE(good.entered);
    int total = g_calls;
    int moved_at = good.moved_at;
    ASSERT_GT(moved_at, 3);
    const std::string entered = text_of(folder.ranking);
    ASSERT_NE(entered, kOld);
    const std::vector<std::string> clean = names_in(folder.directory);
    const std::string record = [&] {
        unsigned char bytes[kMaxRecordSize];
        std::size_t size =
            format_pending_record(work->state.result, "estandar", bytes, sizeof bytes);
        return std::string(reinterpret_cast<const char*>(bytes), size);
    }();

    int lost = 0;
    int not_kept = 0;
    for (int n = 1; n <= total; ++n) {
        seed_run();
        RunReport report = run_dying_from(n);
        std::string ranking = text_of(folder.ranking);
        std::string pending = text_of(folder.pending);
        std::string what = "calls from " + std::to_string(n) + " of " + std::to_string(total) +
                           " failing, rkg.s '" + ranking + "', rkg.s.pending '" + pending + "'";
        // Once rkg.s is moved in, what fails after that (the folder's sync,
        // the lock let go) may leave the save standing.
        if (n <= moved_at) {
            EXPECT_FALSE(report.entered) << what << ": the new rkg.s was never moved in";
        }
        if (report.entered) {
            EXPECT_EQ(ranking, entered) << what << ", the run succeeded";
            EXPECT_EQ(pending, kRecords) << what;
        } else {
            EXPECT_EQ(ranking, kOld) << what << ", the run failed";
            if (report.pending == PendingOutcome::Kept) {
                EXPECT_EQ(pending, kRecords + record) << what << ", the result kept";
            } else if (report.open_failure != OpenFailure::None) {
                // rkg.s itself did not open: the run keeps no result then.
                EXPECT_EQ(report.pending, PendingOutcome::None) << what;
                EXPECT_EQ(pending, kRecords) << what;
                ++not_kept;
            } else {
                // Lost only with the pending file's own disk dead, and then
                // the file as it was.
                EXPECT_EQ(GetParam(), Scenario::RunDiskDead) << what << ", the result lost";
                EXPECT_EQ(pending, kRecords) << what << ", the result lost";
                ++lost;
            }
        }
        // The next run, with every call real, enters the result and
        // leaves only what a clean run leaves, and the pending file.
        RunReport next = locked_run(real(), &real(), folder, *work);
        EXPECT_TRUE(next.entered) << what << "; then a good run";
        if (!report.entered) {
            EXPECT_EQ(text_of(folder.ranking), entered) << what << "; then a good run";
        }
        std::vector<std::string> left = names_in(folder.directory);
        EXPECT_EQ(left, clean) << what << "; then a good run";
    }
    std::printf(
        "[ persistent ] %s: %d N tried (rkg.s moved in at call %d); results lost with "
        "the pending file: %d, not kept as rkg.s did not open: %d\n",
        name_of(GetParam()), total, moved_at, lost, not_kept);
}

INSTANTIATE_TEST_SUITE_P(Runs, PersistentFaults,
                         ::testing::Values(Scenario::Run, Scenario::RunDiskDead,
                                           Scenario::RunWithHistory),
                         [](const ::testing::TestParamInfo<Scenario>& run) {
                             return std::string(name_of(run.param));
                         });

// An edit of the tool on a dying disk: it says that it failed unless rkg.s
// was moved in, rkg.s is then old, rkg.s.bak as it was or the old rkg.s,
// and the next edit leaves what a clean one leaves.
class EditOnDyingDisk : public DyingDisk {
   protected:
    void seed_edit() {
        seed();
        write_bytes_to(folder.ranking + ".bak", kOlderBackup);
    }
    EditReport edit_dying_from(int dead_from) {
        start_dying_from(dead_from);
        EditReport report = locked_edit(kDying, folder, *work);
        g_dead_from = 0;
        return report;
    }
    const std::string kOlderBackup = "NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg";
};

TEST_F(EditOnDyingDisk, EveryCallFromTheNthOnFailingKeepsTheOldRankingAndItsBackup) {
    seed_edit();
    EditReport good = edit_dying_from(0);
    ASSERT_EQ(good.outcome, EditOutcome::Saved);
    int total = g_calls;
    int moved_at = good.moved_at;
    ASSERT_GT(moved_at, 3);
    const std::string edited = text_of(folder.ranking);
    ASSERT_NE(edited, kOld);
    const std::vector<std::string> clean = names_in(folder.directory);
    const std::string backup = folder.ranking + ".bak";

    for (int n = 1; n <= total; ++n) {
        seed_edit();
        EditReport report = edit_dying_from(n);
        std::string ranking = text_of(folder.ranking);
        std::string kept = text_of(backup);
        std::string what = "calls from " + std::to_string(n) + " of " + std::to_string(total) +
                           " failing, edit outcome " +
                           std::to_string(static_cast<int>(report.outcome)) + ", rkg.s '" +
                           ranking + "', rkg.s.bak '" + kept + "'";
        if (n <= moved_at) {
            EXPECT_NE(report.outcome, EditOutcome::Saved) << what << ": rkg.s was never moved in";
        }
        if (report.outcome == EditOutcome::Saved) {
            EXPECT_EQ(ranking, edited) << what;
            EXPECT_EQ(kept, kOld) << what;
        } else {
            EXPECT_EQ(ranking, kOld) << what << ", the edit failed";
            if (report.outcome == EditOutcome::SaveFailed) {
                EXPECT_EQ(kept, kOld) << what;
            } else {
                EXPECT_EQ(kept, kOlderBackup) << what;
            }
        }
        EXPECT_EQ(text_of(folder.pending), kRecords) << what;
        EXPECT_EQ(locked_edit(real(), folder, *work).outcome, EditOutcome::Saved)
            << what << "; then a good edit";
        if (report.outcome != EditOutcome::Saved) {
            EXPECT_EQ(text_of(folder.ranking), edited) << what << "; then a good edit";
        }
        EXPECT_EQ(names_in(folder.directory), clean) << what << "; then a good edit";
    }
    std::printf("[ persistent ] Edit: %d N tried (rkg.s moved in at call %d)\n", total, moved_at);
}

}  // namespace
