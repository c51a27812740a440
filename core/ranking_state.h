// The record a run works on, and the comparison of names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr int kMaxCategories = 1024;
constexpr int kMaxEntries = 10;
constexpr int kCategoryNameSize = 32;  // 31 bytes and the NUL
constexpr int kPlayerNameSize = 40;    // 39 bytes and the NUL

enum class TableKind : std::int32_t {
    Unset = -1,
    Standard = 0,
    NonStandard = 1,
};

struct RankEntry {
    char player[kPlayerNameSize];
    std::int32_t score;
};

// Entries [0, entry_count) are in use, best score first.
struct Category {
    char name[kCategoryNameSize];
    std::int32_t entry_count;
    RankEntry entries[kMaxEntries];
};

// Slots [0, category_count) are in use, in file order; slots behind the count
// may hold stale bytes.
struct RankTable {
    std::int32_t category_count;
    Category categories[kMaxCategories];
};

struct GameResult {
    char winner[kPlayerNameSize];
    std::int32_t score;
    char category[kCategoryNameSize];
    TableKind kind;
};

struct RankingState {
    RankTable standard;      // "NUMCATESTR" / "REST" in the ranking file
    RankTable non_standard;  // "NUMCATDESR" / "RDES"
    GameResult result;
};

// Empties the result (score -1, kind Unset) and both tables' counts. The
// category slots keep their bytes. About 1 MB: a run keeps its one state in
// static storage.
void reset_state(RankingState& state);

// True when `a` and `b` are equal once a-z are taken as A-Z. Every other
// byte, 0x80 and up included, compares as it is.
bool names_equal(const char* a, const char* b);

// `name` with a-z as A-Z: two names are names_equal exactly when their keys
// are equal, so that a map of keys finds a category as a run finds it.
std::string name_match_key(const char* name);

// The table that `kind` names: the non-standard one for NonStandard, the
// standard one for any other kind (Unset too, as a run takes it).
const RankTable& table_of(const RankingState& state, TableKind kind);
RankTable& table_of(RankingState& state, TableKind kind);

// The first slot below the table's count whose name is names_equal to
// `name`, or -1.
int find_category(const RankTable& table, const char* name);

// The entries of all the categories of `table`.
int entry_total(const RankTable& table);

// Copies `source` into a field of `size` bytes, cut to size - 1 bytes and
// always NUL-terminated.
void copy_name(char* field, int size, const char* source);

// The rank entry `entry` (from 0) of `category` shares with the entries of
// equal score: that of the first of them, from 1, as "1=" shows it. `tied`
// when another entry has the same score. A new score equal to an old one is
// entered above it (see score_insertion.h), so the newest stands first.
struct SharedRank {
    int rank;
    bool tied;
};
SharedRank shared_rank(const Category& category, int entry);

// For each entry of `now`, the index of the entry of `old` (null: none) that
// it is: the same player, byte for byte, and the same score; each entry of
// `old` taken once, the first free one first. -1 where there is none.
void match_entries(const Category& now, const Category* old, int (&was)[kMaxEntries]);

// Calls `each` with every entry of `now` that `before` does not hold (as
// match_entries finds them, against the category of the same name as a run
// finds it), in table, category and rank order.
void for_each_entry_not_in(const RankingState& now, const RankingState& before,
                           const std::function<void(TableKind, const Category&, int)>& each);
