// The ranking as one JSON document, read back: the form `show --json`
// writes (see ranking_json), for `import`.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/table_edits.h"
#include "core/ranking_state.h"
#include "platform/message_catalog.h"
#include "textfiles/name_text.h"  // kBytesKeySuffix, name_bytes_hex

// The largest document import reads. The largest ranking's show --json, every
// name at full length, as many bytes as can be written \u00XX and its _bytes
// beside it, takes under 8 MiB; the rest is room for a document re-indented.
constexpr std::size_t kMaxImportSize = 16 * 1024 * 1024;

// Fills both tables of `state` from `text`, a document in the form of
// ranking_json, its problems said in `language`. Every key is checked: a name must be one that
// rkg.s keeps as it is (see check_category_name, check_player_name), a category holds 1 to
// kMaxEntries entries best first, a table at most kMaxCategories categories,
// and a score is a whole number in the signed 32-bit range. False when
// anything is wrong; `problems` then holds one line for each, "PLACE: what
// is wrong", PLACE a JSON pointer ("/standard/0/entries/2/score"), or the
// parser's line and column when `text` is no JSON at all; control characters
// written \u00XX. A document with more values and keys than the largest
// ranking's, nested too deep or with a string far too long for a name gets
// one line, before it is built in memory.
bool ranking_from_json(Language language, const std::string& text, RankingState& state,
                       std::vector<std::string>& problems);

// What replacing `before` by `after` did to the entries, a line each in
// `log`: each entry added and each removed, with its rank, and each held by
// both whose rank changed; table by table, a category's lines together,
// entries matched by category name (as a run matches it), player and score.
// `loaded` false: `before` held no ranking, every entry is added. The
// numbers of each kind, for a summary line.
struct RankingChanges {
    int added;
    int removed;
    int moved;
};
RankingChanges log_ranking_changes(EditLog& log, const RankingState& before, bool loaded,
                                   const RankingState& after);

// The value of the hex digit `c` (either case), or -1 for any other byte.
int hex_digit_value(char c);
