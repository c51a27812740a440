// The edits a user makes to a ranking's tables, and what the file format can
// hold in a name. No I/O: the callers load and save.
#pragma once

#include <cstddef>

#include "core/ranking_state.h"

// Removes entry `entry` of category `slot`; the entries below it move up.
// A category left without entries is removed too (the file cannot hold an
// empty one). True when that happened. Both indexes must be in use.
bool remove_entry(RankTable& table, int slot, int entry);

// Removes category `slot`; the categories behind it move up one slot.
void remove_category(RankTable& table, int slot);

// Sets the name of category `slot`, cut to its field. The caller checks the
// name first (check_category_name).
void rename_category(RankTable& table, int slot, const char* name);

// Gives every entry of `category` whose player is `player`, byte for byte,
// the name `to`, cut to its field; scores and ranks stay, so an entry that
// `to` already had stays beside them. The caller checks the name first
// (check_player_name). How many entries were renamed.
int rename_player(Category& category, const char* player, const char* to);

enum class NameFault {
    None,
    Empty,
    TooLong,   // more bytes than the field holds before its NUL
    HeldByte,  // a byte that would not read back: see the checks below
};

struct NameCheck {
    NameFault fault;
    std::size_t length;    // the name's length in bytes
    std::size_t position;  // 0-based, of the byte for HeldByte
    unsigned char byte;    // that byte
};

// Whether the `length` bytes at `name` read back as they were once saved in
// a category's place: 1 to 31 bytes, no NUL, CR (text mode drops it) or 0x1A
// (text mode ends the file there), and no "$" after the first byte (the name
// would end there).
NameCheck check_category_name(const char* name, std::size_t length);

// The same for a player's name: 1 to 39 bytes, no NUL, CR or 0x1A, and no
// "~" after the first byte.
NameCheck check_player_name(const char* name, std::size_t length);
