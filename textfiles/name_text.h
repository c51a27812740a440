// Names as a user reads them. A name is bytes, in whatever code page the game
// writes.
#pragma once

#include <cstddef>
#include <string>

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

// name_to_utf8 for a line of text: every control character (U+0000 to
// U+001F, U+007F to U+009F) is written as \u00XX, so a name never breaks a
// line or drives the terminal.
std::string name_for_line(const char* name, std::size_t field_size);

// The columns `text` (UTF-8) takes on a terminal: one per code point.
std::size_t text_width(const std::string& text);
