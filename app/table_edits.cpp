/*
 * Carries out removals, renames and resets on a ranking in memory and puts each change into words.
 * The edit functions share one signature: `context` must point to the request struct that the
 * function casts it to, and the request's log receives the outcome. True means that the state was
 * changed and lines were logged; false means that nothing was changed and the log holds a refusal.
 * Lines are worded before the change they tell of, because they read names, ranks and counts from
 * the live table. The history_note_of functions turn a request and its English lines into a
 * history entry.
 */
#include "app/table_edits.h"

#include <cstring>
#include <vector>

#include "app/edit_words.h"
#include "core/ranking_edits.h"
#include "textfiles/name_text.h"

// `line` is called once for English and twice for any other language, so it must have no side
// effects and both calls must see the same table. Log first, then change. The English copy is kept
// whatever the user's language, for the history.
void log_line(EditLog& log, const std::function<std::string(Language)>& line) {
    std::string shown = line(log.language);
    log.lines += shown + "\n";
    log.english += (log.language == Language::English ? shown : line(Language::English)) + "\n";
}

namespace {

std::string category_text(const char* name) {
    return name_for_line(name, kCategoryNameSize);
}

std::string player_text(const char* name) {
    return name_for_line(name, kPlayerNameSize);
}

// Entries are indexed from 0 and ranks count from 1, so entry 0 is shown as rank 1.
std::string rank_text(int entry) {
    return std::to_string(entry + 1);
}

// Only the refusal is set; lines logged earlier stay. The false it returns lets an edit end with a
// single return statement.
bool refuse(EditLog& log, EditRefusal why, const std::string& refusal) {
    log.why = why;
    log.refusal = refusal;
    return false;
}

// What removing entry `entry` of category `slot` does, said before it is done.
std::string removal_text(Language l, const RankTable& table, TableKind kind, int slot, int entry) {
    const Category& category = table.categories[slot];
    std::string name = category_text(category.name);
    std::string removed = entry_text(category.entries[entry]);
    std::string rank = rank_text(entry);
    // A category does not outlive its last entry, so the sentence also tells which categories move
    // up into the freed place.
    if (category.entry_count == 1)
        return say(l, "removed {1} at rank {2} of {3} in {4}; {3} had no other entry and is gone",
                   {removed, rank, name, the_table(l, kind)}) +
               categories_moving_up_text(l, table, slot);
    // Of 5 entries, removing entry 1 (rank 2) leaves 5 - 1 - 1 = 3 below it, and the longest
    // sentence is chosen.
    int below = category.entry_count - 1 - entry;
    if (below == 0)
        return say(l, "removed {1} at rank {2} of {3} in {4}",
                   {removed, rank, name, the_table(l, kind)});
    // Past the check above at least one entry lies below, so entry + 1 is still inside the
    // category.
    std::string next = entry_text(category.entries[entry + 1]);
    if (below == 1)
        return say(l, "removed {1} at rank {2} of {3} in {4}; {5} moves up to rank {2}",
                   {removed, rank, name, the_table(l, kind), next});
    return say(l,
               "removed {1} at rank {2} of {3} in {4}; {5} moves up to rank {2} and the entries "
               "below it move up too",
               {removed, rank, name, the_table(l, kind), next});
}

// Removes the player's entries from category `slot`, saying so at the ranks
// they had before; removed bottom up so that those ranks hold. True when the
// category went with its last entry.
bool remove_player_from(RankTable& table, TableKind kind, int slot, const std::string& player,
                        EditLog& log) {
    // A copy, so that names and ranks are those from before the removal, whatever happens to the
    // table afterwards.
    const Category before = table.categories[slot];
    std::string name = category_text(before.name);
    std::vector<int> hits;
    for (int j = 0; j < before.entry_count; ++j) {
        // Players are matched byte for byte, while categories are matched through names_equal.
        if (std::strcmp(before.entries[j].player, player.c_str()) != 0) continue;
        hits.push_back(j);
        log_line(log, [&](Language l) {
            return say(l, "removed {1} at rank {2} of {3} in {4}",
                       {entry_text(before.entries[j]), rank_text(j), name, the_table(l, kind)});
        });
    }
    if (hits.empty()) return false;
    // With 5 entries and 2 hits, 3 are left. With 0 left the category will go, and the line says
    // so before it happens, while `slot` still names it.
    int left = before.entry_count - static_cast<int>(hits.size());
    log_line(log, [&](Language l) {
        if (left == 0)
            return say(l, "{1} had no other entry and is gone", {name}) +
                   categories_moving_up_text(l, table, slot);
        return say(l, "{1} in {2} now holds {3}",
                   {name, the_table(l, kind), count_words(l, left, "{1} entry", "{1} entries")});
    });
    // Only the removal of the last entry can take the category away, so the result of the final
    // call is the answer. For hits 1 and 3, entry 3 goes first and entry 1 stays in place; the
    // other way round, the entry at 3 would have slid to 2 and the wrong one would go.
    bool gone = false;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        gone = remove_entry(table, slot, *it);
    return gone;
}

// "there is no entry of Zoe in Facil in the standard table", for a removal
// or a rename of a player whose scope holds none.
std::string no_entry_text(Language l, const std::string& player, const std::string& category,
                          bool both_tables, TableKind kind) {
    std::string who = player_text(player.c_str());
    if (category.empty())
        return both_tables ? say(l, "there is no entry of {1} in either table", {who})
                           : say(l, "there is no entry of {1} in {2}", {who, the_table(l, kind)});
    std::string where = category_text(category.c_str());
    return both_tables
               ? say(l, "there is no entry of {1} in {2} in either table", {who, where})
               : say(l, "there is no entry of {1} in {2} in {3}", {who, where, the_table(l, kind)});
}

// Why rkg.s would not keep `to` as a category's name, or "".
std::string new_category_name_fault(Language l, const std::string& to) {
    // The whole length is passed, not just the text up to a terminator. The test for the end mark
    // below runs only on a name without a fault, so the first fault found is the one reported.
    NameCheck check = check_category_name(to.data(), to.size());
    std::string fault = name_fault_text(l, check, false);
    // The file could keep a "$" as the first byte; no user means one there.
    if (check.fault == NameFault::None && to.find('$') != std::string::npos)
        fault = translated(l, "holds a \"$\", which ends a category's name in rkg.s");
    return fault;
}

// The same for a player's name and its "~".
std::string new_player_name_fault(Language l, const std::string& to) {
    NameCheck check = check_player_name(to.data(), to.size());
    std::string fault = name_fault_text(l, check, true);
    // As with "$" above, the mark is looked for only when the general check found nothing, and an
    // empty result means that the name can be used.
    if (check.fault == NameFault::None && to.find('~') != std::string::npos)
        fault = translated(l, "holds a \"~\", which ends a player's name in rkg.s");
    return fault;
}

// An empty name puts every category in scope, which is how a request covers a whole table.
bool in_scope(const Category& category, const std::string& name) {
    return name.empty() || names_equal(category.name, name.c_str());
}

// Renames the player's entries in category `slot`, a line each; and one
// more where the new name had entries there already. True when any was.
bool rename_player_in(Category& category, TableKind kind, const PlayerRename& r, EditLog& log) {
    // Counts the entries that bore the new name before the rename, for the closing line.
    int had = 0;
    for (int j = 0; j < category.entry_count; ++j) {
        const RankEntry& entry = category.entries[j];
        if (std::strcmp(entry.player, r.to.c_str()) == 0) ++had;
        if (std::strcmp(entry.player, r.player.c_str()) != 0) continue;
        // `entry` refers to the live table, so this has to be logged before rename_player changes
        // the name, or the line would show the new name as the old one.
        log_line(log, [&](Language l) {
            return say(l, "renamed {1} at rank {2} of {3} in {4} to {5}",
                       {entry_text(entry), rank_text(j), category_text(category.name),
                        the_table(l, kind), player_text(r.to.c_str())});
        });
    }
    int renamed = rename_player(category, r.player.c_str(), r.to.c_str());
    // With 2 entries under the new name and 3 renamed, the line says that the player now has 5.
    // Without earlier entries the lines above tell it all.
    if (renamed > 0 && had > 0)
        log_line(log, [&](Language l) {
            return say(l, "{1} now has {2} in {3} in {4}",
                       {player_text(r.to.c_str()),
                        count_words(l, had + renamed, "{1} entry", "{1} entries"),
                        category_text(category.name), the_table(l, kind)});
        });
    return renamed > 0;
}

}  // namespace

// Gives a negative slot when there is no such category, with the refusal already in the log, so a
// caller needs only to return false.
int find_category_or_refuse(const RankTable& table, TableKind kind, const std::string& name,
                            EditLog& log) {
    int slot = find_category(table, name.c_str());
    if (slot < 0)
        refuse(log, EditRefusal::NotFound,
               say(log.language, "there is no category {1} in {2}",
                   {category_text(name.c_str()), the_table(log.language, kind)}));
    return slot;
}

bool remove_entry_at_rank(RankingState& state, bool, void* context) {
    // The cast is unchecked: `context` has to be an EntryRemoval.
    auto& r = *static_cast<EntryRemoval*>(context);
    RankTable& table = table_of(state, r.kind);
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    const Category& category = table.categories[slot];
    Language l = r.log.language;
    // Ranks run from 1 to entry_count. This check has to come before rank - 1 is used as an index
    // in the wording and the removal below.
    if (r.rank < 1 || r.rank > category.entry_count)
        return refuse(r.log, EditRefusal::NotFound,
                      say(l, "{1} in {2} has {3}: there is no rank {4}",
                          {category_text(category.name), the_table(l, r.kind),
                           count_words(l, category.entry_count, "{1} entry", "{1} entries"),
                           std::to_string(r.rank)}));
    // Worded while the entry is still in place. After the removal `category` may refer to another
    // category, the one that moved into the slot.
    log_line(r.log, [&](Language in) { return removal_text(in, table, r.kind, slot, r.rank - 1); });
    remove_entry(table, slot, r.rank - 1);
    return true;
}

bool remove_player_entries(RankingState& state, bool, void* context) {
    auto& r = *static_cast<PlayerRemoval*>(context);
    // The log may already hold lines, so what counts is whether it grows: each removal adds at
    // least one line.
    std::size_t said = r.log.lines.size();
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        if (!r.both_tables && r.kind != kind) continue;
        RankTable& table = table_of(state, kind);
        // category_count is read again on each pass because it shrinks as categories go. When the
        // category in slot 0 goes, `slot` drops to -1 and the loop's increment brings it back to
        // 0.
        for (int slot = 0; slot < table.category_count; ++slot) {
            // A category that went: the next one moved into its slot.
            if (in_scope(table.categories[slot], r.category) &&
                remove_player_from(table, kind, slot, r.player, r.log))
                --slot;
        }
    }
    // No growth means that no entry matched in any category in scope, and the tables are as they
    // were.
    if (r.log.lines.size() > said) return true;
    return refuse(r.log, EditRefusal::NotFound,
                  no_entry_text(r.log.language, r.player, r.category, r.both_tables, r.kind));
}

bool rename_one_category(RankingState& state, bool, void* context) {
    auto& r = *static_cast<CategoryRename*>(context);
    RankTable& table = table_of(state, r.kind);
    // The category is looked up before the new name is judged, so a request that is wrong in both
    // ways is told of the missing category.
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    Language l = r.log.language;
    std::string shown_to = category_text(r.to.c_str());
    std::string fault = new_category_name_fault(l, r.to);
    if (!fault.empty())
        return refuse(r.log, EditRefusal::CannotHold,
                      say(l, "the new name \"{1}\": {2}", {shown_to, fault}));
    // The category's own slot is left out, so it can be given a name that names_equal takes for
    // its present one. A match in another slot is refused, since a later lookup by name could not
    // tell the two apart.
    for (int i = 0; i < table.category_count; ++i) {
        if (i != slot && names_equal(table.categories[i].name, r.to.c_str()))
            return refuse(r.log, EditRefusal::CannotHold,
                          say(l, "{1} is already a category of {2}",
                              {category_text(table.categories[i].name), the_table(l, r.kind)}));
    }
    // Kept as text before the rename, so the line shows the name as it stood in the table rather
    // than as the user typed it.
    std::string from = category_text(table.categories[slot].name);
    log_line(r.log, [&](Language in) {
        return say(in, "renamed {1} to {2} in {3}", {from, shown_to, the_table(in, r.kind)});
    });
    rename_category(table, slot, r.to.c_str());
    return true;
}

bool rename_one_player(RankingState& state, bool, void* context) {
    auto& r = *static_cast<PlayerRename*>(context);
    Language l = r.log.language;
    // The new name is judged before either table is touched, so a name that the file cannot hold
    // leaves no half-done rename.
    std::string fault = new_player_name_fault(l, r.to);
    if (!fault.empty())
        return refuse(r.log, EditRefusal::CannotHold,
                      say(l, "the new name \"{1}\": {2}", {player_text(r.to.c_str()), fault}));
    bool renamed = false;
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        if (!r.both_tables && r.kind != kind) continue;
        RankTable& table = table_of(state, kind);
        // No slot is stepped back here, unlike in a removal: a rename takes no category away.
        for (int slot = 0; slot < table.category_count; ++slot) {
            Category& category = table.categories[slot];
            // A match does not end the loop. The player may have entries in several categories,
            // and each one in scope has to be visited.
            if (in_scope(category, r.category) && rename_player_in(category, kind, r, r.log))
                renamed = true;
        }
    }
    if (renamed) return true;
    return refuse(r.log, EditRefusal::NotFound,
                  no_entry_text(l, r.player, r.category, r.both_tables, r.kind));
}

bool reset_table_or_category(RankingState& state, bool, void* context) {
    auto& r = *static_cast<TableReset*>(context);
    RankTable& table = table_of(state, r.kind);
    // Without a category the whole table is emptied. An empty table is refused, so a reset that
    // succeeds has always removed something.
    if (r.category.empty()) {
        if (table.category_count == 0)
            return refuse(
                r.log, EditRefusal::NotFound,
                say(r.log.language, "{1} has no category", {the_table(r.log.language, r.kind)}));
        // Both totals are read from the table, so the line has to come before the count is set to
        // zero.
        log_line(r.log, [&](Language l) {
            return say(l, "removed every category of {1}: {2}, {3}",
                       {the_table(l, r.kind),
                        count_words(l, table.category_count, "{1} category", "{1} categories"),
                        count_words(l, entry_total(table), "{1} entry", "{1} entries")});
        });
        // Setting the count is enough to empty the table for the loops here, which stop at
        // category_count; the categories themselves are not cleared.
        table.category_count = 0;
        return true;
    }
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    const Category& category = table.categories[slot];
    // `category` refers to the slot that remove_category is about to take away, so its name and
    // count are read first.
    log_line(r.log, [&](Language l) {
        return say(l, "removed {1} from {2} with its {3}",
                   {category_text(category.name), the_table(l, r.kind),
                    count_words(l, category.entry_count, "{1} entry", "{1} entries")}) +
               categories_moving_up_text(l, table, slot);
    });
    remove_category(table, slot);
    return true;
}

namespace {

// Covers a single table only. Requests that can span two tables choose HistoryTables::Both
// themselves.
HistoryTables tables_of(TableKind kind) {
    return kind == TableKind::NonStandard ? HistoryTables::NonStandard : HistoryTables::Standard;
}

}  // namespace

// Takes the English lines from the request's log, which the edit fills, so the note has its
// wording only once the edit has run. The rank is the one the user gave, counted from 1.
HistoryNote history_note_of(const EntryRemoval& removal, const char* by) {
    HistoryNote note = history_note(HistoryChange::Remove, by, &removal.log.english);
    note.edit.tables = tables_of(removal.kind);
    copy_name(note.edit.category, kCategoryNameSize, removal.category.c_str());
    note.edit.rank = removal.rank;
    return note;
}

// Shares HistoryChange::Remove with the removal by rank, but fills in the player instead of the
// rank. An empty category is copied as it is and stands for every category in scope.
HistoryNote history_note_of(const PlayerRemoval& removal, const char* by) {
    HistoryNote note = history_note(HistoryChange::Remove, by, &removal.log.english);
    // `kind` is left unread when both tables were searched, as in the edit itself.
    note.edit.tables = removal.both_tables ? HistoryTables::Both : tables_of(removal.kind);
    copy_name(note.edit.category, kCategoryNameSize, removal.category.c_str());
    copy_name(note.edit.player, kPlayerNameSize, removal.player.c_str());
    return note;
}

// The old name is the one in the request, which may be spelled differently from the table's
// wherever names_equal accepts both.
HistoryNote history_note_of(const CategoryRename& rename, const char* by) {
    HistoryNote note = history_note(HistoryChange::Rename, by, &rename.log.english);
    note.edit.tables = tables_of(rename.kind);
    copy_name(note.edit.category, kCategoryNameSize, rename.category.c_str());
    copy_name(note.edit.renamed_to, kCategoryNameSize, rename.to.c_str());
    return note;
}

// An empty category in the note means that the whole table was reset, as in
// reset_table_or_category.
HistoryNote history_note_of(const TableReset& reset, const char* by) {
    HistoryNote note = history_note(HistoryChange::Reset, by, &reset.log.english);
    note.edit.tables = tables_of(reset.kind);
    copy_name(note.edit.category, kCategoryNameSize, reset.category.c_str());
    return note;
}

// Shares HistoryChange::Rename with the category rename. Here the new name goes into
// player_renamed_to, not renamed_to, and `category` is just the scope, empty when the rename
// covered all categories.
HistoryNote history_note_of(const PlayerRename& rename, const char* by) {
    HistoryNote note = history_note(HistoryChange::Rename, by, &rename.log.english);
    note.edit.tables = rename.both_tables ? HistoryTables::Both : tables_of(rename.kind);
    copy_name(note.edit.player, kPlayerNameSize, rename.player.c_str());
    copy_name(note.edit.player_renamed_to, kPlayerNameSize, rename.to.c_str());
    copy_name(note.edit.category, kCategoryNameSize, rename.category.c_str());
    return note;
}
