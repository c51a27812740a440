// Arbitrary bytes as a ranking file. Beyond the sanitizers' checks, a table
// that read_ranking accepts must be one the insertion and the save can trust,
// and the load with no trace (load_ranking_bytes), whose scans take their
// own ways through names, keys and scores, must give the same tables and
// the same refusal.
#include <cstdint>
#include <cstring>

#include "core/ranking_state.h"
#include "fuzz/fuzz_support.h"
#include "textfiles/ranking_file.h"

namespace {

TextReader g_reader;
RankingState g_state;
RankingState g_untraced_state;
LoadRefusal g_refusal;

bool is_name(const char* field, std::size_t size) {
    return field[0] != '\0' && std::memchr(field, '\0', size) != nullptr;
}

void check_table(const RankTable& table) {
    check(table.category_count >= 0 && table.category_count <= kMaxCategories,
          "category count out of range");
    for (int i = 0; i < table.category_count; ++i) {
        const Category& category = table.categories[i];
        check(is_name(category.name, kCategoryNameSize), "bad category name");
        check(category.entry_count >= 0 && category.entry_count <= kMaxEntries,
              "entry count out of range");
        for (int j = 0; j < category.entry_count; ++j)
            check(is_name(category.entries[j].player, kPlayerNameSize), "bad player name");
    }
}

bool same_refusal(const LoadRefusal& a, const LoadRefusal& b) {
    return a.field == b.field && a.reason == b.reason && a.position == b.position &&
           a.value == b.value && a.limit == b.limit && a.table == b.table &&
           a.category == b.category && a.entry == b.entry;
}

// The untraced load of the same bytes against the traced one just made.
void check_untraced(const std::uint8_t* data, std::size_t size, bool ok) {
    LoadRefusal refusal;
    bool untraced_ok = load_ranking_bytes(data, size, g_untraced_state, refusal);
    check(untraced_ok == ok && same_refusal(refusal, g_refusal),
          "the untraced load refused otherwise");
    check(same_tables(g_untraced_state, g_state), "the untraced load read other tables");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reset_state(g_state);
    text_reader_over_memory(g_reader, data, size);
    bool ok = read_ranking(g_reader, g_state, small_trace(), g_refusal);
    check_untraced(data, size, ok);
    if (!ok) {
        check(g_refusal.reason != RefusalReason::None, "a refusal without a reason");
        check(g_refusal.position >= 1 && g_refusal.position <= size + 1,
              "a refusal outside the file");
        return 0;
    }
    check(g_refusal.reason == RefusalReason::None, "an accepted file with a refusal");
    check_table(g_state.standard);
    check_table(g_state.non_standard);
    return 0;
}
