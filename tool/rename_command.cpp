// rename: a category of a table, or a player's entries, get a new name that
// rkg.s keeps as it is.
#include "app/table_edits.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/words.h"

namespace {

// CLI11 writes the parsed values into these fields by reference. The object must therefore stay in
// the same std::any from add_rename_options until run_rename casts it back.
struct RenameOptions {
    std::string dir;
    bool dry_run = false;
    std::string table;     // empty when not given
    std::string category;  // empty when not given
    std::string player;    // empty when not given
    std::string to;
};

// Adds the translated text and the hint about --help to the error output, and returns kExitUsage
// so that the caller can return it at once.
int usage_error(ToolOutput& output, const char* english) {
    output.err += std::string(translated(output.language, english)) + "\n" +
                  translated(output.language, "Run with --help for more information.") + "\n";
    return kExitUsage;
}

}  // namespace

int run_rename(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const RenameOptions&>(options);
    // A player decides the kind of rename before the table and category are looked at, so with
    // --player those two only narrow the search. Whether --table was left out goes along as a flag
    // of its own, beside the result of table_kind.
    if (!o.player.empty()) {
        PlayerRename rename = {o.player,   o.to, o.table.empty(), table_kind(o.table),
                               o.category, {}};
        rename.log.language = output.language;
        return run_edit(o.dir, o.dry_run, rename_one_player, rename.log, &rename,
                        history_note_of(rename, "ranking-tool rename"), output);
    }
    // Without --player both are needed: "--table" and "--to" alone end here, before run_edit is
    // called.
    if (o.table.empty() || o.category.empty())
        return usage_error(output,
                           to_translate("rename takes --player, or --table with --category"));
    CategoryRename rename = {table_kind(o.table), o.category, o.to, {}};
    rename.log.language = output.language;
    return run_edit(o.dir, o.dry_run, rename_one_category, rename.log, &rename,
                    history_note_of(rename, "ranking-tool rename"), output);
}

void add_rename_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<RenameOptions>();
    add_edit_arguments(command, o.dir, o.dry_run, language);
    add_table(command, o.table, language);
    add_category(command, o.category, language);
    command.add_option("--player", o.player,
                       translated(language,
                                  "A player to rename, exact bytes: every entry of the name in "
                                  "the tables and categories given"));
    // CLI11 refuses a command line without it, which is why run_rename has no test for a missing
    // --to.
    command
        .add_option("--to", o.to,
                    translated(language,
                               "The new name: for a category 1 to 31 bytes, no \"$\"; for a "
                               "player 1 to 39 bytes, no \"~\""))
        ->required();
    command.description(translated(
        language,
        "Rename --category of --table to --to; or, with --player, every entry of that player "
        "(exact bytes) in the tables and categories given, each keeping its score and rank, "
        "even where --to has entries too"));
}
