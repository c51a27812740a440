/*
 * Builds JSON text in a caller's buffer, one piece per call, with no record of nesting: whether a
 * comma is due is read off the last byte written. The calls must therefore come in the order of
 * the text, a key right before its value, and the caller matches the brackets. A second top-level
 * value would get a comma in front. Overflow sticks, so one look at it after the last call is
 * enough.
 */
#include "textfiles/json_writer.h"

#include <cstring>

#include "textfiles/name_text.h"

namespace {

void put(JsonOut& out, const char* bytes, std::size_t size) {
    // A piece goes in whole or not at all, and none follows one that was dropped. As size never
    // passes capacity, the subtraction cannot wrap.
    if (out.overflow || size > out.capacity - out.size) {
        out.overflow = true;
        return;
    }
    std::memcpy(out.data + out.size, bytes, size);
    out.size += size;
}

void put(JsonOut& out, char c) {
    put(out, &c, 1);
}

// Before a value or a key: a comma, unless it opens its container or is
// the value of a key.
void separate(JsonOut& out) {
    if (out.size == 0) return;
    // A '{' or ':' inside a string cannot mislead this, since the closing quote comes after it.
    char last = out.data[out.size - 1];
    if (last != '{' && last != '[' && last != ':') put(out, ',');
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

void put_escape(JsonOut& out, char32_t c) {
    static const char kDigits[] = "0123456789ABCDEF";
    const char escape[6] = {'\\', 'u', '0', '0', kDigits[(c >> 4) & 0xF], kDigits[c & 0xF]};
    put(out, escape, sizeof escape);
}

void put_string(JsonOut& out, const char* text) {
    put(out, '"');
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != '\0') {
        char32_t c = 0;
        int n = decode_utf8(s, c);
        if (n == 0) {
            put(out, "\xEF\xBF\xBD", 3);
            // One byte only, so a valid character right after the bad byte is still found.
            ++s;
            continue;
        }
        if (c == '"' || c == '\\') {
            put(out, '\\');
            put(out, static_cast<char>(c));
        } else if (is_control(c)) {
            put_escape(out, c);
        } else {
            put(out, reinterpret_cast<const char*>(s), static_cast<std::size_t>(n));
        }
        s += n;
    }
    put(out, '"');
}

}  // namespace

JsonOut json_out(char* data, std::size_t capacity) {
    return {data, capacity, 0, false};
}

void json_open(JsonOut& out, char bracket) {
    separate(out);
    put(out, bracket);
}

void json_close(JsonOut& out, char bracket) {
    put(out, bracket);
}

void json_key(JsonOut& out, const char* key) {
    separate(out);
    put_string(out, key);
    put(out, ':');
}

void json_string(JsonOut& out, const char* text) {
    separate(out);
    put_string(out, text);
}

void json_integer(JsonOut& out, std::int64_t value) {
    separate(out);
    char digits[24];
    std::size_t n = 0;
    // The magnitude as unsigned: the least int64 has no positive twin.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        // Filled from the end: -42 puts '2' at 23, '4' at 22 and '-' at 21, so n is 3 and the text
        // starts at 21.
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) digits[sizeof digits - 1 - n++] = '-';
    put(out, digits + sizeof digits - n, n);
}

void json_bool(JsonOut& out, bool value) {
    separate(out);
    if (value) {
        put(out, "true", 4);
    } else {
        put(out, "false", 5);
    }
}
