/*
 * Resets a ranking state and answers what other code asks of its tables: which category bears a
 * name, which rank is shared, which entries are new. Category names match without regard to a-z
 * case, player names byte for byte. Loops over tables stop at the counts, so stale slots are not
 * read. for_each_entry_not_in combines the others: it takes the same table of both states, pairs
 * categories by name, lets match_entries pair their entries and reports those left over.
 */
#include "core/ranking_state.h"

#include <cstddef>
#include <cstring>

#include "core/ascii.h"

void reset_state(RankingState& state) {
    GameResult& result = state.result;
    result.winner[0] = '\0';
    result.category[0] = '\0';
    result.score = -1;
    result.kind = TableKind::Unset;
    state.standard.category_count = 0;
    state.non_standard.category_count = 0;
}

bool names_equal(const char* a, const char* b) {
    // Bytes, not chars: a signed char must not make 0xF1 look like a letter.
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    // Runs until both names end. When one is shorter, its NUL differs from the other's byte and
    // returns false, so neither pointer passes its own end.
    for (; *x != '\0' || *y != '\0'; ++x, ++y) {
        if (ascii_upper(*x) != ascii_upper(*y)) return false;
    }
    return true;
}

const RankTable& table_of(const RankingState& state, TableKind kind) {
    return kind == TableKind::NonStandard ? state.non_standard : state.standard;
}

RankTable& table_of(RankingState& state, TableKind kind) {
    return kind == TableKind::NonStandard ? state.non_standard : state.standard;
}

int find_category(const RankTable& table, const char* name) {
    for (int i = 0; i < table.category_count; ++i) {
        if (names_equal(table.categories[i].name, name)) return i;
    }
    return -1;
}

int entry_total(const RankTable& table) {
    int entries = 0;
    for (int i = 0; i < table.category_count; ++i)
        entries += table.categories[i].entry_count;
    return entries;
}

void copy_name(char* field, int size, const char* source) {
    // memchr stops at the NUL, so it never reads past a shorter source.
    auto room = static_cast<std::size_t>(size - 1);
    // For a field of 32, room is 31: a 40-byte source shows no NUL there, so n is 31 and the NUL
    // goes to field[31]. `size` must be at least 1.
    const void* end = std::memchr(source, '\0', room);
    std::size_t n =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - source) : room;
    std::memcpy(field, source, n);
    field[n] = '\0';
}

// Relies on the entries being sorted, so that equal scores are neighbours. With 90, 70, 70, 50,
// entry 2 walks back to index 1 and gets rank 2, tied; entry 3 gets rank 4, not tied.
SharedRank shared_rank(const Category& category, int entry) {
    std::int32_t score = category.entries[entry].score;
    int first = entry;
    while (first > 0 && category.entries[first - 1].score == score)
        --first;
    bool tied = first < entry ||
                (entry + 1 < category.entry_count && category.entries[entry + 1].score == score);
    return {first + 1, tied};
}

void match_entries(const Category& now, const Category* old, int (&was)[kMaxEntries]) {
    bool taken[kMaxEntries] = {};
    for (int j = 0; j < now.entry_count; ++j) {
        const RankEntry& entry = now.entries[j];
        was[j] = -1;
        for (int k = 0; old != nullptr && was[j] < 0 && k < old->entry_count; ++k) {
            if (!taken[k] && old->entries[k].score == entry.score &&
                std::strcmp(old->entries[k].player, entry.player) == 0)
                was[j] = k;
        }
        // Without this mark, two identical entries in `now` would both pair with a single one in
        // `old`, and the added duplicate would go unnoticed.
        if (was[j] >= 0) taken[was[j]] = true;
    }
}

void for_each_entry_not_in(const RankingState& now, const RankingState& before,
                           const std::function<void(TableKind, const Category&, int)>& each) {
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        const RankTable& table = table_of(now, kind);
        const RankTable& other = table_of(before, kind);
        for (int i = 0; i < table.category_count; ++i) {
            const Category& category = table.categories[i];
            int slot = find_category(other, category.name);
            int was[kMaxEntries];
            // A category that `before` lacks passes null, so all its entries are reported. Only
            // the first entry_count elements of `was` are filled in.
            match_entries(category, slot >= 0 ? &other.categories[slot] : nullptr, was);
            for (int j = 0; j < category.entry_count; ++j) {
                if (was[j] < 0) each(kind, category, j);
            }
        }
    }
}

std::string name_match_key(const char* name) {
    std::string key = name;
    for (char& c : key) {
        // Must fold the same bytes as ascii_upper, which names_equal uses, or keys and lookups
        // would disagree.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}
