#include "textfiles/field_scanner.h"

#include <cstring>

#include "platform/trace_output.h"
#include "textfiles/integer_text.h"

namespace {

constexpr std::size_t kNumberBufferSize = 256;

bool is_ascii_alnum(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "(state,byte)," for one examined byte; the byte goes out raw, NUL included.
void trace_byte(ScanState state, int c) {
    TextWriter& out = trace_writer();
    if (!text_writer_reserve(out, 7)) return;
    unsigned char* p = out.data + out.length;
    *p++ = '(';
    *p++ = static_cast<unsigned char>('0' + state);
    *p++ = ',';
    if (c == kLineFeed) *p++ = kCarriageReturn;
    *p++ = static_cast<unsigned char>(c);
    *p++ = ')';
    *p++ = ',';
    out.length = static_cast<std::size_t>(p - out.data);
}

void trace_value(const char* value) {
    TextWriter& out = trace_writer();
    text_put_string(out, "PARSER: ");
    text_put_string(out, value);
    text_put(out, kLineFeed);
}

bool ends_in_wildcard(const unsigned char* pattern) {
    std::size_t n = std::strlen(reinterpret_cast<const char*>(pattern));
    return n > 0 && pattern[n - 1] == static_cast<unsigned char>(kWildcard);
}

// Collects value bytes into a bounded buffer; bytes past its room are counted
// as seen but not kept.
struct ValueSink {
    char* data;
    std::size_t room;  // capacity - 1
    std::size_t length;
};

void keep(ValueSink& sink, int c) {
    if (sink.length < sink.room) sink.data[sink.length++] = static_cast<char>(c);
}

// One step of the state machine for byte `c`; `p` indexes the pattern.
ScanState step(ScanState state, const unsigned char* pattern, std::size_t& p, int c, ScanMode mode,
               ValueSink& sink) {
    switch (state) {
        case Seeking:
            if (c == pattern[p]) {
                ++p;
                return Prefix;
            }
            return Seeking;
        case Prefix:
            if (pattern[p] == static_cast<unsigned char>(kWildcard)) {
                // The value's first byte is taken whatever it is.
                ++p;
                keep(sink, c);
                return Value;
            }
            if (c != pattern[p]) {
                // No retry of `c` as a new start: a repeated first byte hides the key.
                p = 0;
                return Seeking;
            }
            ++p;
            return Prefix;
        case Value:
            if (mode == ScanMode::Numeric && !is_ascii_alnum(c)) return Done;
            if (c == pattern[p]) {
                ++p;
                return Done;
            }
            keep(sink, c);
            return Value;
        case Done:
            break;
    }
    return Done;
}

}  // namespace

bool scan_field(TextReader& stream, const char* pattern, char* value, std::size_t capacity,
                ScanMode mode) {
    const auto* pat = reinterpret_cast<const unsigned char*>(pattern);
    ValueSink sink = {value, capacity - 1, 0};
    std::size_t p = 0;
    ScanState state = pat[0] == static_cast<unsigned char>(kWildcard) ? Prefix : Seeking;

    int c = text_get(stream);
    while (c != kEndOfStream && state != Done) {
        state = step(state, pat, p, c, mode, sink);
        trace_byte(state, c);
        if (state != Done) c = text_get(stream);
    }
    value[sink.length] = '\0';
    trace_value(value);

    // A value with no terminator may run to the end of the stream.
    return state == Done || (state == Value && ends_in_wildcard(pat));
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
