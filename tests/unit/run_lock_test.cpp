#include "app/run_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "platform/target_path.h"
#include "test_support.h"

#ifdef _WIN32
#include <direct.h>
#else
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

void make_directory(const std::string& path) {
#ifdef _WIN32
    _mkdir(path.c_str());
#else
    mkdir(path.c_str(), 0700);
#endif
}

void remove_directory(const std::string& path) {
#ifdef _WIN32
    _rmdir(path.c_str());
#else
    rmdir(path.c_str());
#endif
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
    EXPECT_TRUE(first.on_lock_file);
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
    EXPECT_FALSE(first.on_lock_file);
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
    ASSERT_FALSE(without_lock_file.on_lock_file);
    ASSERT_EQ(file_lock_try(without_lock_file), LockTry::Taken);
    remove_directory(lock_name);
    ASSERT_TRUE(file_lock_open(with_lock_file, path, failure));
    ASSERT_TRUE(with_lock_file.on_lock_file);
    EXPECT_EQ(file_lock_try(with_lock_file), LockTry::Busy);
    file_lock_close(without_lock_file);
    EXPECT_EQ(file_lock_try(with_lock_file), LockTry::Taken);
#ifndef _WIN32
    // And the other way round: the lock file gives way to a directory while
    // its holder works (Windows keeps a name that is open).
    std::remove(lock_name.c_str());
    make_directory(lock_name);
    ASSERT_TRUE(file_lock_open(without_lock_file, path, failure));
    ASSERT_FALSE(without_lock_file.on_lock_file);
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
#endif

// The wait's clock: time moves only when the wait sleeps. A holder can be
// let go after a given number of pauses.
std::int64_t g_now = 0;
int g_clock_reads = 0;
std::vector<int> g_pauses;
FileLock* g_holder = nullptr;
std::size_t g_release_after = 0;

std::int64_t fake_now() {
    ++g_clock_reads;
    return g_now;
}

void fake_sleep(int milliseconds) {
    g_pauses.push_back(milliseconds);
    g_now += milliseconds;
    if (g_holder != nullptr && g_pauses.size() == g_release_after) file_lock_close(*g_holder);
}

const WaitClock kFakeClock = {fake_now, fake_sleep};

class RunLockTest : public LockTest {
   protected:
    void SetUp() override {
        LockTest::SetUp();
        g_now = 5000;
        g_clock_reads = 0;
        g_pauses.clear();
        g_holder = nullptr;
        g_release_after = 0;
    }
    void hold() {
        OpenFailure failure;
        ASSERT_TRUE(file_lock_open(holder, path, failure));
        ASSERT_EQ(file_lock_try(holder), LockTry::Taken);
    }
    void TearDown() override {
        file_lock_close(holder);
        LockTest::TearDown();
    }
    FileLock holder = closed_file_lock();
};

TEST_F(RunLockTest, FreeLockIsTakenWithoutWaiting) {
    FileLock lock;
    OpenFailure failure;
    ASSERT_TRUE(take_run_lock(lock, path, kFakeClock, failure));
    EXPECT_TRUE(lock.held);
    EXPECT_EQ(g_clock_reads, 0);
    EXPECT_TRUE(g_pauses.empty());
    file_lock_close(lock);
}

TEST_F(RunLockTest, HeldLockIsGivenUpAfterTheLimit) {
    hold();
    FileLock lock;
    OpenFailure failure;
    EXPECT_FALSE(take_run_lock(lock, path, kFakeClock, failure));
    EXPECT_EQ(lock.handle, -1);
    ASSERT_GE(g_pauses.size(), 5u);
    // Pauses double from the first up to the longest, then stay there.
    EXPECT_EQ(g_pauses[0], kLockFirstPauseMilliseconds);
    EXPECT_EQ(g_pauses[1], 2 * kLockFirstPauseMilliseconds);
    EXPECT_EQ(g_pauses.back(), kLockLongestPauseMilliseconds);
    EXPECT_GE(g_now - 5000, kLockWaitMilliseconds);
    EXPECT_LT(g_now - 5000, kLockWaitMilliseconds + kLockLongestPauseMilliseconds);
}

TEST_F(RunLockTest, LockReleasedDuringTheWaitIsTaken) {
    hold();
    g_holder = &holder;
    g_release_after = 7;
    FileLock lock;
    OpenFailure failure;
    ASSERT_TRUE(take_run_lock(lock, path, kFakeClock, failure));
    EXPECT_EQ(g_pauses.size(), 7u);
    file_lock_close(lock);
}

TEST_F(RunLockTest, MissingFileFailsAtOnce) {
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    EXPECT_FALSE(take_run_lock(lock, "lock_test_missing.tmp", kFakeClock, failure));
    EXPECT_EQ(failure, OpenFailure::Missing);
    EXPECT_TRUE(g_pauses.empty());
}

}  // namespace
