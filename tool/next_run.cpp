/*
 * Turns ranking data and an insertion plan into one-line English sentences. next_run_text takes
 * the plan's outcome in stages and returns as soon as a sentence is complete; the two summaries
 * assemble theirs from table_summary, count_text and name_for_line. Nothing is computed about
 * ranks and nothing is changed: the functions read the state and the plan they are given, so both
 * must belong together.
 */
#include "tool/next_run.h"

#include "textfiles/name_text.h"
#include "textfiles/refusal_text.h"

namespace {

std::string count_text(int count, const char* one, const char* many) {
    // Exactly 1 takes the singular, so an empty table reads "0 categories, 0 entries".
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

std::string next_run_text(const RankingState& state, const InsertionPlan& next) {
    const GameResult& result = state.result;
    std::string table = std::string("the ") + table_name(next.table) + " table";
    if (next.outcome == InsertionOutcome::TableFull)
        return "next run: " + table + " is full: the result would not be entered";
    // A new category has no slot in the table yet, so its name comes from the result. For the
    // other outcomes next.category indexes the table unchecked and must be a slot in use.
    const char* stored = next.outcome == InsertionOutcome::NewCategory
                             ? result.category
                             : table_of(state, next.table).categories[next.category].name;
    std::string category = name_for_line(stored, kCategoryNameSize);
    if (next.outcome == InsertionOutcome::BelowTen)
        return "next run: the score is below the ten in " + category + ": nothing changes";
    std::string text = "next run: enters " + entry_text(result.winner, result.score) + " at rank " +
                       std::to_string(next.rank) + " of " + category;
    if (next.outcome == InsertionOutcome::NewCategory)
        return text + ", a new category at the end of " + table;
    text += " in " + table;
    // next.dropped is read under this flag alone; without it the plan need not hold an entry
    // there.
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
           "\", score " + std::to_string(result.score) + ", game type " + table_name(result.kind) +
           ", category \"" + name_for_line(result.category, sizeof result.category) + "\"";
}
