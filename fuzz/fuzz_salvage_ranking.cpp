// Arbitrary bytes as a broken ranking file for the salvage. Beyond the
// sanitizers' checks: what it keeps is a ranking the program loads back as
// it was saved, its notes lie inside the file, and of a file the program
// loads with counts that match its categories it keeps just what the
// program keeps.
#include <cstdint>
#include <cstring>

#include "core/ranking_state.h"
#include "fuzz/fuzz_support.h"
#include "textfiles/ranking_file.h"
#include "textfiles/ranking_salvage.h"

namespace {

TextReader g_reader;
RankingState g_salvaged;
RankingState g_loaded;
SalvageReport g_report;
LoadRefusal g_refusal;
unsigned char g_saved[kMaxRankingFileSize];
unsigned char g_again[kMaxRankingFileSize];

std::size_t saved(const RankingState& state, unsigned char* out) {
    TextWriter writer;
    text_writer_init(writer, out, kMaxRankingFileSize, nullptr);
    write_ranking(writer, state);
    check(!writer.failed, "a salvaged ranking that does not fit the image");
    return writer.length;
}

bool counts_match() {
    for (int i = 0; i < g_report.note_count; ++i) {
        SalvageNoteKind kind = g_report.notes[i].kind;
        if (kind == SalvageNoteKind::CountDiffers || kind == SalvageNoteKind::CategoryDropped)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reset_state(g_salvaged);
    salvage_ranking(data, size, g_salvaged, g_report);
    for (int i = 0; i < g_report.note_count; ++i)
        check(g_report.notes[i].position <= size + 1, "a note outside the file");
    std::size_t length = saved(g_salvaged, g_saved);
    reset_state(g_loaded);
    text_reader_over_memory(g_reader, g_saved, length);
    check(read_ranking(g_reader, g_loaded, small_trace(), g_refusal),
          "a salvaged ranking that the program refuses");
    check(saved(g_loaded, g_again) == length && std::memcmp(g_saved, g_again, length) == 0,
          "a salvaged ranking that does not load back as saved");

    reset_state(g_loaded);
    text_reader_over_memory(g_reader, data, size);
    if (read_ranking(g_reader, g_loaded, small_trace(), g_refusal) && counts_match()) {
        std::size_t loaded = saved(g_loaded, g_again);
        check(loaded == length && std::memcmp(g_saved, g_again, length) == 0,
              "the salvage keeps other tables than the program's load");
    }
    return 0;
}
