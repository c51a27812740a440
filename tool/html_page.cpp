#include "tool/html_page.h"

#include <CLI/CLI.hpp>

#include "textfiles/name_text.h"
#include "tool/ranking_view.h"

namespace {

std::string html_text(const char* name, std::size_t field_size) {
    std::string out;
    for (char c : name_for_line(name, field_size)) {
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

constexpr const char* kPageHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>Ranking</title>\n"
    "<style>\n"
    "body { font-family: system-ui, sans-serif; margin: 0 auto; padding: 0.5em; max-width: 40em; "
    "line-height: 1.4; }\n"
    "h1 { font-size: 1.5em; }\n"
    "h2 { font-size: 1.25em; border-bottom: 1px solid #888; }\n"
    "h3 { font-size: 1.05em; margin-bottom: 0.25em; overflow-wrap: anywhere; }\n"
    "table { border-collapse: collapse; width: 100%; margin-bottom: 1em; }\n"
    "th, td { padding: 0.3em 0.5em; text-align: left; border-bottom: 1px solid #ddd; }\n"
    "td { overflow-wrap: anywhere; }\n"
    ".number { text-align: right; white-space: nowrap; width: 1%; }\n";

constexpr const char* kDateStyle = ".date { color: #666; white-space: nowrap; }\n";

constexpr const char* kPageStart =
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>Ranking</h1>\n";

// A known date, beside the player's name: "2026-12-21 10:15 UTC" for the
// eye, the whole time for a machine.
std::string html_date(const char* date) {
    if (date[0] == '\0') return "";
    std::string shown = readable_date(date);
    return " <small class=\"date\"><time datetime=\"" + std::string(date) + "\">" + shown +
           " UTC</time></small>";
}

void html_table(std::string& out, TableKind kind, const RankTable& table, const EntryDates* dates) {
    std::string title = kind == TableKind::Standard ? "Standard table" : "Non-standard table";
    out += "<section>\n<h2>" + title + "</h2>\n";
    if (table.category_count == 0) out += "<p>No categories.</p>\n";
    for (int i = 0; i < table.category_count; ++i) {
        const Category& category = table.categories[i];
        out += "<h3>" + html_text(category.name, kCategoryNameSize) + "</h3>\n<table>\n";
        out +=
            "<thead><tr><th class=\"number\">Rank</th><th>Player</th>"
            "<th class=\"number\">Score</th></tr></thead>\n<tbody>\n";
        for (int j = 0; j < category.entry_count; ++j) {
            const RankEntry& entry = category.entries[j];
            out += "<tr><td class=\"number\">" + std::to_string(j + 1) + "</td><td>" +
                   html_text(entry.player, kPlayerNameSize) +
                   html_date(date_of(dates, kind, i, j)) + "</td><td class=\"number\">" +
                   std::to_string(entry.score) + "</td></tr>\n";
        }
        out += "</tbody>\n</table>\n";
    }
    out += "</section>\n";
}

}  // namespace

void add_page_options(CLI::App&, PageOptions&, Language) {}

std::string ranking_html(const RankingState& state, const EntryDates* dates, const PageOptions&,
                         const std::string&, Language) {
    std::string out = kPageHead;
    if (dates != nullptr) out += kDateStyle;
    out += kPageStart;
    html_table(out, TableKind::Standard, state.standard, dates);
    html_table(out, TableKind::NonStandard, state.non_standard, dates);
    return out + "</body>\n</html>\n";
}
