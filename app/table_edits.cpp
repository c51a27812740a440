#include "app/table_edits.h"

#include <cstring>
#include <vector>

#include "app/edit_words.h"
#include "core/ranking_edits.h"
#include "textfiles/name_text.h"

void log_line(EditLog& log, const std::function<std::string(Language)>& line) {
    std::string shown = line(log.language);
    log.lines += shown + "\n";
    log.english += (log.language == Language::English ? shown : line(Language::English)) + "\n";
}

namespace {

std::string category_text(const char* name) {
    return name_for_line(name, kCategoryNameSize);
}

bool refuse(EditLog& log, EditRefusal why, const std::string& refusal) {
    log.why = why;
    log.refusal = refusal;
    return false;
}

// What removing entry `entry` of category `slot` does, said before it is done.
std::string removal_text(const RankTable& table, TableKind kind, int slot, int entry) {
    const Category& category = table.categories[slot];
    std::string name = category_text(category.name);
    std::string text = "removed " + entry_text(category.entries[entry]) + " at rank " +
                       std::to_string(entry + 1) + " of " + name + " in " + the_table(kind);
    if (category.entry_count == 1)
        return text + "; " + name + " had no other entry and is gone" +
               categories_moving_up_text(table, slot);
    int below = category.entry_count - 1 - entry;
    if (below == 0) return text;
    text += "; " + entry_text(category.entries[entry + 1]) + " moves up to rank " +
            std::to_string(entry + 1);
    if (below > 1) text += " and the entries below it move up too";
    return text;
}

// Removes the player's entries from category `slot`, saying so at the ranks
// they had before; removed bottom up so that those ranks hold. True when the
// category went with its last entry.
bool remove_player_from(RankTable& table, TableKind kind, int slot, const std::string& player,
                        std::string& lines) {
    const Category before = table.categories[slot];
    std::string name = category_text(before.name);
    std::vector<int> hits;
    for (int j = 0; j < before.entry_count; ++j) {
        if (std::strcmp(before.entries[j].player, player.c_str()) != 0) continue;
        hits.push_back(j);
        lines += "removed " + entry_text(before.entries[j]) + " at rank " + std::to_string(j + 1) +
                 " of " + name + " in " + the_table(kind) + "\n";
    }
    if (hits.empty()) return false;
    int left = before.entry_count - static_cast<int>(hits.size());
    if (left == 0)
        lines += name + " had no other entry and is gone" + categories_moving_up_text(table, slot) +
                 "\n";
    else
        lines += name + " in " + the_table(kind) + " now holds " +
                 count_text(left, "entry", "entries") + "\n";
    bool gone = false;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        gone = remove_entry(table, slot, *it);
    return gone;
}

std::string no_entry_text(const PlayerRemoval& r) {
    std::string text = "there is no entry of " + name_for_line(r.player.c_str(), kPlayerNameSize);
    if (!r.category.empty()) text += " in " + category_text(r.category.c_str());
    return text + (r.both_tables ? " in either table" : " in " + the_table(r.kind));
}

// Why rkg.s would not keep `to` as a category's name, or "".
std::string new_name_fault(const std::string& to) {
    NameCheck check = check_category_name(to.data(), to.size());
    std::string fault = name_fault_text(check, false);
    // The file could keep a "$" as the first byte; no user means one there.
    if (check.fault == NameFault::None && to.find('$') != std::string::npos)
        fault = "holds a \"$\", which ends a category's name in rkg.s";
    return fault;
}

}  // namespace

int find_category_or_refuse(const RankTable& table, TableKind kind, const std::string& name,
                            EditLog& log) {
    int slot = find_category(table, name.c_str());
    if (slot < 0)
        refuse(log, EditRefusal::NotFound,
               "there is no category " + category_text(name.c_str()) + " in " + the_table(kind));
    return slot;
}

bool remove_entry_at_rank(RankingState& state, bool, void* context) {
    auto& r = *static_cast<EntryRemoval*>(context);
    RankTable& table = table_of(state, r.kind);
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    const Category& category = table.categories[slot];
    if (r.rank < 1 || r.rank > category.entry_count)
        return refuse(r.log, EditRefusal::NotFound,
                      category_text(category.name) + " in " + the_table(r.kind) + " has " +
                          count_text(category.entry_count, "entry", "entries") +
                          ": there is no rank " + std::to_string(r.rank));
    r.log.lines += removal_text(table, r.kind, slot, r.rank - 1) + "\n";
    remove_entry(table, slot, r.rank - 1);
    return true;
}

bool remove_player_entries(RankingState& state, bool, void* context) {
    auto& r = *static_cast<PlayerRemoval*>(context);
    std::size_t said = r.log.lines.size();
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        if (!r.both_tables && r.kind != kind) continue;
        RankTable& table = table_of(state, kind);
        for (int slot = 0; slot < table.category_count; ++slot) {
            bool in_scope =
                r.category.empty() || names_equal(table.categories[slot].name, r.category.c_str());
            // A category that went: the next one moved into its slot.
            if (in_scope && remove_player_from(table, kind, slot, r.player, r.log.lines)) --slot;
        }
    }
    if (r.log.lines.size() > said) return true;
    return refuse(r.log, EditRefusal::NotFound, no_entry_text(r));
}

bool rename_one_category(RankingState& state, bool, void* context) {
    auto& r = *static_cast<CategoryRename*>(context);
    RankTable& table = table_of(state, r.kind);
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    std::string shown_to = category_text(r.to.c_str());
    std::string fault = new_name_fault(r.to);
    if (!fault.empty())
        return refuse(r.log, EditRefusal::CannotHold,
                      "the new name \"" + shown_to + "\": " + fault);
    for (int i = 0; i < table.category_count; ++i) {
        if (i != slot && names_equal(table.categories[i].name, r.to.c_str()))
            return refuse(r.log, EditRefusal::CannotHold,
                          category_text(table.categories[i].name) + " is already a category of " +
                              the_table(r.kind));
    }
    r.log.lines += "renamed " + category_text(table.categories[slot].name) + " to " + shown_to +
                   " in " + the_table(r.kind) + "\n";
    rename_category(table, slot, r.to.c_str());
    return true;
}

bool reset_table_or_category(RankingState& state, bool, void* context) {
    auto& r = *static_cast<TableReset*>(context);
    RankTable& table = table_of(state, r.kind);
    if (r.category.empty()) {
        if (table.category_count == 0)
            return refuse(r.log, EditRefusal::NotFound, the_table(r.kind) + " has no category");
        r.log.lines += "removed every category of " + the_table(r.kind) + ": " +
                       count_text(table.category_count, "category", "categories") + ", " +
                       count_text(entry_total(table), "entry", "entries") + "\n";
        table.category_count = 0;
        return true;
    }
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    const Category& category = table.categories[slot];
    r.log.lines += "removed " + category_text(category.name) + " from " + the_table(r.kind) +
                   " with its " + count_text(category.entry_count, "entry", "entries") +
                   categories_moving_up_text(table, slot) + "\n";
    remove_category(table, slot);
    return true;
}

namespace {

HistoryTables tables_of(TableKind kind) {
    return kind == TableKind::NonStandard ? HistoryTables::NonStandard : HistoryTables::Standard;
}

}  // namespace

HistoryNote history_note_of(const EntryRemoval& removal, const char* by) {
    HistoryNote note = history_note(HistoryChange::Remove, by, &removal.log.lines);
    note.edit.tables = tables_of(removal.kind);
    copy_name(note.edit.category, kCategoryNameSize, removal.category.c_str());
    note.edit.rank = removal.rank;
    return note;
}

HistoryNote history_note_of(const PlayerRemoval& removal, const char* by) {
    HistoryNote note = history_note(HistoryChange::Remove, by, &removal.log.lines);
    note.edit.tables = removal.both_tables ? HistoryTables::Both : tables_of(removal.kind);
    copy_name(note.edit.category, kCategoryNameSize, removal.category.c_str());
    copy_name(note.edit.player, kPlayerNameSize, removal.player.c_str());
    return note;
}

HistoryNote history_note_of(const CategoryRename& rename, const char* by) {
    HistoryNote note = history_note(HistoryChange::Rename, by, &rename.log.lines);
    note.edit.tables = tables_of(rename.kind);
    copy_name(note.edit.category, kCategoryNameSize, rename.category.c_str());
    copy_name(note.edit.renamed_to, kCategoryNameSize, rename.to.c_str());
    return note;
}

HistoryNote history_note_of(const TableReset& reset, const char* by) {
    HistoryNote note = history_note(HistoryChange::Reset, by, &reset.log.lines);
    note.edit.tables = tables_of(reset.kind);
    copy_name(note.edit.category, kCategoryNameSize, reset.category.c_str());
    return note;
}
