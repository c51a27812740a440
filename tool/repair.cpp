#include "tool/repair.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/journals.h"
#include "app/pending_results.h"
#include "app/run_lock.h"
#include "core/score_insertion.h"
#include "platform/directories.h"
#include "platform/file_append.h"
#include "platform/file_replace.h"
#include "platform/side_file.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "textfiles/ranking_salvage.h"
#include "textfiles/refusal_report.h"
#include "tool/game_files.h"
#include "tool/next_run.h"
#include "tool/warnings.h"

namespace {

constexpr std::size_t kTraceScratchSize = 4096;
constexpr int kMostBrokenFiles = 1000;

struct Repair {
    const GameDirectory& dir;
    const SideFiles& files;
    ToolOutput& output;
    FileLock* lock;  // the run's, held on rkg.s; null for a dry run
    std::string old_bytes;
    bool mend = false;
    bool loads = false;  // the program loads rkg.s as it is
    std::unique_ptr<RankingState> state;
    std::string records;           // the pending results to enter
    const char* records_label;     // the file they come from, as messages name it
    bool records_claimed = false;  // in rkg.s.entering, to be removed once they are in
    int entered = 0;
    int skipped = 0;
};

const unsigned char* bytes_of(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

bool write_side(const char* path, const std::string& bytes) {
    return replace_side_file(path, bytes_of(bytes), bytes.size());
}

std::string nothing_lost(const std::string& what, const Repair& r) {
    return what + " in " + r.dir.name.shown + "; nothing was lost: run repair again\n";
}

std::unique_ptr<RankingState> new_state() {
    auto state = std::make_unique<RankingState>();
    reset_state(*state);
    return state;
}

// Loads rkg.s as the program does; when it is refused, or holds categories
// the next run would drop, takes the salvage instead and says what it drops.
void plan_ranking(Repair& r) {
    const auto* data = bytes_of(r.old_bytes);
    unsigned char scratch[kTraceScratchSize];
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    auto stream = std::make_unique<TextReader>();
    text_reader_over_memory(*stream, data, r.old_bytes.size());
    r.state = new_state();
    LoadRefusal refusal = kNoRefusal;
    r.loads = read_ranking(*stream, *r.state, trace, refusal);
    auto salvaged = new_state();
    auto report = std::make_unique<SalvageReport>();
    salvage_ranking(data, r.old_bytes.size(), *salvaged, *report);
    r.mend = !r.loads || salvage_keeps_more(*report);
    if (!r.mend) return;
    r.output.out += r.loads ? "rkg.s: loads, but the next run would drop categories past a count\n"
                            : "rkg.s: refused by the program; what still reads is kept\n";
    // In file order: a table's count is noted once its categories are read.
    SalvageNote* notes = report->notes;
    std::stable_sort(
        notes, notes + report->note_count,
        [](const SalvageNote& a, const SalvageNote& b) { return a.position < b.position; });
    for (int i = 0; i < report->note_count; ++i) {
        std::string text = dropped_text(report->notes[i], *salvaged, r.old_bytes);
        if (!text.empty()) r.output.out += text + "\n";
    }
    if (report->notes_left_out > 0)
        r.output.out += "rkg.s: and " + std::to_string(report->notes_left_out) + " more\n";
    r.state = std::move(salvaged);
    r.output.out += "rkg.s: kept " + ranking_summary(*r.state).substr(7) + "\n";
}

// The words of check's "next run" line, for a result entered now.
std::string entry_text(const RankingState& state) {
    InsertionPlan plan = plan_insertion(state, state.result);
    std::string text = next_run_text(state, plan);
    const std::string lead = "next run: ";
    if (text.compare(0, lead.size(), lead) == 0) text.erase(0, lead.size());
    if (plan.outcome == InsertionOutcome::Enters || plan.outcome == InsertionOutcome::NewCategory)
        return text;
    return name_for_line(state.result.winner, kPlayerNameSize) + " " +
           std::to_string(state.result.score) + ": " + text;
}

// Enters r.records into r.state, oldest first.
void plan_results(Repair& r) {
    const auto* data = bytes_of(r.records);
    std::size_t offset = 0;
    PendingRecord record;
    while (next_pending_record(data, r.records.size(), offset, record)) {
        std::string where =
            std::string(r.records_label) + ":" + std::to_string(record.start + 1) + ": ";
        if (!record.whole) {
            ++r.skipped;
            r.output.out += where + "a record cut short (" + std::to_string(record.length) +
                            " bytes): skipped\n";
            continue;
        }
        ++r.entered;
        r.state->result = record.result;
        r.output.out += where + entry_text(*r.state) + "\n";
        insert_score(*r.state);
    }
}

std::string formatted(const RankingState& state) {
    auto buffer = std::make_unique<unsigned char[]>(kMaxRankingFileSize);
    TextWriter image;
    text_writer_init(image, buffer.get(), kMaxRankingFileSize, nullptr);
    write_ranking(image, state);
    return std::string(reinterpret_cast<const char*>(buffer.get()), image.length);
}

// A dry run settles nothing: it says what settling would find.
bool finished_before(const Repair& r) {
    std::vector<unsigned char> mark;
    Fingerprint now;
    return read_side_file(r.files.entered, kFingerprintFileLimit, mark) == SideFile::Regular &&
           fingerprint_of_file(r.files.ranking, now) &&
           std::string(mark.begin(), mark.end()) == now.text;
}

bool read_records(Repair& r, const char* path, const char* label) {
    std::vector<unsigned char> bytes;
    SideFile found = read_side_file(path, kLargestPendingRead, bytes);
    r.records.assign(bytes.begin(), bytes.end());
    r.records_label = label;
    if (found == SideFile::Regular) return true;
    if (found == SideFile::TooLarge) {
        r.output.err +=
            std::string(label) + ": larger than " + std::to_string(kLargestPendingRead) +
            " bytes, more than runs ever write, in " + r.dir.name.shown + "; nothing was changed\n";
    } else if (found == SideFile::Failed || found == SideFile::Missing) {
        r.output.err += std::string(label) + ": cannot be read in " + r.dir.name.shown +
                        "; nothing was lost: run repair again once it can be read\n";
    } else {
        r.output.err += side_file_problem(label, found, r.dir) + "; nothing was changed\n";
    }
    return false;
}

// Finds the results to enter: those a cut-short repair claimed in
// rkg.s.entering, else those in rkg.s.pending, which a repair first renames
// to rkg.s.entering, so that results recorded meanwhile start a new
// rkg.s.pending and wait for the next repair.
bool find_records(Repair& r) {
    SideFile entering = look_at_side_file(r.files.entering);
    if (entering == SideFile::Regular && r.lock == nullptr && finished_before(r)) {
        r.output.out +=
            "rkg.s.entering: an interrupted repair had entered its results; repair "
            "removes it\n";
        entering = SideFile::Missing;
    } else if (entering == SideFile::Regular) {
        r.records_claimed = r.lock != nullptr;
        return read_records(r, r.files.entering, "rkg.s.entering");
    }
    if (entering == SideFile::Failed) {
        r.output.err += "rkg.s.entering: cannot be looked at in " + r.dir.name.shown +
                        "; nothing was lost: run repair again once it can be read\n";
        return false;
    }
    if (entering != SideFile::Missing) return read_records(r, r.files.entering, "rkg.s.entering");
    SideFile pending = look_at_side_file(r.files.pending);
    if (pending == SideFile::Missing) return true;
    // Only a claimed file is entered: its results then leave the pending file.
    if (r.lock == nullptr) return read_records(r, r.files.pending, "rkg.s.pending");
    if (pending == SideFile::Failed) {
        r.output.err += "rkg.s.pending: cannot be looked at in " + r.dir.name.shown +
                        "; nothing was lost: run repair again once it can be read\n";
        return false;
    }
    if (pending != SideFile::Regular) {
        r.output.err +=
            side_file_problem("rkg.s.pending", pending, r.dir) + "; nothing was changed\n";
        return false;
    }
    if (!claim_file(r.files.pending, r.files.entering)) {
        r.output.err += "rkg.s.pending: cannot be renamed to rkg.s.entering in " +
                        r.dir.name.shown + "; nothing was changed\n";
        return false;
    }
    r.records_claimed = true;
    return read_records(r, r.files.entering, "rkg.s.pending");
}

// Keeps the refused file as rkg.s.broken, or .2, .3, ...: never over an
// earlier one, and not twice (a repair killed after or during this step).
// A name that holds anything but a plain file is not ours, and is passed by.
bool set_aside(Repair& r) {
    int n = 1;
    for (; n <= kMostBrokenFiles; ++n) {
        std::string path = broken_path(r.dir, n);
        if (path.empty()) return false;
        std::vector<unsigned char> earlier;
        SideFile found = read_side_file(path.c_str(), kLargestRankingBytes, earlier);
        if (found == SideFile::Missing) break;
        if (found != SideFile::Regular) continue;
        if (earlier.size() == r.old_bytes.size() &&
            std::equal(earlier.begin(), earlier.end(), r.old_bytes.begin()))
            return true;
        // The save makes the file before it moves the bytes in: an empty one
        // is what a repair killed in between leaves.
        if (earlier.empty()) break;
    }
    std::string name = n == 1 ? "rkg.s.broken" : "rkg.s.broken." + std::to_string(n);
    if (n > kMostBrokenFiles || !write_side(broken_path(r.dir, n).c_str(), r.old_bytes)) {
        r.output.err +=
            name + ": cannot be written in " + r.dir.name.shown + "; nothing was changed\n";
        return false;
    }
    r.output.out +=
        name + (r.loads ? ": the old rkg.s" : ": the refused rkg.s") + ", kept byte for byte\n";
    return true;
}

// Until rkg.s is saved, a failure leaves everything as it was: the
// fingerprint goes again, and the results stay claimed for the next repair.
int save_repaired(Repair& r, const std::string& image) {
    bool journal = !r.records.empty();
    if (journal &&
        !write_side(r.files.entered, fingerprint_of(bytes_of(image), image.size()).text)) {
        r.output.err += nothing_lost("rkg.s.entered: cannot be written", r);
        return kExitRefused;
    }
    std::string failure;
    if (!write_side(r.files.backup, r.old_bytes)) {
        SideFile found = look_at_side_file(r.files.backup);
        failure = found == SideFile::NotRegular
                      ? side_file_problem("rkg.s.bak", found, r.dir) + "; nothing was changed\n"
                      : nothing_lost("rkg.s.bak: cannot be written", r);
    } else if (r.mend && !set_aside(r)) {
        failure = "\n";  // set_aside said why
    } else if (!replace_file_contents(r.files.ranking, bytes_of(image), image.size(), *r.lock)) {
        failure = nothing_lost("rkg.s: cannot be written", r);
    }
    if (failure.empty()) return kExitSuccess;
    if (journal) (void)remove_side_file(r.files.entered);
    if (failure != "\n") r.output.err += failure;
    return kExitRefused;
}

// After the save the results are in: a journal file that stays is told,
// and left for the next holder of the lock to settle (see journals.h).
int remove_journal(Repair& r) {
    const char* left = nullptr;
    if (r.records_claimed && !remove_side_file(r.files.entering)) {
        left = "rkg.s.entering";
    } else if (!r.records.empty() && !remove_side_file(r.files.entered)) {
        left = "rkg.s.entered";
    }
    if (left == nullptr) return kExitSuccess;
    r.output.err += std::string(left) + ": cannot be removed in " + r.dir.name.shown +
                    "; its results are in rkg.s, and the next run, edit or repair removes it\n";
    return kExitRefused;
}

std::string results_text(int count) {
    return std::to_string(count) + (count == 1 ? " result" : " results");
}

bool read_ranking_bytes(Repair& r) {
    std::string path = r.files.ranking;
    if (read_file_bytes(path, r.old_bytes, kLargestRankingBytes)) return true;
    long long size = stored_size(path);
    if (size > 0 && static_cast<unsigned long long>(size) > kLargestRankingBytes) {
        r.output.err += "rkg.s: larger than " + std::to_string(kLargestRankingBytes) +
                        " bytes, more than any ranking, in " + r.dir.name.shown +
                        "; repair mends only a ranking\n";
    } else {
        r.output.err += "rkg.s: cannot be read in " + r.dir.name.shown + "\n";
    }
    return false;
}

// What settling would refuse, said by a dry run, which settles nothing.
bool journals_would_settle(Repair& r) {
    for (const char* suffix : {kEnteredSuffix, kUndoingSuffix}) {
        const char* path = suffix == kEnteredSuffix ? r.files.entered : r.files.undoing;
        SideFile found = look_at_side_file(path);
        if (found == SideFile::Missing || found == SideFile::Regular) continue;
        std::string name = std::string("rkg.s") + suffix;
        r.output.err += found == SideFile::Failed
                            ? name + ": cannot be looked at in " + r.dir.name.shown + "\n"
                            : side_file_problem(name, found, r.dir) + "; repair would stop\n";
        return false;
    }
    return true;
}

int repair_locked(Repair& r) {
    bool dry_run = r.lock == nullptr;
    if (!read_ranking_bytes(r) || !find_records(r)) return kExitRefused;
    plan_ranking(r);
    plan_results(r);
    if (r.records_claimed && r.records.empty() && !remove_side_file(r.files.entering)) {
        r.output.err +=
            "rkg.s.entering: cannot be removed in " + r.dir.name.shown + "; it holds no result\n";
        return kExitRefused;
    }
    if (!r.mend && r.records.empty()) {
        r.output.out += "rkg.s: nothing to repair: it loads as it is, and no results are pending\n";
        return kExitSuccess;
    }
    std::string tally = std::string(r.records_label) + ": " + results_text(r.entered) + " entered" +
                        (r.skipped > 0 ? ", " + results_text(r.skipped) + " skipped" : "");
    if (dry_run) {
        if (!r.records.empty()) r.output.out += tally + " (would be)\n";
        r.output.out += "--dry-run: nothing was changed\n";
        return kExitSuccess;
    }
    std::string image = formatted(*r.state);
    if (save_repaired(r, image) != kExitSuccess) return kExitRefused;
    r.output.changed_files = true;
    (void)note_saved_ranking(*r.lock->calls, r.files, bytes_of(image), image.size());
    if (!r.records.empty()) r.output.out += tally + "; the file is removed\n";
    r.output.out += "rkg.s: saved, " + ranking_summary(*r.state).substr(7) +
                    "; the old one is kept as rkg.s.bak\n";
    if (look_at_side_file(r.files.pending) != SideFile::Missing)
        r.output.out += "rkg.s.pending: results recorded during the repair wait for the next one\n";
    return remove_journal(r);
}

std::string lock_failure_text(OpenFailure failure, const std::string& where) {
    switch (failure) {
        case OpenFailure::Missing:
            return "rkg.s: not found in " + where + "; ranking-tool init makes an empty one\n";
        case OpenFailure::NotRegular:
            return "rkg.s: not a regular file (in " + where + "); repair mends only a file\n";
        case OpenFailure::Refused:
            return "rkg.s: cannot be opened (in " + where + ")\n";
        case OpenFailure::None:
            break;
    }
    return "rkg.s: its lock rkg.s.lock cannot be had in " + where +
           " (another run holds it, or it cannot be made)\n";
}

}  // namespace

int repair_command(const std::string& dir, bool dry_run, ToolOutput& output) {
    GameDirectory game = game_directory(dir);
    if (!game.name.exists) {
        output.err += "ranking-tool: there is no directory " + game.name.shown + "\n";
        return kExitRefused;
    }
    auto files = std::make_unique<SideFiles>();
    std::string ranking = game_file_path(game, GameFile::Ranking);
    if (!side_files_of(ranking.c_str(), *files)) {
        output.err += "rkg.s: its path is too long, or its link cannot be followed (in " +
                      game.name.shown + ")\n";
        return kExitRefused;
    }
    Repair r = {game,    *files, output,          nullptr, {}, false, false,
                nullptr, {},     "rkg.s.pending", false,   0,  0};
    // A dry run takes no lock, so that it creates nothing, as the edits' do.
    if (dry_run) return journals_would_settle(r) ? repair_locked(r) : kExitRefused;
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_run_lock(lock, ranking.c_str(), steady_wait_clock(), failure)) {
        // Windows refuses to open a directory as it refuses a locked file.
        output.err += is_directory(ranking)
                          ? "rkg.s: a directory, not a file (in " + game.name.shown + ")\n"
                          : lock_failure_text(failure, game.name.shown);
        return kExitRefused;
    }
    SettleResult settle;
    int status = kExitRefused;
    if (settle_journals(*lock.calls, *files, settle)) {
        std::string settled = settle_lines(settle);
        output.out += settled;
        output.changed_files = !settled.empty();
        r.lock = &lock;
        status = repair_locked(r);
    } else {
        output.err += settle_failure_text(settle, game);
    }
    file_lock_close(lock);
    return status;
}
