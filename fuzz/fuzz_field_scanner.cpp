// The field scanner over arbitrary bytes, with one of the files' patterns
// and a random value capacity. A second scan of the same bytes into a buffer
// that cannot fill is the reference: the capacity may only cut the value,
// never change the result, where the scan stops or its trace. Each trace
// must hold one record per byte the scan took from the stream, and the value.
// A third scan of the same bytes, untraced (a discarding writer), must keep
// what the traced one of the same capacity keeps and stop where it stops,
// with nothing formatted; so must a fourth, untraced too, of a stream whose
// first chunk ends partway, as a file's does, so that names, keys and
// numbers are split by the end of a chunk.
// The whole scan is also checked against the scanner's model
// (tests/support/scan_model.h), a plain byte-by-byte reading of the state
// machine that the unit tests use too, for its result, value, trace, stop
// and where the value began and how long it was (with the bytes past the
// capacity).
// scan_integer is checked against strtoll, an independent reading of the same
// "%i" rules, and wherever it is called against the byte model of the same
// support header, which reads one text_get at a time: the same result,
// number and stop.
//
// Input: pattern selector, capacity (2 bytes), flags, trace size (for a small
// trace, where records are dropped; also where the fourth stream's first
// chunk ends, as a share of the stream), then the stream.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tests/support/scan_model.h"
#include "textfiles/field_patterns.h"
#include "textfiles/field_scanner.h"
#include "textfiles/integer_text.h"

namespace {

constexpr std::size_t kPatternCount = sizeof kFieldPatterns / sizeof kFieldPatterns[0];
constexpr std::size_t kHeaderSize = 5;
constexpr std::size_t kMaxCapacity = 1100;
constexpr unsigned char kFlagIntegers = 0x01;    // a scan_integer after every scan_field
constexpr unsigned char kFlagSmallTrace = 0x02;  // a trace of the size in the header
constexpr std::size_t kTraceRecordSize = 7;      // "(s,b),", an LF byte as CR LF
constexpr std::size_t kTraceTailSize = 8 + 2;    // "PARSER: " and CR LF around the value
constexpr char kGuard = '\x5A';
constexpr std::int32_t kUntouched = 0x5A5A5A5A;
constexpr std::uint64_t kUnsetSpan = ~std::uint64_t{0};

TextWriter g_trace;
TextReader g_cut;    // the scan into the buffer of the chosen capacity
TextReader g_whole;  // the reference scan
TextReader g_quiet;  // the untraced scan
TextReader g_split;  // the untraced scan in two chunks
TextReader g_number;
TextReader g_model;  // scan_integer's byte model

bool is_c_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool same_position(const TextReader& a, const TextReader& b) {
    return a.next == b.next && a.pushed_back == b.pushed_back && a.at_end == b.at_end;
}

// Where two streams over the same stored bytes stand, whatever their chunks
// and whether the next byte is given back or still in the chunk.
bool same_place(const TextReader& a, const TextReader& b) {
    return text_position(a) == text_position(b) && a.at_end == b.at_end;
}

// A stream over the `size` bytes at `data` whose first chunk ends after
// `split` of them, as a file's does after its first read: the rest comes
// from the next read, into the reader's own chunk.
void open_split(TextReader& reader, const std::uint8_t* data, std::size_t size, std::size_t split) {
    text_reader_over_memory(reader, data, split);
    if (split < size)
        reader.file = fmemopen(const_cast<std::uint8_t*>(data + split), size - split, "rb");
}

// scan_integer on `stream`, a memory stream over `data`, checked against its
// byte model from the same place: the same result, number and stop.
bool scan_integer_as_model(TextReader& stream, const std::uint8_t* data, std::size_t size,
                           std::int32_t& number) {
    text_reader_over_memory(g_model, data, size);
    g_model.next = stream.next;
    g_model.pushed_back = stream.pushed_back;
    g_model.at_end = stream.at_end;
    std::int32_t model_number = number;
    bool found = scan_integer(stream, number);
    bool model_found = model_scan_integer(g_model, model_number);
    check(found == model_found && number == model_number && same_place(stream, g_model),
          "scan_integer differs from its byte model");
    return found;
}

bool same_span(const FieldSpan& a, const FieldSpan& b) {
    return a.start == b.start && a.length == b.length;
}

// The bytes a scan kept, NUL bytes included, and the NUL after them.
std::string kept_value(const char* value, std::size_t capacity, const FieldSpan& span) {
    std::uint64_t seen = span.length == kUnsetSpan ? 0 : span.length;
    return std::string(value, std::min<std::uint64_t>(seen, capacity - 1) + 1);
}

// A heap buffer of exactly `size` bytes, so that ASan sees any write past it.
struct TraceBuffer {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size;
};

TraceBuffer make_trace_buffer(std::size_t size) {
    return {std::unique_ptr<unsigned char[]>(new unsigned char[size]), size};
}

void start_trace(TraceBuffer& buffer) {
    text_writer_init(g_trace, buffer.data.get(), buffer.size, nullptr);
}

std::string traced() {
    return std::string(reinterpret_cast<const char*>(g_trace.data), g_trace.length);
}

// What a scan of g_cut took or may take, from where it started up to `to`:
// the byte given back before it, if any, then the stream's bytes as text
// mode delivers them. `position` was the stream's position then.
DeliveredBytes delivered_since(int pushed_back, std::uint64_t position, const std::uint8_t* data,
                               const unsigned char* from, const unsigned char* to) {
    DeliveredBytes out;
    if (pushed_back != kEndOfStream) {
        out.bytes.push_back(static_cast<char>(pushed_back));
        out.offsets.push_back(position);
    }
    deliver(out, from, static_cast<std::size_t>(to - from),
            static_cast<std::uint64_t>(from - data));
    return out;
}

// Checks one call's trace against the bytes it took and the value it
// returned; gives back the records, for the comparison of two scans.
std::string check_trace(const std::string& trace, const std::string& taken, const char* value) {
    std::size_t at = 0;
    for (char byte : taken) {
        std::string record = "(?,";
        if (byte == '\n') record.push_back('\r');
        record.push_back(byte);
        record += "),";
        check(trace.size() >= at + record.size(), "trace records missing");
        char state = trace[at + 1];
        check(state == '0' || state == '1' || state == '2' || state == '4',
              "trace record with no state");
        record[1] = state;
        check(trace.compare(at, record.size(), record) == 0, "trace record wrong");
        at += record.size();
    }
    check(trace.compare(at, std::string::npos, "PARSER: " + model_text_mode(value) + "\r\n") == 0,
          "trace does not end with the value");
    return trace.substr(0, at);
}

std::size_t bytes_left(TextReader& stream) {
    std::size_t n = 0;
    while (text_get(stream) != kEndOfStream)
        ++n;
    return n;
}

// The text is cut where the stream and strtoll would part: strtoll stops at
// a NUL, the stream drops CR and stops at 0x1A.
void check_scan_integer(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0;
         i < size && data[i] != 0 && data[i] != kCarriageReturn && data[i] != kEndOfFileMark; ++i)
        text.push_back(static_cast<char>(data[i]));

    text_reader_over_memory(g_number, text.data(), text.size());
    std::int32_t number = kUntouched;
    bool found = scan_integer(g_number, number);
    text_reader_over_memory(g_model, text.data(), text.size());
    std::int32_t model_number = kUntouched;
    check(model_scan_integer(g_model, model_number) == found && model_number == number &&
              same_place(g_model, g_number),
          "scan_integer differs from its byte model");

    char* stop = nullptr;
    long long expected = std::strtoll(text.c_str(), &stop, 0);
    auto used = static_cast<std::size_t>(stop - text.c_str());
    check(found == (used > 0), "scan_integer and strtoll disagree on whether there is a number");
    if (!found) {
        check(number == kUntouched, "scan_integer changed the number without finding one");
        return;
    }
    if (expected > INT32_MAX) expected = INT32_MAX;
    if (expected < INT32_MIN) expected = INT32_MIN;
    check(number == expected, "scan_integer's value differs from strtoll's");

    // Only "0x" with no hex digit after it parts: scan_integer takes the x too.
    std::size_t start = 0;
    while (start < text.size() && is_c_space(text[start]))
        ++start;
    if (start < text.size() && (text[start] == '-' || text[start] == '+')) ++start;
    if (used == start + 1 && text[start] == '0' && used < text.size() &&
        (text[used] == 'x' || text[used] == 'X'))
        ++used;
    check(text.size() - bytes_left(g_number) == used,
          "scan_integer gave back the wrong number of bytes");
}

struct ScanCase {
    const FieldPattern& pc;
    std::size_t capacity;
    bool with_integers;
    bool small_trace;
    std::size_t small_trace_size;
    std::size_t split_share;  // of 255: where g_split's first chunk ends
};

void check_scans(const ScanCase& sc, const std::uint8_t* data, std::size_t size) {
    const FieldPattern& pc = sc.pc;
    std::size_t capacity = sc.capacity;
    // The guard byte is poisoned: ASan reports a write to it where it happens,
    // and the guard's value still shows it in a build without ASan.
    std::unique_ptr<char[]> cut(new char[capacity + 1]);
    cut[capacity] = kGuard;
    ASAN_POISON_MEMORY_REGION(&cut[capacity], 1);
    std::unique_ptr<char[]> quiet(new char[capacity]);
    std::unique_ptr<char[]> split(new char[capacity]);
    unsigned char scratch[16];
    TextWriter no_trace;
    text_writer_init_discard(no_trace, scratch, sizeof scratch);
    // No value is longer than the input.
    std::vector<char> whole(size + 1);

    // Either one small trace shared by all scans, where records get dropped,
    // or a trace per call with room for all of it: a byte of the input takes
    // at most 7 bytes as a record and 2 in the value (an LF as CR LF).
    bool checked_trace = !sc.small_trace;
    std::size_t trace_size =
        checked_trace ? size * (kTraceRecordSize + 2) + kTraceTailSize : sc.small_trace_size;
    TraceBuffer cut_trace = make_trace_buffer(trace_size);
    TraceBuffer whole_trace = make_trace_buffer(trace_size);
    if (!checked_trace) start_trace(cut_trace);

    text_reader_over_memory(g_cut, data, size);
    text_reader_over_memory(g_whole, data, size);
    text_reader_over_memory(g_quiet, data, size);
    open_split(g_split, data, size, size * sc.split_share / 255);
    for (;;) {
        const unsigned char* from = g_cut.next;
        int pushed_back = g_cut.pushed_back;
        std::uint64_t position = text_position(g_cut);
        if (checked_trace) start_trace(cut_trace);
        FieldSpan cut_span = {kUnsetSpan, kUnsetSpan};
        bool cut_ok = scan_field(g_cut, pc, cut.get(), capacity, g_trace, &cut_span);
        std::string cut_traced = traced();
        if (checked_trace) start_trace(whole_trace);
        FieldSpan span = {kUnsetSpan, kUnsetSpan};
        bool whole_ok = scan_field(g_whole, pc, whole.data(), whole.size(), g_trace, &span);
        check(cut_ok == whole_ok, "the capacity changed scan_field's result");
        check(same_span(cut_span, span), "the capacity changed the value's span");
        check(same_position(g_cut, g_whole), "the capacity changed where scan_field stopped");
        check(std::memchr(cut.get(), '\0', capacity) != nullptr,
              "value not terminated in capacity");
        FieldSpan quiet_span = {kUnsetSpan, kUnsetSpan};
        bool quiet_ok = scan_field(g_quiet, pc, quiet.get(), capacity, no_trace, &quiet_span);
        check(quiet_ok == cut_ok, "the untraced scan's result differs");
        check(same_span(quiet_span, cut_span), "the untraced scan's span differs");
        check(same_position(g_quiet, g_cut), "the untraced scan stopped elsewhere");
        check(kept_value(quiet.get(), capacity, quiet_span) ==
                  kept_value(cut.get(), capacity, cut_span),
              "the untraced scan kept another value");
        FieldSpan split_span = {kUnsetSpan, kUnsetSpan};
        bool split_ok = scan_field(g_split, pc, split.get(), capacity, no_trace, &split_span);
        check(split_ok == cut_ok && same_span(split_span, cut_span) && same_place(g_split, g_cut) &&
                  kept_value(split.get(), capacity, split_span) ==
                      kept_value(cut.get(), capacity, cut_span),
              "the untraced scan in two chunks differs");
        check(no_trace.length == 0, "the untraced scan formatted a trace");
        std::size_t cut_length = std::strlen(cut.get());
        std::size_t whole_length = std::strlen(whole.data());
        check(cut_length == std::min(whole_length, capacity - 1) &&
                  std::memcmp(cut.get(), whole.data(), cut_length) == 0,
              "the kept value is not the start of the whole value");
        if (checked_trace) {
            ModelScan expected = model_scan(
                delivered_since(pushed_back, position, data, from, g_cut.end), 0, pc, whole.size());
            check(whole_ok == expected.found, "scan_field's result differs from the model");
            check(traced() == expected.trace, "scan_field's trace differs from the model");
            check(std::string(whole.data()) == expected.value.c_str(),
                  "scan_field's value differs from the model");
            std::string taken =
                delivered_since(pushed_back, position, data, from, g_cut.next).bytes;
            check(taken.size() == expected.taken, "scan_field stopped elsewhere than the model");
            FieldSpan unset = {kUnsetSpan, kUnsetSpan};
            check(same_span(span, expected.has_span ? expected.span : unset),
                  "scan_field's span differs from the model");
            check(check_trace(cut_traced, taken, cut.get()) ==
                      check_trace(traced(), taken, whole.data()),
                  "the capacity changed the trace");
        }

        if (sc.with_integers) {
            std::int32_t cut_number = kUntouched;
            std::int32_t whole_number = kUntouched;
            std::int32_t quiet_number = kUntouched;
            std::int32_t split_number = kUntouched;
            bool cut_found = scan_integer(g_cut, cut_number);
            bool whole_found = scan_integer_as_model(g_whole, data, size, whole_number);
            bool quiet_found = scan_integer(g_quiet, quiet_number);
            bool split_found = scan_integer(g_split, split_number);
            check(cut_found == whole_found && cut_number == whole_number &&
                      same_position(g_cut, g_whole),
                  "scan_integer differs over the same stream");
            check(quiet_found == cut_found && quiet_number == cut_number &&
                      same_position(g_quiet, g_cut),
                  "scan_integer differs after the untraced scan");
            check(split_found == cut_found && split_number == cut_number &&
                      same_place(g_split, g_cut),
                  "scan_integer differs in two chunks");
        }

        int c = text_get(g_cut);
        check(c == text_get(g_whole) && c == text_get(g_quiet) && c == text_get(g_split),
              "the streams parted");
        if (c == kEndOfStream) break;
        text_unget(g_cut, c);
        text_unget(g_whole, c);
        text_unget(g_quiet, c);
        text_unget(g_split, c);
    }

    text_reader_close(g_split);
    ASAN_UNPOISON_MEMORY_REGION(&cut[capacity], 1);
    check(cut[capacity] == kGuard, "scan_field wrote past the value's capacity");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) return 0;
    const FieldPattern& pc = kFieldPatterns[data[0] % kPatternCount];
    std::size_t capacity = 1 + (data[1] | static_cast<std::size_t>(data[2]) << 8) % kMaxCapacity;
    ScanCase sc = {
        pc,      capacity, (data[3] & kFlagIntegers) != 0, (data[3] & kFlagSmallTrace) != 0,
        data[4], data[4]};
    check_scans(sc, data + kHeaderSize, size - kHeaderSize);
    check_scan_integer(data + kHeaderSize, size - kHeaderSize);
    return 0;
}
