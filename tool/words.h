// What ranking-tool says, in the words of `check`, each meaning said by one
// function; and how an edit reports what it did, or why it did nothing. The
// words of the table edits, which the library says too, are app's
// (app/edit_words.h, app/table_edits.h).
#pragma once

#include <string>
#include <vector>

#include "app/edit_words.h"
#include "app/journals.h"
#include "app/ranking_edit.h"
#include "app/table_edits.h"
#include "core/ranking_edits.h"
#include "core/ranking_state.h"
#include "core/score_insertion.h"
#include "tool/commands.h"
#include "tool/game_files.h"

// "standard table 2 categories, 3 entries".
std::string table_counts_text(Language language, TableKind kind, const RankTable& table);

// "standard table 2 categories, 3 entries; non-standard table 1 category,
// 1 entry".
std::string ranking_counts_text(Language language, const RankingState& state);

// What a file held: ranking_counts_text when it `loaded`, else "a file that
// does not load as a ranking".
std::string held_ranking_text(Language language, const RankingState& state, bool loaded);

// held_ranking_text of the ranking in `bytes`, loaded as a run loads a file.
std::string ranking_bytes_text(Language language, const std::vector<unsigned char>& bytes);

// True when `bytes` load as a run loads a file; `text` then gets their
// ranking_counts_text.
bool ranking_bytes_load(Language language, const std::vector<unsigned char>& bytes,
                        std::string& text);

// What entering `state.result` where `plan` places it does: "enters Zoe 150
// at rank 1 of Facil in the standard table; Luis 120 drops out", "... a new
// category at the end of ...", "the score is below the ten in Facil: nothing
// changes", or "the standard table is full: the result would not be
// entered". `plan` is plan_insertion(state, state.result).
std::string insertion_text(Language language, const RankingState& state, const InsertionPlan& plan);

// "next run: " and insertion_text, for check.
std::string next_run_text(Language language, const RankingState& state, const InsertionPlan& plan);

// What entering `state.result` into `state` now does, for a line of repair:
// insertion_text, led by the result's player and score when it does not
// enter.
std::string entering_now_text(Language language, const RankingState& state);

// "ranking-tool: there is no directory WHERE" and a line end.
std::string no_directory_text(Language language, const std::string& where);

// "rkg.s: its lock rkg.s.lock cannot be had in WHERE (another run holds it,
// or it cannot be made)" and a line end.
std::string lock_not_had_text(Language language, const std::string& where);

// What is at a side file's name when it is not the plain file the game
// directory keeps: "a symbolic link", ...
const char* side_file_words(Language language, SideFile found);

// "NAME: a symbolic link, not a file of the game directory's own (in DIR):
// remove it", for a side file named `name` where `found` is.
std::string side_file_problem(Language language, const std::string& name, SideFile found,
                              const GameDirectory& dir);

// Why the journals beside rkg.s could not be settled, ending "nothing was
// changed"; one line.
std::string settle_failure_text(Language language, const SettleResult& settle,
                                const GameDirectory& dir);

// What settling did, a line each, or "" when nothing was there.
std::string settle_lines(Language language, const SettleResult& settle);

// The report of `result`: `log.lines` on standard output when it wrote
// (indented under a heading for a dry run), or why nothing was written on
// standard error, for rkg.s of `game`, in `output.language`. Returns the
// exit code.
int report_edit(const EditResult& result, const EditLog& log, const GameDirectory& game,
                ToolOutput& output);

// Why rkg.s of `game` does not open or load, in the words of the tool's own
// loader; `loads` when it loads after all.
std::string ranking_refusal_text(Language language, const GameDirectory& game,
                                 const std::string& loads);

// Runs `edit` on the ranking of the game directory `dir` (see edit_ranking),
// telling the history `note`, and reports it with report_edit (the log's
// lines as they are, its other words in `output.language`). Returns the
// exit code.
int run_edit(const std::string& dir, bool dry_run, EditFunction edit, EditLog& log, void* context,
             const HistoryNote& note, ToolOutput& output, bool load_optional = false);
