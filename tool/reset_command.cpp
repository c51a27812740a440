// reset: every category of a table, or one category with its entries.
#include "textfiles/name_text.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/words.h"

namespace {

struct ResetOptions {
    std::string dir;
    bool dry_run = false;
    std::string table;
    std::string category;  // empty: every category
};

struct Reset {
    TableKind kind;
    const std::string& category;
    EditLog log;
};

bool reset_tables(RankingState& state, bool, void* context) {
    auto& r = *static_cast<Reset*>(context);
    RankTable& table = table_of(state, r.kind);
    if (r.category.empty()) {
        if (table.category_count == 0) {
            r.log.refusal = the_table(r.kind) + " has no category";
            return false;
        }
        r.log.lines += "removed every category of " + the_table(r.kind) + ": " +
                       count_text(table.category_count, "category", "categories") + ", " +
                       count_text(entry_total(table), "entry", "entries") + "\n";
        table.category_count = 0;
        return true;
    }
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    const Category& category = table.categories[slot];
    r.log.lines += "removed " + name_for_line(category.name, kCategoryNameSize) + " from " +
                   the_table(r.kind) + " with its " +
                   count_text(category.entry_count, "entry", "entries") +
                   categories_moving_up_text(table, slot) + "\n";
    remove_category(table, slot);
    return true;
}

}  // namespace

int run_reset(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const ResetOptions&>(options);
    Reset reset = {table_kind(o.table), o.category, {}};
    return run_edit(o.dir, o.dry_run, reset_tables, reset.log, &reset, output);
}

void add_reset_options(CLI::App& command, std::any& options) {
    auto& o = options.emplace<ResetOptions>();
    add_edit_arguments(command, o.dir, o.dry_run);
    add_table(command, o.table)->required();
    add_category(command, o.category);
    command.description(
        "Remove --category of --table with its entries, or every category of the table");
}
