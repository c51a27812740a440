// Reading key=value fields by scanning forward for a pattern.
//
// Every byte the scan examines is traced as "(state,byte)," and each call
// ends its trace with "PARSER: value" and a line end, unless the trace is
// thrown away. The patterns are in textfiles/field_patterns.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text_stream.h"
#include "textfiles/field_patterns.h"

// States as the trace prints them (3 is never used).
enum class ScanState : int {
    Seeking = 0,
    Prefix = 1,
    Value = 2,
    Done = 4,
};

// Where a scan found its value, for a caller that must say why it refuses it.
struct FieldSpan {
    std::uint64_t start;   // offset in the stored file of the value's first byte
    std::uint64_t length;  // bytes in the value, also those past the capacity
};

// Scans `stream` for `pattern` and collects the value into `value`, which has
// room for `capacity` bytes (at least 1). Only the first capacity - 1 bytes
// of a longer value are kept, but the scan goes on exactly as without the
// limit. The value is always NUL-terminated. The trace goes to `trace`; for
// a discarding writer (text_writer_init_discard) none is formatted at all
// (see scan_field_untraced).
// True when the value was ended by its terminator (or, in Numeric mode, by a
// byte that is no letter or digit), or when the stream ended while collecting
// the value of a pattern without terminator. False when the stream ended
// first; `value` then holds what was collected.
// Leaves the stream just after the last byte examined. A read error ends the
// scan like the end of the file; the stream remembers it.
// `span`, when given, gets where the value began (left as it was when no
// value began) and its length.
bool scan_field(TextReader& stream, const FieldPattern& pattern, char* value, std::size_t capacity,
                TextWriter& trace, FieldSpan* span = nullptr);

// scan_field with no trace at all, as for a discarding writer: the same
// value, span, result and stop.
bool scan_field_untraced(TextReader& stream, const FieldPattern& pattern, char* value,
                         std::size_t capacity, FieldSpan* span = nullptr);

// scan_field into a 256-byte buffer, then the value by atoi's rules (see
// parse_decimal). On false, `number` is left as it was.
bool read_int_field(TextReader& stream, const FieldPattern& pattern, std::int32_t& number,
                    TextWriter& trace, FieldSpan* span = nullptr);

// scan_field into the caller's buffer.
bool read_text_field(TextReader& stream, const FieldPattern& pattern, char* value,
                     std::size_t capacity, TextWriter& trace, FieldSpan* span = nullptr);
