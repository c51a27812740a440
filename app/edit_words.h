// The words an edit of the tables says what it did in, shared by the tool
// and the library so that both say it alike. Each takes the language to say
// it in first.
#pragma once

#include <string>

#include "core/ranking_edits.h"
#include "core/ranking_state.h"
#include "platform/message_catalog.h"

// say(language, count == 1 ? one : many, {count}): `one` "{1} entry",
// `many` "{1} entries", both English catalogue keys.
std::string count_words(Language language, int count, const char* one, const char* many);

// "the standard table".
std::string the_table(Language language, TableKind kind);

// "Zoe 150", the name as a line shows it.
std::string entry_text(const RankEntry& entry);

// "; the 2 categories after it move up" for category `slot` of `table`
// about to go, or "" when it is the last.
std::string categories_moving_up_text(Language language, const RankTable& table, int slot);

// What is wrong with a name, as check_category_name or check_player_name
// (`player`) found: "empty", "32 bytes, more than 31", "holds a "$" at
// byte 7, ..." (the character named, its byte only where it has no face);
// "" when nothing is.
std::string name_fault_text(Language language, const NameCheck& check, bool player);
