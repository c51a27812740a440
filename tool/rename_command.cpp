// rename: a category of a table gets a new name that rkg.s keeps as it is.
#include "textfiles/name_text.h"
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

struct Rename {
    TableKind kind;
    const std::string& category;
    const std::string& to;
    EditLog log;
};

bool rename_in_table(RankingState& state, bool, void* context) {
    auto& r = *static_cast<Rename*>(context);
    RankTable& table = table_of(state, r.kind);
    int slot = find_category_or_refuse(table, r.kind, r.category, r.log);
    if (slot < 0) return false;
    std::string shown_to = name_for_line(r.to.c_str(), kCategoryNameSize);
    NameCheck check = check_category_name(r.to.data(), r.to.size());
    std::string fault = name_fault_text(check, false);
    // The file could keep a "$" as the first byte; no user means one there.
    if (check.fault == NameFault::None && r.to.find('$') != std::string::npos)
        fault = "holds a \"$\", which ends a category's name in rkg.s";
    if (!fault.empty()) {
        r.log.refusal = "the new name \"" + shown_to + "\": " + fault;
        return false;
    }
    for (int i = 0; i < table.category_count; ++i) {
        if (i != slot && names_equal(table.categories[i].name, r.to.c_str())) {
            r.log.refusal = name_for_line(table.categories[i].name, kCategoryNameSize) +
                            " is already a category of " + the_table(r.kind);
            return false;
        }
    }
    r.log.lines += "renamed " + name_for_line(table.categories[slot].name, kCategoryNameSize) +
                   " to " + shown_to + " in " + the_table(r.kind) + "\n";
    rename_category(table, slot, r.to.c_str());
    return true;
}

}  // namespace

int run_rename(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const RenameOptions&>(options);
    Rename rename = {table_kind(o.table), o.category, o.to, {}};
    return run_edit(o.dir, o.dry_run, rename_in_table, rename.log, &rename, output);
}

void add_rename_options(CLI::App& command, std::any& options) {
    auto& o = options.emplace<RenameOptions>();
    add_edit_arguments(command, o.dir, o.dry_run);
    add_table(command, o.table)->required();
    add_category(command, o.category)->required();
    command.add_option("--to", o.to, "The new name: 1 to 31 bytes, no \"$\"")->required();
    command.description("Rename --category of --table to --to");
}
