// check: loads rkg.s and data/dump.s as the next run will, and says what it
// would do with them, or what is wrong and where.
#include "app/run_lock.h"
#include "textfiles/name_text.h"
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
};

// "data/dump.s: winner "Ana", score 150, game type standard, category
// "Facil"", the names as they will be stored.
std::string result_line(const GameResult& result) {
    return "data/dump.s: winner \"" + name_for_line(result.winner, sizeof result.winner) +
           "\", score " + std::to_string(result.score) + ", game type " + table_name(result.kind) +
           ", category \"" + name_for_line(result.category, sizeof result.category) + "\"\n";
}

}  // namespace

int run_check(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const CheckOptions&>(options);
    GameDirectory game = game_directory(o.dir);
    output.err += program_files_note(game.name);
    std::string holder;
    if (describe_lock_holder(game_file_path(game, GameFile::Ranking).c_str(), holder))
        output.out += "rkg.s is being written by " + holder + "\n";
    auto state = new_ranking_state();
    if (!load_ranking_file(game, *state, output.err)) {
        output.out +=
            file_system_warnings(game) + side_file_warnings(game) + history_warnings(game);
        return kExitRefused;
    }
    output.out += "rkg.s: " + ranking_counts_text(*state) + "\n";
    output.out += file_system_warnings(game) + directory_warnings(game) + history_warnings(game);
    bool missing = false;
    std::string report;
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
    output.out += result_line(state->result);
    output.out += next_run_text(*state, plan_insertion(*state, state->result)) + "\n";
    return kExitSuccess;
}

void add_check_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<CheckOptions>();
    add_game_directory(command, o.dir);
    command.description(translated(
        language,
        "Load rkg.s and data/dump.s as the next run will, and say what it would do, or what is "
        "wrong and where"));
}
