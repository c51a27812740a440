#include "textfiles/field_scanner.h"

#include <cstring>

#include "core/ascii.h"
#include "textfiles/integer_text.h"
#include "textfiles/trace_runs.h"

namespace {

constexpr std::size_t kNumberBufferSize = 256;
constexpr char kValueHead[] = "PARSER: ";
constexpr std::size_t kValueHeadSize = sizeof kValueHead - 1;

// One record through the writer's own checks: a full buffer is flushed, or
// the record dropped when it cannot be.
void trace_byte(TextWriter& out, ScanState state, unsigned char c) {
    // The record's own size: a memory trace then keeps every record that fits.
    if (!text_writer_reserve(out, c == kLineFeed ? kTraceRecordMax : kPlainRecordSize)) return;
    out.length = static_cast<std::size_t>(put_record(out.data + out.length, state, c) - out.data);
}

// Collects value bytes into a bounded buffer; bytes past its room are counted
// but not kept.
struct ValueSink {
    char* data;
    std::size_t room;  // capacity - 1
    std::size_t length;
    std::uint64_t seen;
    bool plain;  // surely no NUL and no LF kept: the value goes to the trace as it is
};

void keep(ValueSink& sink, unsigned char c) {
    ++sink.seen;
    if (sink.length == sink.room) return;
    sink.data[sink.length++] = static_cast<char>(c);
    if (c == '\0' || c == kLineFeed) sink.plain = false;
}

// "PARSER: value" and a line end for the `length` bytes of `value`, NUL
// after them. A plain value (surely no NUL and no LF) that fits goes in one
// piece; otherwise text_put_string stops at its NUL, turns its LF into CR LF
// and flushes or drops where the buffer fills.
[[gnu::always_inline]] inline void trace_value(TextWriter& out, const char* value,
                                               std::size_t length, bool plain) {
    std::size_t size = kValueHeadSize + length + 2;
    if (!plain || out.capacity - out.length < size) {
        text_put_string(out, kValueHead);
        text_put_string(out, value);
        text_put(out, kLineFeed);
        return;
    }
    unsigned char* at = out.data + out.length;
    std::memcpy(at, kValueHead, kValueHeadSize);
    // A value is short: moves of a fixed size cost less than a call.
    copy_short(reinterpret_cast<char*>(at + kValueHeadSize),
               reinterpret_cast<const unsigned char*>(value), length);
    at[size - 2] = kCarriageReturn;
    at[size - 1] = kLineFeed;
    out.length += size;
}

// keep for each of the `count` bytes at `bytes`, in one copy. `controls`
// says that a byte below 0x1B, a NUL or an LF perhaps, may be among them.
// Always inline: with the count known to be small, its copy is a few moves.
[[gnu::always_inline]] inline void keep_all(ValueSink& sink, const unsigned char* bytes,
                                            std::size_t count, bool controls) {
    if (controls) sink.plain = false;
    sink.seen += count;
    std::size_t room_left = sink.room - sink.length;
    std::size_t kept = count < room_left ? count : room_left;
    copy_short(sink.data + sink.length, bytes, kept);
    sink.length += kept;
}

// Everything one scan knows: the pattern and how much of its key matched
// (`p`; the key has matched when key[p] is its NUL), the state and the value
// so far.
struct Scan {
    const unsigned char* key;
    int terminator;
    ScanMode mode;
    unsigned char value_end;  // the terminator, or CR, which ends every run anyway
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
// A scan with an empty key starts in Prefix, any other in Seeking. The runs
// below (run_seeking, run_text_value; textfiles/trace_runs.h) take whole
// stretches of the Seeking and Text-mode Value rows at once, a Text value's
// first byte included, traced or not, and a scan may take a whole field at
// once (take_whole_name_traced and take_keyed_field traced, skim_keyed_field and
// skim_whole_name in the header untraced): all must agree with this table;
// the scanner's fuzz target and its unit tests check that they do.
inline ScanState step(Scan& scan, unsigned char c) {
    switch (scan.state) {
        case ScanState::Seeking:
            if (c == scan.key[0]) {
                scan.p = 1;
                return ScanState::Prefix;
            }
            return ScanState::Seeking;
        case ScanState::Prefix:
            if (scan.key[scan.p] == 0) {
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
inline void step_at(Scan& scan, unsigned char c, std::uint64_t offset) {
    ScanState before = scan.state;
    scan.state = step(scan, c);
    if (scan.state == ScanState::Value && before != ScanState::Value) scan.value_start = offset;
}

// Skips, with their records, the bytes that cannot start the key.
void run_seeking(Span& span, unsigned char start) {
    take_run(span, ScanState::Seeking, start);
}

// In Text mode, once the key has matched, a byte that is not the terminator
// does in Prefix what it does in Value: it is kept and the state is Value.
// So a Text value's run may start at its first byte.
bool text_run_may_start(const Scan& scan) {
    if (scan.mode != ScanMode::Text) return false;
    return scan.state == ScanState::Value ||
           (scan.state == ScanState::Prefix && scan.key[scan.p] == 0);
}

// Keeps the bytes of a Text value's run, from `first` to `stop` in the
// chunk, in one copy; `offset` is where the first stands in the file.
void keep_text_run(Scan& scan, const unsigned char* first, const unsigned char* stop,
                   std::uint64_t offset, bool controls) {
    if (stop == first) return;
    if (scan.state == ScanState::Prefix) {
        scan.state = ScanState::Value;
        scan.value_start = offset;
    }
    keep_all(scan.sink, first, static_cast<std::size_t>(stop - first), controls);
}

// Takes, with their records, the bytes of a Text value before its
// terminator; `offset` is where the first of them stands in the file. They
// are kept in one copy at the end, straight from the chunk, where they still
// stand in order.
void run_text_value(Span& span, Scan& scan, std::uint64_t offset) {
    const unsigned char* first = span.next;
    bool controls = take_run(span, ScanState::Value, scan.value_end);
    keep_text_run(scan, first, span.next, offset, controls);
}

// Where the byte at `at`, in the current chunk, stands in the stored file.
std::uint64_t offset_of(const TextReader& stream, const unsigned char* at) {
    return stream.base_offset + static_cast<std::uint64_t>(at - stream.base);
}

// The rest of the current chunk, as far as the trace has room for the
// records of its bytes.
Span chunk_span(const TextReader& stream, const TextWriter& out) {
    std::size_t bytes = static_cast<std::size_t>(stream.end - stream.next);
    std::size_t room = out.capacity - out.length;
    if (room / kTraceRecordMax < bytes) bytes = room / kTraceRecordMax;
    return {stream.next, stream.next + bytes, out.data + out.length};
}

// The fast way through the bytes of the current chunk that text mode
// delivers as they are, for as long as the trace buffer has room for their
// records. The scan and both positions live in locals meanwhile: a store
// through unsigned char may alias anything, so fields in memory would be
// reloaded after every byte. Returns how many bytes it took.
std::size_t scan_chunk(TextReader& stream, TextWriter& out, Scan& scan) {
    if (stream.pushed_back != kEndOfStream) return 0;
    Span span = chunk_span(stream, out);
    Scan local = scan;
    while (local.state != ScanState::Done) {
        if (local.state == ScanState::Seeking) run_seeking(span, local.key[0]);
        if (text_run_may_start(local)) run_text_value(span, local, offset_of(stream, span.next));
        if (span.next == span.stop || is_text_mode_special(*span.next)) break;
        unsigned char c = *span.next;
        step_at(local, c, offset_of(stream, span.next));
        ++span.next;
        span.record = put_record(span.record, local.state, c);
    }
    scan = local;
    std::size_t taken = static_cast<std::size_t>(span.next - stream.next);
    stream.next = span.next;
    out.length = static_cast<std::size_t>(span.record - out.data);
    return taken;
}

// True when `c` ends a value that has begun: the terminator, or in Numeric
// mode any byte that is no letter or digit.
bool ends_value(const FieldPattern& pattern, unsigned char c) {
    return (pattern.mode == ScanMode::Numeric && !is_ascii_alnum(c)) || c == pattern.terminator;
}

// Where the key of `pattern` ends when it stands whole at `at`, before
// `stop`, with no CR or 0x1A in it; null otherwise.
const unsigned char* key_end_at(const unsigned char* at, const unsigned char* stop,
                                const FieldPattern& pattern) {
    for (const auto* key = reinterpret_cast<const unsigned char*>(pattern.key); *key != 0;
         ++key, ++at) {
        if (at == stop || *at != *key || is_text_mode_special(*at)) return nullptr;
    }
    return at;
}

// Where the value that starts at `first` ends, at the byte that ends it,
// when that byte stands before `stop` and no CR or 0x1A comes first; null
// otherwise. The value's first byte is taken whatever it is.
const unsigned char* value_end_at(const unsigned char* first, const unsigned char* stop,
                                  const FieldPattern& pattern) {
    if (first == stop || is_text_mode_special(*first)) return nullptr;
    const unsigned char* at = first + 1;
    for (; at != stop && !is_text_mode_special(*at) && !ends_value(pattern, *at); ++at) {
    }
    return at == stop || is_text_mode_special(*at) ? nullptr : at;
}

// A field with a key, the key standing just where the stream is and the
// field whole in the span (the ranking file's counts and indexes): its
// records straight from the table of step(), (1,k) for the key's bytes,
// (2,v) for the value's and (4,e) for the byte that ends it, with none of
// the state machine's tests. False, with nothing taken, for any other field;
// the scan does the rest.
bool take_keyed_field(TextReader& stream, TextWriter& out, Scan& scan,
                      const FieldPattern& pattern) {
    if (pattern.key[0] == '\0' || stream.pushed_back != kEndOfStream) return false;
    Span span = chunk_span(stream, out);
    // The records go in as the bytes are looked at: the trace's room holds
    // them, and they count only once the field is found whole.
    unsigned char* record = span.record;
    const unsigned char* at = span.next;
    for (const auto* key = reinterpret_cast<const unsigned char*>(pattern.key); *key != 0;
         ++key, ++at) {
        if (at == span.stop || *at != *key || is_text_mode_special(*at)) return false;
        record = put_record(record, ScanState::Prefix, *at);
    }
    const unsigned char* first = at;
    if (at == span.stop || is_text_mode_special(*at)) return false;
    bool controls = false;
    do {
        if (*at <= kEndOfFileMark) controls = true;
        record = put_record(record, ScanState::Value, *at);
        ++at;
    } while (at != span.stop && !is_text_mode_special(*at) && !ends_value(pattern, *at));
    if (at == span.stop || is_text_mode_special(*at)) return false;
    record = put_record(record, ScanState::Done, *at);
    keep_all(scan.sink, first, static_cast<std::size_t>(at - first), controls);
    scan.value_start = offset_of(stream, first);
    scan.state = ScanState::Done;
    stream.next = at + 1;
    out.length = static_cast<std::size_t>(record - out.data);
    return true;
}

// scan_field_untraced for a field whose key stands just where the stream
// is, and whose value and the byte that ends it follow in the current
// chunk, with no CR or 0x1A among them and no byte given back: the value,
// its span and the stream just past that byte, as the state machine leaves
// them. A match from the first byte is the scan's first; the byte after
// the key is the value's first, whatever it is. False, with nothing taken,
// for any other field: the ranking file's counts and indexes stand so.
bool skim_keyed_field(TextReader& stream, const FieldPattern& pattern, char* value,
                      std::size_t capacity, FieldSpan* span) {
    if (stream.pushed_back != kEndOfStream) return false;
    const unsigned char* first = key_end_at(stream.next, stream.end, pattern);
    if (first == nullptr) return false;
    const unsigned char* at = value_end_at(first, stream.end, pattern);
    if (at == nullptr) return false;
    auto length = static_cast<std::size_t>(at - first);
    std::size_t kept = length < capacity - 1 ? length : capacity - 1;
    copy_short(value, first, kept);
    value[kept] = '\0';
    if (span != nullptr) *span = {offset_of(stream, first), length};
    stream.next = at + 1;
    return true;
}

// The untraced way through the bytes of the current chunk that text mode
// delivers as they are: runs are only looked through for their end, the
// bytes between them stepped, all in locals as in scan_chunk. Returns how
// many bytes it took.
std::size_t skim_chunk(TextReader& stream, Scan& scan) {
    if (stream.pushed_back != kEndOfStream) return 0;
    const unsigned char* const end = stream.end;
    const unsigned char* at = stream.next;
    Scan local = scan;
    while (local.state != ScanState::Done) {
        if (local.state == ScanState::Seeking) {
            at = run_end(at, end, local.key[0]);
        } else if (text_run_may_start(local)) {
            const unsigned char* stop = run_end(at, end, local.value_end);
            keep_text_run(local, at, stop, offset_of(stream, at), true);
            at = stop;
        }
        if (at == end || is_text_mode_special(*at)) break;
        step_at(local, *at, offset_of(stream, at));
        ++at;
    }
    scan = local;
    auto taken = static_cast<std::size_t>(at - stream.next);
    stream.next = at;
    return taken;
}

// The slow way, for what the runs leave: one byte through text_get (a CR,
// the 0x1A mark, a given-back byte, the chunk's end). Returns the byte, or
// kEndOfStream when the stream has ended.
int step_next(TextReader& stream, Scan& scan) {
    int c = text_get(stream);
    if (c != kEndOfStream) step_at(scan, static_cast<unsigned char>(c), text_position(stream) - 1);
    return c;
}

// step_next, with the byte's record through the trace writer's checks (a
// full buffer). False when the stream has ended.
bool scan_one(TextReader& stream, TextWriter& out, Scan& scan) {
    int c = step_next(stream, scan);
    if (c == kEndOfStream) return false;
    trace_byte(out, scan.state, static_cast<unsigned char>(c));
    return true;
}

Scan start_scan(const FieldPattern& pattern, char* value, std::size_t capacity) {
    const auto* key = reinterpret_cast<const unsigned char*>(pattern.key);
    bool byte_ends = pattern.terminator >= 0 && pattern.terminator <= 0xFF;
    return {key,
            pattern.terminator,
            pattern.mode,
            byte_ends ? static_cast<unsigned char>(pattern.terminator) : kCarriageReturn,
            0,
            key[0] == 0 ? ScanState::Prefix : ScanState::Seeking,
            ValueSink{value, capacity - 1, 0, 0, true},
            0};
}

// The span, when asked for, and the result of a scan that has stopped.
bool finish_scan(const Scan& scan, FieldSpan* span) {
    if (span != nullptr && (scan.state == ScanState::Value || scan.state == ScanState::Done)) {
        *span = {scan.value_start, scan.sink.seen};
    }

    // A value with no terminator may run to the end of the stream.
    return scan.state == ScanState::Done ||
           (scan.state == ScanState::Value && scan.terminator == kNoTerminator);
}

// The untraced scan of any field: through the chunk in skim_chunk, and
// through step_next for what text mode does not deliver as it is (a CR, the
// 0x1A mark, a given-back byte, the chunk's end). Kept out of
// scan_field_untraced_slowly, whose fast ways would otherwise pay for its
// set-up.
[[gnu::noinline]] bool scan_untraced(TextReader& stream, const FieldPattern& pattern, char* value,
                                     std::size_t capacity, FieldSpan* span) {
    Scan scan = start_scan(pattern, value, capacity);
    while (scan.state != ScanState::Done) {
        if (skim_chunk(stream, scan) == 0 && step_next(stream, scan) == kEndOfStream) break;
    }
    value[scan.sink.length] = '\0';
    return finish_scan(scan, span);
}

// scan_field_untraced out of line: inlined into scan_field, its way with a
// name would cost every traced scan the registers it needs.
[[gnu::noinline]] bool scan_discarded(TextReader& stream, const FieldPattern& pattern, char* value,
                                      std::size_t capacity, FieldSpan* span) {
    return scan_field_untraced(stream, pattern, value, capacity, span);
}

}  // namespace

bool scan_field_untraced_slowly(TextReader& stream, const FieldPattern& pattern, char* value,
                                std::size_t capacity, FieldSpan* span) {
    if (skim_keyed_field(stream, pattern, value, capacity, span)) return true;
    return scan_untraced(stream, pattern, value, capacity, span);
}

bool scan_field(TextReader& stream, const FieldPattern& pattern, char* value, std::size_t capacity,
                TextWriter& trace, FieldSpan* span) {
    // Nothing of a discarded trace is ever seen: none of it is formatted.
    if (trace.discard) return scan_discarded(stream, pattern, value, capacity, span);
    return scan_field_traced(stream, pattern, value, capacity, trace, span);
}

bool scan_field_traced(TextReader& stream, const FieldPattern& pattern, char* value,
                       std::size_t capacity, TextWriter& trace, FieldSpan* span) {
    if (is_plain_name_pattern(pattern) &&
        take_whole_name_traced(stream, static_cast<unsigned char>(pattern.terminator), value,
                               capacity, trace, span))
        return true;
    return scan_field_traced_slowly(stream, pattern, value, capacity, trace, span);
}

// With no Scan to set up: one plain run, one record and the value's line.
// step() gives each value byte a Value record and the terminator a Done one
// (the first byte is kept even if it is the terminator, hence "at least
// one"). The plain run costs a name less than one that takes control bytes.
bool take_whole_name_traced(TextReader& stream, unsigned char terminator, char* value,
                            std::size_t capacity, TextWriter& out, FieldSpan* span) {
    if (stream.pushed_back != kEndOfStream) return false;
    Span run = chunk_span(stream, out);
    const unsigned char* first = run.next;
    take_plain_run(run, ScanState::Value, terminator);
    if (run.next == first || run.next == run.stop || *run.next != terminator) return false;
    run.record = put_record(run.record, ScanState::Done, terminator);
    out.length = static_cast<std::size_t>(run.record - out.data);
    auto length = static_cast<std::size_t>(run.next - first);
    std::size_t kept = length < capacity - 1 ? length : capacity - 1;
    copy_short(value, first, kept);
    value[kept] = '\0';
    if (span != nullptr) *span = {offset_of(stream, first), length};
    stream.next = run.next + 1;
    trace_value(out, value, kept, true);
    return true;
}

// A keyed field at once where it can be, else through the chunk in
// scan_chunk and through scan_one for what text mode does not deliver as it
// is.
bool scan_field_traced_slowly(TextReader& stream, const FieldPattern& pattern, char* value,
                              std::size_t capacity, TextWriter& trace, FieldSpan* span) {
    Scan scan = start_scan(pattern, value, capacity);
    bool whole = take_keyed_field(stream, trace, scan, pattern);
    while (!whole && scan.state != ScanState::Done) {
        if (scan_chunk(stream, trace, scan) == 0 && !scan_one(stream, trace, scan)) break;
    }
    value[scan.sink.length] = '\0';
    trace_value(trace, scan.sink.data, scan.sink.length, scan.sink.plain);
    return finish_scan(scan, span);
}

bool read_int_field(TextReader& stream, const FieldPattern& pattern, std::int32_t& number,
                    TextWriter& trace, FieldSpan* span) {
    char buffer[kNumberBufferSize];
    if (!scan_field(stream, pattern, buffer, sizeof buffer, trace, span)) return false;
    number = parse_decimal(buffer);
    return true;
}

bool skip_int_field(TextReader& stream, const FieldPattern& pattern, TextWriter& trace) {
    // The buffer's size is the trace's: its value is cut there.
    char buffer[kNumberBufferSize];
    return scan_field(stream, pattern, buffer, sizeof buffer, trace);
}
