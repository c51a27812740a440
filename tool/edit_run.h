// What the writing commands share: running an edit through edit_ranking, the
// report of how it went, and the words they say things in, those of `check`.
#pragma once

#include <memory>
#include <string>

#include "app/ranking_edit.h"
#include "core/ranking_edits.h"
#include "tool/commands.h"
#include "tool/game_files.h"

// What an edit says while it runs: the lines of what it changed, or why it
// refused.
struct EditLog {
    std::string lines;
    std::string refusal;
};

// Runs `edit` on the ranking of the game directory `dir` (see edit_ranking)
// and reports: `log.lines` on standard output when it wrote (indented under a
// heading for a dry run), or why nothing was written on standard error.
// Returns the exit code.
int run_edit(const std::string& dir, bool dry_run, EditFunction edit, EditLog& log, void* context,
             ToolOutput& output, bool load_optional = false);

// The report of `result`, as run_edit gives it.
int report_edit(const EditResult& result, const EditLog& log, const GameDirectory& game,
                ToolOutput& output);

// A ranking state off the stack, both tables empty.
std::unique_ptr<RankingState> new_ranking_state();

// "standard" or "non-standard" as the options take them.
TableKind table_kind(const std::string& table);

// "the standard table".
std::string the_table(TableKind kind);

// "Zoe 150".
std::string entry_text(const RankEntry& entry);

// "1 entry", "2 entries".
std::string count_text(int count, const char* one, const char* many);

// The entries of all the categories of `table`.
int entry_total(const RankTable& table);

// "standard table 2 categories, 3 entries; non-standard table ...", or, when
// the file did not load, that it did not.
std::string ranking_words(const RankingState& state, bool loaded = true);

// What is wrong with a name, as check_category_name or check_player_name
// (`player`) found: "empty", "32 bytes, more than 31", "holds the byte ...".
std::string name_fault_text(const NameCheck& check, bool player);
