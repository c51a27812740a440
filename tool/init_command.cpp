// init: writes an empty rkg.s, making DIR and data/ when missing; with
// --force it replaces an rkg.s, as an edit does.
#include "app/run_lock.h"
#include "platform/directories.h"
#include "textfiles/ranking_file.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/words.h"

namespace {

constexpr const char* kDataFolder = "data";

struct InitOptions {
    std::string dir;
    bool force = false;
    bool dry_run = false;
};

std::string already_there(const std::string& where) {
    return "rkg.s: already exists in " + where + "; init does not replace it\n";
}

// Makes the folder the game writes its result into when it is missing (with
// dry_run, only says it would). False when something else has its name or it
// cannot be made; `output` says so.
bool ensure_data_folder(const GameDirectory& dir, bool dry_run, ToolOutput& output) {
    std::string path = join_path(dir.path, kDataFolder);
    if (is_directory(path)) return true;
    const std::string& where = dir.name.shown;
    if (path_exists(path)) {
        output.err += "data: not a directory (in " + where + ")\n";
        return false;
    }
    if (dry_run) {
        output.out += "dry run, nothing written: data would be created in " + where + "\n";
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

enum class InitOutcome {
    Created,
    AlreadyThere,  // something is at the path: nothing was written
    WriteFailed,   // save_ranking failed: nothing is at the path
    LockFailed,    // the ranking's lock could not be had: nothing was written
};

// Under the lock that runs take, so that the test for an rkg.s and the save
// are one step for every other writer of this ranking; even a dangling link
// at `path` is something there.
InitOutcome save_empty_ranking(const std::string& path) {
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_lock_for_new_file(lock, path.c_str(), steady_wait_clock(), failure))
        return InitOutcome::LockFailed;
    InitOutcome outcome = InitOutcome::AlreadyThere;
    if (!path_exists(path)) {
        auto state = new_ranking_state();
        outcome = save_ranking(path.c_str(), *state, lock) ? InitOutcome::Created
                                                           : InitOutcome::WriteFailed;
    }
    file_lock_close(lock);
    return outcome;
}

// Writes an empty rkg.s where there is none, and makes data/ when missing.
int create_ranking(const GameDirectory& game, ToolOutput& output) {
    const std::string& where = game.name.shown;
    if (!game.name.exists) {
        output.err += no_directory_text(where);
        return kExitRefused;
    }
    std::string path = game_file_path(game, GameFile::Ranking);
    if (path_exists(path)) {
        output.err += already_there(where);
        return kExitRefused;
    }
    if (!ensure_data_folder(game, false, output)) return kExitRefused;
    switch (save_empty_ranking(path)) {
        case InitOutcome::Created:
            output.out += "rkg.s: created in " + where + ", both tables empty\n";
            return kExitSuccess;
        case InitOutcome::AlreadyThere:
            output.err += already_there(where);
            return kExitRefused;
        case InitOutcome::LockFailed:
            output.err += lock_not_had_text(where);
            return kExitRefused;
        case InitOutcome::WriteFailed:
            break;
    }
    output.err += "rkg.s: cannot be written in " + where + "\n";
    return kExitRefused;
}

struct Emptying {
    std::string where;
    EditLog log;
};

bool empty_tables(RankingState& state, bool loaded, void* context) {
    auto& r = *static_cast<Emptying*>(context);
    r.log.lines += "rkg.s: replaced in " + r.where +
                   " by an empty ranking (it held: " + held_ranking_text(state, loaded) + ")\n";
    state.standard.category_count = 0;
    state.non_standard.category_count = 0;
    return true;
}

}  // namespace

// DIR is made when it is missing, not its parents.
int run_init(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const InitOptions&>(options);
    if (!o.dir.empty() && !path_exists(o.dir)) {
        std::string reason;
        if (o.dry_run) {
            output.out += "dry run, nothing written: " + o.dir +
                          " would be made, with data/ and an empty rkg.s in it\n";
            return kExitSuccess;
        }
        if (!make_directory(o.dir, reason)) {
            output.err += "ranking-tool: there is no directory " + o.dir +
                          ", and it cannot be made: " + reason + "\n";
            return kExitRefused;
        }
        output.out += game_directory(o.dir).name.shown + ": created\n";
    }
    GameDirectory game = game_directory(o.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    bool replaces = o.force && game.name.exists && path_exists(path) && !is_directory(path);
    if (!replaces) {
        // create_ranking refuses these without writing anything.
        if (!o.dry_run || path_exists(path) || !game.name.exists)
            return create_ranking(game, output);
        output.out += "dry run, nothing written: rkg.s would be created in " + game.name.shown +
                      ", both tables empty, and data/ where it is missing\n";
        return kExitSuccess;
    }
    if (!ensure_data_folder(game, o.dry_run, output)) return kExitRefused;
    Emptying emptying = {game.name.shown, {}};
    HistoryNote note = history_note(HistoryChange::Init, "ranking-tool init", &emptying.log.lines);
    return run_edit(o.dir, o.dry_run, empty_tables, emptying.log, &emptying, note, output, true);
}

void add_init_options(CLI::App& command, std::any& options) {
    auto& o = options.emplace<InitOptions>();
    add_game_directory(command, o.dir);
    command.add_flag("--force", o.force,
                     "Replace an existing rkg.s by an empty one (kept as rkg.s.bak)");
    add_edit_dry_run(command, o.dry_run);
    command.description(
        "Write an empty rkg.s (and make DIR and data/ when missing); replaces an rkg.s only "
        "with --force");
}
