// A ranking file and a game result, entered and saved: the saved image must
// load again and save to the very same bytes, and the save that takes each
// category at once must write what the save piece by piece writes.
//
// Input: the ranking file, 0x1A, the game result. Reading stops at the first
// 0x1A anyway, so splitting there costs the ranking part nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ranking_state.h"
#include "core/score_insertion.h"
#include "fuzz/fuzz_support.h"
#include "textfiles/game_result_file.h"
#include "textfiles/ranking_file.h"

namespace {

TextReader g_reader;
RankingState g_state;
LoadRefusal g_refusal;
unsigned char g_image1[kMaxRankingFileSize];
unsigned char g_image2[kMaxRankingFileSize];
unsigned char g_image3[kMaxRankingFileSize + 1];

std::size_t write_image(unsigned char* image) {
    TextWriter out;
    text_writer_init(out, image, kMaxRankingFileSize, nullptr);
    write_ranking(out, g_state);
    check(!out.failed, "the ranking did not fit kMaxRankingFileSize");
    return out.length;
}

// The save piece by piece, through the writer's checks for each piece: what
// a writer with less room than the longest category takes. Its small buffer
// flushes into `image`.
std::size_t write_piece_by_piece(unsigned char* image) {
    std::FILE* file = fmemopen(image, kMaxRankingFileSize + 1, "wb");
    check(file != nullptr, "no memory stream");
    unsigned char buffer[64];
    TextWriter out;
    text_writer_init(out, buffer, sizeof buffer, file);
    write_ranking(out, g_state);
    check(text_writer_flush(out), "the piece-by-piece save failed");
    long length = std::ftell(file);
    std::fclose(file);
    return static_cast<std::size_t>(length);
}

void print_image(const char* label, const unsigned char* image, std::size_t length) {
    std::fprintf(stderr, "%s (%zu bytes):\n", label, length);
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = image[i];
        if (c >= 0x20 && c < 0x7F && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fputc('\n', stderr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* mark = static_cast<const std::uint8_t*>(std::memchr(data, kEndOfFileMark, size));
    if (mark == nullptr) return 0;
    auto ranking_size = static_cast<std::size_t>(mark - data);

    TextWriter& trace = small_trace();
    reset_state(g_state);
    text_reader_over_memory(g_reader, data, ranking_size);
    if (!read_ranking(g_reader, g_state, trace, g_refusal)) return 0;
    text_reader_over_memory(g_reader, mark + 1, size - ranking_size - 1);
    if (!read_game_result(g_reader, g_state.result, trace, g_refusal)) return 0;
    insert_score(g_state);
    std::size_t length1 = write_image(g_image1);
    std::size_t length3 = write_piece_by_piece(g_image3);
    if (length1 != length3 || std::memcmp(g_image1, g_image3, length1) != 0) {
        print_image("at once", g_image1, length1);
        print_image("piece by piece", g_image3, length3);
        std::abort();
    }

    reset_state(g_state);
    text_reader_over_memory(g_reader, g_image1, length1);
    if (!read_ranking(g_reader, g_state, trace, g_refusal)) {
        print_image("image that does not load", g_image1, length1);
        std::abort();
    }
    std::size_t length2 = write_image(g_image2);
    if (length1 != length2 || std::memcmp(g_image1, g_image2, length1) != 0) {
        print_image("image1", g_image1, length1);
        print_image("image2", g_image2, length2);
        std::abort();
    }
    return 0;
}
