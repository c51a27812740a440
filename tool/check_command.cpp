// check: loads rkg.s and data/dump.s as the next run will, and says what it
// would do with them, or what is wrong and where. The whole verdict goes to
// standard output, so that a report sent to a file is whole.
#include <memory>
#include <vector>

#include "app/pending_results.h"
#include "app/ranking_edit.h"
#include "app/repair_journal.h"
#include "app/run_lock.h"
#include "platform/side_file.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_salvage.h"
#include "textfiles/refusal_text.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/program_files_note.h"
#include "tool/warnings.h"
#include "tool/words.h"

namespace {

struct CheckOptions {
    std::string dir;
    bool strict = false;
};

const char* game_type_words(Language language, TableKind kind) {
    return kind == TableKind::NonStandard ? translated(language, "non-standard")
                                          : translated(language, "standard");
}

// "data/dump.s: winner "Ana", score 150, game type standard, category
// "Facil"", the names as they will be stored.
std::string result_line(Language language, const GameResult& result) {
    return say(language, "data/dump.s: winner \"{1}\", score {2}, game type {3}, category \"{4}\"",
               {name_for_line(result.winner, sizeof result.winner), std::to_string(result.score),
                game_type_words(language, result.kind),
                name_for_line(result.category, sizeof result.category)}) +
           "\n";
}

std::string line(const char* text) {
    return std::string(text) + "\n";
}

// Whether the next run, loading rkg.s, drops or cuts what it holds: a
// category past its count, an eleventh entry, what follows a score, a score
// past 32 bits, text between the fields that looks like a category.
bool next_run_drops_data(const GameDirectory& game) {
    std::string bytes;
    if (!read_file_bytes(game_file_path(game, GameFile::Ranking), bytes, kLargestRankingBytes))
        return false;
    auto salvaged = new_ranking_state();
    auto report = std::make_unique<SalvageReport>();
    salvage_ranking(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), *salvaged,
                    *report);
    for (int i = 0; i < report->note_count; ++i) {
        if (note_drops_data(report->notes[i], bytes)) return true;
    }
    return false;
}

SideFile pending_found(const GameDirectory& game) {
    std::string path = beside_ranking(game, kPendingSuffix);
    return path.empty() ? SideFile::Missing : look_at_side_file(path.c_str());
}

// True when the refusal `report` of rkg.s ends with the line of what to do
// about it: a refusal of a file that opened ("rkg.s:BYTE: ..."), whose
// results go to rkg.s.pending. A planted rkg.s.pending makes that line a
// warning that results are lost, which stays.
bool ends_with_closing(const std::string& report, const GameDirectory& game) {
    const std::string label = "rkg.s:";
    bool at_byte = report.compare(0, label.size(), label) == 0 && report.size() > label.size() &&
                   report[label.size()] >= '0' && report[label.size()] <= '9';
    SideFile pending = pending_found(game);
    return at_byte && (pending == SideFile::Missing || pending == SideFile::Regular);
}

std::string without_last_line(const std::string& text) {
    std::size_t end = text.size() > 0 ? text.size() - 1 : 0;
    std::size_t start = text.rfind('\n', end > 0 ? end - 1 : 0);
    return start == std::string::npos ? std::string() : text.substr(0, start + 1);
}

bool pending_holds_results(const GameDirectory& game) {
    std::string path = beside_ranking(game, kPendingSuffix);
    std::vector<unsigned char> stored;
    return !path.empty() &&
           read_side_file(path.c_str(), kLargestPendingRead, stored) == SideFile::Regular &&
           !stored.empty();
}

// What to do about a refused rkg.s when rkg.s.bak loads and undo would put
// it back: undo first, as it keeps the whole ranking, then repair, which
// keeps what it can of the refused file. Empty when undo cannot help.
std::string way_back_text(Language language, const GameDirectory& game) {
    std::string path = game_file_path(game, GameFile::Ranking);
    SwapResult undo = swap_with_backup(path.c_str(), true, false);
    bool forced = undo.outcome == EditOutcome::ChangedSince;
    std::string counts;
    if ((undo.outcome != EditOutcome::DryRun && !forced) ||
        !ranking_bytes_load(language, undo.backup, counts))
        return "";
    bool pending = pending_holds_results(game);
    std::string lines = line(
        translated(language, "Until rkg.s is fixed, each game's result is kept in rkg.s.pending."));
    if (forced)
        lines += say(language,
                     "rkg.s.bak loads: {1}; it holds the ranking from before the last change by "
                     "ranking-tool, without what was entered since: `ranking-tool undo --force` "
                     "puts it back, and keeps the refused rkg.s as rkg.s.bak",
                     {counts}) +
                 "\n";
    else
        lines += say(language,
                     "rkg.s.bak loads: {1}; `ranking-tool undo` puts it back, and keeps the "
                     "refused rkg.s as rkg.s.bak",
                     {counts}) +
                 "\n";
    if (pending)
        return lines +
               line(translated(
                   language,
                   "Then `ranking-tool repair` enters the results waiting in rkg.s.pending.")) +
               line(translated(
                   language,
                   "The other way: `ranking-tool repair` alone mends rkg.s, keeping what it can "
                   "of the refused file, and enters them."));
    return lines + line(translated(
                       language,
                       "The other way: `ranking-tool repair` mends rkg.s, keeping what it can of "
                       "the refused file."));
}

// The report of a refused rkg.s, its closing line taken by the way back
// when there is one.
std::string refused_ranking_text(Language language, const GameDirectory& game,
                                 const std::string& report) {
    std::string way_back = way_back_text(language, game);
    if (way_back.empty()) return report;
    if (ends_with_closing(report, game)) return without_last_line(report) + way_back;
    return report + way_back;
}

int checked_exit(const CheckOptions& o, const GameDirectory& game) {
    return o.strict && next_run_drops_data(game) ? kExitRefused : kExitSuccess;
}

}  // namespace

int run_check(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const CheckOptions&>(options);
    Language language = output.language;
    GameDirectory game = game_directory(o.dir);
    output.out += program_files_note(language, game.name);
    std::string holder;
    if (describe_lock_holder(language, game_file_path(game, GameFile::Ranking).c_str(), holder))
        output.out += say(language, "rkg.s is being written by {1}", {holder}) + "\n";
    auto state = new_ranking_state();
    std::string report;
    if (!load_ranking_file(language, game, *state, report)) {
        output.out += refused_ranking_text(language, game, report) +
                      file_system_warnings(language, game) + side_file_warnings(language, game) +
                      history_warnings(language, game);
        return kExitRefused;
    }
    output.out += "rkg.s: " + ranking_counts_text(language, *state) + "\n";
    output.out += file_system_warnings(language, game) + directory_warnings(language, game) +
                  history_warnings(language, game);
    bool missing = false;
    if (!load_result_file(language, game, *state, report, missing)) {
        // A new game directory: nothing to check until a game ends.
        if (!missing || !game.name.exists) {
            output.out += report;
            return kExitRefused;
        }
        output.out +=
            line(translated(language,
                            "data/dump.s: not there yet: no game has ended yet; the next run waits "
                            "for it and changes nothing without it"));
        return checked_exit(o, game);
    }
    output.out += result_line(language, state->result);
    output.out += next_run_text(language, *state, plan_insertion(*state, state->result)) + "\n";
    return checked_exit(o, game);
}

void add_check_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<CheckOptions>();
    add_game_directory(command, o.dir, language);
    command.add_flag(
        "--strict", o.strict,
        translated(language,
                   "Exit 1 also when rkg.s loads but the next run would drop or cut data it "
                   "holds: categories past a count, entries past the tenth, what follows a "
                   "score, a score too large, text between the fields that looks like a "
                   "category"));
    command.description(translated(
        language,
        "Load rkg.s and data/dump.s as the next run will, and say what it would do, or what is "
        "wrong and where"));
}
