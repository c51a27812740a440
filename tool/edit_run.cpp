/*
 * Turns an edit of a ranking into the text and exit code the user gets. run_edit builds a request
 * for edit_ranking around the command's callback and its context; the callback leaves its words in
 * the EditLog, and report_edit then picks from the outcome what goes to standard output or
 * standard error. The log has to be complete before report_edit runs, since a saved or dry run
 * prints its lines and a refusal prints its reason. The small text helpers keep the wording of
 * names, counts and tables the same across commands.
 */
#include "tool/edit_run.h"

#include <cstdio>

#include "textfiles/name_text.h"
#include "textfiles/refusal_text.h"

namespace {

std::string table_summary(TableKind kind, const RankTable& table) {
    return std::string(table_name(kind)) + " table " +
           count_text(table.category_count, "category", "categories") + ", " +
           count_text(entry_total(table), "entry", "entries");
}

// A line is copied only when its newline arrives, so text after the last newline is dropped:
// "a\nb" gives "  a\n". Lines put in an EditLog must therefore each end in a newline.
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

int entry_total(const RankTable& table) {
    int entries = 0;
    // Only the first category_count slots count as used.
    for (int i = 0; i < table.category_count; ++i)
        entries += table.categories[i].entry_count;
    return entries;
}

std::unique_ptr<RankingState> new_ranking_state() {
    auto state = std::make_unique<RankingState>();
    reset_state(*state);
    return state;
}

// Whatever is not exactly "non-standard" becomes Standard, the empty string included. A caller
// that must tell "not given" apart has to test for empty first.
TableKind table_kind(const std::string& table) {
    return table == "non-standard" ? TableKind::NonStandard : TableKind::Standard;
}

std::string the_table(TableKind kind) {
    return std::string("the ") + table_name(kind) + " table";
}

std::string entry_text(const RankEntry& entry) {
    return name_for_line(entry.player, kPlayerNameSize) + " " + std::to_string(entry.score);
}

// Only 1 takes the singular, so 0 gives "0 entries".
std::string count_text(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ranking_words(const RankingState& state, bool loaded) {
    // With loaded false the state is not read at all, so a half-filled one does no harm here.
    if (!loaded) return "a file that does not load as a ranking";
    return table_summary(TableKind::Standard, state.standard) + "; " +
           table_summary(TableKind::NonStandard, state.non_standard);
}

std::string name_fault_text(const NameCheck& check, bool player) {
    std::size_t size = player ? kPlayerNameSize : kCategoryNameSize;
    switch (check.fault) {
        case NameFault::None:
            return "";
        case NameFault::Empty:
            return "empty";
        case NameFault::TooLong:
            // The limit shown is one less than the field's size, because the field also holds the
            // closing NUL: a size of 32 gives "more than 31".
            return std::to_string(check.length) + " bytes, more than " + std::to_string(size - 1);
        case NameFault::HeldByte:
            break;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", check.byte);
    // check.position counts from 0 and the message from 1, so position 4 is reported as byte 5.
    std::string text = "holds the byte " + std::string(hex) + " at byte " +
                       std::to_string(check.position + 1) + ", which rkg.s cannot keep there: ";
    if (check.byte == '\0') return text + "a NUL ends a name";
    if (check.byte == 0x0D) return text + "reading drops every CR";
    if (check.byte == 0x1A) return text + "reading ends the file at it";
    // What is left after the three bytes above is the mark that ends a name in the file, "~" for a
    // player and "$" for a category.
    return text + "the name would end at its \"" + (player ? "~" : "$") + "\"";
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
            // With an open failure the trouble is rkg.s itself and not its lock, so the loader
            // below explains it.
            if (result.open_failure != OpenFailure::None) break;
            output.err += "rkg.s: its lock rkg.s.lock cannot be had in " + where +
                          " (another run holds it, or it cannot be made)\n";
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
    // The tool's own loader says why the file does not open or load.
    auto state = new_ranking_state();
    // The file is loaded a second time just to get the loader's message. If this load succeeds,
    // the file changed between the two reads and there is no refusal left to print.
    std::string report;
    if (load_ranking_file(game, *state, report))
        report = "rkg.s: changed while it was being read; try again\n";
    output.err += report;
    return kExitRefused;
}

int run_edit(const std::string& dir, bool dry_run, EditFunction edit, EditLog& log, void* context,
             ToolOutput& output, bool load_optional) {
    GameDirectory game = game_directory(dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    auto state = new_ranking_state();
    // The request points into path, so path has to live until edit_ranking returns.
    EditRequest request = {path.c_str(), dry_run, load_optional, edit, context};
    EditResult result = edit_ranking(request, *state);
    return report_edit(result, log, game, output);
}
