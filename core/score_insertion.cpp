/*
 * Enters a game result in two steps: a plan that only reads, then the write that follows it.
 * plan_insertion chooses the table and slot, plan_insertion_at derives outcome and rank, and
 * insert_score acts on NewCategory and Enters alone. A plan's indexes fit the table as it was when
 * planned, so nothing may change the table in between.
 */
#include "core/score_insertion.h"

namespace {

TableKind table_kind(const GameResult& result) {
    return result.kind == TableKind::NonStandard ? TableKind::NonStandard : TableKind::Standard;
}

// A new score goes above every equal one: the newest of equal scores leads.
int place_in(const Category& category, std::int32_t score) {
    int place = 0;
    // Needs the scores sorted from high to low. Among 90, 70, 70, 50 a new 70 stops at place 1.
    while (place < category.entry_count && category.entries[place].score > score)
        ++place;
    return place;
}

void set_entry(RankEntry& entry, const GameResult& result) {
    copy_name(entry.player, kPlayerNameSize, result.winner);
    entry.score = result.score;
}

}  // namespace

InsertionPlan plan_insertion_at(const RankTable& table, TableKind kind, int slot,
                                std::int32_t score) {
    InsertionPlan plan = {InsertionOutcome::TableFull, kind, slot, 0, false, {}};
    if (slot < 0) {
        if (table.category_count >= kMaxCategories) return plan;
        plan.outcome = InsertionOutcome::NewCategory;
        plan.category = table.category_count;
        plan.rank = 1;
        return plan;
    }
    const Category& category = table.categories[slot];
    int place = place_in(category, score);
    // Reached only when ten entries all score higher; a score equal to the tenth gets place 9 and
    // enters.
    if (place == kMaxEntries) {
        plan.outcome = InsertionOutcome::BelowTen;
        return plan;
    }
    plan.outcome = InsertionOutcome::Enters;
    plan.rank = place + 1;
    plan.drops = category.entry_count == kMaxEntries;
    if (plan.drops) plan.dropped = category.entries[kMaxEntries - 1];
    return plan;
}

InsertionPlan plan_insertion(const RankingState& state, const GameResult& result) {
    TableKind kind = table_kind(result);
    const RankTable& table = table_of(state, kind);
    return plan_insertion_at(table, kind, find_category(table, result.category), result.score);
}

void insert_score(RankingState& state) {
    InsertionPlan plan = plan_insertion(state, state.result);
    RankTable& table = table_of(state, plan.table);
    const GameResult& result = state.result;
    if (plan.outcome == InsertionOutcome::NewCategory) {
        Category& category = table.categories[plan.category];
        copy_name(category.name, kCategoryNameSize, result.category);
        category.entry_count = 1;
        set_entry(category.entries[0], result);
        // Counted only once name, entry count and first entry have replaced the slot's stale
        // bytes.
        ++table.category_count;
        return;
    }
    if (plan.outcome != InsertionOutcome::Enters) return;
    Category& category = table.categories[plan.category];
    int place = plan.rank - 1;
    // With four entries and place 1, last is 4: entries 3, 2, 1 move down and the count becomes 5.
    // In a full ten, last is 9, so the tenth is overwritten and the count stays 10.
    int last = plan.drops ? kMaxEntries - 1 : category.entry_count;
    // Runs from the bottom up, so each entry is copied before it is overwritten.
    for (int i = last; i > place; --i)
        category.entries[i] = category.entries[i - 1];
    set_entry(category.entries[place], result);
    category.entry_count = last + 1;
}
