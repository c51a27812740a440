// The commands of ranking-tool that change a ranking: remove, reset, rename,
// merge, import, undo and init --force. Each writes only through
// edit_ranking (or swap_with_backup for undo): under the run's lock, with
// rkg.s.bak kept, and not at all with --dry-run. Each fills `output` and
// returns the exit code (see commands.h).
#pragma once

#include <string>

#include "tool/commands.h"

struct EditArguments {
    std::string dir;  // the game directory, empty for the current one
    bool dry_run = false;
    std::string table;     // "standard", "non-standard", or empty when not given
    std::string category;  // empty when not given
    int rank = 0;          // 1-based; 0 when not given
    std::string player;    // empty when not given
    std::string to;        // rename's new name
    std::string other_dir;
    bool keep_duplicates = false;
    std::string file;  // import's document, "-" for standard input
    bool force = false;
};

// remove --table T --category C --rank R, or remove --player P [--table T]
// [--category C].
int remove_command(const EditArguments& arguments, ToolOutput& output);

// reset --table T [--category C].
int reset_command(const EditArguments& arguments, ToolOutput& output);

// rename --table T --category C --to NEW.
int rename_command(const EditArguments& arguments, ToolOutput& output);

// merge OTHER_DIR [--keep-duplicates].
int merge_command(const EditArguments& arguments, ToolOutput& output);

// import FILE.
int import_command(const EditArguments& arguments, ToolOutput& output);

// undo: rkg.s and rkg.s.bak swap their bytes.
int undo_command(const EditArguments& arguments, ToolOutput& output);

// init [--force]: makes DIR when it is missing (not its parents), then as
// init_command; with force an existing rkg.s is replaced by an empty one.
int init_edit_command(const EditArguments& arguments, ToolOutput& output);
