#include "textfiles/game_result_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "test_support.h"

namespace {

// A clock that moves one second each time it is read.
std::int64_t g_now = 0;
int g_reads = 0;
const char* g_appear_path = nullptr;
int g_appear_at_read = -1;

std::int64_t ticking_clock() {
    ++g_reads;
    if (g_reads == g_appear_at_read && g_appear_path != nullptr) {
        std::FILE* f = std::fopen(g_appear_path, "wb");
        std::fclose(f);
    }
    return g_now++;
}

class RetryTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // ctest runs each test in its own process, side by side: one file each.
        path_text = std::string("retry_test_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tmp";
        path = path_text.c_str();
        g_now = 1000;
        g_reads = 0;
        g_appear_path = nullptr;
        g_appear_at_read = -1;
        std::remove(path);
    }
    void TearDown() override { std::remove(path); }
    std::string path_text;
    const char* path = nullptr;
    std::unique_ptr<TextReader> reader = std::make_unique<TextReader>();
};

// A clock that reads 1000, 1001, is then set back to 400 and ticks on.
std::int64_t clock_set_back() {
    ++g_reads;
    return g_reads <= 2 ? 999 + g_reads : 400 + (g_reads - 3);
}

TEST_F(RetryTest, ClockSetBackDoesNotStretchThePause) {
    EXPECT_FALSE(open_with_retries(*reader, path, clock_set_back));
    // Two pauses counted from the new reading, not a wait for 1002 to come back.
    EXPECT_LT(g_reads, 20);
}

TEST_F(RetryTest, MissingFileGivesUpAfterTwoFullPauses) {
    EXPECT_FALSE(open_with_retries(*reader, path, ticking_clock));
    // Each pause lasts until the clock reads two more than at its start.
    EXPECT_GE(g_now - 1000, 2 * kRetryPauseSeconds);
    EXPECT_LE(g_now - 1000, 2 * (kRetryPauseSeconds + 1));
}

TEST_F(RetryTest, PresentFileOpensWithoutReadingTheClock) {
    std::fclose(std::fopen(path, "wb"));
    EXPECT_TRUE(open_with_retries(*reader, path, ticking_clock));
    EXPECT_EQ(g_reads, 0);
    text_reader_close(*reader);
}

TEST_F(RetryTest, FileAppearingDuringFirstPauseIsOpenedAfterIt) {
    g_appear_path = path;
    g_appear_at_read = 1;  // as soon as the first pause starts
    EXPECT_TRUE(open_with_retries(*reader, path, ticking_clock));
    // The pause ran to its end, and there was no second one.
    EXPECT_GE(g_now - 1000, kRetryPauseSeconds);
    EXPECT_LE(g_now - 1000, kRetryPauseSeconds + 1);
    text_reader_close(*reader);
}

TEST_F(RetryTest, FileAppearingDuringSecondPauseIsOpened) {
    g_appear_path = path;
    g_appear_at_read = 5;
    EXPECT_TRUE(open_with_retries(*reader, path, ticking_clock));
    EXPECT_GE(g_now - 1000, 2 * kRetryPauseSeconds);
    text_reader_close(*reader);
}

TEST_F(RetryTest, NeverOpenedFileIsRefusedAsMissing) {
    TraceCapture trace;
    LoadRefusal refusal;
    EXPECT_FALSE(
        load_game_result(path, test_state().result, trace.writer(), refusal, ticking_clock));
    EXPECT_EQ(refusal.field, Field::File);
    EXPECT_EQ(refusal.reason, RefusalReason::FileMissing);
}

TEST(PauseSeconds, EndsOnceTheClockReadsTheSecondsMore) {
    for (std::int64_t seconds : {0, 1, 2, 5}) {
        g_now = 1000;
        g_reads = 0;
        pause_seconds(ticking_clock, seconds);
        // The start, then one read a second up to the end.
        EXPECT_EQ(g_reads, seconds + 1) << seconds;
    }
}

// The lock's wait: a clock that moves only when the wait sleeps.
std::int64_t g_wait_now = 0;
int g_wait_reads = 0;
std::vector<int> g_slept;

std::int64_t wait_now() {
    ++g_wait_reads;
    return g_wait_now;
}

void wait_sleep(int milliseconds) {
    g_slept.push_back(milliseconds);
    g_wait_now += milliseconds;
}

TEST(Backoff, PausesDoubleUpToTheLongestUntilTheLimit) {
    struct Case {
        std::int64_t limit;
        int first;
        int longest;
        std::vector<int> pauses;
    };
    const Case kCases[] = {
        {0, 1, 16, {}},
        {1, 1, 16, {1}},
        {20, 1, 16, {1, 2, 4, 8, 16}},
        {40, 3, 10, {3, 6, 10, 10, 10, 10}},
        {100, 7, 15, {7, 14, 15, 15, 15, 15, 15, 15}},
    };
    for (const Case& c : kCases) {
        g_wait_now = 5000;
        g_wait_reads = 0;
        g_slept.clear();
        Backoff wait = start_backoff({wait_now, wait_sleep}, c.limit, c.first, c.longest);
        int pauses = 0;
        while (backoff_pause(wait))
            ++pauses;
        EXPECT_EQ(g_slept, c.pauses) << c.limit;
        EXPECT_EQ(pauses, static_cast<int>(c.pauses.size())) << c.limit;
        // Once to start, once before each pause, once to find the time up.
        EXPECT_EQ(g_wait_reads, pauses + 2) << c.limit;
        // A wait that has ended stays ended.
        EXPECT_FALSE(backoff_pause(wait)) << c.limit;
    }
}

}  // namespace
