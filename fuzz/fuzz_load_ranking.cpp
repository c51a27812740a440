// Arbitrary bytes as a ranking file. Beyond the sanitizers' checks, a table
// that read_ranking accepts must be one the insertion and the save can trust.
#include <cstdint>
#include <cstring>

#include "core/ranking_state.h"
#include "fuzz/fuzz_support.h"
#include "textfiles/ranking_file.h"

namespace {

TextReader g_reader;
RankingState g_state;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reset_state(g_state);
    text_reader_over_memory(g_reader, data, size);
    if (!read_ranking(g_reader, g_state, small_trace(), g_refusal)) {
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
