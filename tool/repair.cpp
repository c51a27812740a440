/*
 * Rebuilds a ranking in memory from what still reads, enters the waiting results into it and saves
 * it under a journal. repair_command finds the paths, takes the lock, settles leftover journals
 * and hands one Repair object to repair_locked, which reads, plans, reports and then saves. The
 * steps share that object: the old bytes, the planned state, the results, the counts and the
 * report. Results are claimed before they are planned, and their file is removed only after the
 * ranking is saved, so an interrupted repair can be taken up again. A dry run goes the same way
 * with a null lock and stops before the save.
 */
#include "tool/repair.h"

#include "tool/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// Filled by position in repair_command, so a field added, removed or moved here must be matched
// there. The three references are borrowed: what they refer to must outlive the repair.
struct Repair {
    const GameDirectory& dir;
    const SideFiles& files;
    ToolOutput& output;
    // Also the mark of a dry run: while it is null, find_records claims nothing and repair_locked
    // stops before the save. save_repaired and remove_journal use it without a test, so they may
    // run only with a lock.
    FileLock* lock;  // the run's, held on rkg.s; null for a dry run
    // rkg.s as it was read, kept whole to the end: loading, salvage, the check on the backup and
    // the save all work from these same bytes.
    std::vector<unsigned char> old_bytes;
    // Set by plan_ranking when the salvage replaces the plain load. It makes a save necessary even
    // with no results to enter.
    bool mend = false;
    bool loads = false;  // the program loads rkg.s as it is
    // The ranking that will be saved: plan_ranking fills it, then plan_results changes it in
    // place.
    std::unique_ptr<RankingState> state;
    PendingResults results;     // the pending results to enter
    const char* records_label;  // the file they come from, as messages name it
    int entered = 0;
    int skipped = 0;
    std::string english;                 // what repair says, in English, for the history
    std::unique_ptr<RankingState> kept;  // the ranking before the results
};

Language language_of(const Repair& r) {
    return r.output.language;
}

// A line of the report: shown in the user's language, kept in English for
// the history's line.
template <typename Words>
void tell(Repair& r, Words words) {
    // words is called twice, once for each language, so it must do nothing but build its text.
    // Both reports get the same lines in the same order.
    r.output.out += words(r.output.language) + "\n";
    r.english += words(Language::English) + "\n";
}

std::string nothing_lost(Language language, const std::string& name, const char* what,
                         const Repair& r) {
    return name + ": " + say(language, what, {r.dir.name.shown}) + "\n";
}

// With a refused rkg.s, a good rkg.s.bak is often the better way back:
// undo puts it back whole, where repair keeps only what still reads.
void tell_backup(Repair& r) {
    std::vector<unsigned char> backup;
    // A backup that is missing, too large or not readable ends this without a word: the lines here
    // are only a hint, and the repair goes on either way.
    if (read_side_file(r.files.backup, kLargestRankingBytes, backup) != SideFile::Regular) return;
    auto state = new_ranking_state();
    LoadRefusal refusal = kNoRefusal;
    if (!load_ranking_bytes(backup.data(), backup.size(), *state, refusal)) return;
    // Compares the bytes read at the start with what the last edit left. If rkg.s has changed
    // since then, the command shown to the user carries --force.
    bool force = ranking_since_edit(system_calls(), r.files, r.old_bytes.data(),
                                    r.old_bytes.size()) == SinceEdit::Changed;
    std::string undo = force ? "ranking-tool undo --force" : "ranking-tool undo";
    tell(r, [&](Language l) {
        return "rkg.s.bak: " + say(l,
                                   "loads: {1}; `{2}` puts it back whole instead of this repair, "
                                   "which replaces rkg.s.bak with the refused rkg.s",
                                   {ranking_counts_text(l, *state), undo});
    });
}

// Loads rkg.s as the program does; when it is refused, or holds categories
// the next run would drop, takes the salvage instead and says what it drops.
void plan_ranking(Repair& r) {
    const unsigned char* data = r.old_bytes.data();
    r.state = new_ranking_state();
    LoadRefusal refusal = kNoRefusal;
    r.loads = load_ranking_bytes(data, r.old_bytes.size(), *r.state, refusal);
    // The salvage runs even when the load succeeded, because a file can load and still hold
    // categories that the load leaves out. Only the comparison through salvage_keeps_more shows
    // that.
    auto salvaged = new_ranking_state();
    auto report = std::make_unique<SalvageReport>();
    salvage_ranking(data, r.old_bytes.size(), *salvaged, *report);
    // A refused file is always mended. One that loads is mended only if the salvage keeps more;
    // otherwise r.state stays as loaded and nothing is reported.
    r.mend = !r.loads || salvage_keeps_more(*report);
    if (!r.mend) return;
    std::string old_text(r.old_bytes.begin(), r.old_bytes.end());
    bool loads = r.loads;
    tell(r, [&](Language l) {
        return "rkg.s: " +
               std::string(loads ? translated(l,
                                              "loads, but the next run would drop categories "
                                              "past a count")
                                 : translated(l,
                                              "refused by the program; what still reads is "
                                              "kept"));
    });
    if (!r.loads) tell_backup(r);
    // In file order: a table's count is noted once its categories are read.
    SalvageNote* notes = report->notes;
    // Being stable, the sort leaves notes with the same position in the order the salvage made
    // them.
    std::stable_sort(
        notes, notes + report->note_count,
        [](const SalvageNote& a, const SalvageNote& b) { return a.position < b.position; });
    for (int i = 0; i < report->note_count; ++i) {
        // A note with no text gets no line; without this test tell would add a blank one. The
        // English text decides for both languages, so the two reports leave out the same notes.
        if (dropped_text(Language::English, notes[i], *salvaged, old_text).empty()) continue;
        tell(r, [&](Language l) { return dropped_text(l, notes[i], *salvaged, old_text); });
    }
    int more = report->notes_left_out;
    if (more > 0)
        tell(r, [&](Language l) {
            return "rkg.s: " + say(l, "and {1} more", {std::to_string(more)});
        });
    // Moved only now because dropped_text above still reads *salvaged, which is null after the
    // move.
    r.state = std::move(salvaged);
    tell(r, [&](Language l) {
        return "rkg.s: " + say(l, "kept {1}", {ranking_counts_text(l, *r.state)});
    });
}

// Enters r.records into r.state, oldest first.
void plan_results(Repair& r) {
    // A full copy, taken before the first result goes in, because insert_score changes r.state in
    // place. tell_entries later compares the two.
    r.kept = new_ranking_state();
    *r.kept = *r.state;
    const std::vector<unsigned char>& records = r.results.records;
    std::size_t offset = 0;
    PendingRecord record;
    // offset carries the place in the records from one call to the next, so it must not be reset
    // inside the loop.
    while (next_pending_record(records.data(), records.size(), offset, record)) {
        // Positions are shown counting from 1: a record that starts at 0 is reported as
        // "rkg.s.pending:1: ".
        std::string where =
            std::string(r.records_label) + ":" + std::to_string(record.start + 1) + ": ";
        // A cut record is counted and reported but does not end the loop, so whole records after
        // it are still entered.
        if (!record.whole) {
            ++r.skipped;
            std::string length = std::to_string(record.length);
            tell(r, [&](Language l) {
                return where + say(l, "a record cut short ({1} bytes): skipped", {length});
            });
            continue;
        }
        // Counts the records handed to insert_score, not the entries gained. What really changed
        // in the ranking is worked out by tell_entries.
        ++r.entered;
        // insert_score gets nothing but the state, so the result must be put there first. The line
        // is told before the insertion, while the state is still the one the result meets.
        r.state->result = record.result;
        tell(r, [&](Language l) { return where + entering_now_text(l, *r.state); });
        insert_score(*r.state);
    }
}

// The entries of `now` that `before` does not hold (the same player and
// score in a category of the same name), a line each, with their rank in
// `now`: `lead` says what became of them.
void tell_entries_not_in(Repair& r, const RankingState& now, const RankingState& before,
                         const char* lead) {
    for_each_entry_not_in(now, before, [&](TableKind kind, const Category& category, int j) {
        // j counts from 0, so the entry at index 0 is shown with rank 1. The values are collected
        // once, outside the lambda, because tell calls it for each language; only the table's name
        // depends on the language.
        const RankEntry& entry = category.entries[j];
        std::vector<std::string> v = {name_for_line(entry.player, kPlayerNameSize),
                                      std::to_string(entry.score), std::to_string(j + 1),
                                      name_for_line(category.name, kCategoryNameSize)};
        tell(r, [&](Language l) {
            std::string table_words = translated(l, kind == TableKind::NonStandard
                                                        ? to_translate("the non-standard table")
                                                        : to_translate("the standard table"));
            return "rkg.s: " + say(l, lead, {v[0], v[1], v[2], v[3], table_words});
        });
    });
}

// What the results changed, entry by entry, with the ranks they end at.
void tell_entries(Repair& r) {
    if (r.entered == 0) return;
    // The same comparison made both ways: first what the results added, with the ranks after them,
    // then what they pushed out, with the ranks before them. An entry that only moved down is in
    // both rankings and gets no line.
    tell_entries_not_in(r, *r.state, *r.kept,
                        to_translate("entered {1} {2}, now at rank {3} of \"{4}\" in {5}"));
    tell_entries_not_in(r, *r.kept, *r.state,
                        to_translate("dropped out {1} {2}, at rank {3} of \"{4}\" in {5} before "
                                     "the results"));
}

std::vector<unsigned char> formatted(const RankingState& state) {
    // The buffer starts at the largest size a ranking file can have and is then cut to the length
    // format_ranking returns, so the image holds no padding.
    std::vector<unsigned char> image(kMaxRankingFileSize);
    image.resize(format_ranking(state, image.data(), image.size()));
    return image;
}

// Why the results could not be had; nothing has changed.
std::string results_problem_text(const Repair& r) {
    Language l = language_of(r);
    const PendingResults& results = r.results;
    std::string name = std::string("rkg.s") + results.suffix;
    const std::string& where = r.dir.name.shown;
    switch (results.problem) {
        case ResultsProblem::LookFailed:
            return name + ": " +
                   say(l,
                       "cannot be looked at in {1}; nothing was lost: run repair again once it "
                       "can be read",
                       {where}) +
                   "\n";
        case ResultsProblem::NotAFile:
            return say(l, "{1}; nothing was changed",
                       {side_file_problem(l, name, results.found, r.dir)}) +
                   "\n";
        case ResultsProblem::NotClaimed:
            return "rkg.s.pending: " +
                   say(l, "cannot be renamed to rkg.s.entering in {1}; nothing was changed",
                       {where}) +
                   "\n";
        case ResultsProblem::TooLarge:
            return name + ": " +
                   say(l,
                       "larger than {1} bytes, more than runs ever write, in {2}; nothing was "
                       "changed",
                       {std::to_string(kLargestPendingRead), where}) +
                   "\n";
        // Unreadable takes the message after the switch. None shares it, so that the function
        // returns a text for each value, though find_records calls it only after a failure.
        case ResultsProblem::Unreadable:
        case ResultsProblem::None:
            break;
    }
    return name + ": " +
           say(l, "cannot be read in {1}; nothing was lost: run repair again once it can be read",
               {where}) +
           "\n";
}

bool find_records(Repair& r) {
    // With the lock held the results may be claimed, which renames rkg.s.pending to
    // rkg.s.entering. A dry run passes false and, having no lock to take the system calls from,
    // uses system_calls().
    if (!take_pending_results(r.lock != nullptr ? *r.lock->calls : system_calls(), r.files,
                              r.lock != nullptr, r.results)) {
        r.output.err += results_problem_text(r);
        return false;
    }
    // The earlier repair got as far as saving rkg.s but not as far as removing this file, so its
    // results must not go in a second time.
    if (r.results.entered)
        tell(r, [](Language l) {
            return "rkg.s.entering: " +
                   std::string(translated(
                       l, "an interrupted repair had entered its results; repair removes it"));
        });
    // Known only after the call above has found the source. The messages about single records and
    // the final tally both start with this name.
    r.records_label =
        r.results.source == ResultsSource::Entering ? "rkg.s.entering" : "rkg.s.pending";
    return true;
}

// Until rkg.s is saved, a failure leaves everything as it was: the results
// stay claimed for the next repair.
int save_repaired(Repair& r, const std::vector<unsigned char>& image) {
    Language l = language_of(r);
    // What the repair says it did so far, in English: what it dropped and entered.
    HistoryNote note = history_note(HistoryChange::Repair, "ranking-tool repair", &r.english);
    // The note is made from r.english as it stands here, so whatever the history should say must
    // be told before this call. The line about the set-aside file below comes after it.
    RepairSave save = save_repair(r.files, *r.lock, r.old_bytes, image.data(), image.size(),
                                  !r.results.records.empty(), r.mend, &note);
    // Numbers 0 and 1 both give "rkg.s.broken"; 2 gives "rkg.s.broken.2".
    std::string broken = save.broken_number <= 1
                             ? "rkg.s.broken"
                             : "rkg.s.broken." + std::to_string(save.broken_number);
    const char* lost = to_translate("cannot be written in {1}; nothing was lost: run repair again");
    // Told only if this repair made the copy itself: not when it was there before, and not when
    // making it was the step that failed. It is told even if a later step failed, since the copy
    // then stays in the directory.
    if (r.mend && save.broken_number > 0 && !save.broken_before &&
        save.failed != RepairStep::SetAside) {
        bool loads = r.loads;
        tell(r, [&](Language w) {
            return broken + ": " +
                   translated(w, loads ? to_translate("the old rkg.s, kept byte for byte")
                                       : to_translate("the refused rkg.s, kept byte for byte"));
        });
    }
    switch (save.failed) {
        case RepairStep::Done:
            return kExitSuccess;
        case RepairStep::Fingerprint:
            r.output.err += nothing_lost(l, "rkg.s.entered", lost, r);
            break;
        case RepairStep::Backup: {
            // Looked at again after the failure to choose the words: something at rkg.s.bak that
            // is not a regular file is named as such, and other failures get the general message.
            SideFile found = look_at_side_file(r.files.backup);
            r.output.err += found == SideFile::NotRegular
                                ? say(l, "{1}; nothing was changed",
                                      {side_file_problem(l, "rkg.s.bak", found, r.dir)}) +
                                      "\n"
                                : nothing_lost(l, "rkg.s.bak", lost, r);
            break;
        }
        case RepairStep::SetAside:
            r.output.err +=
                broken + ": " +
                say(l, "cannot be written in {1}; nothing was changed", {r.dir.name.shown}) + "\n";
            break;
        case RepairStep::Ranking:
            r.output.err += nothing_lost(l, "rkg.s", lost, r);
            break;
    }
    return kExitRefused;
}

// After the save the results are in: a journal file that stays is told,
// and left for the next holder of the lock to settle (see journals.h).
int remove_journal(Repair& r) {
    // On failure finish_repair sets this to the suffix of the file that stayed, which is added to
    // "rkg.s" for the message. The exit status is then kExitRefused although rkg.s has been saved.
    const char* left = nullptr;
    if (finish_repair(*r.lock->calls, r.files, r.results.claimed, !r.results.records.empty(), left))
        return kExitSuccess;
    r.output.err += std::string("rkg.s") + left + ": " +
                    say(language_of(r),
                        "cannot be removed in {1}; its results are in rkg.s, and the next run, "
                        "edit or repair removes it",
                        {r.dir.name.shown}) +
                    "\n";
    return kExitRefused;
}

bool read_ranking_bytes(Repair& r) {
    Language l = language_of(r);
    OpenFailure failure = OpenFailure::None;
    if (read_file_bytes(r.files.ranking, r.old_bytes, failure, kLargestRankingBytes)) return true;
    // The size is asked for only after the read failed, to tell a file that is too large from one
    // that cannot be read.
    long long size = stored_size(r.files.ranking);
    // The test for a positive size must come before the cast: -1 would turn into a huge unsigned
    // number and be reported as too large.
    if (size > 0 && static_cast<unsigned long long>(size) > kLargestRankingBytes) {
        r.output.err += "rkg.s: " +
                        say(l,
                            "larger than {1} bytes, more than any ranking, in {2}; repair mends "
                            "only a ranking",
                            {std::to_string(kLargestRankingBytes), r.dir.name.shown}) +
                        "\n";
    } else {
        r.output.err += "rkg.s: " + say(l, "cannot be read in {1}", {r.dir.name.shown}) + "\n";
    }
    return false;
}

// What settling would refuse, said by a dry run, which settles nothing.
bool journals_would_settle(Repair& r) {
    Language l = language_of(r);
    for (const char* suffix : {kEnteredSuffix, kUndoingSuffix}) {
        // Compares pointers, not text. This works because suffix was taken from the same constant
        // in the list above; a copy of the string would not match.
        const char* path = suffix == kEnteredSuffix ? r.files.entered : r.files.undoing;
        SideFile found = look_at_side_file(path);
        // A missing file leaves nothing to settle and a regular one can be read, so neither would
        // stop a repair. The first path that is anything else ends the check.
        if (found == SideFile::Missing || found == SideFile::Regular) continue;
        std::string name = std::string("rkg.s") + suffix;
        r.output.err +=
            found == SideFile::Failed
                ? name + ": " + say(l, "cannot be looked at in {1}", {r.dir.name.shown})
                : say(l, "{1}; repair would stop", {side_file_problem(l, name, found, r.dir)});
        r.output.err += "\n";
        return false;
    }
    return true;
}

// "rkg.s.pending: 2 results entered, 1 result skipped".
std::string tally_text(Language l, const Repair& r) {
    // One has a sentence of its own, and other counts, 0 included, use the plural. With 0 entered
    // and 1 skipped the text is "0 results entered, 1 result skipped".
    std::string entered = r.entered == 1
                              ? std::string(translated(l, "1 result entered"))
                              : say(l, "{1} results entered", {std::to_string(r.entered)});
    if (r.skipped == 0) return entered;
    std::string skipped = r.skipped == 1
                              ? std::string(translated(l, "1 result skipped"))
                              : say(l, "{1} results skipped", {std::to_string(r.skipped)});
    return say(l, "{1}, {2}", {entered, skipped});
}

// Runs under the lock, or without one for a dry run. Its helpers report their own failures, so it
// only passes on the exit status.
int repair_locked(Repair& r) {
    bool dry_run = r.lock == nullptr;
    // The ranking is read first, so that when it cannot be read the pending results are not
    // claimed and stay where they are. plan_results in turn needs the state that plan_ranking
    // makes.
    if (!read_ranking_bytes(r) || !find_records(r)) return kExitRefused;
    plan_ranking(r);
    plan_results(r);
    Language l = language_of(r);
    const std::vector<unsigned char>& records = r.results.records;
    // A claimed file without records has to go here: with nothing to mend the function returns
    // just below, and rkg.s.entering would be left behind.
    if (r.results.claimed && records.empty() && !remove_side_file(r.files.entering)) {
        r.output.err += "rkg.s.entering: " +
                        say(l, "cannot be removed in {1}; it holds no result", {r.dir.name.shown}) +
                        "\n";
        return kExitRefused;
    }
    // Tests the records, not the number entered. A file with nothing but one cut record still
    // leads to a save, after which that file is removed.
    if (!r.mend && records.empty()) {
        r.output.out +=
            "rkg.s: " +
            std::string(
                translated(l, "nothing to repair: it loads as it is, and no results are pending")) +
            "\n";
        return kExitSuccess;
    }
    // Must come before the save, so that these lines are part of the text the history gets.
    tell_entries(r);
    std::string label = r.records_label;
    if (dry_run) {
        if (!records.empty())
            r.output.out += label + ": " + say(l, "{1} (would be)", {tally_text(l, r)}) + "\n";
        r.output.out += "--dry-run: " + std::string(translated(l, "nothing was changed")) + "\n";
        return kExitSuccess;
    }
    std::vector<unsigned char> image = formatted(*r.state);
    if (save_repaired(r, image) != kExitSuccess) return kExitRefused;
    // Set as soon as the save has succeeded, because removing the journal below can still fail and
    // rkg.s is changed by then.
    r.output.changed_files = true;
    if (!records.empty())
        r.output.out +=
            label + ": " + say(l, "{1}; the file is removed", {tally_text(l, r)}) + "\n";
    r.output.out += "rkg.s: " +
                    say(l,
                        "saved, {1}; the old one is kept as rkg.s.bak, and ranking-tool undo puts "
                        "it back",
                        {ranking_counts_text(l, *r.state)}) +
                    "\n";
    // The results this repair took were claimed under another name, so a file found here now was
    // written by a run in the meantime.
    if (look_at_side_file(r.files.pending) != SideFile::Missing)
        r.output.out +=
            "rkg.s.pending: " +
            std::string(translated(l, "results recorded during the repair wait for the next one")) +
            "\n";
    return remove_journal(r);
}

std::string lock_failure_text(Language l, OpenFailure failure, const std::string& where) {
    switch (failure) {
        case OpenFailure::Missing:
            return "rkg.s: " +
                   say(l, "not found in {1}; ranking-tool init makes an empty one", {where}) + "\n";
        case OpenFailure::NotRegular:
            return "rkg.s: " +
                   say(l, "not a regular file (in {1}); repair mends only a file", {where}) + "\n";
        case OpenFailure::Refused:
            return "rkg.s: " + say(l, "cannot be opened (in {1})", {where}) + "\n";
        // No failure to open was noted, so the file was there and only the lock could not be had;
        // the text after the switch says that.
        case OpenFailure::None:
            break;
    }
    return lock_not_had_text(l, where);
}

}  // namespace

int repair_command(const std::string& dir, bool dry_run, ToolOutput& output) {
    Language l = output.language;
    GameDirectory game = game_directory(dir);
    if (!game.name.exists) {
        output.err += no_directory_text(l, game.name.shown);
        return kExitRefused;
    }
    auto files = std::make_unique<SideFiles>();
    std::string ranking = game_file_path(game, GameFile::Ranking);
    if (!side_files_of(ranking.c_str(), *files)) {
        output.err += "rkg.s: " +
                      say(l, "its path is too long, or its link cannot be followed (in {1})",
                          {game.name.shown}) +
                      "\n";
        return kExitRefused;
    }
    // In the order of the struct's fields. The lock starts as null, which is right for a dry run;
    // a real run sets it only after the journals are settled.
    Repair r = {game,    *files, output,          nullptr, {}, false, false,
                nullptr, {},     "rkg.s.pending", 0,       0,  {},    nullptr};
    // A dry run takes no lock, so that it creates nothing, as the edits' do.
    if (dry_run) return journals_would_settle(r) ? repair_locked(r) : kExitRefused;
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_run_lock(lock, ranking.c_str(), steady_wait_clock(), failure, kLockWaitMilliseconds,
                       "ranking-tool repair")) {
        // Windows refuses to open a directory as it refuses a locked file.
        output.err +=
            is_directory(ranking)
                ? "rkg.s: " + say(l, "a directory, not a file (in {1})", {game.name.shown}) + "\n"
                : lock_failure_text(l, failure, game.name.shown);
        return kExitRefused;
    }
    SettleResult settle;
    // Starts as refused, so that a failure to settle returns it without a further assignment.
    int status = kExitRefused;
    // Settling comes before repair_locked reads rkg.s, so that the repair plans from files no
    // earlier repair or undo has left half done.
    if (settle_journals(*lock.calls, *files, settle)) {
        std::string settled = settle_lines(l, settle);
        output.out += settled;
        // Added by hand rather than through tell, because the text is already built as whole
        // lines. It comes first in the history's account of this repair.
        r.english += settle_lines(Language::English, settle);
        output.changed_files = !settled.empty();
        r.lock = &lock;
        status = repair_locked(r);
    } else {
        output.err += settle_failure_text(l, settle, game);
    }
    // Both branches reach this line. A return added after the lock is taken would skip it.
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
    // The flags and paths are bound to this stored object by reference; run_repair reads the same
    // object later, and any_cast throws if the std::any holds another type.
    auto& o = options.emplace<RepairOptions>();
    add_game_directory(command, o.dir, language);
    add_dry_run(command, o.dry_run,
                translated(language, "Say what repair would do; change nothing"));
    command.description(translated(
        language,
        "Mend a refused rkg.s from what still reads of it (the old file kept as rkg.s.broken) "
        "and enter the results waiting in rkg.s.pending"));
}
