// Both tables of a ranking for other programs and for people: CSV and one
// web page. Names go through name_to_utf8.
#pragma once

#include <string>

#include "core/ranking_state.h"
#include "tool/commands.h"

// RFC 4180: a header row, then one row per entry (table, category, rank,
// player, score) in file order; rows end in CR LF; a field holding a comma
// or a quote is quoted, its quotes doubled. Names have their control
// characters written as \u00XX; a text cell that starts, after any "'"s,
// with "=", "+", "-", "@", TAB or CR gets one more "'" in front, so that no
// spreadsheet runs it as a formula.
std::string ranking_csv(const RankingState& state);

// One self-contained HTML page (no script, no outside file), both tables,
// each category a table of rank, player and score; every name escaped, control
// characters written as \u00XX; sized for a phone's screen too.
std::string ranking_html(const RankingState& state);

enum class ExportFormat { Csv, Html };

// show --csv, show --html.
int export_command(const std::string& dir, ExportFormat format, ToolOutput& output);
