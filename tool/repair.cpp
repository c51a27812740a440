#include "tool/repair.h"

#include "tool/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/journals.h"
#include "app/pending_results.h"
#include "app/ranking_edit.h"
#include "app/repair_journal.h"
#include "app/run_lock.h"
#include "core/score_insertion.h"
#include "platform/directories.h"
#include "platform/side_file.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "textfiles/ranking_salvage.h"
#include "textfiles/refusal_report.h"
#include "tool/game_files.h"
#include "tool/warnings.h"
#include "tool/words.h"

namespace {

struct Repair {
    const GameDirectory& dir;
    const SideFiles& files;
    ToolOutput& output;
    FileLock* lock;  // the run's, held on rkg.s; null for a dry run
    std::vector<unsigned char> old_bytes;
    bool mend = false;
    bool loads = false;  // the program loads rkg.s as it is
    std::unique_ptr<RankingState> state;
    PendingResults results;     // the pending results to enter
    const char* records_label;  // the file they come from, as messages name it
    int entered = 0;
    int skipped = 0;
};

std::string nothing_lost(const std::string& what, const Repair& r) {
    return what + " in " + r.dir.name.shown + "; nothing was lost: run repair again\n";
}

// Loads rkg.s as the program does; when it is refused, or holds categories
// the next run would drop, takes the salvage instead and says what it drops.
void plan_ranking(Repair& r) {
    const unsigned char* data = r.old_bytes.data();
    r.state = new_ranking_state();
    LoadRefusal refusal = kNoRefusal;
    r.loads = load_ranking_bytes(data, r.old_bytes.size(), *r.state, refusal);
    auto salvaged = new_ranking_state();
    auto report = std::make_unique<SalvageReport>();
    salvage_ranking(data, r.old_bytes.size(), *salvaged, *report);
    r.mend = !r.loads || salvage_keeps_more(*report);
    if (!r.mend) return;
    std::string old_text(r.old_bytes.begin(), r.old_bytes.end());
    r.output.out += r.loads ? "rkg.s: loads, but the next run would drop categories past a count\n"
                            : "rkg.s: refused by the program; what still reads is kept\n";
    // In file order: a table's count is noted once its categories are read.
    SalvageNote* notes = report->notes;
    std::stable_sort(
        notes, notes + report->note_count,
        [](const SalvageNote& a, const SalvageNote& b) { return a.position < b.position; });
    for (int i = 0; i < report->note_count; ++i) {
        std::string text = dropped_text(report->notes[i], *salvaged, old_text);
        if (!text.empty()) r.output.out += text + "\n";
    }
    if (report->notes_left_out > 0)
        r.output.out += "rkg.s: and " + std::to_string(report->notes_left_out) + " more\n";
    r.state = std::move(salvaged);
    r.output.out += "rkg.s: kept " + ranking_counts_text(*r.state) + "\n";
}

// Enters r.records into r.state, oldest first.
void plan_results(Repair& r) {
    const std::vector<unsigned char>& records = r.results.records;
    std::size_t offset = 0;
    PendingRecord record;
    while (next_pending_record(records.data(), records.size(), offset, record)) {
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
        r.output.out += where + entering_now_text(*r.state) + "\n";
        insert_score(*r.state);
    }
}

std::vector<unsigned char> formatted(const RankingState& state) {
    std::vector<unsigned char> image(kMaxRankingFileSize);
    image.resize(format_ranking(state, image.data(), image.size()));
    return image;
}

// Why the results could not be had; nothing has changed.
std::string results_problem_text(const Repair& r) {
    const PendingResults& results = r.results;
    std::string name = std::string("rkg.s") + results.suffix;
    const std::string& where = r.dir.name.shown;
    switch (results.problem) {
        case ResultsProblem::LookFailed:
            return name + ": cannot be looked at in " + where +
                   "; nothing was lost: run repair again once it can be read\n";
        case ResultsProblem::NotAFile:
            return side_file_problem(name, results.found, r.dir) + "; nothing was changed\n";
        case ResultsProblem::NotClaimed:
            return "rkg.s.pending: cannot be renamed to rkg.s.entering in " + where +
                   "; nothing was changed\n";
        case ResultsProblem::TooLarge:
            return name + ": larger than " + std::to_string(kLargestPendingRead) +
                   " bytes, more than runs ever write, in " + where + "; nothing was changed\n";
        case ResultsProblem::Unreadable:
        case ResultsProblem::None:
            break;
    }
    return name + ": cannot be read in " + where +
           "; nothing was lost: run repair again once it can be read\n";
}

bool find_records(Repair& r) {
    if (!take_pending_results(r.lock != nullptr ? *r.lock->calls : system_calls(), r.files,
                              r.lock != nullptr, r.results)) {
        r.output.err += results_problem_text(r);
        return false;
    }
    if (r.results.entered)
        r.output.out +=
            "rkg.s.entering: an interrupted repair had entered its results; repair "
            "removes it\n";
    r.records_label =
        r.results.source == ResultsSource::Entering ? "rkg.s.entering" : "rkg.s.pending";
    return true;
}

// Until rkg.s is saved, a failure leaves everything as it was: the results
// stay claimed for the next repair.
int save_repaired(Repair& r, const std::vector<unsigned char>& image) {
    // What the repair says it did so far is what it dropped and entered.
    HistoryNote note = history_note(HistoryChange::Repair, "ranking-tool repair", &r.output.out);
    RepairSave save = save_repair(r.files, *r.lock, r.old_bytes, image.data(), image.size(),
                                  !r.results.records.empty(), r.mend, &note);
    std::string broken = save.broken_number <= 1
                             ? "rkg.s.broken"
                             : "rkg.s.broken." + std::to_string(save.broken_number);
    if (r.mend && save.broken_number > 0 && !save.broken_before &&
        save.failed != RepairStep::SetAside)
        r.output.out += broken + (r.loads ? ": the old rkg.s" : ": the refused rkg.s") +
                        ", kept byte for byte\n";
    switch (save.failed) {
        case RepairStep::Done:
            return kExitSuccess;
        case RepairStep::Fingerprint:
            r.output.err += nothing_lost("rkg.s.entered: cannot be written", r);
            break;
        case RepairStep::Backup: {
            SideFile found = look_at_side_file(r.files.backup);
            r.output.err +=
                found == SideFile::NotRegular
                    ? side_file_problem("rkg.s.bak", found, r.dir) + "; nothing was changed\n"
                    : nothing_lost("rkg.s.bak: cannot be written", r);
            break;
        }
        case RepairStep::SetAside:
            r.output.err +=
                broken + ": cannot be written in " + r.dir.name.shown + "; nothing was changed\n";
            break;
        case RepairStep::Ranking:
            r.output.err += nothing_lost("rkg.s: cannot be written", r);
            break;
    }
    return kExitRefused;
}

// After the save the results are in: a journal file that stays is told,
// and left for the next holder of the lock to settle (see journals.h).
int remove_journal(Repair& r) {
    const char* left = nullptr;
    if (finish_repair(*r.lock->calls, r.files, r.results.claimed, !r.results.records.empty(), left))
        return kExitSuccess;
    r.output.err += std::string("rkg.s") + left + ": cannot be removed in " + r.dir.name.shown +
                    "; its results are in rkg.s, and the next run, edit or repair removes it\n";
    return kExitRefused;
}

bool read_ranking_bytes(Repair& r) {
    OpenFailure failure = OpenFailure::None;
    if (read_file_bytes(r.files.ranking, r.old_bytes, failure, kLargestRankingBytes)) return true;
    long long size = stored_size(r.files.ranking);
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
    const std::vector<unsigned char>& records = r.results.records;
    if (r.results.claimed && records.empty() && !remove_side_file(r.files.entering)) {
        r.output.err +=
            "rkg.s.entering: cannot be removed in " + r.dir.name.shown + "; it holds no result\n";
        return kExitRefused;
    }
    if (!r.mend && records.empty()) {
        r.output.out += "rkg.s: nothing to repair: it loads as it is, and no results are pending\n";
        return kExitSuccess;
    }
    std::string tally =
        std::string(r.records_label) + ": " + count_text(r.entered, "result", "results") +
        " entered" +
        (r.skipped > 0 ? ", " + count_text(r.skipped, "result", "results") + " skipped" : "");
    if (dry_run) {
        if (!records.empty()) r.output.out += tally + " (would be)\n";
        r.output.out += "--dry-run: nothing was changed\n";
        return kExitSuccess;
    }
    std::vector<unsigned char> image = formatted(*r.state);
    if (save_repaired(r, image) != kExitSuccess) return kExitRefused;
    r.output.changed_files = true;
    if (!records.empty()) r.output.out += tally + "; the file is removed\n";
    r.output.out +=
        "rkg.s: saved, " + ranking_counts_text(*r.state) + "; the old one is kept as rkg.s.bak\n";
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
    return lock_not_had_text(where);
}

}  // namespace

int repair_command(const std::string& dir, bool dry_run, ToolOutput& output) {
    GameDirectory game = game_directory(dir);
    if (!game.name.exists) {
        output.err += no_directory_text(game.name.shown);
        return kExitRefused;
    }
    auto files = std::make_unique<SideFiles>();
    std::string ranking = game_file_path(game, GameFile::Ranking);
    if (!side_files_of(ranking.c_str(), *files)) {
        output.err += "rkg.s: its path is too long, or its link cannot be followed (in " +
                      game.name.shown + ")\n";
        return kExitRefused;
    }
    Repair r = {game,  *files,  output, nullptr,         {}, false,
                false, nullptr, {},     "rkg.s.pending", 0,  0};
    // A dry run takes no lock, so that it creates nothing, as the edits' do.
    if (dry_run) return journals_would_settle(r) ? repair_locked(r) : kExitRefused;
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_run_lock(lock, ranking.c_str(), steady_wait_clock(), failure, kLockWaitMilliseconds,
                       "ranking-tool repair")) {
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

namespace {

struct RepairOptions {
    std::string dir;
    bool dry_run = false;
};

}  // namespace

int run_repair(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const RepairOptions&>(options);
    return repair_command(o.dir, o.dry_run, output);
}

void add_repair_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<RepairOptions>();
    add_game_directory(command, o.dir);
    add_dry_run(command, o.dry_run, "Say what repair would do; change nothing");
    command.description(translated(
        language,
        "Mend a refused rkg.s from what still reads of it (the old file kept as rkg.s.broken) "
        "and enter the results waiting in rkg.s.pending"));
}
