// A JSON document as import reads it. A refused one gets problem lines that
// hold no control character; an accepted one must save as an rkg.s image
// that loads back as the same tables, and its show --json must import again
// as the same tables.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/ranking_edit.h"
#include "core/ranking_state.h"
#include "fuzz/fuzz_support.h"
#include "textfiles/ranking_file.h"
#include "tool/ranking_json_import.h"
#include "tool/ranking_view.h"

namespace {

RankingState g_imported;
RankingState g_loaded;
RankingState g_again;
unsigned char g_image[kMaxRankingFileSize];

void check_problem_lines(const std::vector<std::string>& problems) {
    check(!problems.empty(), "a refused document has no problem line");
    for (const std::string& line : problems) {
        for (char c : line) {
            auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                std::fprintf(stderr, "problem line: %s\n", line.c_str());
                check(false, "a problem line holds a control character");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    reset_state(g_imported);
    if (!ranking_from_json(Language::English, text, g_imported, problems)) {
        check_problem_lines(problems);
        return 0;
    }
    check(problems.empty(), "an accepted document has problem lines");

    TextWriter out;
    text_writer_init(out, g_image, sizeof g_image, nullptr);
    write_ranking(out, g_imported);
    check(!out.failed, "the imported ranking did not fit kMaxRankingFileSize");
    reset_state(g_loaded);
    LoadRefusal refusal = kNoRefusal;
    check(load_ranking_bytes(g_image, out.length, g_loaded, refusal),
          "the saved image of an imported ranking does not load");
    check(same_tables(g_imported, g_loaded), "the saved image loads as other tables");

    std::string shown = ranking_json(g_imported);
    reset_state(g_again);
    if (!ranking_from_json(Language::English, shown, g_again, problems)) {
        for (const std::string& line : problems)
            std::fprintf(stderr, "%s\n", line.c_str());
        check(false, "show --json of an imported ranking does not import");
    }
    check(same_tables(g_imported, g_again),
          "show --json of an imported ranking imports as other tables");
    return 0;
}
