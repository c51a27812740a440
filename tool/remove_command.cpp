// remove: one entry by its rank, or every entry of a player; a category
// left without entries goes too.
#include <climits>
#include <cstring>
#include <vector>

#include "textfiles/name_text.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/words.h"

namespace {

struct RemoveOptions {
    std::string dir;
    bool dry_run = false;
    std::string table;     // empty when not given
    std::string category;  // empty when not given
    int rank = 0;          // 1-based; 0 when not given
    std::string player;    // empty when not given
};

// What removing entry `entry` of category `slot` does, said before it is done.
std::string removal_text(const RankTable& table, TableKind kind, int slot, int entry) {
    const Category& category = table.categories[slot];
    std::string name = name_for_line(category.name, kCategoryNameSize);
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

struct RankRemoval {
    TableKind kind;
    const std::string& category;
    int rank;
    EditLog log;
};

bool remove_at_rank(RankingState& state, bool, void* context) {
    auto& r = *static_cast<RankRemoval*>(context);
    RankTable& table = table_of(state, r.kind);
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    const Category& category = table.categories[slot];
    if (r.rank > category.entry_count) {
        r.log.refusal = name_for_line(category.name, kCategoryNameSize) + " in " +
                        the_table(r.kind) + " has " +
                        count_text(category.entry_count, "entry", "entries") +
                        ": there is no rank " + std::to_string(r.rank);
        return false;
    }
    r.log.lines += removal_text(table, r.kind, slot, r.rank - 1) + "\n";
    remove_entry(table, slot, r.rank - 1);
    return true;
}

struct PlayerRemoval {
    const RemoveOptions& options;
    EditLog log;
};

// Removes the player's entries from category `slot`, saying so at the ranks
// they had before; removed bottom up so that those ranks hold. True when the
// category went with its last entry.
bool remove_player_from(RankTable& table, TableKind kind, int slot, const std::string& player,
                        std::string& lines) {
    const Category before = table.categories[slot];
    std::string name = name_for_line(before.name, kCategoryNameSize);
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

std::string no_entry_of(const RemoveOptions& o) {
    std::string text = "there is no entry of " + name_for_line(o.player.c_str(), kPlayerNameSize);
    if (!o.category.empty()) text += " in " + name_for_line(o.category.c_str(), kCategoryNameSize);
    return text + (o.table.empty() ? " in either table" : " in " + the_table(table_kind(o.table)));
}

bool remove_player_entries(RankingState& state, bool, void* context) {
    auto& r = *static_cast<PlayerRemoval*>(context);
    const RemoveOptions& o = r.options;
    std::size_t said = r.log.lines.size();
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        if (!o.table.empty() && table_kind(o.table) != kind) continue;
        RankTable& table = table_of(state, kind);
        for (int slot = 0; slot < table.category_count; ++slot) {
            bool in_scope =
                o.category.empty() || names_equal(table.categories[slot].name, o.category.c_str());
            // A category that went: the next one moved into its slot.
            if (in_scope && remove_player_from(table, kind, slot, o.player, r.log.lines)) --slot;
        }
    }
    if (r.log.lines.size() > said) return true;
    r.log.refusal = no_entry_of(o);
    return false;
}

}  // namespace

int run_remove(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const RemoveOptions&>(options);
    bool by_rank = o.rank > 0;
    if (by_rank == !o.player.empty()) {
        output.err +=
            "remove takes either --rank (with --table and --category) or --player\n"
            "Run with --help for more information.\n";
        return kExitUsage;
    }
    if (by_rank && (o.table.empty() || o.category.empty())) {
        output.err +=
            "remove --rank needs --table and --category\n"
            "Run with --help for more information.\n";
        return kExitUsage;
    }
    if (by_rank) {
        RankRemoval removal = {table_kind(o.table), o.category, o.rank, {}};
        return run_edit(o.dir, o.dry_run, remove_at_rank, removal.log, &removal, output);
    }
    PlayerRemoval removal = {o, {}};
    return run_edit(o.dir, o.dry_run, remove_player_entries, removal.log, &removal, output);
}

void add_remove_options(CLI::App& command, std::any& options) {
    auto& o = options.emplace<RemoveOptions>();
    add_edit_arguments(command, o.dir, o.dry_run);
    add_table(command, o.table);
    add_category(command, o.category);
    command.add_option("--rank", o.rank, "The rank, from 1")
        ->transform(decimal_range(1, INT_MAX, "POSITIVE"));
    command.add_option("--player", o.player, "A player's name, exact bytes");
    command.description(
        "Remove the entry at --rank of --category in --table (the entries below move up), or "
        "every entry of --player (exact bytes) in the tables and categories given");
}
