/*
 * Turns history records into one-line JSON objects ending in LF, and scans a byte buffer back into
 * records. A record starts zeroed from history_record and is written by format_history_line: the
 * required parts first, then as much detail as still fits. Reading runs the other way:
 * next_history_line cuts the buffer at LFs and advances the caller's offset, and read_history_line
 * walks the JSON with a small recursive parser. Since keys may come in any order, values are first
 * gathered with flags for what was seen, and are checked and moved into the record only once the
 * whole line has parsed. Writer and reader share the same word tables, so a word changed there
 * changes both directions.
 */
#include "textfiles/history_line.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "textfiles/json_writer.h"
#include "textfiles/name_text.h"

namespace {

// The position of a word is the number of its HistoryChange: history_change_word indexes with the
// enumerator and read_change casts the index back, so "rename" at index 2 stands for the
// enumerator of value 2. Keep both lists in the same order. read_change reads into 16 bytes, so a
// word may have at most 15 characters.
constexpr const char* kChangeWords[] = {
    "result", "remove", "rename", "reset", "merge", "import",
    "undo",   "repair", "init",   "start", "stop",
};
constexpr int kChangeCount = static_cast<int>(sizeof kChangeWords / sizeof kChangeWords[0]);

constexpr const char* kStandardWord = "standard";
constexpr const char* kNonStandardWord = "non-standard";
constexpr const char* kBothTablesWord = "both";
constexpr const char* kBelowTenWord = "below-ten";
constexpr const char* kNoRoomWord = "no-room";

// Room kept behind the detail for "detail_cut" and the closing brackets.
constexpr std::size_t kTailRoom = 32;
// The line's own object is level 1, so level 16 is still read and level 17 refuses the line. This
// bounds the recursion of skip_value on values under unknown keys.
constexpr int kDeepestValue = 16;  // nesting that a line of another's may have

// ---- writing ----

void put_name(JsonOut& out, const char* key, const char* name, std::size_t field_size) {
    char text[kNameUtf8Capacity];
    name_to_utf8(name, field_size, text, sizeof text);
    json_key(out, key);
    json_string(out, text);
    // Bytes that are not UTF-8 cannot stand in a JSON string unchanged, so such a name gets a
    // second key, the first key plus kBytesKeySuffix, with its exact bytes in hex. On reading,
    // name_into prefers that hex to the text.
    if (name_is_utf8(name)) return;
    // Must hold the longest key passed in, "player_renamed_to" with 17 characters, plus the suffix
    // and a NUL; snprintf would cut a longer one and the reader would no longer know the key.
    char bytes_key[32];
    std::snprintf(bytes_key, sizeof bytes_key, "%s%s", key, kBytesKeySuffix);
    char hex[kNameHexCapacity];
    name_bytes_hex(name, hex);
    json_key(out, bytes_key);
    json_string(out, hex);
}

void put_result(JsonOut& out, const HistoryResult& result) {
    json_key(out, "table");
    json_string(out, result.table == TableKind::NonStandard ? kNonStandardWord : kStandardWord);
    put_name(out, "category", result.category, kCategoryNameSize);
    put_name(out, "winner", result.winner, kPlayerNameSize);
    json_key(out, "score");
    json_integer(out, result.score);
    // A line carries either "rank" or "not_entered", never both: finish_result refuses a result
    // that has both or neither.
    bool entered = result.outcome == InsertionOutcome::Enters ||
                   result.outcome == InsertionOutcome::NewCategory;
    if (entered) {
        json_key(out, "rank");
        json_integer(out, result.rank);
    } else {
        json_key(out, "not_entered");
        json_string(out,
                    result.outcome == InsertionOutcome::BelowTen ? kBelowTenWord : kNoRoomWord);
    }
    json_key(out, "new_category");
    json_bool(out, result.outcome == InsertionOutcome::NewCategory);
    // A dropped player is written only for a result that entered the table, even if `drops` is
    // set.
    if (!entered || !result.drops) return;
    json_key(out, "dropped");
    json_open(out, '{');
    put_name(out, "player", result.dropped.player, kPlayerNameSize);
    json_key(out, "score");
    json_integer(out, result.dropped.score);
    json_close(out, '}');
}

// Writes only what the edit names: an empty name or a rank of 0 gets no key. finish_edit accepts
// the gaps, and the zeroed record then gives the same empty values back.
void put_edit(JsonOut& out, const HistoryEdit& edit) {
    switch (edit.tables) {
        case HistoryTables::None:
            break;
        case HistoryTables::Standard:
        case HistoryTables::NonStandard:
        case HistoryTables::Both:
            json_key(out, "table");
            json_string(out, edit.tables == HistoryTables::Both          ? kBothTablesWord
                             : edit.tables == HistoryTables::NonStandard ? kNonStandardWord
                                                                         : kStandardWord);
            break;
    }
    if (edit.category[0] != '\0') put_name(out, "category", edit.category, kCategoryNameSize);
    if (edit.renamed_to[0] != '\0') put_name(out, "renamed_to", edit.renamed_to, kCategoryNameSize);
    if (edit.player[0] != '\0') put_name(out, "player", edit.player, kPlayerNameSize);
    if (edit.player_renamed_to[0] != '\0')
        put_name(out, "player_renamed_to", edit.player_renamed_to, kPlayerNameSize);
    if (edit.rank > 0) {
        json_key(out, "rank");
        json_integer(out, edit.rank);
    }
}

// The hash goes out as a string of 16 lowercase hex digits, zeros in front, so 255 becomes
// "00000000000000ff". As a JSON number it could lose low bits in a reader that uses doubles, which
// are exact only up to 2^53. read_fingerprint accepts just this form.
void put_fingerprint(JsonOut& out, const char* key, std::uint64_t hash, std::uint64_t size) {
    json_key(out, key);
    json_open(out, '{');
    json_key(out, "fnv1a64");
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, hash);
    json_string(out, hex);
    json_key(out, "size");
    json_integer(out, static_cast<std::int64_t>(size));
    json_close(out, '}');
}

// As many detail lines as fit before the tail's room; the count of the others.
int put_detail(JsonOut& out, const HistoryRecord& record) {
    if (record.detail_count <= 0) return record.detail_left_out;
    std::size_t capacity = out.capacity;
    // Lowering the capacity for a while makes json_string report overflow before it reaches the
    // tail's room. The caller has already checked that this much room is left, so the subtraction
    // cannot wrap.
    out.capacity = capacity - kTailRoom;
    json_key(out, "detail");
    json_open(out, '[');
    int written = 0;
    for (; written < record.detail_count && written < kHistoryDetailLines; ++written) {
        std::size_t before = out.size;
        json_string(out, record.detail[written]);
        // A detail line that does not fit is taken back whole by restoring the size, and the
        // overflow flag is cleared so that the object can still be closed. Later lines are not
        // tried, so what is kept is an unbroken run from the first.
        if (out.overflow) {
            out.size = before;
            out.overflow = false;
            break;
        }
    }
    out.capacity = capacity;
    json_close(out, ']');
    // With 5 lines in the record, 3 of them written and 2 left out before this call, the result is
    // 5 - 3 + 2 = 4.
    return record.detail_count - written + record.detail_left_out;
}

// ---- reading ----

struct Parser {
    const char* p;
    const char* end;
    int depth;
};

void skip_space(Parser& in) {
    while (in.p < in.end && (*in.p == ' ' || *in.p == '\t' || *in.p == '\r' || *in.p == '\n'))
        ++in.p;
}

// Skips white space first, then takes `c` if it is next. On false the cursor rests on the other
// character, so a caller can test for ',' and then for a closing bracket.
bool take(Parser& in, char c) {
    skip_space(in);
    if (in.p >= in.end || *in.p != c) return false;
    ++in.p;
    return true;
}

// Skips no space, which matters for the second half of a surrogate pair, where none is allowed. On
// false the cursor has not moved, so read_bool can try "true" and then "false". What follows the
// word is left to the caller's next take.
bool take_word(Parser& in, const char* word) {
    std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(in.end - in.p) < length || std::memcmp(in.p, word, length) != 0)
        return false;
    in.p += length;
    return true;
}

// The digit's value, or -1 for anything else. Both cases are accepted here; read_fingerprint
// refuses capitals itself.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool read_hex4(Parser& in, char32_t& value) {
    if (in.end - in.p < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = hex_value(*in.p++);
        if (digit < 0) return false;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return true;
}

// A text that keeps what fits: `cut` once something did not.
struct TextField {
    char* data;
    std::size_t capacity;  // its NUL included
    std::size_t size;
    bool cut;
};

// One byte is held back for the NUL, so a capacity of 8 keeps 7 bytes. Once a byte has been
// dropped the size no longer changes, so what is kept is always the start of the text.
void keep(TextField& out, unsigned char byte) {
    if (out.size + 1 < out.capacity) {
        out.data[out.size++] = static_cast<char>(byte);
    } else {
        out.cut = true;
    }
}

// Encodes one code point in one to four bytes, six bits in each byte after the first. For U+00E9
// the first byte is 0xC0 | 3 = 0xC3 and the second 0x80 | 0x29 = 0xA9. Surrogates do not arrive
// here, as read_escape joins or refuses them.
void keep_utf8(TextField& out, char32_t c) {
    if (c < 0x80) {
        keep(out, static_cast<unsigned char>(c));
    } else if (c < 0x800) {
        keep(out, static_cast<unsigned char>(0xC0 | (c >> 6)));
        keep(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        keep(out, static_cast<unsigned char>(0xE0 | (c >> 12)));
        keep(out, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
        keep(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    } else {
        keep(out, static_cast<unsigned char>(0xF0 | (c >> 18)));
        keep(out, static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F)));
        keep(out, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
        keep(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    }
}

// Expects the cursor just behind the backslash.
bool read_escape(Parser& in, TextField& out) {
    if (in.p >= in.end) return false;
    char c = *in.p++;
    // The two strings run in parallel: the place of the letter in `simple` is the place of its
    // byte in `meaning`.
    const char* simple = "\"\\/bfnrt";
    const char* meaning = "\"\\/\b\f\n\r\t";
    const char* found = std::strchr(simple, c);
    // strchr also finds the string's own terminating NUL, so a NUL character has to be ruled out
    // separately.
    if (found != nullptr && c != '\0') {
        keep(out, static_cast<unsigned char>(meaning[found - simple]));
        return true;
    }
    char32_t code = 0;
    if (c != 'u' || !read_hex4(in, code)) return false;
    // Characters above U+FFFF come as two escapes, a high and then a low surrogate. For D83D and
    // DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Either half without its partner refuses the
    // line.
    if (code >= 0xD800 && code <= 0xDBFF) {
        char32_t low = 0;
        if (!take_word(in, "\\u") || !read_hex4(in, low) || low < 0xDC00 || low > 0xDFFF)
            return false;
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
        return false;
    }
    // A NUL would end the text early: no line of ours holds one.
    if (code == 0) return false;
    keep_utf8(out, code);
    return true;
}

// A string, its escapes decoded, into `out`; raw bytes must be valid UTF-8
// and no control character.
bool read_string(Parser& in, TextField& out) {
    out.size = 0;
    out.cut = false;
    if (!take(in, '"')) return false;
    while (in.p < in.end) {
        auto c = static_cast<unsigned char>(*in.p);
        if (c == '"') {
            ++in.p;
            // Only a string that was closed gets its NUL, so after false the buffer must not be
            // read as text. The index is in range because keep leaves the last byte free.
            out.data[out.size] = '\0';
            return true;
        }
        if (c < 0x20) return false;
        if (c == '\\') {
            ++in.p;
            if (!read_escape(in, out)) return false;
            continue;
        }
        // The raw bytes of one character; the line holds no NUL (checked).
        unsigned char sequence[5] = {};
        // Copies at most four bytes and leaves zeros behind them, so the decoder never looks past
        // the end of the line: a character cut off there meets a zero, which is no continuation
        // byte.
        std::size_t left = static_cast<std::size_t>(in.end - in.p);
        std::memcpy(sequence, in.p, left < 4 ? left : 4);
        char32_t code = 0;
        int n = decode_utf8(sequence, code);
        if (n == 0) return false;
        for (int i = 0; i < n; ++i)
            keep(out, sequence[i]);
        in.p += n;
    }
    return false;
}

// Reads a whole number that fits in 64 signed bits. A fraction, an exponent, a plus sign or a
// leading zero makes it fail, so "0" is read while "007" and "1.0" are not.
bool read_integer(Parser& in, std::int64_t& value) {
    skip_space(in);
    bool negative = in.p < in.end && *in.p == '-';
    if (negative) ++in.p;
    if (in.p >= in.end || *in.p < '0' || *in.p > '9') return false;
    if (*in.p == '0' && in.end - in.p > 1 && in.p[1] >= '0' && in.p[1] <= '9') return false;
    std::uint64_t magnitude = 0;
    for (; in.p < in.end && *in.p >= '0' && *in.p <= '9'; ++in.p) {
        auto digit = static_cast<std::uint64_t>(*in.p - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With
        // 1844674407370955161 read so far, a next digit 5 gives exactly UINT64_MAX and passes,
        // while 6 is refused.
        if (magnitude > (UINT64_MAX - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    if (in.p < in.end && (*in.p == '.' || *in.p == 'e' || *in.p == 'E')) return false;
    // The negative side reaches one further, to -2^63. Its magnitude does not fit in an int64_t,
    // so the sign is applied in unsigned arithmetic before the cast.
    std::uint64_t largest = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > largest) return false;
    value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// Declared ahead because reading and skipping call each other: read_object skips values under
// overlong keys, and skip_value uses read_object for nested objects.
bool skip_value(Parser& in);

// Calls `on_key(in, key)` for each key, which reads the key's value.
template <typename OnKey>
bool read_object(Parser& in, OnKey on_key) {
    if (!take(in, '{')) return false;
    if (++in.depth > kDeepestValue) return false;
    if (take(in, '}')) {
        --in.depth;
        return true;
    }
    do {
        char key[64];
        TextField field = {key, sizeof key, 0, false};
        if (!read_string(in, field) || !take(in, ':')) return false;
        // A key longer than any of ours is another's: its value is skipped.
        if (!(field.cut ? skip_value(in) : on_key(in, key))) return false;
    } while (take(in, ','));
    --in.depth;
    return take(in, '}');
}

template <typename OnItem>
bool read_array(Parser& in, OnItem on_item) {
    if (!take(in, '[')) return false;
    if (++in.depth > kDeepestValue) return false;
    if (take(in, ']')) {
        --in.depth;
        return true;
    }
    do {
        if (!on_item(in)) return false;
    } while (take(in, ','));
    --in.depth;
    return take(in, ']');
}

// The value is dropped, so only the extent matters: an optional minus, then a run of characters
// that occur in numbers. `digits` is taken behind the sign so that a lone "-" is refused.
bool skip_number(Parser& in) {
    skip_space(in);
    const char* start = in.p;
    if (in.p < in.end && *in.p == '-') ++in.p;
    const char* digits = in.p;
    while (in.p < in.end && ((*in.p >= '0' && *in.p <= '9') || *in.p == '.' || *in.p == 'e' ||
                             *in.p == 'E' || *in.p == '+' || *in.p == '-'))
        ++in.p;
    return in.p > digits && in.p > start;
}

// Passes over one value of any kind, so that a line with keys unknown here can still be read. A
// skipped string goes into a tiny scratch buffer and its cut is ignored, but its escapes and UTF-8
// are still checked, so a malformed one refuses the line.
bool skip_value(Parser& in) {
    skip_space(in);
    if (in.p >= in.end) return false;
    char scratch[8];
    TextField ignored = {scratch, sizeof scratch, 0, false};
    switch (*in.p) {
        case '"':
            return read_string(in, ignored);
        case '{':
            return read_object(in, [](Parser& inner, const char*) { return skip_value(inner); });
        case '[':
            return read_array(in, [](Parser& inner) { return skip_value(inner); });
        case 't':
            return take_word(in, "true");
        case 'f':
            return take_word(in, "false");
        case 'n':
            return take_word(in, "null");
        default:
            return skip_number(in);
    }
}

bool read_bool(Parser& in, bool& value) {
    skip_space(in);
    if (take_word(in, "true")) {
        value = true;
        return true;
    }
    value = false;
    return take_word(in, "false");
}

// A string that must fit whole.
bool read_text(Parser& in, char* out, std::size_t capacity) {
    TextField field = {out, capacity, 0, false};
    return read_string(in, field) && !field.cut;
}

// A name as a line gives it: its text, and maybe its exact bytes in hex.
struct NameRead {
    char text[kNameUtf8Capacity];
    char hex[kNameHexCapacity];
    bool has_text;
    bool has_hex;
};

// `known` tells whether the key was this name's, in its text or its hex form; false is returned
// only when the value could not be read. With `known` false nothing has been consumed, so the
// caller may try the next name on the same key.
bool read_name_key(Parser& in, const char* key, const char* name, NameRead& read, bool& known) {
    known = true;
    if (std::strcmp(key, name) == 0)
        return read.has_text = read_text(in, read.text, sizeof read.text);
    std::size_t length = std::strlen(name);
    if (std::strncmp(key, name, length) == 0 && std::strcmp(key + length, kBytesKeySuffix) == 0)
        return read.has_hex = read_text(in, read.hex, sizeof read.hex);
    known = false;
    return true;
}

// The name's bytes into a field of `field_size`: the hex where given, else
// the text; one that does not fit, or is empty, is no name of ours.
bool name_into(const NameRead& read, char* field, std::size_t field_size) {
    // The text is required even where hex is given, so a hex key alone does not make a name.
    if (!read.has_text) return false;
    if (!read.has_hex) {
        std::size_t length = std::strlen(read.text);
        if (length == 0 || length >= field_size) return false;
        std::memcpy(field, read.text, length + 1);
        return true;
    }
    std::size_t digits = std::strlen(read.hex);
    // Two digits make one byte, and the NUL needs a place too: a field of 32 bytes takes at most
    // 62 digits.
    if (digits == 0 || digits % 2 != 0 || digits / 2 >= field_size) return false;
    for (std::size_t i = 0; i < digits; i += 2) {
        int high = hex_value(read.hex[i]);
        int low = hex_value(read.hex[i + 1]);
        // A zero byte would end the name early, so "00" is refused along with characters that are
        // not hex digits.
        if (high < 0 || low < 0 || high * 16 + low == 0) return false;
        field[i / 2] = static_cast<char>(high * 16 + low);
    }
    field[digits / 2] = '\0';
    return true;
}

// Checks the shape only: each '0' of the pattern stands for any digit, and every other character
// must match itself. "2024-05-01T08:30:00Z" passes, and so would a month of 99.
bool is_time(const char* text) {
    const char* pattern = "0000-00-00T00:00:00Z";
    if (std::strlen(text) != std::strlen(pattern)) return false;
    for (std::size_t i = 0; pattern[i] != '\0'; ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '0' ? !digit : text[i] != pattern[i]) return false;
    }
    return true;
}

// What a line gave, before it is checked whole.
struct LineRead {
    bool has_time, has_by, has_change, has_ranking;
    HistoryTables tables;
    NameRead renamed_to, player, player_renamed_to;
    bool has_table, has_score, has_rank, has_not_entered, new_category;
    std::int64_t score, rank;
    NameRead category, winner, dropped_player;
    bool has_dropped, has_dropped_score;
    std::int64_t dropped_score;
};

bool read_change(Parser& in, HistoryChange& change) {
    char word[16];
    if (!read_text(in, word, sizeof word)) return false;
    for (int i = 0; i < kChangeCount; ++i) {
        if (std::strcmp(word, kChangeWords[i]) == 0) {
            change = static_cast<HistoryChange>(i);
            return true;
        }
    }
    return false;
}

// Succeeds on any readable object, but sets `has_ranking` only when both parts were there. For
// "ranking" a missing part then refuses the line; for "ranking_before" it just leaves has_before
// false.
bool read_fingerprint(Parser& in, std::uint64_t& hash, std::uint64_t& size_out, bool& has_ranking) {
    bool has_hash = false;
    bool has_size = false;
    bool ok = read_object(in, [&](Parser& inner, const char* key) {
        if (std::strcmp(key, "fnv1a64") == 0) {
            char hex[17];
            // The buffer holds exactly 16 digits and a NUL, so a longer text is refused by
            // read_text and a shorter one by the length check.
            if (!read_text(inner, hex, sizeof hex) || std::strlen(hex) != 16) return false;
            hash = 0;
            for (char c : hex) {
                if (c == '\0') break;
                int digit = hex_value(c);
                if (digit < 0 || (c >= 'A' && c <= 'F')) return false;
                hash = hash * 16 + static_cast<std::uint64_t>(digit);
            }
            return has_hash = true;
        }
        if (std::strcmp(key, "size") == 0) {
            std::int64_t size = 0;
            if (!read_integer(inner, size) || size < 0) return false;
            size_out = static_cast<std::uint64_t>(size);
            return has_size = true;
        }
        return skip_value(inner);
    });
    has_ranking = has_hash && has_size;
    return ok;
}

// Notes that the key was there even if its object lacks a part; finish_result then refuses the
// line for want of a player or score.
bool read_dropped(Parser& in, LineRead& line) {
    line.has_dropped = true;
    return read_object(in, [&](Parser& inner, const char* key) {
        bool known = false;
        if (!read_name_key(inner, key, "player", line.dropped_player, known)) return false;
        if (known) return true;
        if (std::strcmp(key, "score") == 0)
            return line.has_dropped_score = read_integer(inner, line.dropped_score);
        return skip_value(inner);
    });
}

bool read_detail(Parser& in, HistoryRecord& record) {
    // Starting again from zero means that a repeated "detail" key replaces the earlier lines
    // instead of adding to them.
    record.detail_count = 0;
    return read_array(in, [&](Parser& inner) {
        // Lines beyond the array are still parsed, to reach the closing bracket, but are neither
        // stored nor counted. A stored line longer than its slot keeps its start and does not
        // fail.
        if (record.detail_count >= kHistoryDetailLines) {
            char scratch[8];
            TextField ignored = {scratch, sizeof scratch, 0, false};
            return read_string(inner, ignored);
        }
        TextField field = {record.detail[record.detail_count], kHistoryDetailCapacity, 0, false};
        if (!read_string(inner, field)) return false;
        ++record.detail_count;
        return true;
    });
}

// Handles the keys of results and edits together, since "table", "rank" and "category" occur in
// both. `known` stays true for a key handled here and ends false otherwise, with nothing consumed.
bool read_result_key(Parser& in, const char* key, LineRead& line, HistoryRecord& record,
                     bool& known) {
    known = true;
    if (std::strcmp(key, "table") == 0) {
        char word[16];
        if (!read_text(in, word, sizeof word)) return false;
        if (std::strcmp(word, kStandardWord) == 0) {
            line.tables = HistoryTables::Standard;
        } else if (std::strcmp(word, kNonStandardWord) == 0) {
            line.tables = HistoryTables::NonStandard;
        } else if (std::strcmp(word, kBothTablesWord) == 0) {
            line.tables = HistoryTables::Both;
        } else {
            return false;
        }
        return line.has_table = true;
    }
    if (std::strcmp(key, "score") == 0) return line.has_score = read_integer(in, line.score);
    if (std::strcmp(key, "rank") == 0) return line.has_rank = read_integer(in, line.rank);
    if (std::strcmp(key, "new_category") == 0) return read_bool(in, line.new_category);
    if (std::strcmp(key, "dropped") == 0) return read_dropped(in, line);
    if (std::strcmp(key, "not_entered") == 0) {
        char word[16];
        if (!read_text(in, word, sizeof word)) return false;
        if (std::strcmp(word, kBelowTenWord) == 0) {
            // Goes straight into the record rather than into `line`. finish_result replaces the
            // outcome only when a rank was given, and it refuses a line that has both.
            record.result.outcome = InsertionOutcome::BelowTen;
        } else if (std::strcmp(word, kNoRoomWord) == 0) {
            record.result.outcome = InsertionOutcome::TableFull;
        } else {
            return false;
        }
        return line.has_not_entered = true;
    }
    if (!read_name_key(in, key, "category", line.category, known)) return false;
    if (known) return true;
    if (!read_name_key(in, key, "renamed_to", line.renamed_to, known)) return false;
    if (known) return true;
    if (!read_name_key(in, key, "player", line.player, known)) return false;
    if (known) return true;
    if (!read_name_key(in, key, "player_renamed_to", line.player_renamed_to, known)) return false;
    if (known) return true;
    return read_name_key(in, key, "winner", line.winner, known);
}

bool read_key(Parser& in, const char* key, LineRead& line, HistoryRecord& record) {
    if (std::strcmp(key, "time") == 0)
        return line.has_time =
                   read_text(in, record.time, sizeof record.time) && is_time(record.time);
    if (std::strcmp(key, "by") == 0)
        return line.has_by = read_text(in, record.by, sizeof record.by) && record.by[0] != '\0';
    if (std::strcmp(key, "change") == 0) return line.has_change = read_change(in, record.change);
    if (std::strcmp(key, "ranking") == 0)
        return read_fingerprint(in, record.fnv1a64, record.size, line.has_ranking);
    if (std::strcmp(key, "ranking_before") == 0)
        return read_fingerprint(in, record.before_fnv1a64, record.before_size, record.has_before);
    if (std::strcmp(key, "lines_missing") == 0) return read_bool(in, record.lines_missing);
    if (std::strcmp(key, "detail") == 0) return read_detail(in, record);
    bool known = false;
    if (!read_result_key(in, key, line, record, known)) return false;
    // Keys not handled above, "detail_cut" among them, are passed over, so they do not refuse the
    // line.
    return known || skip_value(in);
}

bool in_int32(std::int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

// A result's fields, whole and in range.
bool finish_result(const LineRead& line, HistoryResult& result) {
    if (line.tables == HistoryTables::Standard) result.table = TableKind::Standard;
    if (line.tables == HistoryTables::NonStandard) result.table = TableKind::NonStandard;
    if (!line.has_table || line.tables == HistoryTables::Both || !line.has_score ||
        !in_int32(line.score) || line.has_rank == line.has_not_entered ||
        !name_into(line.category, result.category, kCategoryNameSize) ||
        !name_into(line.winner, result.winner, kPlayerNameSize))
        return false;
    result.score = static_cast<std::int32_t>(line.score);
    if (line.has_rank) {
        if (line.rank < 1 || line.rank > kMaxEntries) return false;
        result.rank = static_cast<int>(line.rank);
        result.outcome =
            line.new_category ? InsertionOutcome::NewCategory : InsertionOutcome::Enters;
    }
    if (!line.has_dropped) return true;
    if (!line.has_dropped_score || !in_int32(line.dropped_score) ||
        !name_into(line.dropped_player, result.dropped.player, kPlayerNameSize))
        return false;
    result.drops = true;
    result.dropped.score = static_cast<std::int32_t>(line.dropped_score);
    return true;
}

// An edit's names, each optional but whole where given.
bool finish_edit(const LineRead& line, HistoryEdit& edit) {
    edit.tables = line.tables;
    if (line.has_rank) {
        if (line.rank < 1 || line.rank > kMaxEntries) return false;
        edit.rank = static_cast<int>(line.rank);
    }
    return (!line.category.has_text ||
            name_into(line.category, edit.category, kCategoryNameSize)) &&
           (!line.renamed_to.has_text ||
            name_into(line.renamed_to, edit.renamed_to, kCategoryNameSize)) &&
           (!line.player.has_text || name_into(line.player, edit.player, kPlayerNameSize)) &&
           (!line.player_renamed_to.has_text ||
            name_into(line.player_renamed_to, edit.player_renamed_to, kPlayerNameSize));
}

}  // namespace

// A value outside the table gives "?", which read_change does not know, so a line written with it
// would be refused on reading.
const char* history_change_word(HistoryChange change) {
    auto i = static_cast<int>(change);
    return i >= 0 && i < kChangeCount ? kChangeWords[i] : "?";
}

// The base for both writing and reading: clearing everything makes names empty and counts and
// flags zero, which the writer takes as "not given". The table and outcome are then set by name,
// so they do not depend on which enumerator is zero. memset requires the record to stay plain
// data.
HistoryRecord history_record(HistoryChange change, const char* time, const char* by) {
    HistoryRecord record;
    std::memset(&record, 0, sizeof record);
    record.change = change;
    record.result.table = TableKind::Standard;
    record.result.outcome = InsertionOutcome::BelowTen;
    copy_name(record.time, kUtcTimeSize, time);
    copy_name(record.by, static_cast<int>(kHistoryByCapacity), by);
    return record;
}

HistoryResult history_result(const GameResult& result, const InsertionPlan& plan,
                             const RankingState& state) {
    HistoryResult out;
    std::memset(&out, 0, sizeof out);
    out.table = plan.table == TableKind::NonStandard ? TableKind::NonStandard : TableKind::Standard;
    const RankTable& table = table_of(state, out.table);
    // An index inside the table means the category exists there, and the line then takes the
    // table's own spelling. Any other index falls back to the name in the game's result.
    bool stored = plan.category >= 0 && plan.category < table.category_count;
    copy_name(out.category, kCategoryNameSize,
              stored ? table.categories[plan.category].name : result.category);
    copy_name(out.winner, kPlayerNameSize, result.winner);
    out.score = result.score;
    out.outcome = plan.outcome;
    out.rank = plan.rank;
    out.drops = plan.drops;
    if (plan.drops) out.dropped = plan.dropped;
    return out;
}

// Returns the bytes written, LF included, or 0 when the required parts do not fit; `out` may then
// hold part of a line. No NUL is added behind the LF, so callers must go by the returned size.
std::size_t format_history_line(const HistoryRecord& record, char* out, std::size_t capacity) {
    if (capacity > kHistoryLineCapacity) capacity = kHistoryLineCapacity;
    // Also keeps `capacity - 1` below from wrapping when the capacity is 0.
    if (capacity <= kTailRoom) return 0;
    // The LF's byte is kept back.
    JsonOut json = json_out(out, capacity - 1);
    json_open(json, '{');
    json_key(json, "time");
    json_string(json, record.time);
    json_key(json, "by");
    json_string(json, record.by);
    json_key(json, "change");
    json_string(json, history_change_word(record.change));
    if (record.change == HistoryChange::Result) {
        put_result(json, record.result);
    } else {
        put_edit(json, record.edit);
    }
    put_fingerprint(json, "ranking", record.fnv1a64, record.size);
    if (record.has_before)
        put_fingerprint(json, "ranking_before", record.before_fnv1a64, record.before_size);
    if (record.lines_missing) {
        json_key(json, "lines_missing");
        json_bool(json, true);
    }
    // Everything so far is required, so a shortage here fails the line, while detail may be
    // shortened. With a capacity of 200 the JSON may take 199 bytes and this part at most 167,
    // leaving 32 for the tail.
    if (json.overflow || json.size + kTailRoom > json.capacity) return 0;
    int cut = put_detail(json, record);
    if (cut > 0) {
        json_key(json, "detail_cut");
        json_integer(json, cut);
    }
    json_close(json, '}');
    if (json.overflow) return 0;
    out[json.size] = '\n';
    return json.size + 1;
}

// Overwrites `record` even when the line is not ours, and it may then hold part of the values. Use
// it only after HistoryStep::Line.
HistoryStep read_history_line(const char* line, std::size_t size, HistoryRecord& record) {
    record = history_record(HistoryChange::Result, "", "");
    if (std::memchr(line, '\0', size) != nullptr) return HistoryStep::NotOurs;
    LineRead read;
    std::memset(&read, 0, sizeof read);
    Parser in = {line, line + size, 0};
    bool ok = read_object(
        in, [&](Parser& inner, const char* key) { return read_key(inner, key, read, record); });
    skip_space(in);
    // The object must be followed by nothing but white space, and the four required keys must all
    // have been read, before the fields are checked by kind of change.
    ok =
        ok && in.p == in.end && read.has_time && read.has_by && read.has_change && read.has_ranking;
    if (ok && record.change == HistoryChange::Result) ok = finish_result(read, record.result);
    if (ok && record.change != HistoryChange::Result) ok = finish_edit(read, record.edit);
    return ok ? HistoryStep::Line : HistoryStep::NotOurs;
}

// Call repeatedly with the same `offset`, starting at 0, until End. Every other answer moves the
// offset forward, so the loop ends, and a refused or overlong line does not stop the ones behind
// it from being read. `record` is touched only when a complete line of allowed length was found.
HistoryStep next_history_line(const unsigned char* data, std::size_t size, std::size_t& offset,
                              HistoryRecord& record) {
    if (offset >= size) return HistoryStep::End;
    const unsigned char* start = data + offset;
    std::size_t left = size - offset;
    // One byte more than the longest line, so that the LF of a line of exactly that length is
    // still found.
    std::size_t window = left < kLongestHistoryLine + 1 ? left : kLongestHistoryLine + 1;
    const void* lf = std::memchr(start, '\n', window);
    // The data ends before an LF and within the allowed length: the last line is incomplete. It is
    // not parsed, even if its JSON happens to be whole.
    if (lf == nullptr && left <= kLongestHistoryLine) {
        offset = size;
        return HistoryStep::Torn;
    }
    if (lf == nullptr) {
        // Looks for the LF only behind the part already searched. If the limit were 10 and a line
        // had 25 bytes, the window would cover bytes 0 to 10, the LF would be found at 25 and the
        // offset would become 26. Without an LF the rest of the data is passed over.
        const void* next = std::memchr(start + window, '\n', left - window);
        offset = next == nullptr
                     ? size
                     : static_cast<std::size_t>(static_cast<const unsigned char*>(next) - data) + 1;
        return HistoryStep::TooLong;
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - start);
    offset += length + 1;
    return read_history_line(reinterpret_cast<const char*>(start), length, record);
}
