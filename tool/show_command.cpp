// show: both tables of rkg.s, as a text table, one JSON document, CSV or one
// web page.
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/ranking_view.h"
#include "tool/warnings.h"

namespace {

struct ShowOptions {
    std::string dir;
    bool json = false;
    bool csv = false;
    bool html = false;
};

}  // namespace

int run_show(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const ShowOptions&>(options);
    GameDirectory game = game_directory(o.dir);
    auto state = new_ranking_state();
    bool exported = o.csv || o.html;
    if (!load_ranking_file(game, *state, output.err)) {
        if (!exported) output.err += side_file_warnings(game);
        return kExitRefused;
    }
    if (o.csv) {
        output.out += ranking_csv(*state);
        output.out_is_bytes = true;
        return kExitSuccess;
    }
    if (o.html) {
        output.out += ranking_html(*state);
        return kExitSuccess;
    }
    output.out += o.json ? ranking_json(*state) : ranking_table_text(*state);
    output.err += directory_warnings(game);
    return kExitSuccess;
}

void add_show_options(CLI::App& command, std::any& options) {
    auto& o = options.emplace<ShowOptions>();
    add_game_directory(command, o.dir);
    CLI::Option* json =
        command.add_flag("--json", o.json,
                         "Print one JSON document instead: each table a list of categories with "
                         "their name and entries (player, score), best first");
    CLI::Option* csv =
        command.add_flag("--csv", o.csv, "Print CSV (RFC 4180): one row per entry")->excludes(json);
    command.add_flag("--html", o.html, "Print one web page of both tables")
        ->excludes(json)
        ->excludes(csv);
    command.description(
        "Print both tables of rkg.s: table, category, rank, player, score, in file order");
}
