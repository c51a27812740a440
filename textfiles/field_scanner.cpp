#include "textfiles/field_scanner.h"

#include <cstring>

#include "platform/trace_output.h"
#include "textfiles/integer_text.h"

namespace {

constexpr std::size_t kNumberBufferSize = 256;
constexpr unsigned char kWildcardByte = static_cast<unsigned char>(kWildcard);
// "(s,b),", with a CR before an LF byte.
constexpr std::size_t kTraceRecordMax = 7;

bool is_ascii_alnum(unsigned char c) {
    // c | 0x20 folds A-Z onto a-z and moves no other byte into a-z.
    return static_cast<unsigned>(c - '0') < 10 || static_cast<unsigned>((c | 0x20) - 'a') < 26;
}

// Writes "(state,byte)," at `at` and returns its end; the byte goes out raw,
// NUL included, and an LF as CR LF.
unsigned char* put_record(unsigned char* at, ScanState state, unsigned char c) {
    *at++ = '(';
    *at++ = static_cast<unsigned char>('0' + state);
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

bool ends_in_wildcard(const unsigned char* pattern) {
    std::size_t n = std::strlen(reinterpret_cast<const char*>(pattern));
    return n > 0 && pattern[n - 1] == kWildcardByte;
}

// Collects value bytes into a bounded buffer; bytes past its room are counted
// as seen but not kept.
struct ValueSink {
    char* data;
    std::size_t room;  // capacity - 1
    std::size_t length;
};

void keep(ValueSink& sink, unsigned char c) {
    if (sink.length < sink.room) sink.data[sink.length++] = static_cast<char>(c);
}

// keep for each of `count` bytes at `bytes`, in one copy.
void keep_all(ValueSink& sink, const unsigned char* bytes, std::size_t count) {
    std::size_t room_left = sink.room - sink.length;
    std::size_t kept = count < room_left ? count : room_left;
    std::memcpy(sink.data + sink.length, bytes, kept);
    sink.length += kept;
}

// Everything one scan knows: the pattern and the place in it (`p`), the
// state and the value so far.
struct Scan {
    const unsigned char* pattern;
    std::size_t p;
    ScanMode mode;
    ScanState state;
    ValueSink sink;
};

// One step of the state machine for byte `c`.
ScanState step(Scan& scan, unsigned char c) {
    const unsigned char* pattern = scan.pattern;
    switch (scan.state) {
        case Seeking:
            if (c == pattern[scan.p]) {
                ++scan.p;
                return Prefix;
            }
            return Seeking;
        case Prefix:
            if (pattern[scan.p] == kWildcardByte) {
                // The value's first byte is taken whatever it is.
                ++scan.p;
                keep(scan.sink, c);
                return Value;
            }
            if (c != pattern[scan.p]) {
                // No retry of `c` as a new start: a repeated first byte hides the key.
                scan.p = 0;
                return Seeking;
            }
            ++scan.p;
            return Prefix;
        case Value:
            if (scan.mode == ScanMode::Numeric && !is_ascii_alnum(c)) return Done;
            if (c == pattern[scan.p]) {
                ++scan.p;
                return Done;
            }
            keep(scan.sink, c);
            return Value;
        case Done:
            break;
    }
    return Done;
}

// A stretch of the current chunk the fast way may take: its bytes still need
// the text-mode check, but their records fit the trace buffer.
struct Span {
    const unsigned char* next;
    const unsigned char* stop;
    unsigned char* record;  // where the next trace record goes
};

// Seeking's loop on itself, as step takes it: every byte that does not
// start the pattern.
void run_seeking(Span& span, unsigned char start) {
    while (span.next != span.stop) {
        unsigned char c = *span.next;
        if (c == start || is_text_mode_special(c)) return;
        ++span.next;
        span.record = put_record(span.record, Seeking, c);
    }
}

// Value's loop on itself in Text mode, as step takes it: every byte before
// the terminator. The bytes are kept once the run is over, straight from the
// chunk, where they still stand in order.
void run_text_value(Span& span, unsigned char terminator, ValueSink& sink) {
    const unsigned char* first = span.next;
    while (span.next != span.stop) {
        unsigned char c = *span.next;
        if (c == terminator || is_text_mode_special(c)) break;
        ++span.next;
        span.record = put_record(span.record, Value, c);
    }
    keep_all(sink, first, static_cast<std::size_t>(span.next - first));
}

// The fast way through the bytes: those of the current chunk that text mode
// delivers as they are, while the trace buffer has room for their records.
// The scan and both positions are kept in locals meanwhile: a store through
// unsigned char may alias anything, so fields in memory would be reloaded
// after every byte. Returns how many bytes it took.
std::size_t scan_chunk(TextReader& stream, TextWriter& out, Scan& scan) {
    if (stream.pushed_back != kEndOfStream) return 0;
    std::size_t records = (out.capacity - out.length) / kTraceRecordMax;
    std::size_t bytes = static_cast<std::size_t>(stream.end - stream.next);
    Span span = {stream.next, stream.next + (bytes < records ? bytes : records),
                 out.data + out.length};
    Scan local = scan;
    while (local.state != Done) {
        if (local.state == Seeking) run_seeking(span, local.pattern[local.p]);
        if (local.state == Value && local.mode == ScanMode::Text)
            run_text_value(span, local.pattern[local.p], local.sink);
        if (span.next == span.stop || is_text_mode_special(*span.next)) break;
        unsigned char c = *span.next++;
        local.state = step(local, c);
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
    scan.state = step(scan, byte);
    trace_byte(out, scan.state, byte);
    return true;
}

}  // namespace

bool scan_field(TextReader& stream, const char* pattern, char* value, std::size_t capacity,
                ScanMode mode) {
    const auto* pat = reinterpret_cast<const unsigned char*>(pattern);
    Scan scan = {pat, 0, mode, pat[0] == kWildcardByte ? Prefix : Seeking,
                 ValueSink{value, capacity - 1, 0}};
    TextWriter& out = trace_writer();
    while (scan.state != Done) {
        if (scan_chunk(stream, out, scan) == 0 && !scan_one(stream, out, scan)) break;
    }
    value[scan.sink.length] = '\0';
    trace_value(out, value);

    // A value with no terminator may run to the end of the stream.
    return scan.state == Done || (scan.state == Value && ends_in_wildcard(pat));
}

bool read_int_field(TextReader& stream, const char* pattern, std::int32_t& number) {
    char buffer[kNumberBufferSize];
    if (!scan_field(stream, pattern, buffer, sizeof buffer, ScanMode::Numeric)) return false;
    number = parse_decimal(buffer);
    return true;
}

bool read_text_field(TextReader& stream, const char* pattern, char* value, std::size_t capacity) {
    return scan_field(stream, pattern, value, capacity, ScanMode::Text);
}
