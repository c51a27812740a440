// Arbitrary bytes as a game result file. An accepted result must hold names
// that fit their fields and that the ranking file can read back whole.
#include <cstdint>
#include <cstring>

#include "core/ranking_state.h"
#include "fuzz/fuzz_support.h"
#include "textfiles/game_result_file.h"

namespace {

TextReader g_reader;
RankingState g_state;
LoadRefusal g_refusal;

// Non-empty, terminated inside the field, and no `separator` after the first byte.
bool is_name(const char* field, std::size_t size, char separator) {
    if (field[0] == '\0' || std::memchr(field, '\0', size) == nullptr) return false;
    return std::strchr(field + 1, separator) == nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reset_state(g_state);
    text_reader_over_memory(g_reader, data, size);
    if (!read_game_result(g_reader, g_state.result, small_trace(), g_refusal)) {
        check(g_refusal.reason != RefusalReason::None, "a refusal without a reason");
        check(g_refusal.position >= 1 && g_refusal.position <= size + 1,
              "a refusal outside the file");
        return 0;
    }
    const GameResult& result = g_state.result;
    check(is_name(result.winner, kPlayerNameSize, '~'), "bad winner");
    check(is_name(result.category, kCategoryNameSize, '$'), "bad category");
    check(result.kind == TableKind::Standard || result.kind == TableKind::NonStandard,
          "kind not set");
    return 0;
}
