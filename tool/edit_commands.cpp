/*
 * Changes a ranking as a whole command: remove, reset, rename, import, undo and init --force. Most
 * of them fill a small record with the arguments and an EditLog, then hand it to run_edit with a
 * callback. The callback gets the ranking and the record, and either changes the tables, logs what
 * it did and returns true, or sets a refusal and returns false. Log lines are built before the
 * change they tell of, since removing or renaming alters the names and ranks they quote. undo
 * instead swaps rkg.s with its backup and reports the outcome itself.
 */
#include "tool/edit_commands.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/directories.h"
#include "textfiles/name_text.h"
#include "textfiles/refusal_text.h"
#include "tool/edit_run.h"
#include "tool/ranking_json_import.h"

namespace {

// "; the 2 categories after it move up", or nothing when it was the last.
std::string categories_after(const RankTable& table, int slot) {
    // Slots count from 0: with five categories and slot 2, 5 - 1 - 2 leaves 2 after it.
    int after = table.category_count - 1 - slot;
    if (after == 0) return "";
    if (after == 1) return "; the category after it moves up";
    return "; the " + std::to_string(after) + " categories after it move up";
}

// What removing entry `entry` of category `slot` does, said before it is done.
std::string removal_text(const RankTable& table, TableKind kind, int slot, int entry) {
    // Has to be called before remove_entry, as it reads the entry, its neighbour below and the
    // count as they stand. `entry` counts from 0 and ranks from 1: entry 1 of 4 is said to leave
    // rank 2, entries[2] to move up to rank 2, and `below` is 2, so the rest move up too.
    const Category& category = table.categories[slot];
    std::string name = name_for_line(category.name, kCategoryNameSize);
    std::string text = "removed " + entry_text(category.entries[entry]) + " at rank " +
                       std::to_string(entry + 1) + " of " + name + " in " + the_table(kind);
    // A category does not outlive its last entry, so here the text tells of the categories that
    // move up, not of entries.
    if (category.entry_count == 1)
        return text + "; " + name + " had no other entry and is gone" +
               categories_after(table, slot);
    int below = category.entry_count - 1 - entry;
    if (below == 0) return text;
    text += "; " + entry_text(category.entries[entry + 1]) + " moves up to rank " +
            std::to_string(entry + 1);
    if (below > 1) text += " and the entries below it move up too";
    return text;
}

std::string no_category(const std::string& category, TableKind kind) {
    return "there is no category " + name_for_line(category.c_str(), kCategoryNameSize) + " in " +
           the_table(kind);
}

// remove --rank

struct RankRemoval {
    TableKind kind;
    // A reference into the caller's EditArguments, which must outlive the edit. remove_command
    // keeps to this by running the edit before it returns.
    const std::string& category;
    int rank;
    EditLog log;
};

// A callback for run_edit. `context` must point to a RankRemoval, since the cast cannot check it.
// The unnamed flag, which import and init --force use, makes no difference here.
bool remove_at_rank(RankingState& state, bool, void* context) {
    auto& r = *static_cast<RankRemoval*>(context);
    RankTable& table = table_of_kind(state, r.kind);
    int slot = category_slot(table, r.category.c_str());
    if (slot < 0) {
        r.log.refusal = no_category(r.category, r.kind);
        return false;
    }
    const Category& category = table.categories[slot];
    // Only the upper end is tested: remove_command comes here with a rank above 0, so rank - 1 is
    // a valid index once this test is passed.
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

// remove --player

struct PlayerRemoval {
    const EditArguments& arguments;
    EditLog log;
};

// Removes the player's entries from category `slot`, saying so at the ranks
// they had before; removed bottom up so that those ranks hold. True when the
// category went with its last entry.
bool remove_player_from(RankTable& table, TableKind kind, int slot, const std::string& player,
                        std::string& lines) {
    // A copy, so that what is read through `before` cannot shift when remove_entry moves entries
    // in the table.
    const Category before = table.categories[slot];
    std::string name = name_for_line(before.name, kCategoryNameSize);
    std::vector<int> hits;
    for (int j = 0; j < before.entry_count; ++j) {
        // Players are compared byte for byte, unlike categories, which go through names_equal.
        if (std::strcmp(before.entries[j].player, player.c_str()) != 0) continue;
        hits.push_back(j);
        lines += "removed " + entry_text(before.entries[j]) + " at rank " + std::to_string(j + 1) +
                 " of " + name + " in " + the_table(kind) + "\n";
    }
    if (hits.empty()) return false;
    // The count after all the hits are gone, worked out in advance because the lines are written
    // before the first removal. Three entries with two hits leave 1.
    int left = before.entry_count - static_cast<int>(hits.size());
    if (left == 0)
        lines += name + " had no other entry and is gone" + categories_after(table, slot) + "\n";
    else
        lines += name + " in " + the_table(kind) + " now holds " +
                 count_text(left, "entry", "entries") + "\n";
    bool gone = false;
    // With hits at 0 and 2, index 2 goes first and index 0 is still right afterwards; the other
    // way round, the second hit would have moved to 1. `gone` keeps the answer of the last
    // removal, the only one that can empty the category.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        gone = remove_entry(table, slot, *it);
    return gone;
}

std::string no_entry_of(const EditArguments& a) {
    std::string text = "there is no entry of " + name_for_line(a.player.c_str(), kPlayerNameSize);
    if (!a.category.empty()) text += " in " + name_for_line(a.category.c_str(), kCategoryNameSize);
    return text + (a.table.empty() ? " in either table" : " in " + the_table(table_kind(a.table)));
}

bool player_in_scope(RankingState& state, bool, void* context) {
    auto& r = *static_cast<PlayerRemoval*>(context);
    const EditArguments& a = r.arguments;
    // Each removal adds at least one line, so a log that has grown by the end is the sign that
    // something was removed. A change that removed entries without logging them would be reported
    // as a refusal.
    std::size_t said = r.log.lines.size();
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        // An empty --table means both tables here, so it is tested before table_kind, which would
        // turn it into the standard one.
        if (!a.table.empty() && table_kind(a.table) != kind) continue;
        RankTable& table = table_of_kind(state, kind);
        // The count is read again on every pass, because a category that goes with its last entry
        // shortens the table during the loop.
        for (int slot = 0; slot < table.category_count; ++slot) {
            bool in_scope =
                a.category.empty() || names_equal(table.categories[slot].name, a.category.c_str());
            // A category that went: the next one moved into its slot.
            if (in_scope && remove_player_from(table, kind, slot, a.player, r.log.lines)) --slot;
        }
    }
    if (r.log.lines.size() > said) return true;
    r.log.refusal = no_entry_of(a);
    return false;
}

// reset

struct Reset {
    TableKind kind;
    const std::string& category;
    EditLog log;
};

bool reset_tables(RankingState& state, bool, void* context) {
    auto& r = *static_cast<Reset*>(context);
    RankTable& table = table_of_kind(state, r.kind);
    // Without a category the whole table is emptied. A table that has none is refused, so that an
    // edit which would change nothing does not pass for a change.
    if (r.category.empty()) {
        if (table.category_count == 0) {
            r.log.refusal = the_table(r.kind) + " has no category";
            return false;
        }
        r.log.lines += "removed every category of " + the_table(r.kind) + ": " +
                       count_text(table.category_count, "category", "categories") + ", " +
                       count_text(entry_total(table), "entry", "entries") + "\n";
        // Setting the count to 0 is enough, as the loops over a table stop at category_count; what
        // the slots held stays behind unread. The line above needs the old count, so it has to
        // come first.
        table.category_count = 0;
        return true;
    }
    int slot = category_slot(table, r.category.c_str());
    if (slot < 0) {
        r.log.refusal = no_category(r.category, r.kind);
        return false;
    }
    // This refers to the slot, not to a copy: after remove_category the slot may hold the next
    // category, and the name and count in the line would be wrong.
    const Category& category = table.categories[slot];
    r.log.lines += "removed " + name_for_line(category.name, kCategoryNameSize) + " from " +
                   the_table(r.kind) + " with its " +
                   count_text(category.entry_count, "entry", "entries") +
                   categories_after(table, slot) + "\n";
    remove_category(table, slot);
    return true;
}

// rename

struct Rename {
    TableKind kind;
    const std::string& category;
    const std::string& to;
    EditLog log;
};

bool rename_in_table(RankingState& state, bool, void* context) {
    auto& r = *static_cast<Rename*>(context);
    RankTable& table = table_of_kind(state, r.kind);
    int slot = category_slot(table, r.category.c_str());
    if (slot < 0) {
        r.log.refusal = no_category(r.category, r.kind);
        return false;
    }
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
    // category_slot gives one slot for a name, so of two categories with equal names one could not
    // be reached by it. The category being renamed is passed over: a new name that names_equal
    // takes for its present one is no clash.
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

// import

struct Import {
    // Refers to the ranking that import_command parsed and still owns while run_edit works.
    const RankingState& imported;
    std::string source;
    EditLog log;
};

// `loaded` is passed on to ranking_words, which words the old ranking differently when it did not
// load; ranking_text_of passes false for the same reason.
bool replace_tables(RankingState& state, bool loaded, void* context) {
    auto& r = *static_cast<Import*>(context);
    r.log.lines += "imported " + r.source + ": " + ranking_words(r.imported) +
                   "; before: " + ranking_words(state, loaded) + "\n";
    // Only the two tables are taken over. The rest of the state, such as the result of a game,
    // stays as it was.
    state.standard = r.imported.standard;
    state.non_standard = r.imported.non_standard;
    return true;
}

// Reads `stream` to its end, or to one byte past kMaxImportSize: a larger
// document is known for one without being read whole.
bool read_at_most(std::FILE* stream, std::string& text) {
    char chunk[16 * 1024];
    std::size_t got = 0;
    do {
        // At least 1, since the loop goes on only while the text is within the limit. With 10
        // bytes to go to the limit, up to 11 are asked for, and the eleventh is what shows the
        // document to be too large.
        std::size_t left = kMaxImportSize + 1 - text.size();
        got = std::fread(chunk, 1, left < sizeof chunk ? left : sizeof chunk, stream);
        text.append(chunk, got);
    } while (got > 0 && text.size() <= kMaxImportSize);
    // fread gives 0 both at the end and on an error; ferror tells them apart.
    return std::ferror(stream) == 0;
}

// `shown` names the document in messages.
bool read_document(const std::string& file, const std::string& shown, std::string& text,
                   std::string& error) {
    // `text` should come in empty, because read_at_most counts what it already holds against the
    // limit.
    bool read = false;
    if (file == "-") {
        read = read_at_most(stdin, text);
    } else {
        // Opened as the loaders open a file: never blocking, a regular file only.
        auto reader = std::make_unique<TextReader>();
        if (!text_reader_open(*reader, file.c_str())) {
            bool missing = reader->open_failure == OpenFailure::Missing;
            error = shown + (missing ? ": not found" : ": cannot be read");
            return false;
        }
        read = read_at_most(reader->file, text);
        text_reader_close(*reader);
    }
    if (!read) {
        error = shown + ": cannot be read";
        return false;
    }
    // Exactly kMaxImportSize bytes are still accepted. A larger text holds just one byte more, so
    // the message names the limit and not the document's size.
    if (text.size() <= kMaxImportSize) return true;
    error = shown + ": larger than " + std::to_string(kMaxImportSize) +
            " bytes, more than the document of any ranking; nothing changed";
    return false;
}

// init --force

struct Emptying {
    std::string where;
    EditLog log;
};

bool empty_tables(RankingState& state, bool loaded, void* context) {
    auto& r = *static_cast<Emptying*>(context);
    // Written before the counts are cleared, as it says what the old ranking held.
    r.log.lines += "rkg.s: replaced in " + r.where +
                   " by an empty ranking (it held: " + ranking_words(state, loaded) + ")\n";
    state.standard.category_count = 0;
    state.non_standard.category_count = 0;
    return true;
}

std::string ranking_text_of(const std::vector<unsigned char>& bytes) {
    auto state = new_ranking_state();
    LoadRefusal refusal = kNoRefusal;
    // Bytes that do not load still get a description, with false telling ranking_words so; undo
    // can thus report on a damaged file.
    if (!load_ranking_bytes(bytes.data(), bytes.size(), *state, refusal))
        return ranking_words(*state, false);
    return ranking_words(*state);
}

// The entries of `now` that `before` does not hold (the same player and
// score in a category of the same name), one line each after `lead`.
std::string entries_not_in(const RankingState& now, const RankingState& before,
                           const std::string& lead) {
    std::string lines;
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        const RankTable& table = table_of_kind(now, kind);
        const RankTable& other = table_of_kind(before, kind);
        for (int i = 0; i < table.category_count; ++i) {
            const Category& category = table.categories[i];
            // Negative when the other ranking lacks the category. The inner loop then does not
            // run, and each entry of the category is listed.
            int slot = category_slot(other, category.name);
            // Marks the old entries already matched, so that each answers for one new entry. If
            // Ana has 150 twice now and had it once before, the first is matched and the second is
            // listed.
            bool taken[kMaxEntries] = {};
            for (int j = 0; j < category.entry_count; ++j) {
                const RankEntry& entry = category.entries[j];
                bool found = false;
                // `slot >= 0` must stay first, as the last condition indexes with it. Ranks are
                // not compared, so an entry that merely moved is not listed.
                for (int k = 0; slot >= 0 && !found && k < other.categories[slot].entry_count;
                     ++k) {
                    const RankEntry& old = other.categories[slot].entries[k];
                    found = !taken[k] && old.score == entry.score &&
                            std::strcmp(old.player, entry.player) == 0;
                    taken[k] = taken[k] || found;
                }
                if (found) continue;
                lines += lead + entry_text(entry) + " at rank " + std::to_string(j + 1) + " of " +
                         name_for_line(category.name, kCategoryNameSize) + " in " +
                         the_table(kind) + "\n";
            }
        }
    }
    return lines;
}

// What undo takes out of rkg.s that rkg.s.bak does not hold.
std::string leaving_text(const SwapResult& swap, const std::string& lead) {
    auto now = new_ranking_state();
    auto before = new_ranking_state();
    LoadRefusal refusal = kNoRefusal;
    // A current rkg.s that does not load has no entries to name, so nothing is listed. A backup
    // that does not load is treated as empty instead, and everything in rkg.s is then listed as
    // leaving.
    if (!load_ranking_bytes(swap.ranking.data(), swap.ranking.size(), *now, refusal)) return "";
    if (!load_ranking_bytes(swap.backup.data(), swap.backup.size(), *before, refusal))
        reset_state(*before);
    return entries_not_in(*now, *before, lead);
}

std::string changed_since_text(const SwapResult& swap) {
    std::string leaving = leaving_text(swap, "  ");
    // The heading is added only when there are entries to put under it.
    if (!leaving.empty()) leaving = "undo would take these out of rkg.s:\n" + leaving;
    return "rkg.s: changed since rkg.s.bak was kept: runs entered results after the last "
           "change by ranking-tool\n" +
           leaving +
           "ranking-tool undo --force puts rkg.s.bak back all the same; nothing changed\n";
}

}  // namespace

int remove_command(const EditArguments& arguments, ToolOutput& output) {
    bool by_rank = arguments.rank > 0;
    // The two sides are equal when both --rank and --player were given or when neither was, and
    // both cases are usage errors. A rank of 0 counts as not given.
    if (by_rank == !arguments.player.empty()) {
        output.err +=
            "remove takes either --rank (with --table and --category) or --player\n"
            "Run with --help for more information.\n";
        return kExitUsage;
    }
    if (by_rank && (arguments.table.empty() || arguments.category.empty())) {
        output.err +=
            "remove --rank needs --table and --category\n"
            "Run with --help for more information.\n";
        return kExitUsage;
    }
    if (by_rank) {
        // The log lies inside the record, and run_edit is handed both: the callback writes to it
        // through the record, and run_edit has it directly.
        RankRemoval removal = {table_kind(arguments.table), arguments.category, arguments.rank, {}};
        return run_edit(arguments.dir, arguments.dry_run, remove_at_rank, removal.log, &removal,
                        output);
    }
    PlayerRemoval removal = {arguments, {}};
    return run_edit(arguments.dir, arguments.dry_run, player_in_scope, removal.log, &removal,
                    output);
}

int reset_command(const EditArguments& arguments, ToolOutput& output) {
    Reset reset = {table_kind(arguments.table), arguments.category, {}};
    return run_edit(arguments.dir, arguments.dry_run, reset_tables, reset.log, &reset, output);
}

int rename_command(const EditArguments& arguments, ToolOutput& output) {
    Rename rename = {table_kind(arguments.table), arguments.category, arguments.to, {}};
    return run_edit(arguments.dir, arguments.dry_run, rename_in_table, rename.log, &rename, output);
}

int import_command(const EditArguments& arguments, ToolOutput& output) {
    std::string text;
    std::string error;
    std::string source =
        arguments.file == "-" ? "standard input" : name_for_line(arguments.file.c_str(), 0);
    if (!read_document(arguments.file, source, text, error)) {
        output.err += "import: " + error + "\n";
        return kExitRefused;
    }
    auto imported = new_ranking_state();
    std::vector<std::string> problems;
    // The whole document is parsed and checked before run_edit is called, so a faulty one is
    // refused with all its listed problems and rkg.s is not touched.
    if (!ranking_from_json(text, *imported, problems)) {
        for (const std::string& problem : problems)
            output.err += source + ":" + problem + "\n";
        output.err += "import: " + source + " is refused; nothing changed\n";
        return kExitRefused;
    }
    Import import = {*imported, source, {}};
    return run_edit(arguments.dir, arguments.dry_run, replace_tables, import.log, &import, output,
                    true);
}

int undo_command(const EditArguments& arguments, ToolOutput& output) {
    GameDirectory game = game_directory(arguments.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    // The swap happens here, before any text is put together; what follows only reports it. Both
    // contents come back in `swap`, which lets the lines below describe them.
    SwapResult swap = swap_with_backup(path.c_str(), arguments.dry_run, arguments.force);
    const std::string& where = game.name.shown;
    // Prepared for the outcomes that reach report_edit at the end. The cases that return early
    // leave it unused.
    std::string lines = "rkg.s: put back from rkg.s.bak: " + ranking_text_of(swap.backup) +
                        "\nrkg.s.bak: now holds what rkg.s held: " + ranking_text_of(swap.ranking) +
                        "\n";
    switch (swap.outcome) {
        case EditOutcome::NoBackup:
            output.err += "rkg.s.bak: not found in " + where +
                          "; it is made by the tool's first change to rkg.s\n";
            return kExitRefused;
        case EditOutcome::BackupNotAFile:
            output.err +=
                side_file_problem("rkg.s.bak", swap.backup_found, game) + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::BackupFailed:
            // Without an open failure the backup was not what could not be read, so this goes on
            // to report_edit; the message below is for a backup that could not be opened.
            if (swap.open_failure == OpenFailure::None) break;
            output.err += "rkg.s.bak: cannot be read in " + where + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::ChangedSince:
            output.err += changed_since_text(swap);
            return kExitRefused;
        case EditOutcome::Unchanged:
            output.out += settle_lines(swap.settle) +
                          "nothing more was done: rkg.s holds what that undo put back\n";
            return kExitSuccess;
        case EditOutcome::Saved:
            // Without --force, newer results stop the undo as ChangedSince. With it they are lost
            // from rkg.s, so each one is listed.
            if (arguments.force) lines += leaving_text(swap, "left rkg.s: ");
            if (swap.journal_left)
                lines +=
                    "rkg.s.undoing: holds the ranking this undo replaced, which rkg.s.bak "
                    "could not take yet; the next command puts it there\n";
            break;
        default:
            break;
    }
    // undo does not go through run_edit, so the result and the log that report_edit expects are
    // put together by hand.
    EditResult result = {swap.outcome, swap.open_failure, open_refusal(swap.open_failure), false,
                         swap.settle};
    EditLog log = {lines, ""};
    return report_edit(result, log, game, output);
}

int init_edit_command(const EditArguments& arguments, ToolOutput& output) {
    // An empty dir stands for the current directory, which needs no making. A dry run ends inside
    // this block, since the steps below need a directory that exists.
    if (!arguments.dir.empty() && !path_exists(arguments.dir)) {
        std::string reason;
        if (arguments.dry_run) {
            output.out += "dry run, nothing written: " + arguments.dir +
                          " would be made, with data/ and an empty rkg.s in it\n";
            return kExitSuccess;
        }
        if (!make_directory(arguments.dir, reason)) {
            output.err += "ranking-tool: there is no directory " + arguments.dir +
                          ", and it cannot be made: " + reason + "\n";
            return kExitRefused;
        }
        output.out += game_directory(arguments.dir).name.shown + ": created\n";
    }
    // Looked up after the directory may have been made, so that `exists` is true for a new one.
    GameDirectory game = game_directory(arguments.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    // --force matters only where there is an rkg.s to replace. Without one this is a plain init,
    // and a directory of that name is left to init_command to refuse.
    bool replaces = arguments.force && game.name.exists && path_exists(path) && !is_directory(path);
    if (!replaces) {
        // init_command refuses these without writing anything.
        if (!arguments.dry_run || path_exists(path) || !game.name.exists)
            return init_command(arguments.dir, output);
        output.out += "dry run, nothing written: rkg.s would be created in " + game.name.shown +
                      ", both tables empty, and data/ where it is missing\n";
        return kExitSuccess;
    }
    // The folder comes first, so that a `data` that cannot be made stops the command while the old
    // ranking is still in place.
    if (!ensure_data_folder(game, arguments.dry_run, output)) return kExitRefused;
    Emptying emptying = {game.name.shown, {}};
    return run_edit(arguments.dir, arguments.dry_run, empty_tables, emptying.log, &emptying, output,
                    true);
}
