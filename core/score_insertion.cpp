#include "core/score_insertion.h"

namespace {

RankTable& table_for(RankingState& state) {
    return state.result.kind == TableKind::NonStandard ? state.non_standard : state.standard;
}

// The first slot whose name matches, or -1.
int find_category(const RankTable& table, const char* name) {
    for (int i = 0; i < table.category_count; ++i) {
        if (names_equal(table.categories[i].name, name)) return i;
    }
    return -1;
}

void set_entry(RankEntry& entry, const GameResult& result) {
    copy_name(entry.player, kPlayerNameSize, result.winner);
    entry.score = result.score;
}

void append_category(RankTable& table, const GameResult& result) {
    if (table.category_count >= kMaxCategories) return;
    Category& category = table.categories[table.category_count];
    copy_name(category.name, kCategoryNameSize, result.category);
    category.entry_count = 1;
    set_entry(category.entries[0], result);
    ++table.category_count;
}

// A new score goes above every equal one: the newest of equal scores leads.
void place_in_category(Category& category, const GameResult& result) {
    int place = 0;
    while (place < category.entry_count && category.entries[place].score > result.score)
        ++place;
    if (place == kMaxEntries) return;
    int last = category.entry_count < kMaxEntries ? category.entry_count : kMaxEntries - 1;
    for (int i = last; i > place; --i)
        category.entries[i] = category.entries[i - 1];
    set_entry(category.entries[place], result);
    category.entry_count = last + 1;
}

}  // namespace

void insert_score(RankingState& state) {
    RankTable& table = table_for(state);
    int slot = find_category(table, state.result.category);
    if (slot < 0) {
        append_category(table, state.result);
    } else {
        place_in_category(table.categories[slot], state.result);
    }
}
