// show: both tables of rkg.s, as a text table, one JSON document, CSV or one
// web page; with each entry's date where a history is kept.
#include <memory>

#include "app/entry_dates.h"
#include "platform/system_calls.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/html_page.h"
#include "tool/ranking_view.h"
#include "tool/warnings.h"

namespace {

struct ShowOptions {
    std::string dir;
    bool json = false;
    bool csv = false;
    bool html = false;
};

// The entries' dates, read from the history once; null where none is kept
// (or its name does not fit), so that the views stay as they are without one.
std::unique_ptr<EntryDates> dates_of(const GameDirectory& game, const RankingState& state) {
    std::string ranking = game_file_path(game, GameFile::Ranking);
    auto files = std::make_unique<HistoryFiles>();
    if (!read_history_files(system_calls(), ranking.c_str(), *files) || !history_kept(*files))
        return nullptr;
    auto dates = std::make_unique<EntryDates>();
    date_entries(*files, state, *dates);
    return dates;
}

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
    std::unique_ptr<EntryDates> dates = dates_of(game, *state);
    if (o.csv) {
        output.out += ranking_csv(*state, dates.get());
        output.out_is_bytes = true;
        return kExitSuccess;
    }
    if (o.html) {
        output.out += ranking_html(*state, dates.get(), PageOptions(), "", output.language);
        return kExitSuccess;
    }
    output.out +=
        o.json ? ranking_json(*state, dates.get()) : ranking_table_text(*state, dates.get());
    output.err += directory_warnings(game);
    return kExitSuccess;
}

void add_show_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<ShowOptions>();
    add_game_directory(command, o.dir);
    CLI::Option* json =
        command.add_flag("--json", o.json,
                         "Print one JSON document instead: each table a list of categories with "
                         "their name and entries (player, score, and the date where a history "
                         "knows it), best first");
    CLI::Option* csv =
        command.add_flag("--csv", o.csv, "Print CSV (RFC 4180): one row per entry")->excludes(json);
    command.add_flag("--html", o.html, "Print one web page of both tables")
        ->excludes(json)
        ->excludes(csv);
    command.description(translated(
        language,
        "Print both tables of rkg.s: table, category, rank, player, score, in file order; "
        "where a history is kept, each entry's date too (UTC)"));
}
