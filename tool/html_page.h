// The ranking as one web page a player would show.
#pragma once

#include <string>

#include "app/entry_dates.h"
#include "core/ranking_state.h"

// One self-contained HTML page (no script, no outside file), both tables,
// each category a table of rank, player and score; every name escaped, control
// characters written as \u00XX; sized for a phone's screen too. With
// `dates`, a known date shows small beside the player, in UTC.
std::string ranking_html(const RankingState& state, const EntryDates* dates = nullptr);
