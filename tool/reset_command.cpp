// reset: every category of a table, or one category with its entries.
#include "app/table_edits.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/words.h"

namespace {

// Bound by reference in add_reset_options and read back by run_reset, so it must stay in the same
// std::any between the two.
struct ResetOptions {
    std::string dir;
    bool dry_run = false;
    std::string table;
    std::string category;  // empty: every category
};

}  // namespace

int run_reset(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const ResetOptions&>(options);
    // An empty category goes through as it is and stands for the whole table.
    TableReset reset = {table_kind(o.table), o.category, {}};
    reset.log.language = output.language;
    return run_edit(o.dir, o.dry_run, reset_table_or_category, reset.log, &reset,
                    history_note_of(reset, "ranking-tool reset"), output);
}

void add_reset_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<ResetOptions>();
    add_edit_arguments(command, o.dir, o.dry_run, language);
    // Required here, unlike in rename, since a reset has no other way to choose its table. Leaving
    // out --category is allowed and widens the reset to all of the table's categories.
    add_table(command, o.table, language)->required();
    add_category(command, o.category, language);
    command.description(translated(
        language, "Remove --category of --table with its entries, or every category of the table"));
}
