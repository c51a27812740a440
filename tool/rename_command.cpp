// rename: a category of a table gets a new name that rkg.s keeps as it is.
#include "app/table_edits.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/words.h"

namespace {

struct RenameOptions {
    std::string dir;
    bool dry_run = false;
    std::string table;
    std::string category;
    std::string to;
};

}  // namespace

int run_rename(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const RenameOptions&>(options);
    CategoryRename rename = {table_kind(o.table), o.category, o.to, {}};
    return run_edit(o.dir, o.dry_run, rename_one_category, rename.log, &rename,
                    history_note_of(rename, "ranking-tool rename"), output);
}

void add_rename_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<RenameOptions>();
    add_edit_arguments(command, o.dir, o.dry_run);
    add_table(command, o.table)->required();
    add_category(command, o.category)->required();
    command.add_option("--to", o.to, "The new name: 1 to 31 bytes, no \"$\"")->required();
    command.description(translated(language, "Rename --category of --table to --to"));
}
