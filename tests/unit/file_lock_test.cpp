// The file lock: two holders exclude each other whatever stands at the lock
// file's name, the states a lock goes through, the save's part in it, where
// the lock file goes, and the pending file's lock, which is the run's.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_append.h"
#include "platform/system_calls.h"
#include "platform/target_path.h"
#include "test_support.h"

#ifdef _WIN32
#include <direct.h>
#include <windows.h>

#include <cwchar>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f != nullptr) std::fclose(f);
    return f != nullptr;
}

class LockTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // ctest runs each test in its own process, side by side: files each.
        name = std::string("lock_test_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tmp";
        lock_name = name + kLockSuffix;
        path = name.c_str();
        remove_all();
        std::FILE* f = std::fopen(path, "wb");
        std::fputs("ranking", f);
        std::fclose(f);
    }
    void TearDown() override { remove_all(); }
    void remove_all() {
        std::remove(path);
        std::remove(lock_name.c_str());
        remove_directory(lock_name);
    }
    std::string name;
    std::string lock_name;
    const char* path = nullptr;
};

TEST_F(LockTest, SecondHolderWaitsUntilTheFirstLetsGo) {
    FileLock first;
    FileLock second;
    OpenFailure failure;
    ASSERT_TRUE(file_lock_open(first, path, failure));
    EXPECT_EQ(first.state, LockState::LockFileOpen);
    ASSERT_EQ(file_lock_try(first), LockTry::Taken);
    ASSERT_TRUE(file_lock_open(second, path, failure));
    EXPECT_EQ(file_lock_try(second), LockTry::Busy);
    file_lock_close(first);
    EXPECT_EQ(file_lock_try(second), LockTry::Taken);
    file_lock_close(second);
    // Removing it would race with the next holder.
    EXPECT_TRUE(exists(lock_name));
}

TEST_F(LockTest, NoRegularFileGetsNoLockFile) {
    struct Case {
        const char* path;
        OpenFailure failure;
    };
    std::vector<Case> cases = {
        {"lock_test_missing.tmp", OpenFailure::Missing},
        {"no such folder/rkg.s", OpenFailure::Missing},
        {".", OpenFailure::NotRegular},
    };
#ifndef _WIN32
    cases.push_back({"/dev/null", OpenFailure::NotRegular});
#endif
    for (const Case& c : cases) {
        FileLock lock;
        OpenFailure failure = OpenFailure::None;
        EXPECT_FALSE(file_lock_open(lock, c.path, failure)) << c.path;
        EXPECT_EQ(failure, c.failure) << c.path;
        EXPECT_FALSE(exists(std::string(c.path) + kLockSuffix)) << c.path;
    }
}

// A lock file that cannot be made (here a folder holds its name): the file
// itself is locked, which must still exclude, and must not bar reading it.
TEST_F(LockTest, FileItselfIsLockedWhereNoLockFileCanBeMade) {
    make_directory(lock_name);
    FileLock first;
    FileLock second;
    OpenFailure failure;
    ASSERT_TRUE(file_lock_open(first, path, failure));
    EXPECT_EQ(first.state, LockState::FileAlone);
    ASSERT_EQ(file_lock_try(first), LockTry::Taken);
    ASSERT_TRUE(file_lock_open(second, path, failure));
    EXPECT_EQ(file_lock_try(second), LockTry::Busy);

    auto reader = std::make_unique<TextReader>();
    ASSERT_TRUE(text_reader_open(*reader, path));
    std::string read;
    for (int c = text_get(*reader); c != kEndOfStream; c = text_get(*reader))
        read.push_back(static_cast<char>(c));
    EXPECT_EQ(read, "ranking");
    EXPECT_FALSE(text_reader_failed(*reader));
    text_reader_close(*reader);

    file_lock_close(first);
    EXPECT_EQ(file_lock_try(second), LockTry::Taken);
    file_lock_close(second);
}

// A holder that could open no lock file and one that could must still
// exclude each other: both need the file itself, one exclusively.
TEST_F(LockTest, HolderOfTheFileItselfAndHolderOfTheLockFileExcludeEachOther) {
    make_directory(lock_name);
    FileLock without_lock_file;
    FileLock with_lock_file;
    OpenFailure failure;
    ASSERT_TRUE(file_lock_open(without_lock_file, path, failure));
    ASSERT_EQ(without_lock_file.state, LockState::FileAlone);
    ASSERT_EQ(file_lock_try(without_lock_file), LockTry::Taken);
    remove_directory(lock_name);
    ASSERT_TRUE(file_lock_open(with_lock_file, path, failure));
    ASSERT_EQ(with_lock_file.state, LockState::LockFileOpen);
    EXPECT_EQ(file_lock_try(with_lock_file), LockTry::Busy);
    // Its lock file part is kept for the next try.
    EXPECT_EQ(with_lock_file.state, LockState::LockFileTaken);
    file_lock_close(without_lock_file);
    EXPECT_EQ(file_lock_try(with_lock_file), LockTry::Taken);
#ifndef _WIN32
    // And the other way round: the lock file gives way to a directory while
    // its holder works (Windows keeps a name that is open).
    std::remove(lock_name.c_str());
    make_directory(lock_name);
    ASSERT_TRUE(file_lock_open(without_lock_file, path, failure));
    ASSERT_EQ(without_lock_file.state, LockState::FileAlone);
    EXPECT_EQ(file_lock_try(without_lock_file), LockTry::Busy);
    file_lock_close(with_lock_file);
    EXPECT_EQ(file_lock_try(without_lock_file), LockTry::Taken);
    file_lock_close(without_lock_file);
#endif
    file_lock_close(with_lock_file);
}

#ifndef _WIN32
// Under umask 077 the first run would make a lock file that nobody else may
// open: it gets the file's permission bits instead.
TEST_F(LockTest, NewLockFileTakesTheFilesPermissionBits) {
    ASSERT_EQ(chmod(path, 0664), 0);
    mode_t old_mask = umask(077);
    FileLock lock;
    OpenFailure failure;
    bool opened = file_lock_open(lock, path, failure);
    umask(old_mask);
    ASSERT_TRUE(opened);
    file_lock_close(lock);
    struct stat info;
    ASSERT_EQ(stat(lock_name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
}
#endif

// Calls that refuse to open a lock file for writing, as for a user who may
// only read it (the tests may run as a user whom no permission bit stops).
const SystemCalls& real() {
    return system_calls();
}

#ifdef _WIN32
bool is_lock_file(const wchar_t* path) {
    std::size_t length = std::wcslen(path);
    return length > 5 && std::wcscmp(path + length - 5, L".lock") == 0;
}

SystemCalls read_only_lock_file_calls() {
    SystemCalls calls = real();
    calls.create_file = [](const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                           DWORD attributes) -> HANDLE {
        if (is_lock_file(path) && (access & GENERIC_WRITE) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return real().create_file(path, access, share, disposition, attributes);
    };
    return calls;
}
#else
bool is_lock_file(const char* path) {
    std::size_t length = std::strlen(path);
    return length > 5 && std::strcmp(path + length - 5, ".lock") == 0;
}

SystemCalls read_only_lock_file_calls() {
    SystemCalls calls = real();
    calls.open = [](const char* path, int flags, mode_t mode) -> int {
        // An existing file still says so to O_EXCL first.
        if (is_lock_file(path) && (flags & O_EXCL) == 0 && (flags & O_ACCMODE) != O_RDONLY) {
            errno = EACCES;
            return -1;
        }
        return real().open(path, flags, mode);
    };
    return calls;
}
#endif

const SystemCalls kReadOnlyLockFile = read_only_lock_file_calls();

enum class AtLockFile { Nothing, Directory, ReadOnlyFile };

struct StateCase {
    const char* name;
    AtLockFile at_lock_file;
    LockState opened;
    LockState held;
};

// Each way a lock can open goes through its states, and excludes a second
// holder that opens the lock file for writing whenever it can.
TEST_F(LockTest, EachWayOfOpeningGoesThroughItsStates) {
    const StateCase kCases[] = {
        {"no lock file yet", AtLockFile::Nothing, LockState::LockFileOpen,
         LockState::HeldWithLockFile},
        {"a directory at its name", AtLockFile::Directory, LockState::FileAlone,
         LockState::HeldFileAlone},
#ifdef _WIN32
        {"a lock file for reading alone", AtLockFile::ReadOnlyFile, LockState::LockFileOpen,
         LockState::HeldWithLockFile},
#else
        {"a lock file for reading alone", AtLockFile::ReadOnlyFile, LockState::LockFileOpenReadOnly,
         LockState::HeldWithLockFile},
#endif
    };
    for (const StateCase& c : kCases) {
        remove_all();
        std::FILE* f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        if (c.at_lock_file == AtLockFile::Directory) make_directory(lock_name);
        if (c.at_lock_file == AtLockFile::ReadOnlyFile)
            std::fclose(std::fopen(lock_name.c_str(), "wb"));
        const SystemCalls& calls =
            c.at_lock_file == AtLockFile::ReadOnlyFile ? kReadOnlyLockFile : real();

        FileLock lock = closed_file_lock();
        EXPECT_EQ(lock.state, LockState::Closed) << c.name;
        EXPECT_EQ(file_lock_try(lock), LockTry::Failed) << c.name;
        OpenFailure failure;
        ASSERT_TRUE(file_lock_open(calls, lock, path, failure)) << c.name;
        EXPECT_EQ(lock.state, c.opened) << c.name;
        ASSERT_EQ(file_lock_try(lock), LockTry::Taken) << c.name;
        EXPECT_EQ(lock.state, c.held) << c.name;
        EXPECT_NE(lock.file_handle, -1) << c.name;
        EXPECT_EQ(file_lock_try(lock), LockTry::Taken) << c.name << ": taken again";

        FileLock other;
        ASSERT_TRUE(file_lock_open(other, path, failure)) << c.name;
        EXPECT_EQ(file_lock_try(other), LockTry::Busy) << c.name;
        file_lock_close(lock);
        EXPECT_EQ(lock.state, LockState::Closed) << c.name;
        EXPECT_EQ(lock.handle, -1) << c.name;
        EXPECT_EQ(file_lock_try(other), LockTry::Taken) << c.name << ": after the close";
        file_lock_close(other);
    }
}

// Two holders that may only read the lock file exclude each other too.
TEST_F(LockTest, HoldersOfALockFileForReadingAloneExcludeEachOther) {
    std::fclose(std::fopen(lock_name.c_str(), "wb"));
    FileLock first;
    FileLock second;
    OpenFailure failure;
    ASSERT_TRUE(file_lock_open(kReadOnlyLockFile, first, path, failure));
    ASSERT_EQ(file_lock_try(first), LockTry::Taken);
    ASSERT_TRUE(file_lock_open(kReadOnlyLockFile, second, path, failure));
    EXPECT_EQ(file_lock_try(second), LockTry::Busy);
    file_lock_close(first);
    EXPECT_EQ(file_lock_try(second), LockTry::Taken);
    file_lock_close(second);
}

// The save's part: the file must still be the one locked, and on Windows
// the file itself is let go before the move, which a handle on it bars,
// or, held alone, kept and rewritten in place.
TEST_F(LockTest, SaveMovesOverTheFileOnlyWhereNoHandleBarsIt) {
#ifdef _WIN32
    const bool kHandleBarsMove = true;
#else
    const bool kHandleBarsMove = false;
#endif
    for (bool with_lock_file : {true, false}) {
        remove_directory(lock_name);
        std::remove(lock_name.c_str());
        if (!with_lock_file) make_directory(lock_name);
        FileLock lock;
        OpenFailure failure;
        ASSERT_TRUE(file_lock_open(lock, path, failure));
        ASSERT_EQ(file_lock_try(lock), LockTry::Taken);
        EXPECT_EQ(file_lock_keeps_file(lock), kHandleBarsMove && !with_lock_file) << with_lock_file;
        EXPECT_TRUE(file_lock_ready_to_move(lock)) << with_lock_file;
        EXPECT_EQ(lock.file_handle == -1, kHandleBarsMove) << with_lock_file;
        EXPECT_TRUE(file_lock_still_on_file(lock)) << with_lock_file;
        file_lock_close(lock);
    }
#ifndef _WIN32
    // A file moved over it outside the lock is found, and nothing moves.
    remove_directory(lock_name);
    FileLock lock;
    OpenFailure failure;
    ASSERT_TRUE(file_lock_open(lock, path, failure));
    ASSERT_EQ(file_lock_try(lock), LockTry::Taken);
    std::string other = name + ".other";
    std::fclose(std::fopen(other.c_str(), "wb"));
    ASSERT_EQ(std::rename(other.c_str(), path), 0);
    EXPECT_FALSE(file_lock_still_on_file(lock));
    EXPECT_FALSE(file_lock_ready_to_move(lock));
    file_lock_close(lock);
#endif
}

TEST(PathBesideTarget, NamedAfterThePathInTheTargetsFolder) {
    char out[kPathCapacity];
    ASSERT_TRUE(path_beside_target("rkg.s", ".lock", out));
    EXPECT_STREQ(out, "rkg.s.lock");
    ASSERT_TRUE(path_beside_target("game/rkg.s", ".tmp", out));
    EXPECT_STREQ(out, "game/rkg.s.tmp");
    std::string too_long(kPathCapacity - 3, 'x');
    EXPECT_FALSE(path_beside_target(too_long.c_str(), ".lock", out));
}

#ifndef _WIN32
TEST(PathBesideTarget, LinkSharesWhatGoesBesideItsTarget) {
    const char* folder = "beside_target_store.tmp";
    const char* link = "beside_target_link.tmp";
    std::string target = std::string(folder) + "/ranking";
    mkdir(folder, 0700);
    std::fclose(std::fopen(target.c_str(), "wb"));
    std::remove(link);
    ASSERT_EQ(symlink(target.c_str(), link), 0);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(folder, resolved), nullptr);

    char out[kPathCapacity];
    ASSERT_TRUE(path_beside_target(link, ".lock", out));
    EXPECT_EQ(std::string(out), std::string(resolved) + "/" + link + ".lock");
    ASSERT_TRUE(target_of(link, out));
    EXPECT_EQ(std::string(out), std::string(resolved) + "/ranking");

    std::remove(link);
    std::remove(target.c_str());
    rmdir(folder);
}

TEST(DirectoryOf, IsWhatOpenTakesForTheFoldersOfAPath) {
    struct Case {
        const char* path;
        const char* directory;
        std::size_t length;
    };
    const Case kCases[] = {
        {"rkg.s", ".", 0},    {"game/rkg.s", "game", 5},
        {"/rkg.s", "/", 1},   {"/home/ana/game/rkg.s", "/home/ana/game", 15},
        {"game/", "game", 5},
    };
    for (const Case& c : kCases) {
        char out[kPathCapacity];
        EXPECT_EQ(directory_length(c.path), c.length) << c.path;
        ASSERT_TRUE(directory_of(c.path, out)) << c.path;
        EXPECT_STREQ(out, c.directory) << c.path;
    }
    std::string too_long = std::string(kPathCapacity, 'x') + "/rkg.s";
    char out[kPathCapacity];
    EXPECT_FALSE(directory_of(too_long.c_str(), out));
}
#endif

// The pending file's lock is the run's far byte, which the locks of the
// other build under Wine meet: while an append writes, and while a claim
// moves the file, a second look at that byte, from another handle, finds
// it held (by a write lock for the append, which excludes other appends).
std::string g_pending;
int g_probes = 0;
bool g_shared_refused = false;
bool g_exclusive_refused = false;

#ifdef _WIN32
// True when an exclusive (or a shared) lock of the far byte is refused.
bool far_byte_refused(bool exclusive) {
    HANDLE probe = CreateFileA(g_pending.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED range = {};
    range.Offset = static_cast<DWORD>(kLockOffset & 0xffffffff);
    range.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    bool refused = !LockFileEx(probe, flags, 0, 1, 0, &range);
    if (!refused) UnlockFileEx(probe, 0, 1, 0, &range);
    CloseHandle(probe);
    return refused;
}
#else
// True when a record lock of the far byte, the kind that Wine takes for a
// Windows program, would be refused: asked with F_GETLK, which meets open
// file description locks also within one process.
bool far_byte_refused(bool exclusive) {
    int probe = open(g_pending.c_str(), O_RDWR);
    if (probe < 0) return false;
    struct flock range = {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(kLockOffset);
    range.l_len = 1;
    bool refused = fcntl(probe, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    close(probe);
    return refused;
}
#endif

void probe() {
    ++g_probes;
    g_shared_refused = far_byte_refused(false);
    g_exclusive_refused = far_byte_refused(true);
}

SystemCalls probing_calls() {
    SystemCalls calls = real();
#ifdef _WIN32
    calls.write_file = [](HANDLE file, const void* data, DWORD size, DWORD* written) -> BOOL {
        probe();
        return real().write_file(file, data, size, written);
    };
    calls.move_file = [](const wchar_t* from, const wchar_t* to, DWORD flags) -> BOOL {
        probe();
        return real().move_file(from, to, flags);
    };
#else
    calls.write = [](int fd, const void* data, size_t size) -> ssize_t {
        probe();
        return real().write(fd, data, size);
    };
    calls.rename = [](const char* from, const char* to) -> int {
        probe();
        return real().rename(from, to);
    };
#endif
    return calls;
}

const SystemCalls kProbing = probing_calls();

class PendingFileLock : public ::testing::Test {
   protected:
    void SetUp() override {
        g_pending = test_file_name("pending");
        claimed = test_file_name("claimed");
        std::remove(g_pending.c_str());
        std::remove(claimed.c_str());
        g_probes = 0;
        g_shared_refused = false;
        g_exclusive_refused = false;
    }
    void TearDown() override {
        std::remove(g_pending.c_str());
        std::remove(claimed.c_str());
    }
    std::string claimed;
};

TEST_F(PendingFileLock, AnAppendHoldsTheRunsFarByteExclusively) {
    const std::string record = "one record\n";
    for (int round = 0; round < 2; ++round) {
        g_probes = 0;
        ASSERT_EQ(append_record(kProbing, g_pending.c_str(),
                                reinterpret_cast<const unsigned char*>(record.data()),
                                record.size(), 1000, '\n'),
                  AppendOutcome::Appended)
            << round;
        EXPECT_EQ(g_probes, 1) << round;
        EXPECT_TRUE(g_shared_refused) << round << (round == 0 ? ": a new file" : "");
        EXPECT_TRUE(g_exclusive_refused) << round;
    }
    // Once it is over, nothing is held.
    EXPECT_FALSE(far_byte_refused(true));
}

TEST_F(PendingFileLock, AClaimHoldsTheRunsFarByteWhileItMovesTheFile) {
    std::FILE* f = std::fopen(g_pending.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("one record\n", f);
    std::fclose(f);
    ASSERT_TRUE(claim_file(kProbing, g_pending.c_str(), claimed.c_str()));
    EXPECT_EQ(g_probes, 1);
    // An append, which needs it exclusively, waits.
    EXPECT_TRUE(g_exclusive_refused);
    EXPECT_FALSE(exists(g_pending));
    EXPECT_TRUE(exists(claimed));
}

}  // namespace
