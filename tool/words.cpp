#include "tool/words.h"

#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "textfiles/refusal_text.h"

namespace {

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

}  // namespace

std::string table_counts_text(TableKind kind, const RankTable& table) {
    return std::string(table_name(kind)) + " table " +
           count_text(table.category_count, "category", "categories") + ", " +
           count_text(entry_total(table), "entry", "entries");
}

std::string ranking_counts_text(const RankingState& state) {
    return table_counts_text(TableKind::Standard, state.standard) + "; " +
           table_counts_text(TableKind::NonStandard, state.non_standard);
}

std::string held_ranking_text(const RankingState& state, bool loaded) {
    if (!loaded) return "a file that does not load as a ranking";
    return ranking_counts_text(state);
}

std::string ranking_bytes_text(const std::vector<unsigned char>& bytes) {
    auto state = new_ranking_state();
    LoadRefusal refusal = kNoRefusal;
    bool loaded = load_ranking_bytes(bytes.data(), bytes.size(), *state, refusal);
    return held_ranking_text(*state, loaded);
}

std::string insertion_text(const RankingState& state, const InsertionPlan& plan) {
    const GameResult& result = state.result;
    std::string table = the_table(plan.table);
    if (plan.outcome == InsertionOutcome::TableFull)
        return table + " is full: the result would not be entered";
    const char* stored = plan.outcome == InsertionOutcome::NewCategory
                             ? result.category
                             : table_of(state, plan.table).categories[plan.category].name;
    std::string category = name_for_line(stored, kCategoryNameSize);
    if (plan.outcome == InsertionOutcome::BelowTen)
        return "the score is below the ten in " + category + ": nothing changes";
    RankEntry entered = {};
    copy_name(entered.player, kPlayerNameSize, result.winner);
    entered.score = result.score;
    std::string text = "enters " + entry_text(entered) + " at rank " + std::to_string(plan.rank) +
                       " of " + category;
    if (plan.outcome == InsertionOutcome::NewCategory)
        return text + ", a new category at the end of " + table;
    text += " in " + table;
    if (plan.drops) text += "; " + entry_text(plan.dropped) + " drops out";
    return text;
}

std::string next_run_text(const RankingState& state, const InsertionPlan& plan) {
    return "next run: " + insertion_text(state, plan);
}

std::string entering_now_text(const RankingState& state) {
    InsertionPlan plan = plan_insertion(state, state.result);
    std::string text = insertion_text(state, plan);
    if (plan.outcome == InsertionOutcome::Enters || plan.outcome == InsertionOutcome::NewCategory)
        return text;
    return name_for_line(state.result.winner, kPlayerNameSize) + " " +
           std::to_string(state.result.score) + ": " + text;
}

std::string no_directory_text(const std::string& where) {
    return "ranking-tool: there is no directory " + where + "\n";
}

std::string lock_not_had_text(const std::string& where) {
    return "rkg.s: its lock rkg.s.lock cannot be had in " + where +
           " (another run holds it, or it cannot be made)\n";
}

const char* side_file_words(SideFile found) {
    switch (found) {
        case SideFile::Link:
            return "a symbolic link";
        case SideFile::NotRegular:
            return "not a regular file (a directory, a FIFO or a device)";
        case SideFile::HardLinked:
            return "a file that has another name too (a hard link)";
        case SideFile::TooLarge:
            return "too large";
        case SideFile::Failed:
            return "a file that cannot be read";
        case SideFile::Regular:
        case SideFile::Missing:
            break;
    }
    return "a file";
}

std::string side_file_problem(const std::string& name, SideFile found, const GameDirectory& dir) {
    return name + ": " + side_file_words(found) + ", not a file of the game directory's own (in " +
           dir.name.shown + "): remove it";
}

std::string settle_failure_text(const SettleResult& settle, const GameDirectory& dir) {
    std::string name = std::string("rkg.s") + settle.suffix;
    const std::string& where = dir.name.shown;
    switch (settle.failure) {
        case SettleFailure::NotAFile:
            return side_file_problem(name, settle.found, dir) + "; nothing was changed\n";
        case SettleFailure::NotRemoved:
            return name + ": cannot be removed in " + where + "; nothing was changed\n";
        case SettleFailure::NotWritten:
            return name + ": cannot be written in " + where +
                   "; the ranking an undo replaced waits in rkg.s.undoing; nothing was changed\n";
        case SettleFailure::Unreadable:
        case SettleFailure::None:
            break;
    }
    return name + ": cannot be read in " + where + "; nothing was changed\n";
}

std::string settle_lines(const SettleResult& settle) {
    std::string lines;
    if (settle.repair_entered)
        lines += "rkg.s.entering: an interrupted repair had entered its results; done\n";
    if (settle.repair_undone)
        lines +=
            "rkg.s.entering: an interrupted repair had not saved; its results wait for "
            "the next repair\n";
    if (settle.undo_finished)
        lines +=
            "rkg.s.undoing: an interrupted undo had put rkg.s back; rkg.s.bak now holds "
            "the ranking it replaced\n";
    if (settle.undo_undone) lines += "rkg.s.undoing: an interrupted undo had changed nothing\n";
    return lines;
}

int report_edit(const EditResult& result, const EditLog& log, const GameDirectory& game,
                ToolOutput& output) {
    const std::string& where = game.name.shown;
    switch (result.outcome) {
        case EditOutcome::Saved:
            output.changed_files = true;
            output.out += settle_lines(result.settle) + log.lines;
            return kExitSuccess;
        case EditOutcome::DryRun:
            output.out += "dry run, nothing written; the change would be:\n" + indented(log.lines);
            return kExitSuccess;
        case EditOutcome::Unchanged:
            output.out += "nothing changed: rkg.s already holds that ranking\n";
            return kExitSuccess;
        case EditOutcome::Refused:
            output.err += "ranking-tool: " + log.refusal + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::LockFailed:
            if (result.open_failure != OpenFailure::None) break;
            output.err += lock_not_had_text(where);
            return kExitRefused;
        case EditOutcome::LoadRefused:
        case EditOutcome::NoBackup:
            break;
        case EditOutcome::BackupFailed:
            output.err += "rkg.s.bak: cannot be written in " + where + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::SaveFailed:
            output.err += "rkg.s: cannot be written in " + where + "; it holds what it held\n";
            return kExitRefused;
        case EditOutcome::Unsettled:
            output.err += settle_failure_text(result.settle, game);
            return kExitRefused;
        case EditOutcome::JournalFailed:
            output.err += "rkg.s.undoing: cannot be written in " + where + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::BackupNotAFile:
        case EditOutcome::ChangedSince:
            // undo says these itself, with what it found
            output.err += "ranking-tool: " + log.refusal + "; nothing changed\n";
            return kExitRefused;
    }
    output.err += ranking_refusal_text(game, "rkg.s: changed while it was being read; try again\n");
    return kExitRefused;
}

std::string ranking_refusal_text(const GameDirectory& game, const std::string& loads) {
    auto state = new_ranking_state();
    std::string report;
    return load_ranking_file(game, *state, report) ? loads : report;
}

int run_edit(const std::string& dir, bool dry_run, EditFunction edit, EditLog& log, void* context,
             const HistoryNote& note, ToolOutput& output, bool load_optional) {
    GameDirectory game = game_directory(dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    auto state = new_ranking_state();
    EditRequest request = {path.c_str(), dry_run, load_optional, edit, context};
    request.history = &note;
    EditResult result = edit_ranking(request, *state);
    return report_edit(result, log, game, output);
}
