#include "textfiles/field_scanner.h"

#include <cstring>

#include "core/ascii.h"
#include "textfiles/integer_text.h"

namespace {

constexpr std::size_t kNumberBufferSize = 256;
// "(s,b),", with a CR before an LF byte.
constexpr std::size_t kTraceRecordMax = 7;

// Writes "(state,byte)," at `at` and returns its end; the byte goes out raw,
// NUL included, and an LF as CR LF.
unsigned char* put_record(unsigned char* at, ScanState state, unsigned char c) {
    *at++ = '(';
    *at++ = static_cast<unsigned char>('0' + static_cast<int>(state));
    *at++ = ',';
    if (c == kLineFeed) *at++ = kCarriageReturn;
    *at++ = c;
    *at++ = ')';
    *at++ = ',';
    return at;
}

// One record through the writer's own checks: a full buffer is flushed, or
// the record dropped when it cannot be.
void trace_byte(TextWriter& out, ScanState state, unsigned char c) {
    // The record's own size: a memory trace then keeps every record that fits.
    if (!text_writer_reserve(out, c == kLineFeed ? kTraceRecordMax : kTraceRecordMax - 1)) return;
    out.length = static_cast<std::size_t>(put_record(out.data + out.length, state, c) - out.data);
}

void trace_value(TextWriter& out, const char* value) {
    text_put_string(out, "PARSER: ");
    text_put_string(out, value);
    text_put(out, kLineFeed);
}

// Collects value bytes into a bounded buffer; bytes past its room are counted
// but not kept.
struct ValueSink {
    char* data;
    std::size_t room;  // capacity - 1
    std::size_t length;
    std::uint64_t seen;
};

void keep(ValueSink& sink, unsigned char c) {
    ++sink.seen;
    if (sink.length < sink.room) sink.data[sink.length++] = static_cast<char>(c);
}

// keep for each of `count` bytes at `bytes`, in one copy.
void keep_all(ValueSink& sink, const unsigned char* bytes, std::size_t count) {
    sink.seen += count;
    std::size_t room_left = sink.room - sink.length;
    std::size_t kept = count < room_left ? count : room_left;
    std::memcpy(sink.data + sink.length, bytes, kept);
    sink.length += kept;
}

// Everything one scan knows: the pattern and how much of its key matched
// (`p`), the state and the value so far.
struct Scan {
    const unsigned char* key;
    std::size_t key_length;
    int terminator;
    ScanMode mode;
    std::size_t p;
    ScanState state;
    ValueSink sink;
    std::uint64_t value_start;
};

// One step of the state machine for byte `c`:
//
//   state    byte c                          next     effect
//   Seeking  key[0]                          Prefix   p = 1
//   Seeking  any other                       Seeking
//   Prefix   any, once the key has matched   Value    c is the value's first byte
//   Prefix   key[p]                          Prefix   ++p
//   Prefix   any other                       Seeking  p = 0; c is not tried as key[0]
//   Value    no letter or digit (Numeric)    Done     c dropped
//   Value    the terminator                  Done     c dropped
//   Value    any other                       Value    c kept
//
// A scan with an empty key starts in Prefix, any other in Seeking. The fast
// loops below (run_seeking, run_text_value) take whole stretches of the
// Seeking and Text-mode Value rows at once and must agree with this table;
// the scanner's fuzz target checks that they do.
ScanState step(Scan& scan, unsigned char c) {
    switch (scan.state) {
        case ScanState::Seeking:
            if (c == scan.key[0]) {
                scan.p = 1;
                return ScanState::Prefix;
            }
            return ScanState::Seeking;
        case ScanState::Prefix:
            if (scan.p == scan.key_length) {
                keep(scan.sink, c);
                return ScanState::Value;
            }
            if (c != scan.key[scan.p]) {
                scan.p = 0;
                return ScanState::Seeking;
            }
            ++scan.p;
            return ScanState::Prefix;
        case ScanState::Value:
            if (scan.mode == ScanMode::Numeric && !is_ascii_alnum(c)) return ScanState::Done;
            if (c == scan.terminator) return ScanState::Done;
            keep(scan.sink, c);
            return ScanState::Value;
        case ScanState::Done:
            break;
    }
    return ScanState::Done;
}

// step, noting where the value began.
void step_at(Scan& scan, unsigned char c, std::uint64_t offset) {
    ScanState before = scan.state;
    scan.state = step(scan, c);
    if (scan.state == ScanState::Value && before != ScanState::Value) scan.value_start = offset;
}

// A stretch of the current chunk that the fast loops may take: its bytes
// still need the text-mode check, but the trace buffer has room for all
// their records.
struct Span {
    const unsigned char* next;
    const unsigned char* stop;
    unsigned char* record;  // where the next trace record goes
};

// Skips, with their records, the bytes that cannot start the key.
void run_seeking(Span& span, unsigned char start) {
    while (span.next != span.stop) {
        unsigned char c = *span.next;
        if (c == start || is_text_mode_special(c)) return;
        ++span.next;
        span.record = put_record(span.record, ScanState::Seeking, c);
    }
}

// Takes, with their records, the bytes of a Text value before its
// terminator. They are kept in one copy at the end, straight from the chunk,
// where they still stand in order.
void run_text_value(Span& span, int terminator, ValueSink& sink) {
    const unsigned char* first = span.next;
    while (span.next != span.stop) {
        unsigned char c = *span.next;
        if (c == terminator || is_text_mode_special(c)) break;
        ++span.next;
        span.record = put_record(span.record, ScanState::Value, c);
    }
    keep_all(sink, first, static_cast<std::size_t>(span.next - first));
}

// The fast way through the bytes of the current chunk that text mode
// delivers as they are, for as long as the trace buffer has room for their
// records. The scan and both positions live in locals meanwhile: a store
// through unsigned char may alias anything, so fields in memory would be
// reloaded after every byte. Returns how many bytes it took.
std::size_t scan_chunk(TextReader& stream, TextWriter& out, Scan& scan) {
    if (stream.pushed_back != kEndOfStream) return 0;
    std::size_t records = (out.capacity - out.length) / kTraceRecordMax;
    std::size_t bytes = static_cast<std::size_t>(stream.end - stream.next);
    Span span = {stream.next, stream.next + (bytes < records ? bytes : records),
                 out.data + out.length};
    Scan local = scan;
    while (local.state != ScanState::Done) {
        if (local.state == ScanState::Seeking) run_seeking(span, local.key[0]);
        if (local.state == ScanState::Value && local.mode == ScanMode::Text)
            run_text_value(span, local.terminator, local.sink);
        if (span.next == span.stop || is_text_mode_special(*span.next)) break;
        unsigned char c = *span.next++;
        step_at(local, c,
                stream.base_offset + static_cast<std::uint64_t>(span.next - 1 - stream.base));
        span.record = put_record(span.record, local.state, c);
    }
    scan = local;
    std::size_t taken = static_cast<std::size_t>(span.next - stream.next);
    stream.next = span.next;
    out.length = static_cast<std::size_t>(span.record - out.data);
    return taken;
}

// The slow way, for what scan_chunk leaves: one byte through text_get (a CR,
// the 0x1A mark, a given-back byte, the chunk's end) and through the trace
// writer's checks (a full buffer). False when the stream has ended.
bool scan_one(TextReader& stream, TextWriter& out, Scan& scan) {
    int c = text_get(stream);
    if (c == kEndOfStream) return false;
    auto byte = static_cast<unsigned char>(c);
    step_at(scan, byte, text_position(stream) - 1);
    trace_byte(out, scan.state, byte);
    return true;
}

}  // namespace

bool scan_field(TextReader& stream, const FieldPattern& pattern, char* value, std::size_t capacity,
                TextWriter& trace, FieldSpan* span) {
    const auto* key = reinterpret_cast<const unsigned char*>(pattern.key);
    std::size_t key_length = std::strlen(pattern.key);
    Scan scan = {key,
                 key_length,
                 pattern.terminator,
                 pattern.mode,
                 0,
                 key_length == 0 ? ScanState::Prefix : ScanState::Seeking,
                 ValueSink{value, capacity - 1, 0, 0},
                 0};
    while (scan.state != ScanState::Done) {
        if (scan_chunk(stream, trace, scan) == 0 && !scan_one(stream, trace, scan)) break;
    }
    value[scan.sink.length] = '\0';
    trace_value(trace, value);
    if (span != nullptr && (scan.state == ScanState::Value || scan.state == ScanState::Done)) {
        *span = {scan.value_start, scan.sink.seen};
    }

    // A value with no terminator may run to the end of the stream.
    return scan.state == ScanState::Done ||
           (scan.state == ScanState::Value && pattern.terminator == kNoTerminator);
}

bool read_int_field(TextReader& stream, const FieldPattern& pattern, std::int32_t& number,
                    TextWriter& trace, FieldSpan* span) {
    char buffer[kNumberBufferSize];
    if (!scan_field(stream, pattern, buffer, sizeof buffer, trace, span)) return false;
    number = parse_decimal(buffer);
    return true;
}

bool read_text_field(TextReader& stream, const FieldPattern& pattern, char* value,
                     std::size_t capacity, TextWriter& trace, FieldSpan* span) {
    return scan_field(stream, pattern, value, capacity, trace, span);
}
