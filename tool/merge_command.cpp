// merge: the entries of another ranking, entered as runs enter results.
#include <cstring>
#include <vector>

#include "core/score_insertion.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "textfiles/refusal_report.h"
#include "tool/edit_commands.h"
#include "tool/edit_run.h"

namespace {

struct Merge {
    const RankingState& other;
    bool keep_duplicates;
    std::string other_name;
    EditLog log;
};

bool same_entry(const RankEntry& a, const RankEntry& b) {
    return a.score == b.score && std::strcmp(a.player, b.player) == 0;
}

// True when `after` is `before` with `added` put in at `place` (0-based), the
// entries from there on one place down.
bool inserted_at(const Category& before, const Category& after, const RankEntry& added, int place) {
    if (place >= after.entry_count || !same_entry(after.entries[place], added)) return false;
    for (int j = 0; j < after.entry_count; ++j) {
        if (j == place) continue;
        int was = j < place ? j : j - 1;
        if (was >= before.entry_count || !same_entry(after.entries[j], before.entries[was]))
            return false;
    }
    return true;
}

// The 1-based rank `added` went in at, or 0 when the category did not change.
// Of equal entries the first place that explains the change is the one: a
// new score goes above every equal one.
int rank_of(const Category& before, const Category& after, const RankEntry& added) {
    if (after.entry_count == before.entry_count && after.entry_count < kMaxEntries) return 0;
    for (int place = 0; place < after.entry_count; ++place) {
        if (inserted_at(before, after, added, place)) return place + 1;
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
            m.log.lines += "not entered: " + shown + " of " +
                           name_for_line(category_name, kCategoryNameSize) + ": " +
                           the_table(kind) + " is full\n";
            return;
        }
        ++counts.entered;
        m.log.lines += "entered " + shown + " at rank 1 of " +
                       name_for_line(category_name, kCategoryNameSize) +
                       ", a new category at the end of " + the_table(kind) + "\n";
        return;
    }
    std::string name = name_for_line(before.name, kCategoryNameSize);
    int rank = rank_of(before, table.categories[slot], entry);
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

}  // namespace

int merge_command(const EditArguments& arguments, ToolOutput& output) {
    GameDirectory other_game = game_directory(arguments.other_dir);
    auto other = new_ranking_state();
    std::string report;
    // Past the largest file the program writes there is no more ranking,
    // only more to read: such a file is refused before it is read.
    long long size = stored_size(game_file_path(other_game, GameFile::Ranking));
    if (size > static_cast<long long>(kMaxRankingFileSize)) {
        output.err += "merge: the other ranking (" + other_game.name.shown +
                      ") is refused:\nrkg.s: " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(kMaxRankingFileSize) +
                      " of the largest ranking the program writes; nothing changed\n";
        return kExitRefused;
    }
    if (!load_ranking_file(other_game, *other, report)) {
        output.err +=
            "merge: the other ranking (" + other_game.name.shown + ") is refused:\n" + report;
        return kExitRefused;
    }
    Merge merge = {*other, arguments.keep_duplicates, other_game.name.shown, {}};
    return run_edit(arguments.dir, arguments.dry_run, merge_rankings, merge.log, &merge, output);
}
