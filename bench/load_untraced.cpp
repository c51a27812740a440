// The library's load of a ranking file, alone in a process, for counting its
// instructions: `load_untraced FILE` loads FILE once with
// load_ranking_untraced and exits 0 when it loaded.
#include <cstdio>
#include <memory>

#include "core/ranking_state.h"
#include "textfiles/ranking_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_untraced FILE\n");
        return 2;
    }
    // About 1 MB: the heap's, as the library's own callers keep it.
    std::unique_ptr<RankingState> state(new RankingState);
    LoadRefusal refusal;
    return load_ranking_untraced(argv[1], *state, refusal) ? 0 : 1;
}
