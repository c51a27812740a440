#include "tool/next_run.h"

#include <cstring>
#include <memory>

#include "core/score_insertion.h"
#include "tool/name_text.h"
#include "tool/refusal_text.h"

namespace {

TableKind table_for(const GameResult& result) {
    return result.kind == TableKind::NonStandard ? TableKind::NonStandard : TableKind::Standard;
}

const RankTable& table_of(const RankingState& state, TableKind table) {
    return table == TableKind::NonStandard ? state.non_standard : state.standard;
}

int find_category(const RankTable& table, const char* name) {
    for (int i = 0; i < table.category_count; ++i) {
        if (names_equal(table.categories[i].name, name)) return i;
    }
    return -1;
}

bool same_entry(const RankEntry& a, const RankEntry& b) {
    return a.score == b.score && std::strcmp(a.player, b.player) == 0;
}

// True when `after` is `before` with `added` put in at `place` (0-based) and
// the entries from there on moved down by one, the last dropped at ten.
bool inserted_at(const Category& before, const Category& after, const RankEntry& added, int place) {
    if (place >= after.entry_count || !same_entry(after.entries[place], added)) return false;
    for (int i = 0; i < place; ++i) {
        if (!same_entry(after.entries[i], before.entries[i])) return false;
    }
    for (int i = place + 1; i < after.entry_count; ++i) {
        if (!same_entry(after.entries[i], before.entries[i - 1])) return false;
    }
    return true;
}

// The 1-based rank the entry went in at, or 0 when the category did not
// change. Of equal entries the first place that explains the change is the
// one: a new score goes above every equal one.
int rank_of_insertion(const Category& before, const Category& after, const RankEntry& added) {
    for (int place = 0; place < after.entry_count; ++place) {
        if (inserted_at(before, after, added, place)) return place + 1;
    }
    return 0;
}

std::string count_text(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string table_summary(TableKind kind, const RankTable& table) {
    int entries = 0;
    for (int i = 0; i < table.category_count; ++i)
        entries += table.categories[i].entry_count;
    return std::string(table_name(kind)) + " table " +
           count_text(table.category_count, "category", "categories") + ", " +
           count_text(entries, "entry", "entries");
}

std::string entry_text(const char* player, std::int32_t score) {
    return name_for_line(player, kPlayerNameSize) + " " + std::to_string(score);
}

}  // namespace

NextRun predict_next_run(const RankingState& state) {
    const GameResult& result = state.result;
    NextRun next = {NextRunOutcome::TableFull, table_for(result), -1, 0, false, {}};
    auto after = std::make_unique<RankingState>(state);
    insert_score(*after);
    const RankTable& old_table = table_of(state, next.table);
    const RankTable& new_table = table_of(*after, next.table);
    if (new_table.category_count > old_table.category_count) {
        next.outcome = NextRunOutcome::NewCategory;
        next.category = old_table.category_count;
        next.rank = 1;
        return next;
    }
    next.category = find_category(old_table, result.category);
    if (next.category < 0) return next;
    const Category& before = old_table.categories[next.category];
    RankEntry added = {};
    copy_name(added.player, kPlayerNameSize, result.winner);
    added.score = result.score;
    next.rank = rank_of_insertion(before, new_table.categories[next.category], added);
    next.outcome = next.rank > 0 ? NextRunOutcome::Enters : NextRunOutcome::BelowTen;
    next.drops = next.rank > 0 && before.entry_count == kMaxEntries;
    if (next.drops) next.dropped = before.entries[kMaxEntries - 1];
    return next;
}

std::string next_run_text(const RankingState& state, const NextRun& next) {
    const GameResult& result = state.result;
    std::string table = std::string("the ") + table_name(next.table) + " table";
    if (next.outcome == NextRunOutcome::TableFull)
        return "next run: " + table + " is full: the result would not be entered";
    const char* stored = next.outcome == NextRunOutcome::NewCategory
                             ? result.category
                             : table_of(state, next.table).categories[next.category].name;
    std::string category = name_for_line(stored, kCategoryNameSize);
    if (next.outcome == NextRunOutcome::BelowTen)
        return "next run: the score is below the ten in " + category + ": nothing changes";
    std::string text = "next run: enters " + entry_text(result.winner, result.score) + " at rank " +
                       std::to_string(next.rank) + " of " + category;
    if (next.outcome == NextRunOutcome::NewCategory)
        return text + ", a new category at the end of " + table;
    text += " in " + table;
    if (next.drops)
        text += "; " + entry_text(next.dropped.player, next.dropped.score) + " drops out";
    return text;
}

std::string ranking_summary(const RankingState& state) {
    return "rkg.s: " + table_summary(TableKind::Standard, state.standard) + "; " +
           table_summary(TableKind::NonStandard, state.non_standard);
}

std::string result_summary(const GameResult& result) {
    return "data/dump.s: winner \"" + name_for_line(result.winner, sizeof result.winner) +
           "\", score " + std::to_string(result.score) + ", game type " +
           table_name(table_for(result)) + ", category \"" +
           name_for_line(result.category, sizeof result.category) + "\"";
}
