// undo: rkg.s and rkg.s.bak swap their bytes, so that a second undo redoes.
#include <cstring>

#include "app/history.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/ranking_json_import.h"
#include "tool/words.h"

namespace {

// Lives inside the std::any that add_undo_options fills. CLI11 writes into its fields while
// parsing, so the record must stay in place from then until run_undo reads it.
struct UndoOptions {
    std::string dir;
    bool dry_run = false;
    bool force = false;
};

// The entries of `now` that `before` does not hold (the same player and
// score in a category of the same name), one line each, indented.
std::string entries_not_in(Language language, const RankingState& now, const RankingState& before) {
    std::string lines;
    // The index j counts from 0 and ranks from 1, so the entry at j = 0 is shown as rank 1.
    for_each_entry_not_in(now, before, [&](TableKind kind, const Category& category, int j) {
        lines += "  " +
                 say(language, "{1} at rank {2} of {3} in {4}",
                     {entry_text(category.entries[j]), std::to_string(j + 1),
                      name_for_line(category.name, kCategoryNameSize), the_table(language, kind)}) +
                 "\n";
    });
    return lines;
}

// Loads stored bytes into `state` and drops the reason of a refusal. On refusal the state is
// reset, so a caller that ignores the result goes on with a reset state and not with whatever the
// failed load left.
bool load_bytes(const std::vector<unsigned char>& bytes, RankingState& state) {
    LoadRefusal refusal = kNoRefusal;
    if (load_ranking_bytes(bytes.data(), bytes.size(), state, refusal)) return true;
    reset_state(state);
    return false;
}

// Explains an undo refused because rkg.s changed after the backup was kept, and names the entries
// it would cost. Both files are compared from the bytes in `swap`, so the text fits what the swap
// saw, whatever happens to the files afterwards.
std::string changed_since_text(Language language, const SwapResult& swap) {
    auto now = new_ranking_state();
    auto before = new_ranking_state();
    std::string leaving;
    if (load_bytes(swap.ranking, *now)) {
        // The result is ignored on purpose of the comparison: a backup that does not load counts
        // as a reset state, and the entries of rkg.s are held against that.
        load_bytes(swap.backup, *before);
        leaving = entries_not_in(language, *now, *before);
    }
    std::string text = std::string(translated(
                           language,
                           "rkg.s: changed since rkg.s.bak was kept: runs entered results after "
                           "the last change by ranking-tool")) +
                       "\n";
    // Empty when rkg.s does not load or has no entry that the backup lacks; the heading is then
    // left out, as no list would follow it.
    if (!leaving.empty())
        text += std::string(translated(language, "undo would take these out of rkg.s:")) + "\n" +
                leaving;
    return text +
           translated(
               language,
               "ranking-tool undo --force puts rkg.s.bak back all the same; nothing changed") +
           "\n";
}

// What putting rkg.s.bak back does to the entries of rkg.s, a line each.
void log_undo(EditLog& log, const SwapResult& swap, bool force) {
    // Here `now` is rkg.s before the swap and `back` is the backup about to replace it. The
    // changes are counted in that direction: an entry found in the backup alone is one added.
    auto now = new_ranking_state();
    auto back = new_ranking_state();
    bool now_loads = load_bytes(swap.ranking, *now);
    bool back_loads = load_bytes(swap.backup, *back);
    // The lines for single entries go to a log of their own, because the summary needs their
    // counts and yet stands above them. They are appended once the summary is written.
    EditLog changes;
    changes.language = log.language;
    RankingChanges counts = log_ranking_changes(changes, *now, now_loads, *back);
    bool same = counts.added + counts.removed + counts.moved == 0;
    // The line is given as a function of the language, not as finished text, since the log keeps
    // one text in the user's language and another in English.
    log_line(log, [&](Language l) {
        const char* line =
            same ? (force ? to_translate("rkg.s: put back from rkg.s.bak, with --force; no entry "
                                         "was added, removed or moved")
                          : to_translate("rkg.s: put back from rkg.s.bak; no entry was added, "
                                         "removed or moved"))
                 : (force ? to_translate("rkg.s: put back from rkg.s.bak, with --force; entries "
                                         "added: {1}, removed: {2}, moved: {3}")
                          : to_translate("rkg.s: put back from rkg.s.bak; entries added: {1}, "
                                         "removed: {2}, moved: {3}"));
        // The counts are passed for all four wordings; the two that say nothing changed have no
        // placeholder for them.
        return say(l, line,
                   {std::to_string(counts.added), std::to_string(counts.removed),
                    std::to_string(counts.moved)});
    });
    // The files have traded places by now: the bytes of the backup are in rkg.s and the old rkg.s
    // is in rkg.s.bak. A failed load of one is therefore told of the other name.
    if (!back_loads)
        log_line(log, [&](Language l) {
            return std::string(translated(
                l, "rkg.s now holds what rkg.s.bak held: a file that does not load as a ranking"));
        });
    if (!now_loads)
        log_line(log, [&](Language l) {
            return std::string(translated(
                l, "rkg.s.bak now holds what rkg.s held: a file that does not load as a ranking"));
        });
    // Both texts have to be carried over together, or the English log would lack entries that the
    // user's shows.
    log.lines += changes.lines;
    log.english += changes.english;
    // When the old rkg.s did not load, the line above has already said what rkg.s.bak now holds.
    if (now_loads)
        log_line(log, [&](Language l) {
            return std::string(translated(l,
                                          "rkg.s.bak: now holds what rkg.s held; a second undo "
                                          "puts it back"));
        });
}

}  // namespace

// swap_with_backup does the work and this turns its outcome into words. Refusals and a merely
// settled undo write their text and return here; the other outcomes go on to report_edit, with a
// log that is filled for a save or a dry run.
int run_undo(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const UndoOptions&>(options);
    Language language = output.language;
    GameDirectory game = game_directory(o.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    // The history's files never change with the language.
    const std::string detail = o.force ? "rkg.s: put back from rkg.s.bak, with --force\n"
                                       : "rkg.s: put back from rkg.s.bak\n";
    // `detail` is passed by address, so it is a named string that lives past the swap, where the
    // note is used.
    HistoryNote note = history_note(HistoryChange::Undo, "ranking-tool undo", &detail);
    SwapResult swap = swap_with_backup(path.c_str(), o.dry_run, o.force, &note);
    const std::string& where = game.name.shown;
    EditLog log;
    log.language = language;
    switch (swap.outcome) {
        case EditOutcome::NoBackup:
            output.err += say(language,
                              "rkg.s.bak: not found in {1}; it is made by the tool's first "
                              "change to rkg.s",
                              {where}) +
                          "\n";
            return kExitRefused;
        case EditOutcome::BackupNotAFile:
            output.err += say(language, "{1}; nothing changed",
                              {side_file_problem(language, "rkg.s.bak", swap.backup_found, game)}) +
                          "\n";
            return kExitRefused;
        // With an open failure the backup itself could not be read, which is told here. Without
        // one the fault lies elsewhere, and report_edit words it from the outcome.
        case EditOutcome::BackupFailed:
            if (swap.open_failure == OpenFailure::None) break;
            output.err +=
                say(language, "rkg.s.bak: cannot be read in {1}; nothing changed", {where}) + "\n";
            return kExitRefused;
        case EditOutcome::ChangedSince:
            output.err += changed_since_text(language, swap);
            return kExitRefused;
        // An earlier undo was settled and no further swap made. The settling lines come first
        // because the sentence after them speaks of "that undo".
        case EditOutcome::Unchanged:
            output.out +=
                settle_lines(language, swap.settle) +
                translated(language, "nothing more was done: rkg.s holds what that undo put back") +
                "\n";
            return kExitSuccess;
        // A dry run is logged like a save, from the same bytes in `swap`; the outcome handed to
        // report_edit tells the two apart.
        case EditOutcome::Saved:
        case EditOutcome::DryRun:
            log_undo(log, swap, o.force);
            if (swap.journal_left)
                log_line(log, [&](Language l) {
                    return std::string(translated(
                        l,
                        "rkg.s.undoing: holds the ranking this undo replaced, which rkg.s.bak "
                        "could not take yet; the next command puts it there"));
                });
            break;
        default:
            break;
    }
    // For the outcomes that left the switch without logging, the log is still empty and the report
    // rests on this result alone.
    EditResult result = {swap.outcome, swap.open_failure, open_refusal(swap.open_failure), false,
                         swap.settle};
    return report_edit(result, log, game, output);
}

// Puts an UndoOptions into the command's slot and binds the options to its fields. run_undo casts
// the slot back to the same type, and std::any_cast throws if it holds another, so the two must
// change together.
void add_undo_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<UndoOptions>();
    add_edit_arguments(command, o.dir, o.dry_run, language);
    command.add_flag(
        "--force", o.force,
        translated(language,
                   "Undo also when runs entered results since that change (they leave rkg.s)"));
    command.description(translated(
        language,
        "Put back the ranking as it was before the last change by ranking-tool (rkg.s.bak); a "
        "second undo redoes"));
}
