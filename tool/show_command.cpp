// show: both tables of rkg.s, or the part a filter leaves, as a text table,
// one JSON document, CSV or one web page; with each entry's date where a
// history is kept.
#include <climits>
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

// At most one of json, csv and html is set, because add_show_options makes them exclude each
// other. With none set the output is the text table.
struct ShowOptions {
    std::string dir;
    bool json = false;
    bool csv = false;
    bool html = false;
    RankingFilter filter;
    PageOptions page;
};

// The entries' dates, read from the history once; null where none is kept
// (or its name does not fit), so that the views stay as they are without one.
std::unique_ptr<EntryDates> dates_of(const GameDirectory& game, const RankingState& state) {
    std::string ranking = game_file_path(game, GameFile::Ranking);
    auto files = std::make_unique<HistoryFiles>();
    // Both failures give the same null, which the callers pass on as "no dates"; a history that
    // cannot be used does not stop the ranking from being shown.
    if (!read_history_files(system_calls(), ranking.c_str(), *files) || !history_kept(*files))
        return nullptr;
    auto dates = std::make_unique<EntryDates>();
    date_entries(*files, state, *dates);
    return dates;
}

// The game folder's own name, the last part of its path, for the page's title.
std::string folder_name_of(const GameDirectory& game) {
    std::string path = game.name.shown;
    // Skips separators at the end. For "/games/rkg/" end is 9, the separator before it is at 6,
    // and the 3 characters from 7 on give "rkg". A path made only of separators gives an empty
    // name, and one without a separator is taken from its start.
    std::size_t end = path.find_last_not_of("/\\");
    if (end == std::string::npos) return "";
    std::size_t start = path.find_last_of("/\\", end);
    return path.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// dates is null without a history and ranks is null without a filter, so the views called here
// have to accept both as null.
int show_views(const ShowOptions& o, const GameDirectory& game, const RankingState& state,
               const EntryDates* dates, const ShownRanks* ranks, ToolOutput& output) {
    // CSV and the web page return before the directory warnings at the end; only the text table
    // and JSON add those to the error output.
    if (o.csv) {
        output.out += ranking_csv(state, dates, ranks);
        output.out_is_bytes = true;
        return kExitSuccess;
    }
    if (o.html) {
        output.out +=
            ranking_html(state, dates, ranks, o.page, folder_name_of(game), output.language);
        return kExitSuccess;
    }
    // JSON is the one form that is not given the ranks.
    output.out += o.json ? ranking_json(state, dates)
                         : ranking_table_text(output.language, state, dates, ranks);
    output.err += directory_warnings(output.language, game);
    return kExitSuccess;
}

bool holds_entries(const RankingState& state) {
    return state.standard.category_count > 0 || state.non_standard.category_count > 0;
}

}  // namespace

int run_show(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const ShowOptions&>(options);
    GameDirectory game = game_directory(o.dir);
    auto state = new_ranking_state();
    bool exported = o.csv || o.html;
    if (!load_ranking_file(output.language, game, *state, output.err)) {
        // The exported forms leave these warnings out here, just as show_views leaves them out on
        // success.
        if (!exported) output.err += side_file_warnings(output.language, game);
        return kExitRefused;
    }
    // Dates are worked out from the whole ranking, before the filter, which then takes its own
    // part of them.
    std::unique_ptr<EntryDates> dates = dates_of(game, *state);
    // Without a filter an empty ranking is still shown and counts as success. The test for nothing
    // to show applies only to a filtered one.
    if (!filters_anything(o.filter))
        return show_views(o, game, *state, dates.get(), nullptr, output);
    // Owns the reduced state, its dates and its ranks, and show_views gets bare pointers into it,
    // so it must live until that call returns. The ranks go along because positions in the reduced
    // state are no longer those of rkg.s.
    FilteredRanking shown = filtered_ranking(*state, dates.get(), o.filter);
    if (!holds_entries(*shown.state)) {
        output.err += std::string("ranking-tool: ") +
                      translated(output.language,
                                 "no entry of rkg.s matches --table, --category, --player and "
                                 "--top as given; nothing to show") +
                      "\n";
        return kExitRefused;
    }
    return show_views(o, game, *shown.state, shown.dates.get(), shown.ranks.get(), output);
}

void add_show_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<ShowOptions>();
    add_game_directory(command, o.dir, language);
    CLI::Option* json = command.add_flag(
        "--json", o.json,
        translated(language,
                   "Print one JSON document instead: each table a list of categories with "
                   "their name and entries (player, score, and the date where a history "
                   "knows it), best first"));
    CLI::Option* csv =
        command
            .add_flag("--csv", o.csv,
                      translated(language, "Print CSV (RFC 4180): one row per entry"))
            ->excludes(json);
    // Together with the exclusion on --csv this covers all three pairs, since in CLI11 excludes
    // works in both directions.
    command.add_flag("--html", o.html, translated(language, "Print one web page of both tables"))
        ->excludes(json)
        ->excludes(csv);
    add_page_options(command, o.page, language);
    add_table(command, o.filter.table, language);
    add_category(command, o.filter.category, language);
    command.add_option("--player", o.filter.player,
                       translated(language,
                                  "Only this player's entries, its name matched as categories are "
                                  "(A-Z as a-z), at the ranks they have"));
    // The range starts at 1, so "--top 0" is refused while the command line is read and does not
    // reach the filter.
    command
        .add_option("--top", o.filter.top,
                    translated(language, "Only the first N entries of each category"))
        ->type_name("N")
        ->transform(decimal_range(language, 1, INT_MAX, "POSITIVE"));
    command.description(translated(
        language,
        "Print both tables of rkg.s: table, category, rank, player, score, in file order; "
        "where a history is kept, each entry's date too (UTC). --table, --category, --player "
        "and --top show only what they name, in every form. Equal scores share a rank, "
        "written \"1=\": a new score equal to an old one is entered above it"));
}
