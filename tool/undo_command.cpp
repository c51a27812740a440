// undo: rkg.s and rkg.s.bak swap their bytes, so that a second undo redoes.
#include <cstring>

#include "app/history.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/words.h"

namespace {

struct UndoOptions {
    std::string dir;
    bool dry_run = false;
    bool force = false;
};

// The entries of `now` that `before` does not hold (the same player and
// score in a category of the same name), one line each after `lead`.
std::string entries_not_in(const RankingState& now, const RankingState& before,
                           const std::string& lead) {
    std::string lines;
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        const RankTable& table = table_of(now, kind);
        const RankTable& other = table_of(before, kind);
        for (int i = 0; i < table.category_count; ++i) {
            const Category& category = table.categories[i];
            int slot = find_category(other, category.name);
            bool taken[kMaxEntries] = {};
            for (int j = 0; j < category.entry_count; ++j) {
                const RankEntry& entry = category.entries[j];
                bool found = false;
                for (int k = 0; slot >= 0 && !found && k < other.categories[slot].entry_count;
                     ++k) {
                    const RankEntry& old = other.categories[slot].entries[k];
                    found = !taken[k] && old.score == entry.score &&
                            std::strcmp(old.player, entry.player) == 0;
                    taken[k] = taken[k] || found;
                }
                if (found) continue;
                lines += lead + entry_text(entry) + " at rank " + std::to_string(j + 1) + " of " +
                         name_for_line(category.name, kCategoryNameSize) + " in " +
                         the_table(kind) + "\n";
            }
        }
    }
    return lines;
}

// What undo takes out of rkg.s that rkg.s.bak does not hold.
std::string leaving_text(const SwapResult& swap, const std::string& lead) {
    auto now = new_ranking_state();
    auto before = new_ranking_state();
    LoadRefusal refusal = kNoRefusal;
    if (!load_ranking_bytes(swap.ranking.data(), swap.ranking.size(), *now, refusal)) return "";
    if (!load_ranking_bytes(swap.backup.data(), swap.backup.size(), *before, refusal))
        reset_state(*before);
    return entries_not_in(*now, *before, lead);
}

std::string changed_since_text(const SwapResult& swap) {
    std::string leaving = leaving_text(swap, "  ");
    if (!leaving.empty()) leaving = "undo would take these out of rkg.s:\n" + leaving;
    return "rkg.s: changed since rkg.s.bak was kept: runs entered results after the last "
           "change by ranking-tool\n" +
           leaving +
           "ranking-tool undo --force puts rkg.s.bak back all the same; nothing changed\n";
}

}  // namespace

int run_undo(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const UndoOptions&>(options);
    GameDirectory game = game_directory(o.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    const std::string detail = o.force ? "rkg.s: put back from rkg.s.bak, with --force\n"
                                       : "rkg.s: put back from rkg.s.bak\n";
    HistoryNote note = history_note(HistoryChange::Undo, "ranking-tool undo", &detail);
    SwapResult swap = swap_with_backup(path.c_str(), o.dry_run, o.force, &note);
    const std::string& where = game.name.shown;
    std::string lines =
        "rkg.s: put back from rkg.s.bak: " + ranking_bytes_text(swap.backup) +
        "\nrkg.s.bak: now holds what rkg.s held: " + ranking_bytes_text(swap.ranking) + "\n";
    switch (swap.outcome) {
        case EditOutcome::NoBackup:
            output.err += "rkg.s.bak: not found in " + where +
                          "; it is made by the tool's first change to rkg.s\n";
            return kExitRefused;
        case EditOutcome::BackupNotAFile:
            output.err +=
                side_file_problem("rkg.s.bak", swap.backup_found, game) + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::BackupFailed:
            if (swap.open_failure == OpenFailure::None) break;
            output.err += "rkg.s.bak: cannot be read in " + where + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::ChangedSince:
            output.err += changed_since_text(swap);
            return kExitRefused;
        case EditOutcome::Unchanged:
            output.out += settle_lines(swap.settle) +
                          "nothing more was done: rkg.s holds what that undo put back\n";
            return kExitSuccess;
        case EditOutcome::Saved:
            if (o.force) lines += leaving_text(swap, "left rkg.s: ");
            if (swap.journal_left)
                lines +=
                    "rkg.s.undoing: holds the ranking this undo replaced, which rkg.s.bak "
                    "could not take yet; the next command puts it there\n";
            break;
        default:
            break;
    }
    EditResult result = {swap.outcome, swap.open_failure, open_refusal(swap.open_failure), false,
                         swap.settle};
    EditLog log;
    log.language = output.language;
    log.lines = lines;
    return report_edit(result, log, game, output);
}

void add_undo_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<UndoOptions>();
    add_edit_arguments(command, o.dir, o.dry_run);
    command.add_flag("--force", o.force,
                     "Undo also when runs entered results since that change (they leave rkg.s)");
    command.description(translated(
        language,
        "Put back the ranking as it was before the last change by ranking-tool (rkg.s.bak); a "
        "second undo redoes"));
}
