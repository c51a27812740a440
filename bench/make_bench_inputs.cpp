// Writes the input files of the whole-process benchmark.
//
//   make_bench_inputs ranking FILE       the largest ranking file
//   make_bench_inputs other FILE         another as large, to merge into it
//   make_bench_inputs result FILE        a result entering its last standard category
//   make_bench_inputs big-result FILE    the same keys at the very end of 64 MiB
#include <cstdio>
#include <cstring>

#include "bench/largest_ranking.h"

namespace {

constexpr std::size_t kBigResultSize = 64 * 1024 * 1024;
constexpr std::size_t kFillerLine = 80;  // 79 bytes and an LF
constexpr std::size_t kResultCapacity = 512;

char g_text[kLargestRankingCapacity];

bool write_file(const char* path, const char* data, std::size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// Filler holds no '_', so the scan for the first key never leaves its
// seeking state until the keys.
bool write_big_result(const char* path) {
    std::size_t keys = format_result_for_largest(g_text, kResultCapacity);
    if (keys == 0 || keys > kBigResultSize) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    char line[kFillerLine];
    std::memset(line, 'x', sizeof line - 1);
    line[sizeof line - 1] = '\n';
    bool ok = true;
    std::size_t filler = kBigResultSize - keys;
    for (std::size_t done = 0; ok && done < filler;) {
        std::size_t n = filler - done < sizeof line ? filler - done : sizeof line;
        ok = std::fwrite(line, 1, n, file) == n;
        done += n;
    }
    ok = ok && std::fwrite(g_text, 1, keys, file) == keys;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_bench_inputs ranking|other|result|big-result FILE\n");
        return 2;
    }
    const char* what = argv[1];
    const char* path = argv[2];
    bool ok = false;
    if (std::strcmp(what, "ranking") == 0) {
        std::size_t n = format_largest_ranking(g_text, sizeof g_text);
        ok = n > 0 && write_file(path, g_text, n);
    } else if (std::strcmp(what, "other") == 0) {
        std::size_t n = format_other_largest_ranking(g_text, sizeof g_text);
        ok = n > 0 && write_file(path, g_text, n);
    } else if (std::strcmp(what, "result") == 0) {
        std::size_t n = format_result_for_largest(g_text, kResultCapacity);
        ok = n > 0 && write_file(path, g_text, n);
    } else if (std::strcmp(what, "big-result") == 0) {
        ok = write_big_result(path);
    }
    if (!ok) std::fprintf(stderr, "make_bench_inputs: cannot write %s %s\n", what, path);
    return ok ? 0 : 1;
}
