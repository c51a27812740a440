// The words an edit of the tables says what it did in, shared by the tool
// and the library so that both say it alike.
#pragma once

#include <string>

#include "core/ranking_edits.h"
#include "core/ranking_state.h"

// "1 entry", "2 entries": `one` for a count of 1, else `many`.
std::string count_text(int count, const char* one, const char* many);

// "the standard table".
std::string the_table(TableKind kind);

// "Zoe 150", the name as a line shows it.
std::string entry_text(const RankEntry& entry);

// "; the 2 categories after it move up" for category `slot` of `table`
// about to go, or "" when it is the last.
std::string categories_moving_up_text(const RankTable& table, int slot);

// What is wrong with a name, as check_category_name or check_player_name
// (`player`) found: "empty", "32 bytes, more than 31", "holds the byte ...";
// "" when nothing is.
std::string name_fault_text(const NameCheck& check, bool player);
