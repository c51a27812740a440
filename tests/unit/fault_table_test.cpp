// The save and the locked run with each of their system calls failing in
// turn, through a system-call table whose N-th call fails, for every N, and
// then with the run killed at that call: the result must tell the truth,
// rkg.s must be old or new byte for byte (never absent where it was, never
// there empty), and after the next run no temporary file may remain. The
// pending file the same way: an append leaves it as it was or with the
// record whole after it, and a claim moves it whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/history.h"
#include "platform/file_append.h"
#include "platform/file_lock.h"
#include "platform/file_replace.h"
#include "platform/system_calls.h"
#include "test_support.h"

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#endif
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// The calls made so far, and the chosen one (0: none). It fails, or, with
// g_kill, the process is killed at it: the test jumps back out of the run
// and closes what the run held open, as the system would.
int g_calls = 0;
int g_fail_at = 0;
bool g_kill = false;
std::jmp_buf g_killed;
std::vector<std::intptr_t> g_open;  // descriptors or handles
std::vector<std::intptr_t> g_listings;

bool hit() {
    if (++g_calls != g_fail_at) return false;
    if (g_kill) std::longjmp(g_killed, 1);
    return true;
}

void forget(std::vector<std::intptr_t>& held, std::intptr_t item) {
    held.erase(std::remove(held.begin(), held.end(), item), held.end());
}

const SystemCalls& real() {
    return system_calls();
}

template <typename T>
T fault(T value) {
#ifdef _WIN32
    SetLastError(ERROR_GEN_FAILURE);
#endif
    errno = EIO;
    return value;
}

// A call that fails does nothing, except a close: that one closes, then
// reports a failure, as the systems do.
#define FAILING(member, value)                                                            \
    calls.member = [](auto... a) {                                                        \
        return hit() ? fault(decltype(real().member(a...))(value)) : real().member(a...); \
    }
// The same for a call that opens or closes what a kill must close.
#define OPENING(member, held, value, failed)                             \
    calls.member = [](auto... a) {                                       \
        if (hit()) return fault(decltype(real().member(a...))(value));   \
        auto result = real().member(a...);                               \
        if (result != (failed)) held.push_back((std::intptr_t)(result)); \
        return result;                                                   \
    }
#define CLOSING(member, held, value)                              \
    calls.member = [](auto item, auto... a) {                     \
        bool failing = hit();                                     \
        forget(held, (std::intptr_t)(item));                      \
        auto result = real().member(item, a...);                  \
        return failing ? fault(decltype(result)(value)) : result; \
    }

SystemCalls failing_calls() {
    SystemCalls calls = real();
#ifdef _WIN32
    OPENING(create_file, g_open, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE);
    CLOSING(close_handle, g_open, FALSE);
    FAILING(get_file_type, FILE_TYPE_UNKNOWN);
    FAILING(get_file_attributes, INVALID_FILE_ATTRIBUTES);
    FAILING(get_file_information, FALSE);
    FAILING(get_file_size, FALSE);
    FAILING(set_file_pointer, FALSE);
    FAILING(set_end_of_file, FALSE);
    FAILING(write_file, FALSE);
    FAILING(read_file, FALSE);
    FAILING(flush_file_buffers, FALSE);
    FAILING(set_file_information, FALSE);
    FAILING(move_file, FALSE);
    FAILING(lock_file, FALSE);
    FAILING(unlock_file, FALSE);
    OPENING(find_first_file, g_listings, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE);
    FAILING(find_next_file, FALSE);
    CLOSING(find_close, g_listings, FALSE);
    FAILING(delete_file, FALSE);
#else
    OPENING(open, g_open, -1, -1);
    CLOSING(close, g_open, -1);
    FAILING(stat, -1);
    FAILING(lstat, -1);
    FAILING(fstat, -1);
    FAILING(fcntl_int, -1);
    FAILING(fcntl_lock, -1);
    FAILING(flock, -1);
    FAILING(write, -1);
    FAILING(read, -1);
    FAILING(pread, -1);
    FAILING(fsync, -1);
    FAILING(ftruncate, -1);
    FAILING(fallocate, -1);
    FAILING(posix_fallocate, EIO);
    FAILING(fchown, -1);
    FAILING(fchmod, -1);
    FAILING(rename, -1);
    FAILING(unlink, -1);
    OPENING(opendir, g_listings, nullptr, nullptr);
    FAILING(readdir, nullptr);
    CLOSING(closedir, g_listings, -1);
    FAILING(realpath, nullptr);
#endif
    return calls;
}

const SystemCalls kFailing = failing_calls();

const std::string kOld = "NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg";
const std::string kNew = "NUMCATESTR=1&REST0=Facil$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg";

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

const unsigned char* data_of(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

enum class Scenario {
    Save,       // a save with no lock
    LockedRun,  // the run's lock taken, the save, the lock let go
    InitNew,    // the same for a file that does not exist yet
    // A directory at the lock file's name: the file itself is locked, and
    // still replaced by the move. Windows rewrites it in place instead, where
    // a failed write damages it: the table leaves that out there.
    FallbackRun,
};

const char* name_of(Scenario scenario) {
    switch (scenario) {
        case Scenario::Save:
            return "Save";
        case Scenario::LockedRun:
            return "LockedRun";
        case Scenario::InitNew:
            return "InitNew";
        case Scenario::FallbackRun:
            return "FallbackRun";
    }
    return "?";
}

void PrintTo(Scenario scenario, std::ostream* out) {
    *out << name_of(scenario);
}

const Scenario kScenarios[] = {
    Scenario::Save,
    Scenario::LockedRun,
    Scenario::InitNew,
#ifndef _WIN32
    Scenario::FallbackRun,
#endif
};

// One attempt through `calls`: true when it reports success.
bool attempt(Scenario scenario, const SystemCalls& calls, const char* path) {
    if (scenario == Scenario::Save)
        return replace_file_contents(calls, path, data_of(kNew), kNew.size());
    FileLock lock;
    OpenFailure failure;
    bool opened = scenario == Scenario::InitNew ? file_lock_open_for_new(calls, lock, path, failure)
                                                : file_lock_open(calls, lock, path, failure);
    if (!opened) return false;
    bool ok = file_lock_try(lock) == LockTry::Taken &&
              replace_file_contents(path, data_of(kNew), kNew.size(), lock);
    file_lock_close(lock);
    return ok;
}

void remove_folder(const std::string& directory) {
    for (const std::string& name : names_in(directory)) {
        std::string entry = directory + "/" + name;
        if (std::remove(entry.c_str()) != 0) rmdir(entry.c_str());
    }
    rmdir(directory.c_str());
}

// An empty folder of the running test's own.
std::string fresh_folder() {
    // A parameterised suite's name holds a slash.
    std::string directory = test_file_name("folder");
    std::replace(directory.begin(), directory.end(), '/', '_');
    remove_folder(directory);
#ifdef _WIN32
    _mkdir(directory.c_str());
#else
    mkdir(directory.c_str(), 0700);
#endif
    return directory;
}

void empty_folder(const std::string& directory) {
    for (const std::string& name : names_in(directory))
        std::remove((directory + "/" + name).c_str());
}

class FaultTable : public ::testing::TestWithParam<Scenario> {
   protected:
    void SetUp() override {
        directory = fresh_folder();
        path = directory + "/rkg.s";
    }
    void TearDown() override { remove_folder(directory); }
    void seed() {
        empty_folder(directory);
        if (GetParam() != Scenario::InitNew) write_bytes_to(path, kOld);
#ifndef _WIN32
        if (GetParam() == Scenario::FallbackRun) mkdir((path + ".lock").c_str(), 0700);
#endif
    }
    std::string directory;
    std::string path;
};

enum class Outcome { Succeeded, Failed, Killed };

// What the system closes when a process ends.
void close_what_the_run_held() {
#ifdef _WIN32
    for (std::intptr_t handle : g_open)
        CloseHandle(reinterpret_cast<HANDLE>(handle));
    for (std::intptr_t search : g_listings)
        FindClose(reinterpret_cast<HANDLE>(search));
#else
    for (std::intptr_t fd : g_open)
        close(static_cast<int>(fd));
    for (std::intptr_t listing : g_listings)
        closedir(reinterpret_cast<DIR*>(listing));
#endif
    g_open.clear();
    g_listings.clear();
}

// `action` through the failing calls, its call `n` failing or, with `kill`,
// ending the run there.
template <typename Action>
Outcome run_calls(int n, bool kill, const Action& action) {
    g_calls = 0;
    g_fail_at = n;
    g_kill = kill;
    g_open.clear();
    g_listings.clear();
    if (setjmp(g_killed) != 0) {
        close_what_the_run_held();
        g_fail_at = 0;
        g_kill = false;
        return Outcome::Killed;
    }
    bool ok = action(kFailing);
    g_fail_at = 0;
    g_kill = false;
    return ok ? Outcome::Succeeded : Outcome::Failed;
}

// One attempt whose call `n` fails or, with `kill`, ends the run there.
Outcome run_with_call(Scenario scenario, const char* path, int n, bool kill) {
    return run_calls(n, kill,
                     [&](const SystemCalls& calls) { return attempt(scenario, calls, path); });
}

TEST_P(FaultTable, EveryCallFailedOrKilledLeavesTheFileOldOrNewAndNoTemporaryFile) {
    Scenario scenario = GetParam();
    // Counting the calls of a run in which none fails.
    seed();
    ASSERT_EQ(run_with_call(scenario, path.c_str(), 0, false), Outcome::Succeeded);
    int total = g_calls;
    ASSERT_GT(total, 3);
    std::vector<std::string> after_clean = names_in(directory);

    for (int n = 1; n <= total; ++n) {
        for (bool kill : {false, true}) {
            seed();
            Outcome outcome = run_with_call(scenario, path.c_str(), n, kill);
            std::string bytes;
            bool present = read_bytes_of(path, bytes);
            std::string what = "call " + std::to_string(n) + " of " + std::to_string(total) +
                               (kill ? " killed the run" : " failed") + ", rkg.s is " +
                               (present ? "'" + bytes + "'" : "missing");
            if (outcome == Outcome::Succeeded) {
                EXPECT_TRUE(present && bytes == kNew) << what << ", the run succeeded";
            } else if (scenario == Scenario::InitNew) {
                // Never there empty, nor half written.
                EXPECT_TRUE(!present || bytes == kNew) << what;
            } else if (outcome == Outcome::Failed) {
                EXPECT_TRUE(present && bytes == kOld) << what << ", the run failed";
            } else {
                EXPECT_TRUE(present && (bytes == kOld || bytes == kNew)) << what;
            }
            // The next run, with every call real, succeeds and leaves nothing.
            Scenario next =
                scenario == Scenario::InitNew && present ? Scenario::LockedRun : scenario;
            ASSERT_TRUE(attempt(next, real(), path.c_str())) << what;
            EXPECT_EQ(names_in(directory), after_clean) << what << "; then the next run";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultTable, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& run) {
                             return std::string(name_of(run.param));
                         });

// Another save's temporary file, locked as a save locks its own, must
// survive a save; one whose writer is gone (nothing holds its lock) is
// removed, and so is the one name of older versions.
class Leftovers : public FaultTable {};

#ifdef _WIN32
struct HeldFile {
    HANDLE file;
    explicit HeldFile(const std::string& path) {
        file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED range = {};
        range.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
        EXPECT_TRUE(
            LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range));
    }
    ~HeldFile() { CloseHandle(file); }
};
#else
struct HeldFile {
    int fd;
    explicit HeldFile(const std::string& path) {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        struct flock range = {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(kLockOffset);
        range.l_len = 1;
        EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &range), 0);
    }
    ~HeldFile() { close(fd); }
};
#endif

// While the note says that a save took a name of its own, the save lists the
// folder for leftovers.
TEST_P(Leftovers, OnlyThoseOfEndedSavesAreRemoved) {
    seed();
    write_bytes_to(path + ".tmp-" + kTemporaryNote, "");
    write_bytes_to(path + ".tmp-1-abandoned", "half");
    write_bytes_to(path + ".tmp", "older version's");
    write_bytes_to(path + ".tmpx", "not a temporary file");
    HeldFile live(path + ".tmp-2-being-written");
    ASSERT_TRUE(attempt(GetParam(), real(), path.c_str()));
    std::vector<std::string> expected = {"rkg.s", "rkg.s.tmp-2-being-written", "rkg.s.tmp-others",
                                         "rkg.s.tmpx"};
    if (GetParam() == Scenario::LockedRun) expected.insert(expected.begin() + 1, "rkg.s.lock");
    EXPECT_EQ(names_in(directory), expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, Leftovers, ::testing::Values(Scenario::Save, Scenario::LockedRun),
                         [](const ::testing::TestParamInfo<Scenario>& run) {
                             return std::string(name_of(run.param));
                         });

// The pending file: results appended to it, and its claim by the one who
// enters them.
enum class PendingScenario {
    AppendToRecords,  // a record after those already there
    AppendToNone,     // the first record, in a file that the append makes
    Claim,            // the file moved to the name that only its claimer uses
};

const char* name_of(PendingScenario scenario) {
    switch (scenario) {
        case PendingScenario::AppendToRecords:
            return "AppendToRecords";
        case PendingScenario::AppendToNone:
            return "AppendToNone";
        case PendingScenario::Claim:
            return "Claim";
    }
    return "?";
}

void PrintTo(PendingScenario scenario, std::ostream* out) {
    *out << name_of(scenario);
}

const std::string kRecords =
    "__ultimaPuntuacion=1&__ultimoGanador=Eva&__tipoJuego=otro&__categoriaJuego=B&\n";
const std::string kRecord =
    "__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&\n";
constexpr std::uint64_t kPendingLimit = 1 << 20;

class PendingFaults : public ::testing::TestWithParam<PendingScenario> {
   protected:
    void SetUp() override {
        directory = fresh_folder();
        pending = directory + "/rkg.s.pending";
        claimed = directory + "/rkg.s.entering";
    }
    void TearDown() override { remove_folder(directory); }
    std::string before() const {
        return GetParam() == PendingScenario::AppendToNone ? "" : kRecords;
    }
    void seed() {
        empty_folder(directory);
        if (GetParam() != PendingScenario::AppendToNone) write_bytes_to(pending, kRecords);
    }
    bool act(const SystemCalls& calls) const {
        if (GetParam() == PendingScenario::Claim)
            return claim_file(calls, pending.c_str(), claimed.c_str());
        return append_record(calls, pending.c_str(), data_of(kRecord), kRecord.size(),
                             kPendingLimit, '\n') == AppendOutcome::Appended;
    }
    // What the next append or claim, with every call real, must find.
    void expect_next_works(const std::string& what) {
        std::string bytes;
        if (GetParam() != PendingScenario::Claim) {
            std::string now = read_bytes_of(pending, bytes) ? bytes : "";
            ASSERT_TRUE(act(real())) << what;
            EXPECT_TRUE(read_bytes_of(pending, bytes) && bytes == now + kRecord)
                << what << "; then the next append";
            EXPECT_EQ(names_in(directory), std::vector<std::string>{"rkg.s.pending"}) << what;
            return;
        }
        if (read_bytes_of(pending, bytes)) {
            ASSERT_TRUE(act(real())) << what;
        }
        EXPECT_TRUE(read_bytes_of(claimed, bytes) && bytes == kRecords) << what << "; then a claim";
        // A later append goes to a new file.
        ASSERT_EQ(
            append_record(pending.c_str(), data_of(kRecord), kRecord.size(), kPendingLimit, '\n'),
            AppendOutcome::Appended)
            << what;
        EXPECT_TRUE(read_bytes_of(pending, bytes) && bytes == kRecord) << what;
        EXPECT_TRUE(read_bytes_of(claimed, bytes) && bytes == kRecords) << what;
    }
    std::string directory;
    std::string pending;
    std::string claimed;
};

TEST_P(PendingFaults, EveryCallFailedOrKilledLeavesThePendingFileOldOrWithTheRecordWhole) {
    auto action = [this](const SystemCalls& calls) { return act(calls); };
    seed();
    ASSERT_EQ(run_calls(0, false, action), Outcome::Succeeded);
    int total = g_calls;
    ASSERT_GT(total, 3);
    const std::string old = before();
    for (int n = 1; n <= total; ++n) {
        for (bool kill : {false, true}) {
            seed();
            Outcome outcome = run_calls(n, kill, action);
            std::string bytes;
            std::string moved;
            bool present = read_bytes_of(pending, bytes);
            bool claim_made = read_bytes_of(claimed, moved);
            std::string what = "call " + std::to_string(n) + " of " + std::to_string(total) +
                               (kill ? " killed the run" : " failed") + ", the pending file is " +
                               (present ? "'" + bytes + "'" : "missing");
            if (GetParam() == PendingScenario::Claim) {
                bool stayed = present && bytes == kRecords && !claim_made;
                bool went = !present && claim_made && moved == kRecords;
                if (outcome == Outcome::Succeeded) {
                    EXPECT_TRUE(went) << what << ", the claim succeeded";
                } else if (outcome == Outcome::Failed) {
                    EXPECT_TRUE(stayed) << what << ", the claim failed";
                } else {
                    EXPECT_TRUE(stayed || went) << what;
                }
            } else {
                EXPECT_FALSE(claim_made) << what;
                // A file that the open made before the run ended holds no
                // record, as no file did.
                bool as_it_was = old.empty() ? !present || bytes.empty() : present && bytes == old;
                bool with_record = present && bytes == old + kRecord;
                if (outcome == Outcome::Succeeded) {
                    EXPECT_TRUE(with_record) << what << ", the append succeeded";
                } else if (outcome == Outcome::Failed) {
                    EXPECT_TRUE(as_it_was) << what << ", the append failed";
                } else {
                    EXPECT_TRUE(as_it_was || with_record) << what;
                }
            }
            expect_next_works(what);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pending, PendingFaults,
                         ::testing::Values(PendingScenario::AppendToRecords,
                                           PendingScenario::AppendToNone, PendingScenario::Claim),
                         [](const ::testing::TestParamInfo<PendingScenario>& run) {
                             return std::string(name_of(run.param));
                         });

// The history beside rkg.s: a line appended, with a rotation first, and
// the rotation that a kill cut short finished by the next append. At every
// call the old lines are whole in rkg.s.history or rkg.s.history.1, the new
// line is there whole or not at all (never for an append that failed), and
// the next append, with every call real, goes in.
enum class HistoryScenario {
    Append,          // a line after those there
    Rotate,          // the file full: moved to .1, the line in a new one
    FinishRotation,  // a kill left the new file at .next: moved in, then the line
};

const char* name_of(HistoryScenario scenario) {
    switch (scenario) {
        case HistoryScenario::Append:
            return "Append";
        case HistoryScenario::Rotate:
            return "Rotate";
        case HistoryScenario::FinishRotation:
            return "FinishRotation";
    }
    return "?";
}

void PrintTo(HistoryScenario scenario, std::ostream* out) {
    *out << name_of(scenario);
}

HistoryRecord history_line_record(std::int32_t score) {
    HistoryRecord record = history_record(HistoryChange::Result, "2026-12-21T10:15:00Z", "ranking");
    copy_name(record.result.category, kCategoryNameSize, "Facil");
    copy_name(record.result.winner, kPlayerNameSize, "Ana");
    record.result.score = score;
    record.result.outcome = InsertionOutcome::Enters;
    record.result.rank = 1;
    set_history_ranking(record, data_of(kNew), kNew.size());
    return record;
}

std::string history_text(std::int32_t score) {
    char line[kHistoryLineCapacity];
    return std::string(line, format_history_line(history_line_record(score), line, sizeof line));
}

class HistoryFaults : public ::testing::TestWithParam<HistoryScenario> {
   protected:
    void SetUp() override {
        directory = fresh_folder();
        path = directory + "/rkg.s";
        history = path + ".history";
        old = history + ".1";
        next = history + ".next";
        lines = history_text(1) + history_text(2) + history_text(3);
        line = history_text(4);
        // Three lines fill it: the next one rotates, two new ones do not.
        limit = GetParam() == HistoryScenario::Append ? kPendingLimit : lines.size();
    }
    void TearDown() override { remove_folder(directory); }
    void seed() {
        empty_folder(directory);
        write_bytes_to(path, kNew);
        if (GetParam() == HistoryScenario::FinishRotation) {
            write_bytes_to(old, lines);
            write_bytes_to(next, "");
        } else {
            write_bytes_to(history, lines);
            write_bytes_to(old, "older\n");
        }
    }
    bool act(const SystemCalls& calls) const {
        return append_history_line(calls, path.c_str(), history_line_record(4), limit).outcome ==
               HistoryOutcome::Appended;
    }
    std::string directory, path, history, old, next, lines, line;
    std::uint64_t limit = 0;
};

TEST_P(HistoryFaults, EveryCallFailedOrKilledLosesNoOldLineAndWritesTheNewOneWholeOrNot) {
    auto action = [this](const SystemCalls& calls) { return act(calls); };
    seed();
    ASSERT_EQ(run_calls(0, false, action), Outcome::Succeeded);
    int total = g_calls;
    ASSERT_GT(total, 3);
    const std::string missing = "(missing)";
    auto text_of = [&](const std::string& name) {
        std::string bytes;
        return read_bytes_of(name, bytes) ? bytes : missing;
    };
    bool appending = GetParam() == HistoryScenario::Append;
    for (int n = 1; n <= total; ++n) {
        for (bool kill : {false, true}) {
            seed();
            Outcome outcome = run_calls(n, kill, action);
            std::string h = text_of(history);
            std::string o = text_of(old);
            std::string x = text_of(next);
            std::string what = "call " + std::to_string(n) + " of " + std::to_string(total) +
                               (kill ? " killed the append" : " failed") + "; history '" + h +
                               "', .1 '" + o + "', .next '" + x + "'";
            bool done = appending ? h == lines + line && o == "older\n" : h == line && o == lines;
            bool undone = appending ? h == lines && o == "older\n"
                                    : (h == lines && (o == "older\n" || o == missing)) ||
                                          (o == lines && (h == missing || h == "") &&
                                           (x == "" || x == missing));
            if (outcome == Outcome::Succeeded) {
                EXPECT_TRUE(done) << what << ", the append succeeded";
            } else if (outcome == Outcome::Failed) {
                EXPECT_TRUE(undone) << what << ", the append failed";
            } else {
                EXPECT_TRUE(done || undone) << what;
            }
            // The next append goes in: the keeping never stops by itself.
            std::string before = h == missing || (!appending && h == lines) ? "" : h;
            ASSERT_TRUE(act(real())) << what;
            EXPECT_EQ(text_of(history), before + line) << what << "; then the next append";
            EXPECT_EQ(text_of(old), appending ? "older\n" : lines) << what;
            EXPECT_EQ(text_of(next), missing) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(History, HistoryFaults,
                         ::testing::Values(HistoryScenario::Append, HistoryScenario::Rotate,
                                           HistoryScenario::FinishRotation),
                         [](const ::testing::TestParamInfo<HistoryScenario>& run) {
                             return std::string(name_of(run.param));
                         });

// Each system's table is filled member by member: none may be left out.
TEST(SystemCallTable, EveryCallIsFilled) {
    using Slot = void (*)();
    static_assert(sizeof(SystemCalls) % sizeof(Slot) == 0, "the table holds only calls");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&system_calls());
    for (std::size_t at = 0; at < sizeof(SystemCalls); at += sizeof(Slot)) {
        Slot slot = nullptr;
        std::memcpy(&slot, bytes + at, sizeof slot);
        EXPECT_NE(slot, nullptr) << "the call at byte " << at;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Where a save looks for leftovers: by name at the fixed temporary file and
// the one name of older versions, and through a listing of the folder only
// while the note says that a save may have taken a name of its own. The
// listings are counted through the table.
namespace {

int g_listings_made = 0;

SystemCalls counting_calls() {
    SystemCalls calls = real();
#ifdef _WIN32
    calls.find_first_file = [](const wchar_t* pattern, WIN32_FIND_DATAW* found) {
        ++g_listings_made;
        return real().find_first_file(pattern, found);
    };
#else
    calls.opendir = [](const char* name) {
        ++g_listings_made;
        return real().opendir(name);
    };
#endif
    return calls;
}

// A live save that took a name of its own holds the note, shared.
#ifdef _WIN32
struct HeldNote {
    HANDLE file;
    explicit HeldNote(const std::string& path) {
        file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED range = {};
        range.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
        EXPECT_TRUE(LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range));
    }
    ~HeldNote() { CloseHandle(file); }
};
#else
struct HeldNote {
    int fd;
    explicit HeldNote(const std::string& path) {
        fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        struct flock range = {};
        range.l_type = F_RDLCK;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(kLockOffset);
        range.l_len = 1;
        EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &range), 0);
    }
    ~HeldNote() { close(fd); }
};
#endif

class TemporaryNames : public FaultTable {
   protected:
    // One save through the counting table; the listings it made.
    int save_listing() {
        static const SystemCalls calls = counting_calls();
        g_listings_made = 0;
        EXPECT_TRUE(attempt(GetParam(), calls, path.c_str()));
        std::string bytes;
        EXPECT_TRUE(read_bytes_of(path, bytes) && bytes == kNew);
        return g_listings_made;
    }
    // The folder's names: rkg.s, the lock file where a run made it, `others`.
    std::vector<std::string> expected(std::vector<std::string> others) const {
        others.push_back("rkg.s");
        if (GetParam() == Scenario::LockedRun) others.push_back("rkg.s.lock");
        std::sort(others.begin(), others.end());
        return others;
    }
    std::string fixed() const { return path + ".tmp-" + kFixedTemporary; }
    std::string note() const { return path + ".tmp-" + kTemporaryNote; }
};

TEST_P(TemporaryNames, ACrowdedFolderIsNeverListed) {
    seed();
    std::vector<std::string> others = {"rkg.s.tmpx", "rkg.s.bak"};
    for (int i = 0; i < 40; ++i)
        others.push_back("asset" + std::to_string(i));
    for (const std::string& name : others)
        write_bytes_to(directory + "/" + name, "x");
    EXPECT_EQ(save_listing(), 0);
    EXPECT_EQ(save_listing(), 0);
    EXPECT_EQ(names_in(directory), expected(others));
}

// A killed save's file at the fixed name, or older versions' one name, is
// found by name alone.
TEST_P(TemporaryNames, KilledSavesAtKnownNamesGoWithoutAListing) {
    seed();
    write_bytes_to(fixed(), "half");
    write_bytes_to(path + ".tmp", "older version's");
    EXPECT_EQ(save_listing(), 0);
    EXPECT_EQ(names_in(directory), expected({}));
}

// While another save holds the fixed name, a save takes its own name under
// the note; the next save after that one ended lists the folder once, and
// then never again.
TEST_P(TemporaryNames, ASaveBesideALiveOneLeavesTheNoteForOneListing) {
    seed();
    {
        HeldFile live(fixed());
        EXPECT_EQ(save_listing(), 0);
        EXPECT_EQ(names_in(directory), expected({"rkg.s.tmp-" + std::string(kFixedTemporary),
                                                 "rkg.s.tmp-" + std::string(kTemporaryNote)}));
    }
    EXPECT_EQ(save_listing(), 1);
    EXPECT_EQ(names_in(directory), expected({}));
    EXPECT_EQ(save_listing(), 0);
}

// With the note there, every abandoned file is removed, and the note stays
// as long as anything is left that is not proved abandoned, or a save with
// a name of its own holds it.
TEST_P(TemporaryNames, TheNoteStaysWhileAnyTemporaryFileMayLive) {
    seed();
    write_bytes_to(note(), "");
    write_bytes_to(path + ".tmp-1-abandoned", "half");
    {
        HeldFile live(path + ".tmp-2-being-written");
        EXPECT_EQ(save_listing(), 1);
        EXPECT_EQ(names_in(directory), expected({"rkg.s.tmp-2-being-written",
                                                 "rkg.s.tmp-" + std::string(kTemporaryNote)}));
    }
    {
        HeldNote holder(note());
        EXPECT_EQ(save_listing(), 1);
        EXPECT_EQ(names_in(directory), expected({"rkg.s.tmp-" + std::string(kTemporaryNote)}));
    }
    EXPECT_EQ(save_listing(), 1);
    EXPECT_EQ(names_in(directory), expected({}));
    EXPECT_EQ(save_listing(), 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, TemporaryNames,
                         ::testing::Values(Scenario::Save, Scenario::LockedRun),
                         [](const ::testing::TestParamInfo<Scenario>& run) {
                             return std::string(name_of(run.param));
                         });

}  // namespace
