// ASCII classes and case folding, byte by byte: no locale, and no byte from
// 0x80 up is a letter, a digit or white space.
#pragma once

// Unsigned differences make each range test one comparison; c | 0x20 folds
// A-Z onto a-z and moves no other byte (nor -1, the end of a stream) there.
constexpr bool is_ascii_digit(int c) {
    return static_cast<unsigned>(c - '0') < 10;
}

constexpr bool is_ascii_letter(int c) {
    return static_cast<unsigned>((c | 0x20) - 'a') < 26;
}

constexpr bool is_ascii_alnum(int c) {
    return is_ascii_digit(c) || is_ascii_letter(c);
}

// C's white space: space, and tab through carriage return.
constexpr bool is_c_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr unsigned char ascii_upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}
