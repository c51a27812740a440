#include "bench/largest_ranking.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kCategories = 1024;
constexpr int kEntries = 10;
constexpr int kCategoryNameLength = 31;
constexpr int kPlayerNameLength = 39;
constexpr int kNumberDigits = 8;

constexpr unsigned kNumberLimit = 100000000;  // 10 to the kNumberDigits

// `length` bytes: `base` cut or padded with '-', then `number` (below
// kNumberLimit) in kNumberDigits zero-padded digits, so that every name is
// distinct.
void make_name(char* out, int length, const char* base, unsigned number) {
    int stem = length - kNumberDigits;
    int n = 0;
    for (; n < stem && base[n] != '\0'; ++n)
        out[n] = base[n];
    for (; n < stem; ++n)
        out[n] = '-';
    std::snprintf(out + stem, static_cast<std::size_t>(kNumberDigits) + 1, "%0*u", kNumberDigits,
                  number % kNumberLimit);
}

// How the other ranking differs from the largest: its players are others,
// its scores fall halfway between the largest's, and its categories stand in
// the reverse order, so that a merge finds each of them far from where it
// stands in the largest.
struct Variant {
    int first_player;
    long score_offset;
    bool reversed;
};

constexpr Variant kLargest = {0, 0, false};
constexpr Variant kOther = {500000, 50000000L, true};

// Descending within a category and always 11 characters: -1000000000 to
// -1950001023.
long score_of(int category, int entry, const Variant& variant) {
    return -(1000000000L + 100000000L * entry + variant.score_offset + category);
}

// Appends with snprintf; `length` stays at the capacity once anything was cut.
struct Output {
    char* data;
    std::size_t capacity;
    std::size_t length;
    bool cut;
};

template <typename... Args>
void append(Output& out, const char* format, Args... args) {
    if (out.cut) return;
    std::size_t room = out.capacity - out.length;
    int n = std::snprintf(out.data + out.length, room, format, args...);
    if (n < 0 || static_cast<std::size_t>(n) >= room) {
        out.cut = true;
        return;
    }
    out.length += static_cast<std::size_t>(n);
}

void append_table(Output& out, const char* count_key, const char* index_key, const char* base,
                  int table, const Variant& variant) {
    append(out, "%s=%d&", count_key, kCategories);
    for (int i = 0; i < kCategories; ++i) {
        int c = variant.reversed ? kCategories - 1 - i : i;
        char category[kCategoryNameLength + 1];
        make_name(category, kCategoryNameLength, base, static_cast<unsigned>(c));
        append(out, "%s%d=%s", index_key, i, category);
        for (int j = 0; j < kEntries; ++j) {
            char player[kPlayerNameLength + 1];
            make_name(
                player, kPlayerNameLength, "Player-of-the-largest-ranking",
                static_cast<unsigned>(variant.first_player + table * 100000 + c * kEntries + j));
            append(out, "$%s~%ld", player, score_of(c, j, variant));
        }
        append(out, "%s", "&");
    }
}

constexpr char kStandardBase[] = "Standard-category";
constexpr char kNonStandardBase[] = "Other-category";

std::size_t format_ranking(char* out, std::size_t capacity, const Variant& variant) {
    Output text = {out, capacity, 0, false};
    append_table(text, "NUMCATESTR", "REST", kStandardBase, 0, variant);
    append_table(text, "NUMCATDESR", "RDES", kNonStandardBase, 1, variant);
    append(text, "%s", "ZZ=dfg");
    return text.cut ? 0 : text.length;
}

}  // namespace

std::size_t format_largest_ranking(char* out, std::size_t capacity) {
    return format_ranking(out, capacity, kLargest);
}

std::size_t format_other_largest_ranking(char* out, std::size_t capacity) {
    return format_ranking(out, capacity, kOther);
}

void standard_category_name(int index, char (&name)[kCategoryNameSize]) {
    make_name(name, kCategoryNameLength, kStandardBase, static_cast<unsigned>(index));
}

std::size_t format_result_for_largest(char* out, std::size_t capacity) {
    char winner[kPlayerNameLength + 1];
    make_name(winner, kPlayerNameLength, "Winner-of-the-last-game", 1);
    char category[kCategoryNameLength + 1];
    standard_category_name(kCategories - 1, category);
    Output text = {out, capacity, 0, false};
    append(text, "__ultimaPuntuacion=%ld&__ultimoGanador=%s&__tipoJuego=estandar&", -1000000000L,
           winner);
    append(text, "__categoriaJuego=%s&", category);
    return text.cut ? 0 : text.length;
}
