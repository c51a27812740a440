// The edits a user asks of the tables by name and rank: remove an entry or a
// player's entries, rename a category or a player, reset a table or a
// category. Each is
// an EditFunction for edit_ranking (app/ranking_edit.h) over a record of what
// to do, and says in its log, in the tool's words and the log's language,
// what it changed or why it refused; the tool and the library run the same
// ones. Names are shown as show shows them (name_for_line).
#pragma once

#include <functional>
#include <string>

#include "app/history.h"
#include "app/ranking_edit.h"
#include "core/ranking_state.h"
#include "platform/message_catalog.h"

enum class EditRefusal {
    None,
    // no such category, rank or entry of the player; or a table with no
    // category to reset
    NotFound,
    // a new name the file cannot keep, or one another category has
    CannotHold,
};

// What an edit says while it runs. Its lines are kept twice: in the user's
// language, to show, and in English, for the history, whose files never
// change with the language.
struct EditLog {
    Language language = Language::English;  // of `lines` and `refusal`
    std::string lines;                      // what the edit changed, one line each, "\n"-ended
    std::string english;                    // the same lines in English
    std::string refusal;                    // why it refused, no "\n"
    EditRefusal why = EditRefusal::None;
};

// Adds the line that `line` says in a language ("\n" added) to `log`, in
// its language and in English.
void log_line(EditLog& log, const std::function<std::string(Language)>& line);

struct EntryRemoval {
    TableKind kind;
    std::string category;
    int rank;  // from 1
    EditLog log;
};

struct PlayerRemoval {
    std::string player;  // exact bytes
    bool both_tables;
    TableKind kind;        // ignored when both_tables
    std::string category;  // empty: every category
    EditLog log;
};

struct CategoryRename {
    TableKind kind;
    std::string category;
    std::string to;
    EditLog log;
};

struct PlayerRename {
    std::string player;  // exact bytes
    std::string to;
    bool both_tables;
    TableKind kind;        // ignored when both_tables
    std::string category;  // empty: every category
    EditLog log;
};

struct TableReset {
    TableKind kind;
    std::string category;  // empty: every category of the table
    EditLog log;
};

// The slot of the category `name` in `table`, of `kind`, found as a run
// finds it; or -1, with `log` saying there is none (NotFound).
int find_category_or_refuse(const RankTable& table, TableKind kind, const std::string& name,
                            EditLog& log);

// Removes the entry at `rank` of `category` (EntryRemoval): the entries below
// move up, and a category left with none goes, the ones after it moving up.
// Refuses (NotFound) when there is no such category or rank.
bool remove_entry_at_rank(RankingState& state, bool loaded, void* context);

// Removes every entry whose player is `player`, byte for byte, in the
// categories and tables in scope (PlayerRemoval), with a line for each at
// the rank it had, then one for its category: how many entries it now holds,
// or that it had no other and is gone. Refuses (NotFound) when none is.
bool remove_player_entries(RankingState& state, bool loaded, void* context);

// Renames `category` to `to` (CategoryRename). Refuses with NotFound when
// there is no such category, and with CannotHold when rkg.s would not read
// `to` back as it is (check_category_name; any "$" at all) or another
// category of the table has that name already, as a run matches names.
bool rename_one_category(RankingState& state, bool loaded, void* context);

// Renames every entry whose player is `player`, byte for byte, to `to` in
// the categories and tables in scope (PlayerRename), with a line for each at
// its rank, and one for a category where `to` already had an entry: both
// are kept, at their ranks. Refuses with NotFound when `player` has no
// entry in scope, and with CannotHold when rkg.s would not read `to` back
// as it is (check_player_name; any "~" at all).
bool rename_one_player(RankingState& state, bool loaded, void* context);

// Removes `category` with its entries, or every category of the table when
// it is empty (TableReset). Refuses (NotFound) when there is no such
// category, or no category at all to remove.
bool reset_table_or_category(RankingState& state, bool loaded, void* context);

// The history's note of each edit, made by `by`, its detail the edit's log
// in English.
HistoryNote history_note_of(const EntryRemoval& removal, const char* by);
HistoryNote history_note_of(const PlayerRemoval& removal, const char* by);
HistoryNote history_note_of(const CategoryRename& rename, const char* by);
HistoryNote history_note_of(const TableReset& reset, const char* by);
// A player's rename names its table and player only: the history's lines
// have no field for a player's new name, which the detail tells.
HistoryNote history_note_of(const PlayerRename& rename, const char* by);
