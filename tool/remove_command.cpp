// remove: one entry by its rank, or every entry of a player; a category
// left without entries goes too.
#include <climits>

#include "app/table_edits.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/words.h"

namespace {

// Filled while the command line is parsed, read by run_remove. Since empty means not given,
// --player "" counts as absent.
struct RemoveOptions {
    std::string dir;
    bool dry_run = false;
    std::string table;     // empty when not given
    std::string category;  // empty when not given
    int rank = 0;          // 1-based; 0 when not given
    std::string player;    // empty when not given
};

int usage_error(ToolOutput& output, const char* english) {
    output.err += std::string(translated(output.language, english)) + "\n" +
                  translated(output.language, "Run with --help for more information.") + "\n";
    return kExitUsage;
}

}  // namespace

int run_remove(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const RemoveOptions&>(options);
    bool by_rank = o.rank > 0;
    // Equal when both or neither are given: --rank 3 with --player is true == true, no option at
    // all is false == false, and both are refused.
    if (by_rank == !o.player.empty())
        return usage_error(
            output,
            to_translate("remove takes either --rank (with --table and --category) or --player"));
    if (by_rank && (o.table.empty() || o.category.empty()))
        return usage_error(output, to_translate("remove --rank needs --table and --category"));
    if (by_rank) {
        // The struct must be the one its edit function works on, here EntryRemoval with
        // remove_entry_at_rank. run_edit gets a pointer to this local, which lives until it
        // returns.
        EntryRemoval removal = {table_kind(o.table), o.category, o.rank, {}};
        removal.log.language = output.language;
        return run_edit(o.dir, o.dry_run, remove_entry_at_rank, removal.log, &removal,
                        history_note_of(removal, "ranking-tool remove"), output);
    }
    // The second field says that no --table was given, which the TableKind after it cannot tell.
    PlayerRemoval removal = {o.player, o.table.empty(), table_kind(o.table), o.category, {}};
    removal.log.language = output.language;
    return run_edit(o.dir, o.dry_run, remove_player_entries, removal.log, &removal,
                    history_note_of(removal, "ranking-tool remove"), output);
}

void add_remove_options(CLI::App& command, std::any& options, Language language) {
    // The options below are bound to fields of the object inside `options`, so it is created first
    // and must not be replaced or destroyed before parsing ends.
    auto& o = options.emplace<RemoveOptions>();
    add_edit_arguments(command, o.dir, o.dry_run, language);
    add_table(command, o.table, language);
    add_category(command, o.category, language);
    // The range starts at 1, which keeps 0 free to mean "not given" in run_remove.
    command.add_option("--rank", o.rank, translated(language, "The rank, from 1"))
        ->transform(decimal_range(language, 1, INT_MAX, "POSITIVE"));
    command.add_option("--player", o.player, translated(language, "A player's name, exact bytes"));
    command.description(translated(
        language,
        "Remove the entry at --rank of --category in --table (the entries below move up), or "
        "every entry of --player (exact bytes) in the tables and categories given"));
}
