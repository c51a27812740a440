// remove: one entry by its rank, or every entry of a player; a category
// left without entries goes too.
#include <climits>

#include "app/table_edits.h"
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
        EntryRemoval removal = {table_kind(o.table), o.category, o.rank, {}};
        return run_edit(o.dir, o.dry_run, remove_entry_at_rank, removal.log, &removal,
                        history_note_of(removal, "ranking-tool remove"), output);
    }
    PlayerRemoval removal = {o.player, o.table.empty(), table_kind(o.table), o.category, {}};
    return run_edit(o.dir, o.dry_run, remove_player_entries, removal.log, &removal,
                    history_note_of(removal, "ranking-tool remove"), output);
}

void add_remove_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<RemoveOptions>();
    add_edit_arguments(command, o.dir, o.dry_run);
    add_table(command, o.table);
    add_category(command, o.category);
    command.add_option("--rank", o.rank, "The rank, from 1")
        ->transform(decimal_range(1, INT_MAX, "POSITIVE"));
    command.add_option("--player", o.player, "A player's name, exact bytes");
    command.description(translated(
        language,
        "Remove the entry at --rank of --category in --table (the entries below move up), or "
        "every entry of --player (exact bytes) in the tables and categories given"));
}
