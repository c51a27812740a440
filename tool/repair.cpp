#include "tool/repair.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/pending_results.h"
#include "app/run_lock.h"
#include "core/score_insertion.h"
#include "platform/directories.h"
#include "platform/file_append.h"
#include "platform/file_replace.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "textfiles/ranking_salvage.h"
#include "tool/game_files.h"
#include "tool/next_run.h"
#include "tool/warnings.h"

namespace {

constexpr std::size_t kTraceScratchSize = 4096;

struct RepairFiles {
    std::string ranking;
    std::string pending;
    std::string entering;
    std::string entered;
};

struct Repair {
    const GameDirectory& dir;
    const RepairFiles& files;
    ToolOutput& output;
    FileLock& lock;  // the run's, held on rkg.s
    std::string old_bytes;
    bool mend = false;
    bool loads = false;  // the program loads rkg.s as it is
    std::unique_ptr<RankingState> state;
    std::string records;           // the pending results to enter
    const char* records_label;     // the file they come from, as messages name it
    bool records_claimed = false;  // already renamed to rkg.s.entering
    int entered = 0;
    int skipped = 0;
};

bool write_file(const std::string& path, const std::string& bytes) {
    return replace_file_contents(path.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size());
}

bool read_if_there(const std::string& path, std::string& bytes) {
    bytes.clear();
    return path_exists(path) && read_file_bytes(path, bytes);
}

// A repair killed after its save has left both journal files and an rkg.s
// that holds their results: only the journal is left to remove. Killed
// before, the fingerprint is removed and the results entered again.
void finish_interrupted(Repair& r) {
    std::string marker;
    if (!read_if_there(r.files.entered, marker)) return;
    std::string ranking;
    bool saved = path_exists(r.files.entering) && read_file_bytes(r.files.ranking, ranking) &&
                 ranking_fingerprint(ranking) == marker;
    if (saved && remove_file(r.files.entering.c_str()))
        r.output.out += "rkg.s.entering: an interrupted repair had entered its results; done\n";
    remove_file(r.files.entered.c_str());
}

std::unique_ptr<RankingState> new_state() {
    auto state = std::make_unique<RankingState>();
    reset_state(*state);
    return state;
}

// Loads rkg.s as the program does; when it is refused, or holds categories
// the next run would drop, takes the salvage instead and says what it drops.
void plan_ranking(Repair& r) {
    const auto* data = reinterpret_cast<const unsigned char*>(r.old_bytes.data());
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

// Enters the pending results into r.state, oldest first: those claimed in
// rkg.s.entering, or (a dry run) those still in rkg.s.pending. `label` names
// their file in the messages.
void plan_results(Repair& r, const char* label) {
    r.records_claimed = read_if_there(r.files.entering, r.records);
    r.records_label = label;
    if (!r.records_claimed) read_if_there(r.files.pending, r.records);
    const auto* data = reinterpret_cast<const unsigned char*>(r.records.data());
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

// Keeps the refused file as rkg.s.broken, or .2, .3, ...: never over an
// earlier one, and not twice (a repair killed after or during this step).
bool set_aside(Repair& r) {
    int n = 1;
    for (;; ++n) {
        std::string path = broken_path(r.dir, n);
        if (path.empty()) return false;
        if (!path_exists(path)) break;
        std::string earlier;
        if (!read_file_bytes(path, earlier)) continue;
        if (earlier == r.old_bytes) return true;
        // The save makes the file before it moves the bytes in: an empty one
        // is what a repair killed in between leaves.
        if (earlier.empty()) break;
    }
    std::string name = n == 1 ? "rkg.s.broken" : "rkg.s.broken." + std::to_string(n);
    if (!write_file(broken_path(r.dir, n), r.old_bytes)) {
        r.output.err +=
            name + ": cannot be written in " + r.dir.name.shown + "; nothing was changed\n";
        return false;
    }
    r.output.out +=
        name + (r.loads ? ": the old rkg.s" : ": the refused rkg.s") + ", kept byte for byte\n";
    return true;
}

int carry_out(Repair& r, const std::string& image) {
    const std::string& where = r.dir.name.shown;
    if (!r.records.empty() && !write_file(r.files.entered, ranking_fingerprint(image))) {
        r.output.err += "rkg.s.entered: cannot be written in " + where +
                        "; nothing was lost: run repair again\n";
        return kExitRefused;
    }
    if (r.mend && !set_aside(r)) return kExitRefused;
    if (!replace_file_contents(r.files.ranking.c_str(),
                               reinterpret_cast<const unsigned char*>(image.data()), image.size(),
                               r.lock)) {
        r.output.err +=
            "rkg.s: cannot be written in " + where + "; nothing was lost: run repair again\n";
        return kExitRefused;
    }
    remove_file(r.files.entering.c_str());
    remove_file(r.files.entered.c_str());
    return kExitSuccess;
}

std::string results_text(int count) {
    return std::to_string(count) + (count == 1 ? " result" : " results");
}

int repair_locked(Repair& r, bool dry_run) {
    if (!dry_run) finish_interrupted(r);
    if (!read_file_bytes(r.files.ranking, r.old_bytes)) {
        r.output.err += "rkg.s: cannot be read in " + r.dir.name.shown + "\n";
        return kExitRefused;
    }
    // Results that runs record from here on start a new rkg.s.pending.
    bool interrupted = path_exists(r.files.entering);
    if (!dry_run && !interrupted && path_exists(r.files.pending) &&
        !claim_file(r.files.pending.c_str(), r.files.entering.c_str())) {
        r.output.err += "rkg.s.pending: cannot be renamed to rkg.s.entering in " +
                        r.dir.name.shown + "; nothing was changed\n";
        return kExitRefused;
    }
    plan_ranking(r);
    plan_results(r, interrupted ? "rkg.s.entering" : "rkg.s.pending");
    if (r.records_claimed && r.records.empty()) remove_file(r.files.entering.c_str());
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
    int status = carry_out(r, image);
    if (status != kExitSuccess) return status;
    if (!r.records.empty()) r.output.out += tally + "; the file is removed\n";
    r.output.out += "rkg.s: saved, " + ranking_summary(*r.state).substr(7) + "\n";
    if (path_exists(r.files.pending))
        r.output.out += "rkg.s.pending: results recorded during the repair wait for the next one\n";
    return kExitSuccess;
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

std::string ranking_fingerprint(const std::string& bytes) {
    // FNV-1a: the one rkg.s it must tell apart from the new one is the old.
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%016llx %zu\n", static_cast<unsigned long long>(hash),
                  bytes.size());
    return text;
}

int repair_command(const std::string& dir, bool dry_run, ToolOutput& output) {
    GameDirectory game = game_directory(dir);
    if (!game.name.exists) {
        output.err += "ranking-tool: there is no directory " + game.name.shown + "\n";
        return kExitRefused;
    }
    RepairFiles files = {
        game_file_path(game, GameFile::Ranking), beside_ranking(game, kPendingSuffix),
        beside_ranking(game, kEnteringSuffix), beside_ranking(game, kEnteredSuffix)};
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_run_lock(lock, files.ranking.c_str(), steady_wait_clock(), failure)) {
        // Windows refuses to open a directory as it refuses a locked file.
        output.err += is_directory(files.ranking)
                          ? "rkg.s: a directory, not a file (in " + game.name.shown + ")\n"
                          : lock_failure_text(failure, game.name.shown);
        return kExitRefused;
    }
    Repair r = {game,    files, output,          lock,  {}, false, false,
                nullptr, {},    "rkg.s.pending", false, 0,  0};
    int status = repair_locked(r, dry_run);
    file_lock_close(lock);
    return status;
}
