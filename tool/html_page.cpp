#include "tool/html_page.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

#include "textfiles/name_text.h"
#include "tool/command_line.h"
#include "tool/ranking_view.h"

namespace {

std::string html_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string html_text(const char* name, std::size_t field_size) {
    return html_escaped(name_for_line(name, field_size));
}

// A text of the command line or of the file system, which may be any bytes,
// read as a name is, so that the page stays valid UTF-8 on one line. It
// fills no field: its last character was never cut short.
std::string free_text(const std::string& text) {
    return name_for_line(text.c_str(), text.size() + 2);
}

// The page must not load or run anything: the browser is told so too, in
// case a name ever got past the escaping.
constexpr const char* kPageHead =
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// The categories take columns of at least 18em where the width allows;
// min() keeps a single column inside a phone's screen.
constexpr const char* kStyle =
    "<style>\n"
    "body { font-family: system-ui, sans-serif; margin: 0 auto; padding: 0.5em; max-width: 75em; "
    "line-height: 1.4; }\n"
    "h1 { font-size: 1.5em; margin-bottom: 0; overflow-wrap: anywhere; }\n"
    ".made { margin-top: 0.25em; color: #555; }\n"
    "h2 { font-size: 1.25em; border-bottom: 1px solid #888; }\n"
    ".categories { display: grid; grid-template-columns: repeat(auto-fill, minmax(min(100%, "
    "18em), 1fr)); gap: 0 1.5em; }\n"
    ".category { min-width: 0; }\n"
    "h3 { font-size: 1.05em; margin: 0.5em 0 0.25em; overflow-wrap: anywhere; }\n"
    "table { border-collapse: collapse; width: 100%; margin-bottom: 1em; }\n"
    "th, td { padding: 0.3em 0.5em; text-align: left; border-bottom: 1px solid #ddd; }\n"
    "td { overflow-wrap: anywhere; }\n"
    ".number { text-align: right; white-space: nowrap; width: 1%; }\n"
    "tr.first { font-weight: bold; background: #fff3c4; }\n"
    ".mark { color: #8a5a00; }\n"
    ".date { display: block; color: #666; font-weight: normal; }\n"
    "</style>\n";

constexpr const char* kMonths[] = {
    to_translate("January"), to_translate("February"), to_translate("March"),
    to_translate("April"),   to_translate("May"),      to_translate("June"),
    to_translate("July"),    to_translate("August"),   to_translate("September"),
    to_translate("October"), to_translate("November"), to_translate("December"),
};

// "2026-12-21T10:15:00Z" as a sentence: "Page made on 21 December 2026 at
// 10:15 UTC".
std::string html_made(Language language, std::int64_t seconds) {
    char time[kUtcTimeSize];
    utc_time_text(seconds, time);
    std::string iso = time;
    int month = std::atoi(iso.substr(5, 2).c_str());
    std::string shown =
        say(language, "Page made on {1} {2} {3} at {4} UTC",
            {std::to_string(std::atoi(iso.substr(8, 2).c_str())),
             translated(language, kMonths[month - 1]), iso.substr(0, 4), iso.substr(11, 5)});
    return "<p class=\"made\"><time datetime=\"" + iso + "\">" + html_escaped(shown) +
           "</time></p>\n";
}

std::string page_title(const PageOptions& page, const std::string& folder_name, Language language) {
    if (!page.title.empty()) return free_text(page.title);
    if (folder_name.empty()) return translated(language, "Ranking");
    // A title's dash joins two names, in every language alike.
    return std::string(translated(language, "Ranking")) + " — " + free_text(folder_name);
}

// A known date, beside the player's name: "2026-12-21 10:15:00 UTC" for the
// eye, the whole time for a machine.
std::string html_date(const char* date) {
    if (date[0] == '\0') return "";
    std::string shown = readable_date(date);
    return " <small class=\"date\"><time datetime=\"" + std::string(date) + "\">" + shown +
           " UTC</time></small>";
}

std::string html_rank_cell(Language language, SharedRank rank) {
    std::string shown = std::to_string(rank.rank) + (rank.tied ? "=" : "");
    if (rank.rank != 1) return "<td class=\"number\">" + shown + "</td>";
    return "<td class=\"number\"><span class=\"mark\" title=\"" +
           html_escaped(translated(language, "First place")) + "\">★</span> " + shown + "</td>";
}

void html_category(std::string& out, Language language, TableKind kind, const RankTable& table,
                   int slot, const EntryDates* dates, const ShownRanks* ranks) {
    const Category& category = table.categories[slot];
    out += "<section class=\"category\">\n<h3>" + html_text(category.name, kCategoryNameSize) +
           "</h3>\n<table>\n";
    out += "<thead><tr><th class=\"number\">" + html_escaped(translated(language, "Rank")) +
           "</th><th>" + html_escaped(translated(language, "Player")) +
           "</th><th class=\"number\">" + html_escaped(translated(language, "Score")) +
           "</th></tr></thead>\n<tbody>\n";
    for (int j = 0; j < category.entry_count; ++j) {
        const RankEntry& entry = category.entries[j];
        SharedRank rank = rank_in(table, kind, slot, j, ranks).shared;
        out += rank.rank == 1 ? "<tr class=\"first\">" : "<tr>";
        out += html_rank_cell(language, rank) + "<td>" + html_text(entry.player, kPlayerNameSize) +
               html_date(date_of(dates, kind, slot, j)) + "</td><td class=\"number\">" +
               std::to_string(entry.score) + "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n</section>\n";
}

// The standard table holds the games of the standard kind: "classic" is what
// a player calls them; every other kind is a game set up otherwise.
const char* table_heading(TableKind kind) {
    return kind == TableKind::Standard ? to_translate("Classic games")
                                       : to_translate("Custom games");
}

void html_table(std::string& out, Language language, TableKind kind, const RankTable& table,
                const EntryDates* dates, const ShownRanks* ranks) {
    out += "<section>\n<h2>" + html_escaped(translated(language, table_heading(kind))) + "</h2>\n";
    if (table.category_count == 0) {
        out += "<p>" + html_escaped(translated(language, "No results yet.")) + "</p>\n";
    } else {
        out += "<div class=\"categories\">\n";
        for (int i = 0; i < table.category_count; ++i)
            html_category(out, language, kind, table, i, dates, ranks);
        out += "</div>\n";
    }
    out += "</section>\n";
}

}  // namespace

std::int64_t page_seconds() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    long long seconds = 0;
    // Up to the last second of 9999, the latest time the page can write.
    if (epoch != nullptr &&
        decimal_number(Language::English, epoch, 0, 253402300799LL, seconds).empty())
        return seconds;
    return wall_seconds();
}

void add_page_options(CLI::App& command, PageOptions& page, Language language) {
    command.add_option("--title", page.title,
                       translated(language,
                                  "The page's title (with --html); default: the word Ranking and "
                                  "the game folder's name"));
    command
        .add_option("--refresh", page.refresh_seconds,
                    translated(language,
                               "Make the page reload itself every SECONDS seconds (with --html), "
                               "for a screen at an event"))
        ->transform(decimal_range(language, 1, kMaxRefreshSeconds, "SECONDS"));
}

std::string ranking_html(const RankingState& state, const EntryDates* dates,
                         const ShownRanks* ranks, const PageOptions& page,
                         const std::string& folder_name, Language language) {
    std::string title = html_escaped(page_title(page, folder_name, language));
    std::string out = "<!DOCTYPE html>\n<html lang=\"";
    out += language == Language::Spanish ? "es" : "en";
    out += "\">\n<head>\n";
    out += kPageHead;
    if (page.refresh_seconds > 0)
        out += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(page.refresh_seconds) +
               "\">\n";
    out += "<title>" + title + "</title>\n";
    out += kStyle;
    out += "</head>\n<body>\n<header>\n<h1>" + title + "</h1>\n" +
           html_made(language, page.clock()) + "</header>\n";
    html_table(out, language, TableKind::Standard, state.standard, dates, ranks);
    html_table(out, language, TableKind::NonStandard, state.non_standard, dates, ranks);
    return out + "</body>\n</html>\n";
}
