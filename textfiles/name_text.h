// Names as a user reads them. A name is bytes, in whatever code page the game
// writes.
#pragma once

#include <cstddef>
#include <string>

#include "core/ranking_state.h"

// True when the name is valid UTF-8 (no overlong form, surrogate or code
// point above U+10FFFF).
bool name_is_utf8(const char* name);

// The name held in a field of `field_size` bytes (kPlayerNameSize,
// kCategoryNameSize), in UTF-8: a name that is valid UTF-8 as it is; one that
// fills its field and is valid UTF-8 but for a last character cut short, as
// the program's cut leaves a UTF-8 name, with U+FFFD for that character; any
// other read byte by byte as Windows-1252, whose five undefined bytes (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the same code points, as in Latin-1.
std::string name_to_utf8(const char* name, std::size_t field_size);

// The same into `out`, which holds `capacity` bytes: the text, cut where it
// does not fit, and a NUL. Its length. A field's name never needs more than
// kNameUtf8Capacity.
std::size_t name_to_utf8(const char* name, std::size_t field_size, char* out, std::size_t capacity);
constexpr std::size_t kNameUtf8Capacity = 3 * (kPlayerNameSize - 1) + 1;

// A name that is not valid UTF-8 is shown as text (see name_to_utf8), which
// cannot say which bytes it was; its exact bytes go beside it under this
// suffix ("name_bytes", "player_bytes"), two upper-case hex digits a byte.
constexpr const char* kBytesKeySuffix = "_bytes";

// The name's bytes in hex, as the "_bytes" keys hold them.
std::string name_bytes_hex(const char* name);
// The same into `out`, which holds 2 * strlen(name) + 1 bytes (a field's
// name: kNameHexCapacity).
void name_bytes_hex(const char* name, char* out);
constexpr std::size_t kNameHexCapacity = 2 * (kPlayerNameSize - 1) + 1;

// name_to_utf8 for a line of text: every control character (U+0000 to
// U+001F, U+007F to U+009F) is written as \u00XX, so a name never breaks a
// line or drives the terminal.
std::string name_for_line(const char* name, std::size_t field_size);

// Decodes the UTF-8 sequence at `s`, a NUL-terminated text, into `c` and
// returns its length; 0 when it is no valid UTF-8 (overlong, a surrogate,
// above U+10FFFF, cut short).
int decode_utf8(const unsigned char* s, char32_t& c);

// The columns `text` (UTF-8) takes on a terminal: one per code point.
std::size_t text_width(const std::string& text);
