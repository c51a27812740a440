// Every disk state that a power cut may leave during a save, an edit, a
// repair and the appends, by the rules of crash_layer.h: rkg.s must hold
// its old or its new bytes (never empty, never missing where it was), and
// each file beside it its old or new bytes, or the new with only a torn
// last record that its readers skip. The count of states tried goes to the
// test's "crash_states" property and to the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/history.h"
#include "app/journals.h"
#include "app/pending_results.h"
#include "app/ranking_edit.h"
#include "app/repair_journal.h"
#include "app/run_lock.h"
#include "app/table_edits.h"
#include "crash_layer.h"
#include "platform/file_append.h"
#include "platform/file_lock.h"
#include "platform/file_replace.h"
#include "test_support.h"
#include "textfiles/history_line.h"
#include "textfiles/ranking_file.h"

namespace {

using crash::DiskState;

const unsigned char* data_of(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Bytes of `size` that read as no record of any file here.
std::string filler(char first, std::size_t size) {
    std::string bytes(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(static_cast<std::size_t>(first) + i % 23);
    return bytes;
}

// A folder of the test's own, removed with all it holds.
class CrashFolder {
   public:
    CrashFolder() {
        std::string name = test_file_name("folder");
        clear(name);
        make_directory(name);
        path_ = crash::real_path_of(name);
    }
    ~CrashFolder() { clear(path_); }
    CrashFolder(const CrashFolder&) = delete;
    CrashFolder& operator=(const CrashFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string at(const char* name) const { return path_ + crash::kSeparator + name; }
    void put(const char* name, const std::string& bytes) const { write_bytes_to(at(name), bytes); }

   private:
    static void clear(const std::string& folder) {
        for (const auto& named : crash::folder_state(folder, nullptr))
            std::remove((folder + crash::kSeparator + named.first).c_str());
        remove_directory(folder);
    }
    std::string path_;
};

// What a state holds at `name`; null when nothing.
const std::string* found(const DiskState& state, const char* name) {
    auto at = state.find(name);
    return at == state.end() ? nullptr : &at->second;
}

// The file at `name`, from the folder as it was (`before`) and is (`after`),
// holds the one or the other, byte for byte; missing only where it was.
std::string old_or_new(const DiskState& state, const DiskState& before, const DiskState& after,
                       const char* name) {
    const std::string* now = found(state, name);
    const std::string* old_bytes = found(before, name);
    const std::string* new_bytes = found(after, name);
    if (now == nullptr)
        return old_bytes == nullptr || new_bytes == nullptr ? ""
                                                            : std::string(name) + " is missing";
    if ((old_bytes != nullptr && *now == *old_bytes) ||
        (new_bytes != nullptr && *now == *new_bytes))
        return "";
    return std::string(name) + " holds neither its old nor its new bytes (" +
           std::to_string(now->size()) + " bytes)";
}

// The whole records of a file of records, as its reader finds them; false
// when the reader meets anything but whole records and a torn last one.
using RecordReader = bool (*)(const std::string& bytes, std::vector<std::string>& whole);

bool pending_records(const std::string& bytes, std::vector<std::string>& whole) {
    whole.clear();
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        PendingRecord record = {};
        if (!next_pending_record(data_of(bytes), bytes.size(), offset, record)) return false;
        if (record.whole) {
            whole.push_back(bytes.substr(static_cast<std::size_t>(record.start),
                                         static_cast<std::size_t>(record.length)));
        } else if (offset < bytes.size()) {
            return false;
        }
    }
    return true;
}

bool history_lines(const std::string& bytes, std::vector<std::string>& whole) {
    whole.clear();
    std::size_t offset = 0;
    for (;;) {
        std::size_t start = offset;
        HistoryRecord record = history_record(HistoryChange::Result, "", "");
        HistoryStep step = next_history_line(data_of(bytes), bytes.size(), offset, record);
        if (step == HistoryStep::End || step == HistoryStep::Torn) return true;
        if (step != HistoryStep::Line) return false;
        whole.push_back(bytes.substr(start, offset - start));
    }
}

// The records that `reader` finds at `name` in `state` (none when missing).
bool records_at(const DiskState& state, const char* name, RecordReader reader,
                std::vector<std::string>& whole) {
    const std::string* bytes = found(state, name);
    whole.clear();
    return bytes == nullptr || reader(*bytes, whole);
}

// A file of records holds its old or new bytes, or the old or new records
// with a torn last one that the reader skips. A file that was not there may
// be missing or empty: neither holds a record.
std::string old_or_new_records(const DiskState& state, const DiskState& before,
                               const DiskState& after, const char* name, RecordReader reader) {
    if (old_or_new(state, before, after, name).empty()) return "";
    std::vector<std::string> now;
    std::vector<std::string> old_records;
    std::vector<std::string> new_records;
    if (!records_at(state, name, reader, now))
        return std::string(name) + ": a record that its reader does not skip";
    records_at(before, name, reader, old_records);
    records_at(after, name, reader, new_records);
    if (found(state, name) == nullptr) return std::string(name) + " is missing";
    if (now == old_records || now == new_records) return "";
    return std::string(name) + ": " + std::to_string(now.size()) +
           " whole records, neither the old nor the new ones";
}

// The names that `a` and `b` do not hold alike.
std::string names_that_differ(const DiskState& a, const DiskState& b) {
    std::string names;
    for (const auto& named : a) {
        const std::string* other = found(b, named.first.c_str());
        if (other == nullptr || *other != named.second) names += named.first + " ";
    }
    for (const auto& named : b)
        if (found(a, named.first.c_str()) == nullptr) names += named.first + " ";
    return names;
}

// Records one scenario: `act` runs through `calls` (the recording table or
// one made from it), then every crash state goes through
// `check(state, before, after)`.
using ScenarioCheck =
    std::function<std::string(const DiskState&, const DiskState&, const DiskState&)>;

crash::CrashRun run_scenario(const CrashFolder& folder, const SystemCalls& calls,
                             const std::function<void(const SystemCalls&)>& act,
                             const ScenarioCheck& check) {
    DiskState before = crash::folder_state(folder.path(), nullptr);
    crash::Recorder recorder;
    crash::start_recording(recorder, folder.path());
    act(calls);
    crash::stop_recording();
    DiskState after = crash::folder_state(folder.path(), nullptr);
    // A call past the table would leave states that the recording cannot
    // know of.
    EXPECT_EQ(names_that_differ(crash::final_state(recorder.recording), after), "")
        << "the folder changed past the recording table";
    return crash::run_crash_states(
        recorder.recording, [&](const DiskState& state) { return check(state, before, after); });
}

void expect_promise_kept(const crash::CrashRun& run) {
    ::testing::Test::RecordProperty("crash_states", std::to_string(run.states));
    std::printf("%s: %llu crash states\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                static_cast<unsigned long long>(run.states));
    EXPECT_EQ(run.failure, "");
}

std::string first_of(std::initializer_list<std::string> reasons) {
    for (const std::string& reason : reasons)
        if (!reason.empty()) return reason;
    return "";
}

// A ranking of more than two sectors, so that its writes cross sector
// boundaries.
std::string ranking_bytes(std::int32_t top_score) {
    RankingState& state = test_state();
    reset_state(state);
    for (int i = 0; i < 12; ++i) {
        std::string name = "Nivel " + std::to_string(i + 1);
        add_category(state.standard, name,
                     numbered_entries({top_score, 500, 450, 400, 350, 300, 250, 200, 150, 100}));
    }
    add_category(state.non_standard, "Libre", numbered_entries({top_score, 10, 9, 8, 7}));
    std::vector<unsigned char> image(kMaxRankingFileSize);
    std::size_t size = format_ranking(state, image.data(), image.size());
    EXPECT_GT(size, 2 * crash::kSector);
    return std::string(reinterpret_cast<const char*>(image.data()), size);
}

HistoryRecord result_line(const char* by) {
    HistoryRecord record = history_record(HistoryChange::Result, "2026-12-21T10:15:00Z", by);
    copy_name(record.result.category, kCategoryNameSize, "Nivel 1");
    copy_name(record.result.winner, kPlayerNameSize, "Ana");
    record.result.score = 900;
    record.result.outcome = InsertionOutcome::Enters;
    record.result.rank = 1;
    return record;
}

std::string history_with_lines(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        HistoryRecord record = result_line(kHistoryByRun);
        record.result.score = 100 + i;
        char line[4096];
        std::size_t size = format_history_line(record, line, sizeof line);
        bytes.append(line, size);
    }
    return bytes;
}

std::string pending_record(const char* winner, std::int32_t score) {
    unsigned char record[kMaxRecordSize];
    GameResult result = game_result(winner, score, "Nivel 1", TableKind::Standard);
    std::size_t size = format_pending_record(result, "estandar", record, sizeof record);
    return std::string(reinterpret_cast<const char*>(record), size);
}

// The run's lock, taken with the real calls; the save then goes through
// `calls`, as it goes through the lock's.
struct HeldLock {
    FileLock lock = closed_file_lock();
    HeldLock(const std::string& path, bool new_file) {
        OpenFailure failure = OpenFailure::None;
        bool taken = new_file
                         ? take_lock_for_new_file(lock, path.c_str(), steady_wait_clock(), failure)
                         : take_run_lock(lock, path.c_str(), steady_wait_clock(), failure);
        EXPECT_TRUE(taken);
    }
    ~HeldLock() { file_lock_close(lock); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    FileLock& through(const SystemCalls& calls) {
        lock.calls = &calls;
        return lock;
    }
};

// A run's save with the history on, as app/run.cpp makes it: the keeping
// looked at, rkg.s saved under the lock, then the line.
crash::CrashRun run_save(const SystemCalls& through) {
    CrashFolder folder;
    std::string ranking = folder.at("rkg.s");
    folder.put("rkg.s", ranking_bytes(700));
    folder.put("rkg.s.history", history_with_lines(2));
    HeldLock held(ranking, false);
    std::string saved = ranking_bytes(900);
    reset_state(test_state());
    LoadRefusal refusal = {};
    EXPECT_TRUE(load_ranking_bytes(data_of(saved), saved.size(), test_state(), refusal));
    auto act = [&](const SystemCalls& calls) {
        FileLock& lock = held.through(calls);
        HistoryKeeping keeping = history_before_change(calls, ranking.c_str());
        std::vector<unsigned char> image(kMaxRankingFileSize);
        std::size_t size = 0;
        ASSERT_TRUE(save_ranking_in(ranking.c_str(), test_state(), image.data(), image.size(), lock,
                                    &size));
        HistoryRecord record = result_line(kHistoryByRun);
        EXPECT_EQ(history_after_change(calls, ranking.c_str(), keeping, record, image.data(), size)
                      .outcome,
                  HistoryOutcome::Appended);
    };
    auto check = [](const DiskState& state, const DiskState& before, const DiskState& after) {
        std::vector<std::string> lines;
        std::vector<std::string> new_lines;
        records_at(state, "rkg.s.history", history_lines, lines);
        records_at(after, "rkg.s.history", history_lines, new_lines);
        // The line tells of a change that is in rkg.s.
        const std::string* now = found(state, "rkg.s");
        std::string order = lines == new_lines && (now == nullptr || *now != after.at("rkg.s"))
                                ? "the history tells of a save that rkg.s lacks"
                                : "";
        return first_of({old_or_new(state, before, after, "rkg.s"),
                         old_or_new_records(state, before, after, "rkg.s.history", history_lines),
                         order});
    };
    return run_scenario(folder, through, act, check);
}

// init's save of a new rkg.s: nothing or the whole new file, never an empty one.
crash::CrashRun init_save(const SystemCalls& through) {
    CrashFolder folder;
    std::string ranking = folder.at("rkg.s");
    HeldLock held(ranking, true);
    std::string saved = ranking_bytes(900);
    LoadRefusal refusal = {};
    EXPECT_TRUE(load_ranking_bytes(data_of(saved), saved.size(), test_state(), refusal));
    auto act = [&](const SystemCalls& calls) {
        ASSERT_TRUE(save_ranking(ranking.c_str(), test_state(), held.through(calls)));
    };
    auto check = [](const DiskState& state, const DiskState& before, const DiskState& after) {
        return old_or_new(state, before, after, "rkg.s");
    };
    return run_scenario(folder, through, act, check);
}

// An edit, in the order of edit_ranking (app/ranking_edit.cpp): rkg.s.bak,
// then rkg.s, then rkg.s.edited. edit_ranking takes its lock, and so its
// calls, itself: the steps are made here through the table.
crash::CrashRun edit_with_backup(const SystemCalls& through) {
    CrashFolder folder;
    std::string ranking = folder.at("rkg.s");
    std::string old_ranking = ranking_bytes(700);
    folder.put("rkg.s", old_ranking);
    folder.put("rkg.s.bak", ranking_bytes(600));
    Fingerprint mark = fingerprint_of(data_of(old_ranking), old_ranking.size());
    folder.put("rkg.s.edited", mark.text);
    SideFiles files;
    EXPECT_TRUE(side_files_of(ranking.c_str(), files));
    HeldLock held(ranking, false);
    std::string edited = ranking_bytes(800);
    auto act = [&](const SystemCalls& calls) {
        FileLock& lock = held.through(calls);
        ASSERT_TRUE(
            replace_side_file(calls, files.backup, data_of(old_ranking), old_ranking.size()));
        ASSERT_TRUE(replace_file_contents(ranking.c_str(), data_of(edited), edited.size(), lock));
        EXPECT_TRUE(note_saved_ranking(calls, files, data_of(edited), edited.size()));
    };
    auto check = [&](const DiskState& state, const DiskState& before, const DiskState& after) {
        const std::string* now = found(state, "rkg.s");
        const std::string* backup = found(state, "rkg.s.bak");
        std::string order =
            now != nullptr && *now == edited && (backup == nullptr || *backup != old_ranking)
                ? "rkg.s is new while rkg.s.bak is not"
                : "";
        return first_of({old_or_new(state, before, after, "rkg.s"),
                         old_or_new(state, before, after, "rkg.s.bak"),
                         old_or_new(state, before, after, "rkg.s.edited"), order});
    };
    return run_scenario(folder, through, act, check);
}

// Where the results of a repair are in a state: none lost, and none that
// the next lock holder's settling would let a repair enter twice.
std::string results_kept(const DiskState& state, const std::string& old_ranking,
                         const std::string& repaired, const std::string& records) {
    const std::string* now = found(state, "rkg.s");
    const std::string* pending = found(state, "rkg.s.pending");
    const std::string* entering = found(state, "rkg.s.entering");
    const std::string* entered = found(state, "rkg.s.entered");
    bool waiting = (pending != nullptr && *pending == records) ||
                   (entering != nullptr && *entering == records);
    if (now == nullptr) return "rkg.s is missing";
    if (*now == old_ranking) return waiting ? "" : "the results are lost";
    if (*now != repaired) return "";  // told by old_or_new
    if (pending != nullptr && *pending == records)
        return "rkg.s holds the results and rkg.s.pending still does";
    Fingerprint mark = fingerprint_of(data_of(repaired), repaired.size());
    if (entering != nullptr && (entered == nullptr || *entered != mark.text))
        return "rkg.s holds the results, and rkg.s.entering is there without the fingerprint "
               "that says so";
    return "";
}

// A repair that enters two pending results, in the order of save_repair and
// finish_repair (app/repair_journal.cpp): the claim, the fingerprint,
// rkg.s.bak, rkg.s, rkg.s.edited, then the journals removed. save_repair
// makes some of these through the real calls (see RepairThroughItsOwnCalls):
// the steps are made here through the table.
// With `finished` false the scenario stops before the journals are removed.
crash::CrashRun repair_journal(const SystemCalls& through, bool finished) {
    CrashFolder folder;
    std::string ranking = folder.at("rkg.s");
    std::string old_ranking = filler('a', 700);  // a broken rkg.s
    std::string records = pending_record("Ana", 900) + pending_record("Luis", 800);
    folder.put("rkg.s", old_ranking);
    folder.put("rkg.s.pending", records);
    SideFiles files;
    EXPECT_TRUE(side_files_of(ranking.c_str(), files));
    HeldLock held(ranking, false);
    std::string repaired = ranking_bytes(900);
    auto act = [&](const SystemCalls& calls) {
        FileLock& lock = held.through(calls);
        ASSERT_TRUE(claim_file(calls, files.pending, files.entering));
        Fingerprint mark = fingerprint_of(data_of(repaired), repaired.size());
        ASSERT_TRUE(replace_side_file(calls, files.entered,
                                      reinterpret_cast<const unsigned char*>(mark.text),
                                      std::strlen(mark.text)));
        ASSERT_TRUE(
            replace_side_file(calls, files.backup, data_of(old_ranking), old_ranking.size()));
        ASSERT_TRUE(
            replace_file_contents(ranking.c_str(), data_of(repaired), repaired.size(), lock));
        EXPECT_TRUE(note_saved_ranking(calls, files, data_of(repaired), repaired.size()));
        if (!finished) return;
        EXPECT_TRUE(remove_side_file(calls, files.entering));
        EXPECT_TRUE(remove_side_file(calls, files.entered));
    };
    auto check = [&](const DiskState& state, const DiskState& before, const DiskState& after) {
        return first_of({old_or_new(state, before, after, "rkg.s"),
                         old_or_new(state, before, after, "rkg.s.bak"),
                         results_kept(state, old_ranking, repaired, records)});
    };
    return run_scenario(folder, through, act, check);
}

// An append to the pending file holding `start` (null: no file). A start
// that ends in a torn record gets the line feed first, in the same write.
crash::CrashRun pending_append(const SystemCalls& through, const std::string* start) {
    CrashFolder folder;
    std::string pending = folder.at("rkg.s.pending");
    if (start != nullptr) folder.put("rkg.s.pending", *start);
    std::string record = pending_record("Ana", 900);
    auto act = [&](const SystemCalls& calls) {
        EXPECT_EQ(append_record(calls, pending.c_str(), data_of(record), record.size(),
                                kMaxPendingSize, kRecordEnd),
                  AppendOutcome::Appended);
    };
    auto check = [](const DiskState& state, const DiskState& before, const DiskState& after) {
        return old_or_new_records(state, before, after, "rkg.s.pending", pending_records);
    };
    return run_scenario(folder, through, act, check);
}

// A line appended to the history, first `rotating` it or not: every line
// that was there stays whole in one of its files.
crash::CrashRun history_append(const SystemCalls& through, bool rotating) {
    CrashFolder folder;
    std::string ranking = folder.at("rkg.s");
    std::string old_lines = history_with_lines(3);
    folder.put("rkg.s", ranking_bytes(700));
    folder.put("rkg.s.history", old_lines);
    folder.put("rkg.s.history.1", history_with_lines(1));
    HeldLock held(ranking, false);
    std::uint64_t rotate_at = rotating ? old_lines.size() + 1 : kHistoryRotateBytes;
    auto act = [&](const SystemCalls& calls) {
        HistoryAppend appended =
            append_history_line(calls, ranking.c_str(), result_line(kHistoryByRun), rotate_at);
        EXPECT_EQ(appended.outcome, HistoryOutcome::Appended);
        EXPECT_EQ(appended.rotated, rotating);
    };
    auto check = [&](const DiskState& state, const DiskState& before, const DiskState& after) {
        if (!rotating)
            return old_or_new_records(state, before, after, "rkg.s.history", history_lines);
        std::vector<std::string> old_records;
        history_lines(old_lines, old_records);
        for (const char* name : {"rkg.s.history", "rkg.s.history.1", "rkg.s.history.next"}) {
            std::vector<std::string> now;
            if (!records_at(state, name, history_lines, now))
                return std::string(name) + ": a line that its reader does not skip";
            if (now.size() >= old_records.size() &&
                std::equal(old_records.begin(), old_records.end(), now.begin()))
                return std::string();
        }
        return std::string("the history's old lines are whole in none of its files");
    };
    return run_scenario(folder, through, act, check);
}

TEST(CrashStates, RunSave) {
    expect_promise_kept(run_save(crash::recording_calls()));
}

TEST(CrashStates, InitSave) {
    expect_promise_kept(init_save(crash::recording_calls()));
}

TEST(CrashStates, EditWithBackup) {
    expect_promise_kept(edit_with_backup(crash::recording_calls()));
}

TEST(CrashStates, RepairJournalSaved) {
    expect_promise_kept(repair_journal(crash::recording_calls(), false));
}

TEST(CrashStates, RepairJournalFinished) {
    expect_promise_kept(repair_journal(crash::recording_calls(), true));
}

// save_repair and finish_repair themselves, through the lock's table:
// every change they make must pass through it for a crash layer (or a fault
// table) to see it, which run_scenario checks.
TEST(CrashStates, RepairThroughItsOwnCalls) {
    CrashFolder folder;
    std::string ranking = folder.at("rkg.s");
    std::string old_ranking = filler('a', 700);
    std::string records = pending_record("Ana", 900) + pending_record("Luis", 800);
    folder.put("rkg.s", old_ranking);
    folder.put("rkg.s.pending", records);
    SideFiles files;
    ASSERT_TRUE(side_files_of(ranking.c_str(), files));
    HeldLock held(ranking, false);
    std::string repaired = ranking_bytes(900);
    std::vector<unsigned char> old_bytes(old_ranking.begin(), old_ranking.end());
    auto act = [&](const SystemCalls& calls) {
        FileLock& lock = held.through(calls);
        ASSERT_TRUE(claim_file(calls, files.pending, files.entering));
        RepairSave save =
            save_repair(files, lock, old_bytes, data_of(repaired), repaired.size(), true, false);
        ASSERT_EQ(save.failed, RepairStep::Done);
        const char* left = nullptr;
        EXPECT_TRUE(finish_repair(calls, files, true, true, left));
    };
    auto check = [&](const DiskState& state, const DiskState& before, const DiskState& after) {
        return first_of({old_or_new(state, before, after, "rkg.s"),
                         old_or_new(state, before, after, "rkg.s.bak"),
                         results_kept(state, old_ranking, repaired, records)});
    };
    expect_promise_kept(run_scenario(folder, crash::recording_calls(), act, check));
}

// edit_ranking itself, through its request's table: the lock, the settling,
// rkg.s.bak, rkg.s, rkg.s.edited and the history's line, in its own order.
TEST(CrashStates, EditThroughItsOwnCalls) {
    CrashFolder folder;
    std::string ranking = folder.at("rkg.s");
    std::string old_ranking = ranking_bytes(700);
    std::string old_lines = history_with_lines(2);
    folder.put("rkg.s", old_ranking);
    folder.put("rkg.s.bak", ranking_bytes(600));
    folder.put("rkg.s.history", old_lines);
    auto act = [&](const SystemCalls& calls) {
        CategoryRename rename = {TableKind::Standard, "Nivel 1", "Primero", {}};
        HistoryNote note = history_note_of(rename, "ranking-tool rename");
        EditRequest request = {ranking.c_str(), false, false, rename_one_category, &rename};
        request.history = &note;
        request.calls = &calls;
        auto state = std::make_unique<RankingState>();
        EXPECT_EQ(edit_ranking(request, *state).outcome, EditOutcome::Saved);
    };
    auto check = [&](const DiskState& state, const DiskState& before, const DiskState& after) {
        const std::string* now = found(state, "rkg.s");
        const std::string* backup = found(state, "rkg.s.bak");
        bool edited = now != nullptr && *now != old_ranking;
        std::string order = edited && (backup == nullptr || *backup != old_ranking)
                                ? "rkg.s is new while rkg.s.bak is not"
                                : "";
        std::vector<std::string> lines;
        std::string early =
            records_at(state, "rkg.s.history", history_lines, lines) && !edited && lines.size() > 2
                ? "a line for an edit that is not in rkg.s"
                : "";
        return first_of({old_or_new(state, before, after, "rkg.s"),
                         old_or_new(state, before, after, "rkg.s.bak"),
                         old_or_new(state, before, after, "rkg.s.edited"),
                         old_or_new_records(state, before, after, "rkg.s.history", history_lines),
                         order, early});
    };
    expect_promise_kept(run_scenario(folder, crash::recording_calls(), act, check));
}

TEST(CrashStates, PendingAppend) {
    std::string one = pending_record("Luis", 800);
    expect_promise_kept(pending_append(crash::recording_calls(), &one));
}

TEST(CrashStates, PendingAppendAfterTornRecord) {
    std::string torn = pending_record("Luis", 800) + pending_record("Eva", 700).substr(0, 30);
    expect_promise_kept(pending_append(crash::recording_calls(), &torn));
}

TEST(CrashStates, PendingAppendToNewFile) {
    expect_promise_kept(pending_append(crash::recording_calls(), nullptr));
}

TEST(CrashStates, HistoryAppend) {
    expect_promise_kept(history_append(crash::recording_calls(), false));
}

TEST(CrashStates, HistoryAppendRotating) {
    expect_promise_kept(history_append(crash::recording_calls(), true));
}

// The layer's own enumeration, on recordings made by hand: a file "f" with
// unsynced writes, and names changed after the last folder sync.
crash::Recording hand_recording(const std::vector<crash::Event>& events) {
    crash::Recording recording;
    recording.start_names["f"] = crash::add_file(recording, "");
    recording.events = events;
    return recording;
}

crash::Event write_at(std::uint64_t offset, const std::string& bytes) {
    return {crash::EventKind::Write, 0, "", "", offset, bytes};
}

std::set<std::string> states_seen(const crash::Recording& recording, std::uint64_t& count) {
    std::set<std::string> seen;
    crash::CrashRun run = crash::run_crash_states(recording, [&](const DiskState& state) {
        std::string told;
        for (const auto& named : state)
            told += named.first + "=" + named.second + ";";
        seen.insert(told);
        return std::string();
    });
    count = run.states;
    return seen;
}

TEST(CrashLayer, EveryCombinationOfUnsyncedWrites) {
    std::uint64_t count = 0;
    std::set<std::string> seen =
        states_seen(hand_recording({write_at(0, "a"), write_at(1, "b")}), count);
    EXPECT_EQ(count, 1u + 4u + 16u);  // before, after the first, after both
    for (const std::string& expected :
         {std::string("f=;"), std::string("f=a;"), std::string("f=ab;"),
          std::string("f=\0b", 4) + ";", std::string("f=\0\0;", 5), std::string("f=aZ;")})
        EXPECT_EQ(seen.count(expected), 1u) << expected;
}

TEST(CrashLayer, SyncedWritesStay) {
    std::uint64_t count = 0;
    crash::Event sync = {crash::EventKind::FileSync, 0, "", "", 0, ""};
    std::set<std::string> seen = states_seen(hand_recording({write_at(0, "a"), sync}), count);
    EXPECT_EQ(seen, (std::set<std::string>{"f=;", "f=a;", std::string("f=\0;", 4), "f=Z;"}));
}

TEST(CrashLayer, WriteAcrossASectorKeepsItsFirstPart) {
    std::uint64_t count = 0;
    std::string bytes(crash::kSector, 'x');
    std::set<std::string> seen = states_seen(hand_recording({write_at(10, bytes)}), count);
    std::string first = std::string(10, '\0') + std::string(crash::kSector - 10, 'x');
    EXPECT_EQ(seen.count("f=" + first + ";"), 1u);
    EXPECT_EQ(count, 1u + 5u);
}

TEST(CrashLayer, NameChangesUndoneUntilTheFolderSync) {
    std::uint64_t count = 0;
    crash::Event create = {crash::EventKind::Create, 0, "t", "", 0, ""};
    crash::Event rename = {crash::EventKind::Rename, -1, "t", "f", 0, ""};
    crash::Event folder_sync = {crash::EventKind::FolderSync, -1, "", "", 0, ""};
    crash::Recording recording = hand_recording({create, rename, folder_sync});
    recording.start_bytes[0] = "old";
    recording.events[0].file = crash::add_file(recording, "new");
    std::set<std::string> seen = states_seen(recording, count);
    EXPECT_EQ(seen, (std::set<std::string>{"f=old;", "f=old;t=new;", "f=new;"}));
}

TEST(CrashLayer, ManyUnsyncedWritesAreSampled) {
    std::vector<crash::Event> events;
    for (std::uint64_t i = 0; i < 10; ++i)
        events.push_back(write_at(i, "w"));
    std::uint64_t count = 0;
    std::set<std::string> seen = states_seen(hand_recording(events), count);
    EXPECT_EQ(seen.count("f=wwwwwwwwww;"), 1u);
    EXPECT_EQ(seen.count("f=;"), 1u);
    // Up to 4^6 = kEveryState states every one, past it the sample.
    EXPECT_EQ(count, 1u + 4u + 16u + 64u + 256u + 1024u + 4096u +
                         4u * (crash::kCorners + crash::kSampledStates));
    EXPECT_EQ(seen.count("f=" + std::string(10, '\0') + ";"), 1u);
}

// The layer itself: with a sync left out of the table, the saves above
// break their promise in the states that sync was there to rule out.
#ifdef _WIN32
BOOL skip_file_syncs(HANDLE) {
    return TRUE;
}

BOOL move_without_write_through(const wchar_t* from, const wchar_t* to, DWORD flags) {
    return crash::recorded_move_file(from, to, flags & ~static_cast<DWORD>(MOVEFILE_WRITE_THROUGH));
}

const SystemCalls& without_file_syncs() {
    static SystemCalls calls;
    calls = crash::recording_calls();
    calls.flush_file_buffers = skip_file_syncs;
    return calls;
}

const SystemCalls& without_folder_syncs() {
    static SystemCalls calls;
    calls = crash::recording_calls();
    calls.move_file = move_without_write_through;
    return calls;
}
#else
int skip_file_syncs(int fd) {
    return crash::file_of(fd) == -1 ? crash::recorded_fsync(fd) : 0;
}

int skip_folder_syncs(int fd) {
    return crash::file_of(fd) == -1 ? 0 : crash::recorded_fsync(fd);
}

const SystemCalls& without_file_syncs() {
    static SystemCalls calls;
    calls = crash::recording_calls();
    calls.fsync = skip_file_syncs;
    return calls;
}

const SystemCalls& without_folder_syncs() {
    static SystemCalls calls;
    calls = crash::recording_calls();
    calls.fsync = skip_folder_syncs;
    return calls;
}
#endif

crash::CrashRun repair_without_finish(const SystemCalls& calls) {
    return repair_journal(calls, false);
}

struct MissingSync {
    const char* what;
    crash::CrashRun (*scenario)(const SystemCalls&);
    const SystemCalls& (*calls)();
    const char* broken;  // what the first broken state tells
};

// Without folder syncs (on Windows: without write-through moves).
const MissingSync kMissingSyncs[] = {
    {"a run's save without file syncs", run_save, without_file_syncs,
     "rkg.s holds neither its old nor its new bytes"},
    {"init without file syncs", init_save, without_file_syncs,
     "rkg.s holds neither its old nor its new bytes"},
    {"an edit without folder syncs", edit_with_backup, without_folder_syncs,
     "rkg.s is new while rkg.s.bak is not"},
    {"a repair without folder syncs", repair_without_finish, without_folder_syncs,
     "rkg.s holds the results and rkg.s.pending still does"},
};

TEST(CrashStates, MissingSyncsAreFound) {
    for (const MissingSync& missing : kMissingSyncs) {
        SCOPED_TRACE(missing.what);
        crash::CrashRun run = missing.scenario(missing.calls());
        EXPECT_NE(run.failure.find(missing.broken), std::string::npos) << run.failure;
    }
}

}  // namespace
