/*
 * Carries out show, check and init on one game directory. Each resolves the directory with
 * game_directory, stops at the first refusal, leaves its text in the ToolOutput and returns an
 * exit code. show and check load rkg.s into a fresh state and report from it, while init writes,
 * making the data folder before rkg.s. ensure_data_folder can also run dry, for a caller that
 * merely announces the change.
 */
#include "tool/commands.h"

#include <memory>

#include "core/ranking_state.h"
#include "platform/directories.h"
#include "tool/game_files.h"
#include "tool/init_ranking.h"
#include "tool/next_run.h"
#include "tool/program_files_note.h"
#include "tool/ranking_view.h"
#include "tool/warnings.h"

namespace {

constexpr const char* kDataFolder = "data";

// About 1 MB: off the stack.
std::unique_ptr<RankingState> empty_state() {
    auto state = std::make_unique<RankingState>();
    reset_state(*state);
    return state;
}

std::string already_there(const std::string& where) {
    return "rkg.s: already exists in " + where + "; init does not replace it\n";
}

}  // namespace

bool ensure_data_folder(const GameDirectory& dir, bool dry_run, ToolOutput& output) {
    std::string path = join_path(dir.path, kDataFolder);
    // An existing directory is accepted first; whatever else bears the name is refused next, so
    // make_directory is tried only where nothing was found.
    if (is_directory(path)) return true;
    const std::string& where = dir.name.shown;
    if (path_exists(path)) {
        output.err += "data: not a directory (in " + where + ")\n";
        return false;
    }
    if (dry_run) {
        output.out += "dry run, nothing written: data would be created in " + where + "\n";
        // True although nothing was made: a dry run goes on as if the folder were there.
        return true;
    }
    std::string reason;
    if (!make_directory(path, reason)) {
        output.err += "data: cannot be created in " + where + ": " + reason + "\n";
        return false;
    }
    output.out += "data: created in " + where + "\n";
    return true;
}

int show_command(const std::string& dir, bool json, ToolOutput& output) {
    GameDirectory game = game_directory(dir);
    std::unique_ptr<RankingState> state = empty_state();
    // The refusal goes to standard error, as do the warnings after a good load, so that standard
    // output holds the table or the JSON alone.
    if (!load_ranking_file(game, *state, output.err)) {
        output.err += side_file_warnings(game);
        return kExitRefused;
    }
    output.out += json ? ranking_json(*state) : ranking_table_text(*state);
    output.err += directory_warnings(game);
    return kExitSuccess;
}

int check_command(const std::string& dir, ToolOutput& output) {
    GameDirectory game = game_directory(dir);
    output.err += program_files_note(game.name);
    // One state takes both files, rkg.s first and then the result from data/dump.s, because
    // plan_insertion below works on the tables and the result together.
    std::unique_ptr<RankingState> state = empty_state();
    if (!load_ranking_file(game, *state, output.err)) {
        output.out += side_file_warnings(game);
        return kExitRefused;
    }
    output.out += ranking_summary(*state) + "\n";
    output.out += directory_warnings(game);
    bool missing = false;
    std::string report;
    // The report is held back in a string of its own: when the file is merely missing from a
    // directory that exists, check succeeds and the report is dropped.
    if (!load_result_file(game, *state, report, missing)) {
        // A new game directory: nothing to check until a game ends.
        if (missing && game.name.exists) {
            output.out +=
                "data/dump.s: not there yet: no game has ended yet; the next run waits "
                "for it and changes nothing without it\n";
            return kExitSuccess;
        }
        output.err += report;
        return kExitRefused;
    }
    output.out += result_summary(state->result) + "\n";
    output.out += next_run_text(*state, plan_insertion(*state, state->result)) + "\n";
    return kExitSuccess;
}

int init_command(const std::string& dir, ToolOutput& output) {
    GameDirectory game = game_directory(dir);
    const std::string& where = game.name.shown;
    // This test and the one for rkg.s come before anything is written. init_edit_command calls
    // this function even for some dry runs and relies on them to refuse, so no write may move
    // above them.
    if (!game.name.exists) {
        output.err += "ranking-tool: there is no directory " + where + "\n";
        return kExitRefused;
    }
    std::string path = game_file_path(game, GameFile::Ranking);
    if (path_exists(path)) {
        output.err += already_there(where);
        return kExitRefused;
    }
    // If a later step fails, the data folder stays; the next init finds it and goes on.
    if (!ensure_data_folder(game, false, output)) return kExitRefused;
    switch (init_ranking(path)) {
        case InitOutcome::Created:
            output.out += "rkg.s: created in " + where + ", both tables empty\n";
            return kExitSuccess;
        // Possible despite the test above, as another process may make rkg.s in between.
        case InitOutcome::AlreadyThere:
            output.err += already_there(where);
            return kExitRefused;
        case InitOutcome::LockFailed:
            output.err += "rkg.s: its lock rkg.s.lock cannot be had in " + where +
                          " (another run holds it, or it cannot be made)\n";
            return kExitRefused;
        case InitOutcome::WriteFailed:
            break;
    }
    output.err += "rkg.s: cannot be written in " + where + "\n";
    return kExitRefused;
}
