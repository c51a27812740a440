/*
 * Builds the sentences ranking-tool prints and carries an edit from a directory name to an exit
 * code. Each sentence goes through `say` or `translated` with the caller's language, and larger
 * texts are put together from smaller ones, so a count or a table is worded in one place. The text
 * builders return strings and print nothing; `report_edit` alone appends to the output and picks
 * the exit code. `run_edit` sets up the request, lets `edit_ranking` do the work and hands the
 * outcome to `report_edit`. When the outcome alone does not say why the ranking was refused, the
 * file is loaded once more to get the reason.
 */
#include "tool/words.h"

#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "textfiles/refusal_text.h"

namespace {

// Works on whole lines: a line is copied out only when its '\n' arrives, so "a\nb\n" becomes "
// a\n  b\n" and text after the last '\n' is not in the result. Callers pass text that ends in a
// line end.
std::string indented(const std::string& lines) {
    std::string out;
    std::string line;
    for (char c : lines) {
        line += c;
        if (c != '\n') continue;
        out += "  " + line;
        line.clear();
    }
    return out;
}

std::string number(int value) {
    return std::to_string(value);
}

// Only exactly 1 takes the singular, so 0 reads "0 categories". Both forms are whole phrases, not
// a stem with an ending added, so each can be translated by itself.
std::string categories_text(Language language, int count) {
    return count == 1 ? say(language, "{1} category", {number(count)})
                      : say(language, "{1} categories", {number(count)});
}

std::string entries_text(Language language, int count) {
    return count == 1 ? say(language, "{1} entry", {number(count)})
                      : say(language, "{1} entries", {number(count)});
}

// A phrase to be set inside another sentence, as in "{1} is full", so it has no capital and no
// line end.
std::string table_words(Language language, TableKind kind) {
    return kind == TableKind::NonStandard ? translated(language, "the non-standard table")
                                          : translated(language, "the standard table");
}

}  // namespace

std::string table_counts_text(Language language, TableKind kind, const RankTable& table) {
    std::string categories = categories_text(language, table.category_count);
    std::string entries = entries_text(language, entry_total(table));
    if (kind == TableKind::NonStandard)
        return say(language, "non-standard table {1}, {2}", {categories, entries});
    return say(language, "standard table {1}, {2}", {categories, entries});
}

std::string ranking_counts_text(Language language, const RankingState& state) {
    return table_counts_text(language, TableKind::Standard, state.standard) + "; " +
           table_counts_text(language, TableKind::NonStandard, state.non_standard);
}

// `state` is not read when `loaded` is false, so whatever a failed load left in it does not reach
// the text.
std::string held_ranking_text(Language language, const RankingState& state, bool loaded) {
    if (!loaded) return translated(language, "a file that does not load as a ranking");
    return ranking_counts_text(language, state);
}

// `text` is set on failure too, to the words for a file that does not load; `ranking_bytes_text`
// relies on this and ignores the result. The ranking goes into a state of its own, so no caller's
// state changes.
bool ranking_bytes_load(Language language, const std::vector<unsigned char>& bytes,
                        std::string& text) {
    auto state = new_ranking_state();
    LoadRefusal refusal = kNoRefusal;
    bool loaded = load_ranking_bytes(bytes.data(), bytes.size(), *state, refusal);
    text = held_ranking_text(language, *state, loaded);
    return loaded;
}

std::string ranking_bytes_text(Language language, const std::vector<unsigned char>& bytes) {
    std::string text;
    ranking_bytes_load(language, bytes, text);
    return text;
}

// The order of the checks matters: each outcome returns before the code reads parts of the plan it
// does not need. The result has no line end, since callers put it inside longer lines.
std::string insertion_text(Language language, const RankingState& state,
                           const InsertionPlan& plan) {
    const GameResult& result = state.result;
    std::string table = table_words(language, plan.table);
    // Returns before `plan.category` is used as an index below; this sentence names just the
    // table.
    if (plan.outcome == InsertionOutcome::TableFull)
        return say(language, "{1} is full: the result would not be entered", {table});
    // A new category is not in the table yet, because `state` is as it was before the insertion,
    // so its name comes from the result. Otherwise `plan.category` must be a valid index into the
    // table that `plan.table` picks.
    const char* stored = plan.outcome == InsertionOutcome::NewCategory
                             ? result.category
                             : table_of(state, plan.table).categories[plan.category].name;
    std::string category = name_for_line(stored, kCategoryNameSize);
    if (plan.outcome == InsertionOutcome::BelowTen)
        return say(language, "the score is below the ten in {1}: nothing changes", {category});
    // The result is put into the form of a table entry so that `entry_text` words the player who
    // enters just as it words the one who drops out.
    RankEntry entered = {};
    copy_name(entered.player, kPlayerNameSize, result.winner);
    entered.score = result.score;
    std::string entry = entry_text(entered);
    std::string rank = number(plan.rank);
    // Tested before `plan.drops`, so the sentence for a new category never mentions a dropped
    // entry.
    if (plan.outcome == InsertionOutcome::NewCategory)
        return say(language, "enters {1} at rank {2} of {3}, a new category at the end of {4}",
                   {entry, rank, category, table});
    // `plan.dropped` is read only when `plan.drops` is set.
    if (plan.drops)
        return say(language, "enters {1} at rank {2} of {3} in {4}; {5} drops out",
                   {entry, rank, category, table, entry_text(plan.dropped)});
    return say(language, "enters {1} at rank {2} of {3} in {4}", {entry, rank, category, table});
}

std::string next_run_text(Language language, const RankingState& state, const InsertionPlan& plan) {
    return say(language, "next run: {1}", {insertion_text(language, state, plan)});
}

std::string entering_now_text(Language language, const RankingState& state) {
    // The plan is made from the same state and result that `insertion_text` reads; a plan from
    // another state could point at the wrong category.
    InsertionPlan plan = plan_insertion(state, state.result);
    std::string text = insertion_text(language, state, plan);
    // These two sentences already hold the player and score through `entry_text`. The other
    // outcomes name neither, so the line below leads with them, as in "Luis 90: the score is below
    // the ten in Facil: nothing changes".
    if (plan.outcome == InsertionOutcome::Enters || plan.outcome == InsertionOutcome::NewCategory)
        return text;
    return name_for_line(state.result.winner, kPlayerNameSize) + " " +
           std::to_string(state.result.score) + ": " + text;
}

std::string no_directory_text(Language language, const std::string& where) {
    return say(language, "ranking-tool: there is no directory {1}", {where}) + "\n";
}

std::string lock_not_had_text(Language language, const std::string& where) {
    return say(language,
               "rkg.s: its lock rkg.s.lock cannot be had in {1} (another run holds it, or it "
               "cannot be made)",
               {where}) +
           "\n";
}

const char* side_file_words(Language language, SideFile found) {
    switch (found) {
        case SideFile::Link:
            return translated(language, "a symbolic link");
        case SideFile::NotRegular:
            return translated(language, "not a regular file (a directory, a FIFO or a device)");
        case SideFile::HardLinked:
            return translated(language, "a file that has another name too (a hard link)");
        case SideFile::TooLarge:
            return translated(language, "too large");
        case SideFile::Failed:
            return translated(language, "a file that cannot be read");
        // A regular or missing file has no special wording and gets the plain "a file" after the
        // switch.
        case SideFile::Regular:
        case SideFile::Missing:
            break;
    }
    return translated(language, "a file");
}

// No line end is added, so the text can stand inside a longer sentence, as `settle_failure_text`
// does with "; nothing was changed".
std::string side_file_problem(Language language, const std::string& name, SideFile found,
                              const GameDirectory& dir) {
    return say(language, "{1}: {2}, not a file of the game directory's own (in {3}): remove it",
               {name, side_file_words(language, found), dir.name.shown});
}

std::string settle_failure_text(Language language, const SettleResult& settle,
                                const GameDirectory& dir) {
    // The suffix tells which side file failed: ".undoing" gives "rkg.s.undoing".
    std::string name = std::string("rkg.s") + settle.suffix;
    const std::string& where = dir.name.shown;
    switch (settle.failure) {
        case SettleFailure::NotAFile:
            return say(language, "{1}; nothing was changed",
                       {side_file_problem(language, name, settle.found, dir)}) +
                   "\n";
        case SettleFailure::NotRemoved:
            return say(language, "{1}: cannot be removed in {2}; nothing was changed",
                       {name, where}) +
                   "\n";
        case SettleFailure::NotWritten:
            return say(language,
                       "{1}: cannot be written in {2}; the ranking an undo replaced waits in "
                       "rkg.s.undoing; nothing was changed",
                       {name, where}) +
                   "\n";
        case SettleFailure::Unreadable:
        case SettleFailure::None:
            break;
    }
    return say(language, "{1}: cannot be read in {2}; nothing was changed", {name, where}) + "\n";
}

// The four flags are tested one by one, not as alternatives, so several lines can come out, those
// on rkg.s.entering first.
std::string settle_lines(Language language, const SettleResult& settle) {
    std::string lines;
    auto add = [&](const char* text) { lines += std::string(text) + "\n"; };
    if (settle.repair_entered)
        add(translated(language,
                       "rkg.s.entering: an interrupted repair had entered its results; done"));
    if (settle.repair_undone)
        add(translated(language,
                       "rkg.s.entering: an interrupted repair had not saved; its results wait "
                       "for the next repair"));
    if (settle.undo_finished)
        add(translated(language,
                       "rkg.s.undoing: an interrupted undo had put rkg.s back; rkg.s.bak now "
                       "holds the ranking it replaced"));
    if (settle.undo_undone)
        add(translated(language, "rkg.s.undoing: an interrupted undo had changed nothing"));
    return lines;
}
// Cases that know their reason return from inside the switch. Those that `break` reach the end,
// where the file is loaded again to find the reason, and are refused.
int report_edit(const EditResult& result, const EditLog& log, const GameDirectory& game,
                ToolOutput& output) {
    const std::string& where = game.name.shown;
    Language language = output.language;
    switch (result.outcome) {
        case EditOutcome::Saved:
            // Set for this outcome alone; a dry run and an unchanged ranking also return success
            // but leave the flag as it was.
            output.changed_files = true;
            output.out += settle_lines(language, result.settle) + log.lines;
            return kExitSuccess;
        case EditOutcome::DryRun:
            output.out += std::string(translated(
                              language, "dry run, nothing written; the change would be:")) +
                          "\n" + indented(log.lines);
            return kExitSuccess;
        case EditOutcome::Unchanged:
            output.out += std::string(translated(
                              language, "nothing changed: rkg.s already holds that ranking")) +
                          "\n";
            return kExitSuccess;
        case EditOutcome::Refused:
            output.err += say(language, "ranking-tool: {1}; nothing changed", {log.refusal}) + "\n";
            return kExitRefused;
        case EditOutcome::LockFailed:
            // When opening the ranking is what failed, the lock is not to blame, so the reason
            // comes from the loader at the end. The lock sentence is for a failure with no open
            // failure recorded.
            if (result.open_failure != OpenFailure::None) break;
            output.err += lock_not_had_text(language, where);
            return kExitRefused;
        case EditOutcome::LoadRefused:
        case EditOutcome::NoBackup:
            break;
        case EditOutcome::BackupFailed:
            output.err +=
                say(language, "rkg.s.bak: cannot be written in {1}; nothing changed", {where}) +
                "\n";
            return kExitRefused;
        case EditOutcome::SaveFailed:
            output.err +=
                say(language, "rkg.s: cannot be written in {1}; it holds what it held", {where}) +
                "\n";
            return kExitRefused;
        case EditOutcome::Unsettled:
            // `settle_failure_text` ends its own line, so none is added here, unlike in the cases
            // around it.
            output.err += settle_failure_text(language, result.settle, game);
            return kExitRefused;
        case EditOutcome::JournalFailed:
            output.err +=
                say(language, "rkg.s.undoing: cannot be written in {1}; nothing changed", {where}) +
                "\n";
            return kExitRefused;
        case EditOutcome::BackupNotAFile:
        case EditOutcome::ChangedSince:
            // undo says these itself, with what it found
            output.err += say(language, "ranking-tool: {1}; nothing changed", {log.refusal}) + "\n";
            return kExitRefused;
    }
    // This second load can succeed if the file was replaced in the meantime. There is then no
    // refusal to quote, and the "try again" sentence is used instead.
    output.err += ranking_refusal_text(
        language, game,
        std::string(translated(language, "rkg.s: changed while it was being read; try again")) +
            "\n");
    return kExitRefused;
}

std::string ranking_refusal_text(Language language, const GameDirectory& game,
                                 const std::string& loads) {
    // A scratch state, dropped on return: the load is done for its report, and the ranking it
    // reads is not kept.
    auto state = new_ranking_state();
    std::string report;
    return load_ranking_file(language, game, *state, report) ? loads : report;
}
// Only `context` goes to the edit through the request. `log` is read after `edit_ranking` returns,
// so whatever fills it must have done so by then.
int run_edit(const std::string& dir, bool dry_run, EditFunction edit, EditLog& log, void* context,
             const HistoryNote& note, ToolOutput& output, bool load_optional) {
    GameDirectory game = game_directory(dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    auto state = new_ranking_state();
    // The request borrows pointers: `path` and `note` must outlive the `edit_ranking` call, which
    // is why the path is kept in a local and not passed as a temporary. The values are matched to
    // fields by position, so their order must follow the struct.
    EditRequest request = {path.c_str(), dry_run, load_optional, edit, context};
    request.history = &note;
    EditResult result = edit_ranking(request, *state);
    return report_edit(result, log, game, output);
}
