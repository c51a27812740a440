// The ranking as one web page a player would show.
#pragma once

#include <string>

#include "app/entry_dates.h"
#include "core/ranking_state.h"
#include "platform/message_catalog.h"

namespace CLI {
class App;
}

// What show's page options ask.
struct PageOptions {
    std::string title;        // empty: made from the game folder's name
    int refresh_seconds = 0;  // 0: the page never reloads itself
};

// Adds --title and --refresh, bound to `page`, to `command` (show).
void add_page_options(CLI::App& command, PageOptions& page, Language language);

// One self-contained HTML page (no script, no outside file), both tables,
// each category a table of rank, player and score; every name escaped, control
// characters written as \u00XX; sized for a phone's screen too. With
// `dates`, a known date shows small beside the player, in UTC.
// `folder_name` is the game folder's own name, for the default title.
std::string ranking_html(const RankingState& state, const EntryDates* dates,
                         const PageOptions& page, const std::string& folder_name,
                         Language language);
