// The ranking as one web page a player would show.
#pragma once

#include <cstdint>
#include <string>

#include "app/entry_dates.h"
#include "core/ranking_state.h"
#include "platform/clock.h"
#include "platform/message_catalog.h"
#include "tool/ranking_view.h"

namespace CLI {
class App;
}

// When a page is made: SOURCE_DATE_EPOCH (whole seconds since 1970, UTC)
// when it is set to one, so that a test or a reproducible build gets the same
// page every time; else the wall clock.
std::int64_t page_seconds();

// What show's page options ask.
struct PageOptions {
    std::string title;        // empty: made from the game folder's name
    int refresh_seconds = 0;  // 0: the page never reloads itself
    WallClock clock = page_seconds;
};

// The longest wait --refresh takes: a day.
constexpr int kMaxRefreshSeconds = 86400;

// Adds --title and --refresh, bound to `page`, to `command` (show).
void add_page_options(CLI::App& command, PageOptions& page, Language language);

// One self-contained HTML page (no script, no outside file, a
// Content-Security-Policy that forbids both), both tables, each category a
// table of rank, player and score, side by side where the screen is wide
// enough and one below the other on a phone's. The title is page.title, or
// "Ranking — FOLDER" from `folder_name` ("Ranking" when it is empty); the
// headings, the tables' names and the date the page was made (page.clock,
// UTC) are in `language`. Equal scores share their rank ("1="); the rows of
// rank 1 are marked with a star and the class "first". Every name and the
// title are escaped, control characters written as \u00XX. With `dates`, a
// known date shows small beside the player, in UTC. With
// page.refresh_seconds, the page reloads itself that often. A filtered
// view's `ranks` (null for the whole ranking) keep the entries' own ranks.
std::string ranking_html(const RankingState& state, const EntryDates* dates,
                         const ShownRanks* ranks, const PageOptions& page,
                         const std::string& folder_name, Language language);
