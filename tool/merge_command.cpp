// merge: the entries of another ranking, entered as runs enter results.
#include <cstring>
#include <vector>

#include "core/score_insertion.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "textfiles/refusal_report.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/words.h"

namespace {

struct MergeOptions {
    std::string other_dir;
    std::string dir;
    bool dry_run = false;
    bool keep_duplicates = false;
};

struct MergeCounts {
    int entered;
    int below;
    int full;
    int shared;
};

struct Merge {
    const RankingState& other;
    bool keep_duplicates;
    std::string other_name;
    MergeCounts counts;
    EditLog log;
};

bool same_entry(const RankEntry& a, const RankEntry& b) {
    return a.score == b.score && std::strcmp(a.player, b.player) == 0;
}

// Enters one entry through the program's own insertion, and says what it
// did where plan_insertion put it.
void enter_entry(RankingState& state, TableKind kind, const char* category_name,
                 const RankEntry& entry, Merge& m) {
    state.result.kind = kind;
    state.result.score = entry.score;
    copy_name(state.result.winner, kPlayerNameSize, entry.player);
    copy_name(state.result.category, kCategoryNameSize, category_name);
    InsertionPlan plan = plan_insertion(state, state.result);
    std::string shown = entry_text(entry);
    // A category the ranking holds is named as it holds it.
    bool held =
        plan.outcome == InsertionOutcome::Enters || plan.outcome == InsertionOutcome::BelowTen;
    std::string name =
        name_for_line(held ? table_of(state, kind).categories[plan.category].name : category_name,
                      kCategoryNameSize);
    insert_score(state);
    switch (plan.outcome) {
        case InsertionOutcome::TableFull:
            ++m.counts.full;
            m.log.lines +=
                "not entered: " + shown + " of " + name + ": " + the_table(kind) + " is full\n";
            return;
        case InsertionOutcome::NewCategory:
            ++m.counts.entered;
            m.log.lines += "entered " + shown + " at rank 1 of " + name +
                           ", a new category at the end of " + the_table(kind) + "\n";
            return;
        case InsertionOutcome::BelowTen:
            ++m.counts.below;
            m.log.lines += "not entered: " + shown + " is below the ten of " + name + " in " +
                           the_table(kind) + "\n";
            return;
        case InsertionOutcome::Enters:
            break;
    }
    ++m.counts.entered;
    m.log.lines += "entered " + shown + " at rank " + std::to_string(plan.rank) + " of " + name +
                   " in " + the_table(kind);
    if (plan.drops) m.log.lines += "; " + entry_text(plan.dropped) + " drops out";
    m.log.lines += "\n";
}

// The entries of `from` that the target's category (as it was before the
// merge) holds too, each matched once: the history both copies share.
std::vector<bool> shared_entries(const Category& from, const RankTable& target) {
    std::vector<bool> shared(static_cast<std::size_t>(from.entry_count), false);
    int slot = find_category(target, from.name);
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
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        const RankTable& from = table_of(m.other, kind);
        for (int i = 0; i < from.category_count; ++i) {
            const Category& category = from.categories[i];
            std::vector<bool> shared = m.keep_duplicates
                                           ? std::vector<bool>(kMaxEntries, false)
                                           : shared_entries(category, table_of(state, kind));
            // Last to first: each goes in above the equal ones entered before
            // it, so the other ranking's order is kept.
            for (int j = category.entry_count - 1; j >= 0; --j) {
                if (shared[static_cast<std::size_t>(j)]) {
                    ++m.counts.shared;
                    continue;
                }
                enter_entry(state, kind, category.name, category.entries[j], m);
            }
        }
    }
    const MergeCounts& counts = m.counts;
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

int run_merge(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const MergeOptions&>(options);
    GameDirectory other_game = game_directory(o.other_dir);
    std::string refused = "merge: the other ranking (" + other_game.name.shown + ") is refused:\n";
    // Past the largest file the program writes there is no more ranking,
    // only more to read: such a file is refused before it is read.
    long long size = stored_size(game_file_path(other_game, GameFile::Ranking));
    if (size > static_cast<long long>(kMaxRankingFileSize)) {
        output.err += refused + "rkg.s: " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(kMaxRankingFileSize) +
                      " of the largest ranking the program writes; nothing changed\n";
        return kExitRefused;
    }
    auto other = new_ranking_state();
    std::string report;
    if (!load_ranking_file(other_game, *other, report)) {
        output.err += refused + report;
        return kExitRefused;
    }
    Merge merge = {*other, o.keep_duplicates, other_game.name.shown, {0, 0, 0, 0}, {}};
    HistoryNote note = history_note(HistoryChange::Merge, "ranking-tool merge", &merge.log.lines);
    return run_edit(o.dir, o.dry_run, merge_rankings, merge.log, &merge, note, output);
}

void add_merge_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<MergeOptions>();
    command.description(translated(
        language,
        "Enter every entry of OTHER_DIR's rkg.s into DIR's, as runs enter results; entries both "
        "hold (same player and score) once"));
    add_directory(command, "OTHER_DIR", o.other_dir,
                  "The other game directory, whose rkg.s is read only")
        ->required();
    add_edit_arguments(command, o.dir, o.dry_run);
    command.add_flag("--keep-duplicates", o.keep_duplicates,
                     "Enter the entries that both rankings hold too");
}
