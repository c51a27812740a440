/*
 * Deletes and renames in place in a ranking's tables, and tests a proposed name before it is
 * stored. Removal shifts what follows down by one and lowers the count, so an index behind the
 * removed element afterwards refers to a different one. The renames do not call the name checks.
 */
#include "core/ranking_edits.h"

#include <cstring>

namespace {

constexpr unsigned char kCarriageReturnByte = 0x0D;
constexpr unsigned char kEndOfFileByte = 0x1A;

// `ender` may stand first: the loader takes a name's first byte, whatever it
// is, before it looks for the byte that ends the name.
NameCheck check_name(const char* name, std::size_t length, std::size_t field_size, char ender) {
    NameCheck check = {NameFault::None, length, 0, 0};
    if (length == 0) {
        check.fault = NameFault::Empty;
        return check;
    }
    // The bytes are scanned before the length is tested, so a name with both faults reports
    // HeldByte. As a category, "$a$b" gives position 2: the "$" at 0 is allowed.
    for (std::size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        bool held = c == '\0' || c == kCarriageReturnByte || c == kEndOfFileByte ||
                    (i > 0 && c == static_cast<unsigned char>(ender));
        if (held) {
            check.fault = NameFault::HeldByte;
            check.position = i;
            check.byte = c;
            return check;
        }
    }
    // The NUL needs a byte too: in a field of 32, 31 bytes fit and 32 are TooLong.
    if (length >= field_size) check.fault = NameFault::TooLong;
    return check;
}

}  // namespace

bool remove_entry(RankTable& table, int slot, int entry) {
    Category& category = table.categories[slot];
    for (int j = entry; j + 1 < category.entry_count; ++j)
        category.entries[j] = category.entries[j + 1];
    --category.entry_count;
    if (category.entry_count > 0) return false;
    // After this call `category` refers to whatever moved into the slot, so it must not be used
    // again.
    remove_category(table, slot);
    return true;
}

void remove_category(RankTable& table, int slot) {
    for (int i = slot; i + 1 < table.category_count; ++i)
        table.categories[i] = table.categories[i + 1];
    --table.category_count;
}

void rename_category(RankTable& table, int slot, const char* name) {
    copy_name(table.categories[slot].name, kCategoryNameSize, name);
}

int rename_player(Category& category, const char* player, const char* to) {
    int renamed = 0;
    for (int j = 0; j < category.entry_count; ++j) {
        RankEntry& entry = category.entries[j];
        // Case counts here, unlike in category lookup: "Ana" and "ANA" are different players.
        if (std::strcmp(entry.player, player) != 0) continue;
        copy_name(entry.player, kPlayerNameSize, to);
        ++renamed;
    }
    return renamed;
}

NameCheck check_category_name(const char* name, std::size_t length) {
    return check_name(name, length, kCategoryNameSize, '$');
}

NameCheck check_player_name(const char* name, std::size_t length) {
    return check_name(name, length, kPlayerNameSize, '~');
}
