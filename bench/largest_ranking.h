// The largest ranking file the program keeps, and game results for it, made
// in memory for the benchmarks and for the whole-process run.
//
// Two tables of 1024 categories, each with ten entries; every category name
// has 31 bytes, every player name 39 and every score 11 characters.
#pragma once

#include <cstddef>

#include "core/ranking_state.h"

// Room for the largest ranking's text (about 1.1 MB) with a little to spare.
constexpr std::size_t kLargestRankingCapacity = 1200 * 1024;

// Writes the largest ranking's text to `out`. Returns its length, or 0 when
// `capacity` is too small.
std::size_t format_largest_ranking(char* out, std::size_t capacity);

// Writes another ranking of the same size and the same category names, in
// the reverse order, whose entries are all others and whose scores fall
// between the largest's: merged into it, each category keeps five of each.
// Returns its length, or 0 when `capacity` is too small.
std::size_t format_other_largest_ranking(char* out, std::size_t capacity);

// Writes a result file whose winner (39 bytes) enters the last category of
// the standard table, at the top. Returns its length, or 0 when it does not
// fit.
std::size_t format_result_for_largest(char* out, std::size_t capacity);

// The name of category `index` of the standard table, as the ranking holds it.
void standard_category_name(int index, char (&name)[kCategoryNameSize]);
