// What the fuzz targets share: a trace that stays in memory and a check that
// libFuzzer records as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ranking_state.h"
#include "platform/text_stream.h"

// A trace into a small buffer, emptied for every input, so that the trace
// code runs each time and nothing reaches standard output. Bytes past the
// buffer are dropped by the writer.
inline TextWriter& small_trace() {
    static unsigned char buffer[512];
    static TextWriter trace;
    text_writer_init(trace, buffer, sizeof buffer, nullptr);
    return trace;
}

inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Both tables hold the same categories, names, entries and scores.
inline bool same_table(const RankTable& a, const RankTable& b) {
    if (a.category_count != b.category_count) return false;
    for (int i = 0; i < a.category_count; ++i) {
        const Category& x = a.categories[i];
        const Category& y = b.categories[i];
        if (std::strcmp(x.name, y.name) != 0 || x.entry_count != y.entry_count) return false;
        for (int j = 0; j < x.entry_count; ++j) {
            if (std::strcmp(x.entries[j].player, y.entries[j].player) != 0 ||
                x.entries[j].score != y.entries[j].score)
                return false;
        }
    }
    return true;
}

inline bool same_tables(const RankingState& a, const RankingState& b) {
    return same_table(a.standard, b.standard) && same_table(a.non_standard, b.non_standard);
}
