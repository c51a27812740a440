// The history kept by the writers of rkg.s, through the fault table: a disk
// that is full for the history alone. Every write and sync of the history
// file fails with ENOSPC (a disk-full error on Windows), as on a disk with
// no block left, while rkg.s, its temporary file and the empty marker, which
// needs a name and no block, go in. The change stands, the line is missed
// and said so by the marker, and the first line that goes in again says that
// lines are missing and takes the marker away.
#include "app/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/journals.h"
#include "platform/file_replace.h"
#include "test_support.h"

namespace {

// How the full disk meets the history's append.
enum class FullHistory {
    WriteFails,      // not a byte goes in
    ShortWriteFull,  // a part of the line goes in, then the disk is full
    SyncFails,       // the write is taken, its sync fails
};

// The state of the table: which handles are the history file's, and how it
// fails. The calls are plain function pointers, so it cannot be captured.
FullHistory g_mode = FullHistory::WriteFails;
bool g_full = false;
std::vector<std::intptr_t> g_history_handles;
int g_refused = 0;          // writes and syncs failed
bool g_short_done = false;  // the short write of ShortWriteFull was made

bool is_history(std::intptr_t handle) {
    return std::find(g_history_handles.begin(), g_history_handles.end(), handle) !=
           g_history_handles.end();
}

template <typename Text>
bool names_history(const Text* path) {
    const Text suffix[] = {'.', 'h', 'i', 's', 't', 'o', 'r', 'y', 0};
    std::size_t length = 0;
    while (path[length] != 0)
        ++length;
    const std::size_t suffix_length = sizeof suffix / sizeof suffix[0] - 1;
    return length >= suffix_length &&
           std::equal(suffix, suffix + suffix_length, path + length - suffix_length);
}

void forget(std::intptr_t handle) {
    g_history_handles.erase(std::remove(g_history_handles.begin(), g_history_handles.end(), handle),
                            g_history_handles.end());
}

// A write on the history: how many of `size` bytes go in, or -1 for none.
long long history_write_allows(std::size_t size) {
    if (!g_full) return static_cast<long long>(size);
    if (g_mode == FullHistory::SyncFails) return static_cast<long long>(size);
    if (g_mode == FullHistory::ShortWriteFull && !g_short_done && size > 1) {
        g_short_done = true;
        return static_cast<long long>(size / 2);
    }
    g_short_done = false;
    ++g_refused;
    return -1;
}

bool history_sync_fails() {
    if (!g_full || g_mode != FullHistory::SyncFails) return false;
    ++g_refused;
    return true;
}

#ifdef _WIN32
SystemCalls full_history_calls() {
    SystemCalls calls = system_calls();
    calls.create_file = [](const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                           DWORD attributes) {
        HANDLE file = system_calls().create_file(path, access, share, disposition, attributes);
        if (file != INVALID_HANDLE_VALUE && names_history(path))
            g_history_handles.push_back(reinterpret_cast<std::intptr_t>(file));
        return file;
    };
    calls.close_handle = [](HANDLE file) {
        forget(reinterpret_cast<std::intptr_t>(file));
        return system_calls().close_handle(file);
    };
    calls.write_file = [](HANDLE file, const void* data, DWORD size, DWORD* written) {
        if (!is_history(reinterpret_cast<std::intptr_t>(file)))
            return system_calls().write_file(file, data, size, written);
        long long allowed = history_write_allows(size);
        if (allowed < 0) {
            *written = 0;
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        return system_calls().write_file(file, data, static_cast<DWORD>(allowed), written);
    };
    calls.flush_file_buffers = [](HANDLE file) {
        if (is_history(reinterpret_cast<std::intptr_t>(file)) && history_sync_fails()) {
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        return system_calls().flush_file_buffers(file);
    };
    return calls;
}
#else
SystemCalls full_history_calls() {
    SystemCalls calls = system_calls();
    calls.open = [](const char* path, int flags, mode_t mode) {
        int fd = system_calls().open(path, flags, mode);
        if (fd >= 0 && names_history(path)) g_history_handles.push_back(fd);
        return fd;
    };
    calls.close = [](int fd) {
        forget(fd);
        return system_calls().close(fd);
    };
    calls.write = [](int fd, const void* data, size_t size) {
        if (!is_history(fd)) return system_calls().write(fd, data, size);
        long long allowed = history_write_allows(size);
        if (allowed < 0) {
            errno = ENOSPC;
            return static_cast<ssize_t>(-1);
        }
        return system_calls().write(fd, data, static_cast<size_t>(allowed));
    };
    calls.fsync = [](int fd) {
        if (is_history(fd) && history_sync_fails()) {
            errno = ENOSPC;
            return -1;
        }
        return system_calls().fsync(fd);
    };
    return calls;
}
#endif

const SystemCalls kFullHistory = full_history_calls();

// Four rankings, one after the other, each a result more.
const std::string kRankings[] = {
    "NUMCATESTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg",
    "NUMCATESTR=1&REST0=Facil$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg",
    "NUMCATESTR=1&REST0=Facil$Zoe~160$Ana~150$Luis~120&NUMCATDESR=0&ZZ=dfg",
    "NUMCATESTR=1&REST0=Facil$Zoe~160$Ana~150$Max~130$Luis~120&NUMCATDESR=0&ZZ=dfg",
    "NUMCATESTR=1&REST0=Facil$Zoe~160$Ana~150$Max~130$Luis~120$Ida~1&NUMCATDESR=0&ZZ=dfg",
};

const unsigned char* data_of(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

const char* name_of(FullHistory mode) {
    switch (mode) {
        case FullHistory::WriteFails:
            return "WriteFails";
        case FullHistory::ShortWriteFull:
            return "ShortWriteFull";
        case FullHistory::SyncFails:
            return "SyncFails";
    }
    return "?";
}

void PrintTo(FullHistory mode, std::ostream* out) {
    *out << name_of(mode);
}

class HistoryOnAFullDisk : public ::testing::TestWithParam<FullHistory> {
   protected:
    void SetUp() override {
        directory = test_file_name("dir");
        std::replace(directory.begin(), directory.end(), '/', '_');
        clear();
        make_directory(directory);
        ranking = directory + "/rkg.s";
        history = ranking + ".history";
        missed = history + ".missed";
        write_bytes_to(ranking, kRankings[0]);
        write_bytes_to(history, "");
        g_mode = GetParam();
        g_full = false;
        g_refused = 0;
        g_short_done = false;
    }
    void TearDown() override {
        g_full = false;
        clear();
        remove_directory(directory);
    }
    void clear() {
        for (const char* name : {"rkg.s", "rkg.s.history", "rkg.s.history.missed",
                                 "rkg.s.history.next", "rkg.s.history.1"}) {
            std::string path = directory + "/" + name;
            std::remove(path.c_str());
        }
    }
    // The change from kRankings[step - 1] to kRankings[step], through
    // `calls`, as a writer of rkg.s makes it: the keeping looked at, rkg.s
    // saved, then the line.
    HistoryAppend change(const SystemCalls& calls, int step, HistoryKeeping& keeping) {
        const std::string& before = kRankings[step - 1];
        const std::string& after = kRankings[step];
        keeping = history_before_change(calls, ranking.c_str(), data_of(before), before.size());
        EXPECT_TRUE(replace_file_contents(calls, ranking.c_str(), data_of(after), after.size()))
            << "step " << step << ": the full history stopped the save of rkg.s";
        HistoryRecord record =
            history_record(HistoryChange::Result, "2026-12-21T10:15:00Z", kHistoryByRun);
        copy_name(record.result.category, kCategoryNameSize, "Facil");
        copy_name(record.result.winner, kPlayerNameSize, "Ana");
        record.result.score = 150;
        record.result.outcome = InsertionOutcome::Enters;
        record.result.rank = 1;
        return history_after_change(calls, ranking.c_str(), keeping, record, data_of(after),
                                    after.size());
    }
    std::string text_of(const std::string& path) {
        std::string bytes;
        return read_bytes_of(path, bytes) ? bytes : "(missing)";
    }
    // The last line of the history, read back.
    HistoryRecord last_line() {
        std::string bytes = text_of(history);
        HistoryRecord record = history_record(HistoryChange::Result, "", "");
        EXPECT_FALSE(bytes.empty());
        if (bytes.empty() || bytes.back() != '\n') return record;
        std::size_t start = bytes.rfind('\n', bytes.size() - 2);
        start = start == std::string::npos ? 0 : start + 1;
        EXPECT_EQ(read_history_line(bytes.data() + start, bytes.size() - start - 1, record),
                  HistoryStep::Line)
            << bytes;
        return record;
    }
    std::string directory, ranking, history, missed;
};

TEST_P(HistoryOnAFullDisk, TheChangeStandsTheLineIsMissedAndTheNextLineSaysSo) {
    HistoryKeeping keeping;
    ASSERT_EQ(change(system_calls(), 1, keeping).outcome, HistoryOutcome::Appended);
    const std::string first_line = text_of(history);

    g_full = true;
    for (int step : {2, 3}) {
        SCOPED_TRACE("full disk, step " + std::to_string(step));
        EXPECT_EQ(change(kFullHistory, step, keeping).outcome, HistoryOutcome::Failed);
        EXPECT_TRUE(keeping.on);
        // Told by the first failure's marker, and not yet by any line.
        EXPECT_EQ(keeping.lines_missing, step == 3);
        EXPECT_EQ(text_of(ranking), kRankings[step]);
        EXPECT_EQ(text_of(history), first_line) << "the full disk left part of a line";
        EXPECT_EQ(text_of(missed), "");
    }
    EXPECT_GT(g_refused, 0) << "the table failed no call of the history";

    g_full = false;
    ASSERT_EQ(change(kFullHistory, 4, keeping).outcome, HistoryOutcome::Appended);
    EXPECT_TRUE(keeping.lines_missing);
    EXPECT_EQ(text_of(missed), "(missing)");
    std::string bytes = text_of(history);
    ASSERT_EQ(bytes.compare(0, first_line.size(), first_line), 0) << bytes;
    EXPECT_NE(bytes.find("\"lines_missing\":true", first_line.size()), std::string::npos) << bytes;
    HistoryRecord line = last_line();
    EXPECT_TRUE(line.lines_missing);
    // Starting from the rkg.s the missed lines left: the sequence breaks here.
    EXPECT_TRUE(line.has_before);
    EXPECT_EQ(line.before_fnv1a64, fnv1a64(data_of(kRankings[3]), kRankings[3].size()));
    EXPECT_EQ(line.before_size, kRankings[3].size());
    EXPECT_EQ(line.fnv1a64, fnv1a64(data_of(kRankings[4]), kRankings[4].size()));
    EXPECT_EQ(line.size, kRankings[4].size());
}

TEST_P(HistoryOnAFullDisk, OnlyTheLineAfterTheMissedOnesSaysLinesAreMissing) {
    HistoryKeeping keeping;
    g_full = true;
    EXPECT_EQ(change(kFullHistory, 1, keeping).outcome, HistoryOutcome::Failed);
    g_full = false;
    EXPECT_EQ(change(kFullHistory, 2, keeping).outcome, HistoryOutcome::Appended);
    EXPECT_TRUE(last_line().lines_missing);
    EXPECT_EQ(change(kFullHistory, 3, keeping).outcome, HistoryOutcome::Appended);
    HistoryRecord line = last_line();
    EXPECT_FALSE(line.lines_missing);
    EXPECT_EQ(line.before_fnv1a64, fnv1a64(data_of(kRankings[2]), kRankings[2].size()));
    EXPECT_EQ(text_of(missed), "(missing)");
}

INSTANTIATE_TEST_SUITE_P(History, HistoryOnAFullDisk,
                         ::testing::Values(FullHistory::WriteFails, FullHistory::ShortWriteFull,
                                           FullHistory::SyncFails),
                         [](const ::testing::TestParamInfo<FullHistory>& run) {
                             return std::string(name_of(run.param));
                         });

}  // namespace
