#include "textfiles/name_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Windows-1252 from 0x80 to 0x9F; the rest of its upper half is Latin-1.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A buffer that takes what fits and drops the rest.
struct TextOut {
    char* data;
    std::size_t capacity;  // the NUL's byte included
    std::size_t size;
};

void put(TextOut& out, char32_t byte) {
    if (out.size + 1 < out.capacity) out.data[out.size++] = static_cast<char>(byte);
}

void append_utf8(TextOut& out, char32_t c) {
    if (c < 0x80) {
        put(out, c);
    } else if (c < 0x800) {
        put(out, 0xC0 | (c >> 6));
        put(out, 0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(out, 0xE0 | (c >> 12));
        put(out, 0x80 | ((c >> 6) & 0x3F));
        put(out, 0x80 | (c & 0x3F));
    } else {
        put(out, 0xF0 | (c >> 18));
        put(out, 0x80 | ((c >> 12) & 0x3F));
        put(out, 0x80 | ((c >> 6) & 0x3F));
        put(out, 0x80 | (c & 0x3F));
    }
}

void put_bytes(TextOut& out, const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        put(out, static_cast<unsigned char>(bytes[i]));
}

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// A NUL is no continuation byte, so a cut sequence never reads past the name.
int decode_utf8(const unsigned char* s, char32_t& c) {
    c = s[0];
    if (c < 0x80) return 1;
    int length = 0;
    char32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2, least = 0x80, c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, least = 0x800, c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, least = 0x10000, c &= 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (!is_continuation(s[i])) return 0;
        c = (c << 6) | (s[i] & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

namespace {

// The length of the valid UTF-8 that `s` begins with: up to its end, or to
// the first byte that begins no valid sequence.
std::size_t valid_utf8_length(const unsigned char* s) {
    char32_t c = 0;
    const unsigned char* p = s;
    for (int n = 0; *p != '\0'; p += n) {
        n = decode_utf8(p, c);
        if (n == 0) break;
    }
    return static_cast<std::size_t>(p - s);
}

// The range of the byte after a lead byte, and how long its sequence is;
// a length of 0 for a byte that leads no sequence (the well-formed byte
// sequences of the Unicode standard).
struct LeadByte {
    unsigned char first, last;  // of the lead byte
    unsigned char low, high;    // of the byte after it
    int length;
};
constexpr LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// True when the bytes of `s`, up to its end, begin a valid sequence that
// needs more bytes than there are.
bool is_cut_sequence(const unsigned char* s) {
    for (const LeadByte& lead : kLeadBytes) {
        if (s[0] < lead.first || s[0] > lead.last) continue;
        if (s[1] == '\0') return true;
        if (s[1] < lead.low || s[1] > lead.high) return false;
        int i = 2;
        for (; i < lead.length && s[i] != '\0'; ++i) {
            if (!is_continuation(s[i])) return false;
        }
        return i < lead.length && s[i] == '\0';
    }
    return false;
}

char32_t windows_1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

bool is_printable_ascii(const char* name) {
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < 0x20 || *p > 0x7E) return false;
    }
    return true;
}

}  // namespace

bool name_is_utf8(const char* name) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    return bytes[valid_utf8_length(bytes)] == '\0';
}

std::size_t name_to_utf8(const char* name, std::size_t field_size, char* out,
                         std::size_t capacity) {
    if (capacity == 0) return 0;
    TextOut text = {out, capacity, 0};
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    std::size_t valid = valid_utf8_length(bytes);
    if (bytes[valid] == '\0') {
        put_bytes(text, name, valid);
    } else if (field_size > 0 && std::strlen(name) == field_size - 1 &&
               is_cut_sequence(bytes + valid)) {
        // Only a name the cut made as long as its field can end mid-character:
        // a shorter one that does is more likely Windows-1252 ("Jos\xE9").
        put_bytes(text, name, valid);
        put_bytes(text, "\xEF\xBF\xBD", 3);
    } else {
        for (; *bytes != '\0'; ++bytes)
            append_utf8(text, windows_1252(*bytes));
    }
    out[text.size] = '\0';
    return text.size;
}

std::string name_to_utf8(const char* name, std::size_t field_size) {
    // Three bytes a byte at most (U+20AC), and a U+FFFD.
    std::string out(3 * std::strlen(name) + 4, '\0');
    out.resize(name_to_utf8(name, field_size, &out[0], out.size()));
    return out;
}

void name_bytes_hex(const char* name, char* out) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
        *out++ = kDigits[*p >> 4];
        *out++ = kDigits[*p & 0x0F];
    }
    *out = '\0';
}

std::string name_bytes_hex(const char* name) {
    std::string hex(2 * std::strlen(name) + 1, '\0');
    name_bytes_hex(name, &hex[0]);
    hex.pop_back();
    return hex;
}

std::string name_for_line(const char* name, std::size_t field_size) {
    if (is_printable_ascii(name)) return name;  // most names: no decoding
    std::string text = name_to_utf8(name, field_size);
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.c_str());
    char32_t c = 0;
    for (int n = 0; *s != '\0'; s += n) {
        n = decode_utf8(s, c);
        if (n == 0) break;  // never: the text is valid UTF-8 by now
        if (is_control(c)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.append(reinterpret_cast<const char*>(s), static_cast<std::size_t>(n));
        }
    }
    return out;
}

std::size_t text_width(const std::string& text) {
    std::size_t width = 0;
    for (char c : text)
        width += is_continuation(static_cast<unsigned char>(c)) ? 0u : 1u;
    return width;
}
