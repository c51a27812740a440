// The field scanner's state machine, one byte at a time, with nothing of the
// scanner's own runs: what its unit tests and its fuzz target hold
// scan_field to. Written from the table beside step() in
// textfiles/field_scanner.cpp, apart from the code it checks. The same for
// scan_integer: the "%i" conversion one text_get at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_stream.h"

#include "textfiles/field_patterns.h"
#include "textfiles/field_scanner.h"

// The bytes a text stream delivers and where each stood in the stored file.
struct DeliveredBytes {
    std::string bytes;
    std::vector<std::uint64_t> offsets;
};

// Adds to `out` what text mode delivers of the `size` stored bytes at
// `stored`, the first of which stands at `offset` in the file: every CR is
// dropped, and nothing from the first 0x1A on.
inline void deliver(DeliveredBytes& out, const void* stored, std::size_t size,
                    std::uint64_t offset) {
    const auto* data = static_cast<const unsigned char*>(stored);
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        if (data[i] == '\r') continue;
        out.bytes.push_back(static_cast<char>(data[i]));
        out.offsets.push_back(offset + i);
    }
}

inline DeliveredBytes delivered(const std::string& stored, std::uint64_t offset = 0) {
    DeliveredBytes out;
    deliver(out, stored.data(), stored.size(), offset);
    return out;
}

// What one scan_field call gives and leaves.
struct ModelScan {
    bool found;
    std::string value;  // as kept in the buffer, before its NUL (NUL bytes kept count)
    std::string trace;  // the records and the PARSER: line
    std::size_t taken;  // delivered bytes the scan examined
    bool has_span;      // whether a value began, so that the span was set
    FieldSpan span;     // with the bytes past the capacity counted
};

// `text` as the trace writer puts it: each LF as CR LF.
inline std::string model_text_mode(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

inline bool model_is_alnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// scan_field with `pattern` into a buffer of `capacity` bytes (at least 1),
// on a stream whose next byte is delivered byte `from` of `in`.
inline ModelScan model_scan(const DeliveredBytes& in, std::size_t from, const FieldPattern& pattern,
                            std::size_t capacity) {
    enum { Seeking = 0, Prefix = 1, Value = 2, Done = 4 };
    const std::string key = pattern.key;
    ModelScan out = {false, "", "", 0, false, {0, 0}};
    std::string whole;
    std::size_t p = 0;
    int state = key.empty() ? Prefix : Seeking;
    for (std::size_t at = from; at < in.bytes.size() && state != Done; ++at) {
        auto c = static_cast<unsigned char>(in.bytes[at]);
        ++out.taken;
        int before = state;
        if (state == Seeking) {
            if (c == static_cast<unsigned char>(key[0])) {
                p = 1;
                state = Prefix;
            }
        } else if (state == Prefix) {
            if (p == key.size()) {
                whole.push_back(static_cast<char>(c));
                state = Value;
            } else if (c != static_cast<unsigned char>(key[p])) {
                p = 0;
                state = Seeking;
            } else {
                ++p;
            }
        } else if (pattern.mode == ScanMode::Numeric && !model_is_alnum(c)) {
            state = Done;
        } else if (c == pattern.terminator) {
            state = Done;
        } else {
            whole.push_back(static_cast<char>(c));
        }
        if (state == Value && before != Value) out.span.start = in.offsets[at];
        out.trace += "(" + std::to_string(state) + "," +
                     model_text_mode(std::string(1, static_cast<char>(c))) + "),";
    }
    out.found = state == Done || (state == Value && pattern.terminator == kNoTerminator);
    out.value = whole.substr(0, capacity - 1);
    out.has_span = state == Value || state == Done;
    out.span.length = whole.size();
    out.trace += "PARSER: " + model_text_mode(out.value.substr(0, out.value.find('\0'))) + "\r\n";
    return out;
}

// The value of `c` as a digit of `base` (8, 10 or 16), or -1.
inline int model_digit(int c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

// scan_integer read from its rules, one text_get at a time, with nothing of
// its reading straight from the chunk: C white space, a sign, then "0x" or
// "0X" and hex digits, a leading 0 and octal digits, or decimal digits. The
// byte that cannot continue the number is given back; "0x" with no hex digit
// after it is 0, the x taken. Out of range is INT32_MIN or INT32_MAX. False,
// `number` untouched, without a digit.
inline bool model_scan_integer(TextReader& stream, std::int32_t& number) {
    int c = text_get(stream);
    while (c == ' ' || (c >= '\t' && c <= '\r'))
        c = text_get(stream);
    bool negative = c == '-';
    if (c == '-' || c == '+') c = text_get(stream);
    int base = 10;
    bool any_digit = false;
    if (c == '0') {
        any_digit = true;
        base = 8;
        c = text_get(stream);
        if (c == 'x' || c == 'X') {
            base = 16;
            c = text_get(stream);
        }
    }
    // Past 2^32 the magnitude only grows, and is out of range either way.
    std::uint64_t magnitude = 0;
    for (int d = model_digit(c, base); d >= 0; d = model_digit(c, base)) {
        any_digit = true;
        if (magnitude < (std::uint64_t{1} << 32))
            magnitude =
                magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        c = text_get(stream);
    }
    text_unget(stream, c);
    if (!any_digit) return false;
    if (negative) {
        number = magnitude > std::uint64_t{1} << 31
                     ? INT32_MIN
                     : static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    } else {
        number = magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
    }
    return true;
}
