// The wait for the run's lock: taken at once when free, given up after the
// limit, taken when let go meanwhile. The lock itself is file_lock_test's.
#include "app/run_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_lock.h"

namespace {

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

class RunLockTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // ctest runs each test in its own process, side by side: files each.
        name = std::string("run_lock_test_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tmp";
        path = name.c_str();
        remove_all();
        std::FILE* f = std::fopen(path, "wb");
        std::fputs("ranking", f);
        std::fclose(f);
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
        remove_all();
    }
    void remove_all() {
        std::remove(path);
        std::remove((name + kLockSuffix).c_str());
    }
    std::string name;
    const char* path = nullptr;
    FileLock holder = closed_file_lock();
};

TEST_F(RunLockTest, FreeLockIsTakenWithoutWaiting) {
    FileLock lock;
    OpenFailure failure;
    ASSERT_TRUE(take_run_lock(lock, path, kFakeClock, failure));
    EXPECT_EQ(lock.state, LockState::HeldWithLockFile);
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
