// Reading key=value fields by scanning forward for a pattern.
//
// A pattern is a literal prefix (maybe empty), one kWildcard standing for the
// value, and at most one terminator byte. Every byte the scan examines is
// traced as "(state,byte)," and each call ends its trace with
// "PARSER: value" and a line end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text_stream.h"

// Patterns spell it as "\xC7" inside one literal; no pattern has a hex digit
// right after it, which would extend the escape.
constexpr char kWildcard = '\xC7';

enum class ScanMode {
    Numeric,  // the value ends at the first byte after its first that is no ASCII letter or digit
    Text,     // the value ends at the terminator
};

// States as the trace prints them.
enum ScanState : int {
    Seeking = 0,
    Prefix = 1,
    Value = 2,
    Done = 4,
};

// Scans `stream` for `pattern` and collects the value into `value`, which has
// room for `capacity` bytes (at least 1). Only the first capacity - 1 bytes
// of a longer value are kept, but the scan goes on exactly as without the
// limit. The value is always NUL-terminated.
// True when the value was ended by its terminator (or, in Numeric mode, by a
// byte that is no letter or digit), or when the stream ended while collecting
// the value of a pattern that ends in kWildcard. False when the stream ended
// first; `value` then holds what was collected.
// Leaves the stream just after the last byte examined. A read error ends the
// scan like the end of the file; the stream remembers it.
bool scan_field(TextReader& stream, const char* pattern, char* value, std::size_t capacity,
                ScanMode mode);

// scan_field in Numeric mode into a 256-byte buffer, then the value by atoi's
// rules (see parse_decimal). On false, `number` is left as it was.
bool read_int_field(TextReader& stream, const char* pattern, std::int32_t& number);

// scan_field in Text mode into the caller's buffer.
bool read_text_field(TextReader& stream, const char* pattern, char* value, std::size_t capacity);
