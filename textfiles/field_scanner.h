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
#include "textfiles/trace_runs.h"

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

// scan_field for a trace that is not thrown away.
bool scan_field_traced(TextReader& stream, const FieldPattern& pattern, char* value,
                       std::size_t capacity, TextWriter& trace, FieldSpan* span = nullptr);

// scan_field with no trace at all, as for a discarding writer: the same
// value, span, result and stop. A name is taken whole inline where it can
// be (see skim_whole_name below); any other field in the scanner.
inline bool scan_field_untraced(TextReader& stream, const FieldPattern& pattern, char* value,
                                std::size_t capacity, FieldSpan* span = nullptr);

// scan_field into a 256-byte buffer, then the value by atoi's rules (see
// parse_decimal). On false, `number` is left as it was.
bool read_int_field(TextReader& stream, const FieldPattern& pattern, std::int32_t& number,
                    TextWriter& trace, FieldSpan* span = nullptr);

// read_int_field for a number no one reads: the same trace, result and stop.
bool skip_int_field(TextReader& stream, const FieldPattern& pattern, TextWriter& trace);

// A name whose plain run may end at its terminator, one above 0x1A: the
// run stops at every byte below 0x1B.
constexpr bool is_plain_name_pattern(const FieldPattern& pattern);

// scan_field_traced for a name of a plain name pattern ended by
// `terminator`, whose value, at least one byte and none below 0x1B, and
// terminator all stand in the current chunk, with room in the trace for
// their records, and no byte given back: the value, its span, the trace and
// the stream just after the terminator, as the state machine leaves them.
// False, with nothing taken, for any other field.
bool take_whole_name_traced(TextReader& stream, unsigned char terminator, char* value,
                            std::size_t capacity, TextWriter& trace, FieldSpan* span);

// scan_field_traced for every field that take_whole_name_traced leaves.
bool scan_field_traced_slowly(TextReader& stream, const FieldPattern& pattern, char* value,
                              std::size_t capacity, TextWriter& trace, FieldSpan* span);

// scan_field into the caller's buffer. Inline, so that an untraced read of a
// name calls nothing, and a traced one calls only the way it takes.
inline bool read_text_field(TextReader& stream, const FieldPattern& pattern, char* value,
                            std::size_t capacity, TextWriter& trace, FieldSpan* span = nullptr) {
    if (trace.discard) return scan_field_untraced(stream, pattern, value, capacity, span);
    if (is_plain_name_pattern(pattern) &&
        take_whole_name_traced(stream, static_cast<unsigned char>(pattern.terminator), value,
                               capacity, trace, span))
        return true;
    return scan_field_traced_slowly(stream, pattern, value, capacity, trace, span);
}

// --- The untraced way of a name, inline: with a caller's constant pattern its
// tests fold, and a name, the most common field of the ranking file, costs
// no call.

// A keyless Text field ended by a byte that text mode delivers as it is (a
// CR never reaches a scan and 0x1A ends the stream): a name.
constexpr bool is_name_pattern(const FieldPattern& pattern) {
    return pattern.mode == ScanMode::Text && pattern.key[0] == '\0' && pattern.terminator >= 0 &&
           pattern.terminator <= 0xFF && pattern.terminator != kCarriageReturn &&
           pattern.terminator != kEndOfFileMark;
}

constexpr bool is_plain_name_pattern(const FieldPattern& pattern) {
    return is_name_pattern(pattern) && pattern.terminator > kEndOfFileMark;
}

// scan_field_untraced for a name whose value, at least one byte, and
// terminator stand in the current chunk, with no CR or 0x1A before the
// terminator and no byte given back: the value, its span and the stream
// just after the terminator, as the state machine leaves them (its first
// byte is kept even if it is the terminator, hence "at least one"). False
// for any other field, with nothing taken from the stream; `value` may then
// hold the first bytes of the value, which the scanner keeps too.
inline bool skim_whole_name(TextReader& stream, const FieldPattern& pattern, char* value,
                            std::size_t capacity, FieldSpan* span) {
    if (!is_name_pattern(pattern) || stream.pushed_back != kEndOfStream) return false;
    auto terminator = static_cast<unsigned char>(pattern.terminator);
    const unsigned char* first = stream.next;
    const unsigned char* stop = nullptr;
    // Most names are short: found and copied in one go, into a value with
    // room for all of them and the NUL.
    if (capacity >= kShortRun && stream.end - first >= static_cast<std::ptrdiff_t>(kShortRun))
        stop = take_short_run(first, terminator, value);
    std::size_t kept = 0;
    if (stop != nullptr) {
        if (stop == first || *stop != terminator) return false;
        kept = static_cast<std::size_t>(stop - first);
    } else {
        stop = run_end(first, stream.end, terminator);
        if (stop == first || stop == stream.end || *stop != terminator) return false;
        auto length = static_cast<std::size_t>(stop - first);
        kept = length < capacity - 1 ? length : capacity - 1;
        copy_short(value, first, kept);
    }
    auto length = static_cast<std::size_t>(stop - first);
    value[kept] = '\0';
    if (span != nullptr) {
        *span = {stream.base_offset + static_cast<std::uint64_t>(first - stream.base), length};
    }
    stream.next = stop + 1;
    return true;
}

// scan_field_untraced for every field that skim_whole_name leaves.
bool scan_field_untraced_slowly(TextReader& stream, const FieldPattern& pattern, char* value,
                                std::size_t capacity, FieldSpan* span);

inline bool scan_field_untraced(TextReader& stream, const FieldPattern& pattern, char* value,
                                std::size_t capacity, FieldSpan* span) {
    if (skim_whole_name(stream, pattern, value, capacity, span)) return true;
    return scan_field_untraced_slowly(stream, pattern, value, capacity, span);
}
