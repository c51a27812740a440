#include "tool/edit_commands.h"

#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/ranking_edit.h"
#include "core/ranking_edits.h"
#include "core/score_insertion.h"
#include "platform/directories.h"
#include "tool/game_files.h"
#include "tool/init_ranking.h"
#include "tool/name_text.h"
#include "tool/ranking_json_import.h"
#include "tool/refusal_text.h"

namespace {

constexpr const char* kDataFolder = "data";

// What an edit says while it runs: the lines of what it changed, or why it
// refused.
struct EditLog {
    std::string lines;
    std::string refusal;
};

TableKind table_kind(const std::string& table) {
    return table == "non-standard" ? TableKind::NonStandard : TableKind::Standard;
}

std::string the_table(TableKind kind) {
    return std::string("the ") + table_name(kind) + " table";
}

std::string entry_text(const RankEntry& entry) {
    return name_for_line(entry.player) + " " + std::to_string(entry.score);
}

std::string count_text(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

int entry_total(const RankTable& table) {
    int entries = 0;
    for (int i = 0; i < table.category_count; ++i)
        entries += table.categories[i].entry_count;
    return entries;
}

std::string table_summary(TableKind kind, const RankTable& table) {
    return std::string(table_name(kind)) + " table " +
           count_text(table.category_count, "category", "categories") + ", " +
           count_text(entry_total(table), "entry", "entries");
}

std::string ranking_words(const RankingState& state) {
    return table_summary(TableKind::Standard, state.standard) + "; " +
           table_summary(TableKind::NonStandard, state.non_standard);
}

constexpr const char* kNotLoaded = "a file that does not load as a ranking";

std::string words_of_loaded(const RankingState& state, bool loaded) {
    return loaded ? ranking_words(state) : kNotLoaded;
}

std::unique_ptr<RankingState> new_state() {
    auto state = std::make_unique<RankingState>();
    reset_state(*state);
    return state;
}

// "; the 2 categories after it move up", or nothing when it was the last.
std::string categories_after(const RankTable& table, int slot) {
    int after = table.category_count - 1 - slot;
    if (after == 0) return "";
    if (after == 1) return "; the category after it moves up";
    return "; the " + std::to_string(after) + " categories after it move up";
}

// What removing entry `entry` of category `slot` does, said before it is done.
std::string removal_text(const RankTable& table, TableKind kind, int slot, int entry) {
    const Category& category = table.categories[slot];
    std::string name = name_for_line(category.name);
    std::string text = "removed " + entry_text(category.entries[entry]) + " at rank " +
                       std::to_string(entry + 1) + " of " + name + " in " + the_table(kind);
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
    return "there is no category " + name_for_line(category.c_str()) + " in " + the_table(kind);
}

// The report of an edit that did not write; `game` names the directory.
int report_outcome(const EditResult& result, const EditLog& log, const GameDirectory& game,
                   ToolOutput& output) {
    const std::string& where = game.name.shown;
    switch (result.outcome) {
        case EditOutcome::Saved:
            output.out += log.lines;
            return kExitSuccess;
        case EditOutcome::DryRun: {
            output.out += "dry run, nothing written; the change would be:\n";
            std::string line;
            for (char c : log.lines) {
                line += c;
                if (c != '\n') continue;
                output.out += "  " + line;
                line.clear();
            }
            return kExitSuccess;
        }
        case EditOutcome::Unchanged:
            output.out += "nothing changed: rkg.s already holds that ranking\n";
            return kExitSuccess;
        case EditOutcome::Refused:
            output.err += "ranking-tool: " + log.refusal + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::LockFailed:
            if (result.open_failure == OpenFailure::None) {
                output.err += "rkg.s: its lock rkg.s.lock cannot be had in " + where +
                              " (another run holds it, or it cannot be made)\n";
                return kExitRefused;
            }
            break;
        case EditOutcome::LoadRefused:
        case EditOutcome::NoBackup:
            break;
        case EditOutcome::BackupFailed:
            output.err += "rkg.s.bak: cannot be written in " + where + "; nothing changed\n";
            return kExitRefused;
        case EditOutcome::SaveFailed:
            output.err += "rkg.s: cannot be written in " + where + "; it holds what it held\n";
            return kExitRefused;
    }
    // The tool's own loader says why the file does not open or load.
    auto state = new_state();
    std::string report;
    if (load_ranking_file(game, *state, report))
        report = "rkg.s: changed while it was being read; try again\n";
    output.err += report;
    return kExitRefused;
}

int run_edit(const EditArguments& arguments, EditFunction edit, EditLog& log, void* context,
             ToolOutput& output, bool load_optional = false) {
    GameDirectory game = game_directory(arguments.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    auto state = new_state();
    EditRequest request = {path.c_str(), arguments.dry_run, load_optional, edit, context};
    EditResult result = edit_ranking(request, *state);
    return report_outcome(result, log, game, output);
}

// remove --rank

struct RankRemoval {
    TableKind kind;
    const std::string& category;
    int rank;
    EditLog log;
};

bool remove_at_rank(RankingState& state, bool, void* context) {
    auto& r = *static_cast<RankRemoval*>(context);
    RankTable& table = table_of_kind(state, r.kind);
    int slot = category_slot(table, r.category.c_str());
    if (slot < 0) {
        r.log.refusal = no_category(r.category, r.kind);
        return false;
    }
    const Category& category = table.categories[slot];
    if (r.rank > category.entry_count) {
        r.log.refusal = name_for_line(category.name) + " in " + the_table(r.kind) + " has " +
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

bool player_in_scope(RankingState& state, bool, void* context) {
    auto& r = *static_cast<PlayerRemoval*>(context);
    const EditArguments& a = r.arguments;
    bool removed_any = false;
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        if (!a.table.empty() && table_kind(a.table) != kind) continue;
        RankTable& table = table_of_kind(state, kind);
        for (int slot = 0; slot < table.category_count; ++slot) {
            if (!a.category.empty() &&
                !names_equal(table.categories[slot].name, a.category.c_str()))
                continue;
            // Said top down, at the ranks before the command; removed bottom up.
            const Category before = table.categories[slot];
            std::vector<int> hits;
            for (int j = 0; j < before.entry_count; ++j) {
                if (std::strcmp(before.entries[j].player, a.player.c_str()) == 0) hits.push_back(j);
            }
            if (hits.empty()) continue;
            removed_any = true;
            std::string name = name_for_line(before.name);
            for (int j : hits) {
                r.log.lines += "removed " + entry_text(before.entries[j]) + " at rank " +
                               std::to_string(j + 1) + " of " + name + " in " + the_table(kind) +
                               "\n";
            }
            int left = before.entry_count - static_cast<int>(hits.size());
            if (left == 0) {
                r.log.lines +=
                    name + " had no other entry and is gone" + categories_after(table, slot) + "\n";
            } else {
                r.log.lines += name + " in " + the_table(kind) + " now holds " +
                               count_text(left, "entry", "entries") + "\n";
            }
            for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
                if (remove_entry(table, slot, *it)) {
                    --slot;  // the next category moved into this slot
                    break;
                }
            }
        }
    }
    if (!removed_any) {
        r.log.refusal = "there is no entry of " + name_for_line(a.player.c_str());
        if (!a.category.empty()) r.log.refusal += " in " + name_for_line(a.category.c_str());
        r.log.refusal +=
            a.table.empty() ? " in either table" : " in " + the_table(table_kind(a.table));
        return false;
    }
    return true;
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
    int slot = category_slot(table, r.category.c_str());
    if (slot < 0) {
        r.log.refusal = no_category(r.category, r.kind);
        return false;
    }
    const Category& category = table.categories[slot];
    r.log.lines += "removed " + name_for_line(category.name) + " from " + the_table(r.kind) +
                   " with its " + count_text(category.entry_count, "entry", "entries") +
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

std::string name_fault_text(const NameCheck& check, std::size_t field_size, char ender) {
    switch (check.fault) {
        case NameFault::Empty:
            return "is empty";
        case NameFault::TooLong:
            return "has " + std::to_string(check.length) + " bytes, more than " +
                   std::to_string(field_size - 1);
        case NameFault::HeldByte:
            break;
        case NameFault::None:
            return "";
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", check.byte);
    std::string text = "holds the byte " + std::string(hex) + " at byte " +
                       std::to_string(check.position + 1) + ", which rkg.s cannot keep there: ";
    if (check.byte == '\0') return text + "a NUL ends a name";
    if (check.byte == 0x0D) return text + "reading drops every CR";
    if (check.byte == 0x1A) return text + "reading ends the file at it";
    return text + "the name would end at its \"" + std::string(1, ender) + "\"";
}

bool rename_in_table(RankingState& state, bool, void* context) {
    auto& r = *static_cast<Rename*>(context);
    RankTable& table = table_of_kind(state, r.kind);
    int slot = category_slot(table, r.category.c_str());
    if (slot < 0) {
        r.log.refusal = no_category(r.category, r.kind);
        return false;
    }
    std::string shown_to = name_for_line(r.to.c_str());
    NameCheck check = check_category_name(r.to.data(), r.to.size());
    if (check.fault == NameFault::None && r.to.find('$') != std::string::npos)
        check = {NameFault::HeldByte, r.to.size(), r.to.find('$'), '$'};
    if (check.fault != NameFault::None) {
        r.log.refusal =
            "the new name \"" + shown_to + "\" " + name_fault_text(check, kCategoryNameSize, '$');
        return false;
    }
    for (int i = 0; i < table.category_count; ++i) {
        if (i != slot && names_equal(table.categories[i].name, r.to.c_str())) {
            r.log.refusal = name_for_line(table.categories[i].name) + " is already a category of " +
                            the_table(r.kind);
            return false;
        }
    }
    r.log.lines += "renamed " + name_for_line(table.categories[slot].name) + " to " + shown_to +
                   " in " + the_table(r.kind) + "\n";
    rename_category(table, slot, r.to.c_str());
    return true;
}

// merge

struct Merge {
    const RankingState& other;
    bool keep_duplicates;
    std::string other_name;
    EditLog log;
};

bool same_entry(const RankEntry& a, const RankEntry& b) {
    return a.score == b.score && std::strcmp(a.player, b.player) == 0;
}

// The 1-based rank at which `after` differs from `before`, or 0 when it does
// not.
int changed_rank(const Category& before, const Category& after) {
    for (int j = 0; j < after.entry_count; ++j) {
        if (j >= before.entry_count || !same_entry(before.entries[j], after.entries[j]))
            return j + 1;
    }
    return 0;
}

struct MergeCounts {
    int entered;
    int below;
    int full;
    int shared;
};

// Enters one entry through the program's own insertion, and says what it did.
void enter_entry(RankingState& state, TableKind kind, const char* category_name,
                 const RankEntry& entry, Merge& m, MergeCounts& counts) {
    RankTable& table = table_of_kind(state, kind);
    int slot = category_slot(table, category_name);
    const int old_count = table.category_count;
    Category before = {};
    if (slot >= 0) before = table.categories[slot];
    state.result.kind = kind;
    state.result.score = entry.score;
    copy_name(state.result.winner, kPlayerNameSize, entry.player);
    copy_name(state.result.category, kCategoryNameSize, category_name);
    insert_score(state);
    std::string shown = entry_text(entry);
    if (slot < 0) {
        if (table.category_count == old_count) {
            ++counts.full;
            m.log.lines += "not entered: " + shown + " of " + name_for_line(category_name) + ": " +
                           the_table(kind) + " is full\n";
            return;
        }
        ++counts.entered;
        m.log.lines += "entered " + shown + " at rank 1 of " + name_for_line(category_name) +
                       ", a new category at the end of " + the_table(kind) + "\n";
        return;
    }
    std::string name = name_for_line(before.name);
    int rank = changed_rank(before, table.categories[slot]);
    if (rank == 0) {
        ++counts.below;
        m.log.lines += "not entered: " + shown + " is below the ten of " + name + " in " +
                       the_table(kind) + "\n";
        return;
    }
    ++counts.entered;
    m.log.lines += "entered " + shown + " at rank " + std::to_string(rank) + " of " + name +
                   " in " + the_table(kind);
    if (before.entry_count == kMaxEntries)
        m.log.lines += "; " + entry_text(before.entries[kMaxEntries - 1]) + " drops out";
    m.log.lines += "\n";
}

// The entries of `from` that the target's category (as it was before the
// merge) holds too, each matched once: the history both copies share.
std::vector<bool> shared_entries(const Category& from, const RankTable& target) {
    std::vector<bool> shared(static_cast<std::size_t>(from.entry_count), false);
    int slot = category_slot(target, from.name);
    if (slot < 0) return shared;
    const Category& held = target.categories[slot];
    bool used[kMaxEntries] = {};
    for (int j = 0; j < from.entry_count; ++j) {
        for (int k = 0; k < held.entry_count; ++k) {
            if (used[k] || !same_entry(from.entries[j], held.entries[k])) continue;
            used[k] = true;
            shared[static_cast<std::size_t>(j)] = true;
            break;
        }
    }
    return shared;
}

bool merge_rankings(RankingState& state, bool, void* context) {
    auto& m = *static_cast<Merge*>(context);
    MergeCounts counts = {0, 0, 0, 0};
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        const RankTable& from = table_of_kind(m.other, kind);
        for (int i = 0; i < from.category_count; ++i) {
            const Category& category = from.categories[i];
            std::vector<bool> shared = m.keep_duplicates
                                           ? std::vector<bool>(kMaxEntries, false)
                                           : shared_entries(category, table_of_kind(state, kind));
            // Last to first: each goes in above the equal ones entered before
            // it, so the other ranking's order is kept.
            for (int j = category.entry_count - 1; j >= 0; --j) {
                if (shared[static_cast<std::size_t>(j)]) {
                    ++counts.shared;
                    continue;
                }
                enter_entry(state, kind, category.name, category.entries[j], m, counts);
            }
        }
    }
    m.log.lines += "merged " + m.other_name + ": " +
                   count_text(counts.entered, "entry", "entries") + " entered";
    if (counts.below > 0) m.log.lines += ", " + std::to_string(counts.below) + " below the ten";
    if (counts.full > 0) m.log.lines += ", " + std::to_string(counts.full) + " without room";
    if (counts.shared > 0)
        m.log.lines += ", " + count_text(counts.shared, "entry", "entries") +
                       " that both hold left as they were";
    m.log.lines += "\n";
    return true;
}

// import

struct Import {
    const RankingState& imported;
    std::string source;
    EditLog log;
};

bool replace_tables(RankingState& state, bool loaded, void* context) {
    auto& r = *static_cast<Import*>(context);
    r.log.lines += "imported " + r.source + ": " + ranking_words(r.imported) +
                   "; before: " + words_of_loaded(state, loaded) + "\n";
    state.standard = r.imported.standard;
    state.non_standard = r.imported.non_standard;
    return true;
}

bool read_document(const std::string& file, std::string& text, std::string& error) {
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) error = "standard input cannot be read";
        return !std::cin.bad();
    }
    std::vector<unsigned char> bytes;
    OpenFailure failure = OpenFailure::None;
    if (!read_file_bytes(file.c_str(), bytes, failure)) {
        error = file + (failure == OpenFailure::Missing ? ": not found" : ": cannot be read");
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// init --force

struct Emptying {
    std::string where;
    EditLog log;
};

bool empty_tables(RankingState& state, bool loaded, void* context) {
    auto& r = *static_cast<Emptying*>(context);
    r.log.lines += "rkg.s: replaced in " + r.where +
                   " by an empty ranking (it held: " + words_of_loaded(state, loaded) + ")\n";
    state.standard.category_count = 0;
    state.non_standard.category_count = 0;
    return true;
}

// The folder the game writes its result into; made when missing.
bool ensure_data_folder(const GameDirectory& dir, bool dry_run, ToolOutput& output) {
    std::string path = join_path(dir.path, kDataFolder);
    if (is_directory(path)) return true;
    const std::string& where = dir.name.shown;
    if (path_exists(path)) {
        output.err += "data: not a directory (in " + where + ")\n";
        return false;
    }
    std::string reason;
    if (dry_run) {
        output.out += "dry run, nothing written: data would be created in " + where + "\n";
        return true;
    }
    if (!make_directory(path, reason)) {
        output.err += "data: cannot be created in " + where + ": " + reason + "\n";
        return false;
    }
    output.out += "data: created in " + where + "\n";
    return true;
}

std::string ranking_text_of(const std::vector<unsigned char>& bytes) {
    auto state = new_state();
    LoadRefusal refusal = kNoRefusal;
    if (!load_ranking_bytes(bytes.data(), bytes.size(), *state, refusal)) return kNotLoaded;
    return ranking_words(*state);
}

}  // namespace

int remove_command(const EditArguments& arguments, ToolOutput& output) {
    bool by_rank = arguments.rank > 0;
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
        RankRemoval removal = {table_kind(arguments.table), arguments.category, arguments.rank, {}};
        return run_edit(arguments, remove_at_rank, removal.log, &removal, output);
    }
    PlayerRemoval removal = {arguments, {}};
    return run_edit(arguments, player_in_scope, removal.log, &removal, output);
}

int reset_command(const EditArguments& arguments, ToolOutput& output) {
    Reset reset = {table_kind(arguments.table), arguments.category, {}};
    return run_edit(arguments, reset_tables, reset.log, &reset, output);
}

int rename_command(const EditArguments& arguments, ToolOutput& output) {
    Rename rename = {table_kind(arguments.table), arguments.category, arguments.to, {}};
    return run_edit(arguments, rename_in_table, rename.log, &rename, output);
}

int merge_command(const EditArguments& arguments, ToolOutput& output) {
    GameDirectory other_game = game_directory(arguments.other_dir);
    auto other = new_state();
    std::string report;
    if (!load_ranking_file(other_game, *other, report)) {
        output.err +=
            "merge: the other ranking (" + other_game.name.shown + ") is refused:\n" + report;
        return kExitRefused;
    }
    Merge merge = {*other, arguments.keep_duplicates, other_game.name.shown, {}};
    return run_edit(arguments, merge_rankings, merge.log, &merge, output);
}

int import_command(const EditArguments& arguments, ToolOutput& output) {
    std::string text;
    std::string error;
    std::string source = arguments.file == "-" ? "standard input" : arguments.file;
    if (!read_document(arguments.file, text, error)) {
        output.err += "import: " + error + "\n";
        return kExitRefused;
    }
    auto imported = new_state();
    std::vector<std::string> problems;
    if (!ranking_from_json(text, *imported, problems)) {
        for (const std::string& problem : problems)
            output.err += source + ":" + problem + "\n";
        output.err += "import: " + source + " is refused; nothing changed\n";
        return kExitRefused;
    }
    Import import = {*imported, source, {}};
    return run_edit(arguments, replace_tables, import.log, &import, output, true);
}

int undo_command(const EditArguments& arguments, ToolOutput& output) {
    GameDirectory game = game_directory(arguments.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    SwapResult swap = swap_with_backup(path.c_str(), arguments.dry_run);
    const std::string& where = game.name.shown;
    std::string lines = "rkg.s: put back from rkg.s.bak: " + ranking_text_of(swap.backup) +
                        "\nrkg.s.bak: now holds what rkg.s held: " + ranking_text_of(swap.ranking) +
                        "\n";
    if (swap.outcome == EditOutcome::NoBackup) {
        output.err += "rkg.s.bak: not found in " + where +
                      "; it is made by the tool's first change to rkg.s\n";
        return kExitRefused;
    }
    if (swap.outcome == EditOutcome::BackupFailed && swap.open_failure != OpenFailure::None) {
        output.err += "rkg.s.bak: cannot be read in " + where + "\n";
        return kExitRefused;
    }
    EditResult result = {swap.outcome, swap.open_failure, open_refusal(swap.open_failure), false};
    EditLog log = {lines, ""};
    return report_outcome(result, log, game, output);
}

int init_edit_command(const EditArguments& arguments, ToolOutput& output) {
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
    GameDirectory game = game_directory(arguments.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    bool replaces = arguments.force && game.name.exists && path_exists(path) && !is_directory(path);
    if (!replaces) {
        // init_command refuses these without writing anything.
        if (!arguments.dry_run || path_exists(path) || !game.name.exists)
            return init_command(arguments.dir, output);
        output.out += "dry run, nothing written: rkg.s would be created in " + game.name.shown +
                      ", both tables empty, and data/ where it is missing\n";
        return kExitSuccess;
    }
    if (!ensure_data_folder(game, arguments.dry_run, output)) return kExitRefused;
    Emptying emptying = {game.name.shown, {}};
    return run_edit(arguments, empty_tables, emptying.log, &emptying, output, true);
}
