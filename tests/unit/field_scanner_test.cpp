#include "textfiles/field_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/support/scan_model.h"
#include "textfiles/trace_runs.h"

namespace {

// The wildcard, for building patterns and inputs.
const std::string kW = "\xC7";

// A trace that is thrown away, which the scanner formats nothing for: every
// scan through it must give and leave what the traced scan does.
class NoTrace {
   public:
    NoTrace() { text_writer_init_discard(writer_, scratch_, sizeof scratch_); }
    TextWriter& writer() { return writer_; }
    // Nothing was formatted, not even into the scratch.
    bool untouched() const { return writer_.length == 0 && !writer_.failed; }

   private:
    unsigned char scratch_[64];
    TextWriter writer_;
};

struct ScanCase {
    const char* name;
    std::string input;
    std::string pattern;
    ScanMode mode;
    bool found;
    std::string value;       // the kept bytes up to the buffer's NUL
    std::string rest;        // what the stream still delivers afterwards
    std::string trace = "";  // checked when not empty
    std::size_t capacity = 256;
};

const std::vector<ScanCase> kScanCases = {
    {"count_then_next_key", "NUMCATESTR=12&REST0=...", "NUMCATESTR=" + kW + "&", ScanMode::Numeric,
     true, "12", "REST0=...",
     "(1,N),(1,U),(1,M),(1,C),(1,A),(1,T),(1,E),(1,S),(1,T),(1,R),(1,=),(2,1),(2,2),(4,&),"
     "PARSER: 12\r\n"},
    {"negative_number_whole", "NUMCATESTR=-12&", "NUMCATESTR=" + kW + "&", ScanMode::Numeric, true,
     "-12", ""},
    {"first_byte_taken_then_minus_ends", "NUMCATESTR==-12&", "NUMCATESTR=" + kW + "&",
     ScanMode::Numeric, true, "=", "12&",
     "(1,N),(1,U),(1,M),(1,C),(1,A),(1,T),(1,E),(1,S),(1,T),(1,R),(1,=),(2,=),(4,-),"
     "PARSER: =\r\n"},
    {"terminator_as_first_byte", "NUMCATESTR=&5&", "NUMCATESTR=" + kW + "&", ScanMode::Numeric,
     true, "&5", ""},
    {"empty_text_value_runs_on", "__ultimoGanador=&__tipoJuego=x&", "__ultimoGanador=" + kW + "&",
     ScanMode::Text, true, "&__tipoJuego=x", ""},
    {"repeated_first_byte_hides_key", "NNUMCATESTR=3&", "NUMCATESTR=" + kW + "&", ScanMode::Numeric,
     false, "", "",
     "(1,N),(0,N),(0,U),(0,M),(0,C),(0,A),(0,T),(0,E),(0,S),(0,T),(0,R),(0,=),(0,3),(0,&),"
     "PARSER: \r\n"},
    {"stray_r_hides_key", "&RREST0=A$b~1&", "REST" + kW, ScanMode::Numeric, false, "", ""},
    {"stray_r_apart_is_fine", "&xRxREST0=A$b~1&", "REST" + kW, ScanMode::Numeric, true, "0",
     "A$b~1&"},
    {"skips_text_and_false_starts", "xxNUMCAT&NUMCATESTR=7&z", "NUMCATESTR=" + kW + "&",
     ScanMode::Numeric, true, "7", "z"},
    {"leading_wildcard_takes_terminator", "$Luis~1", kW + "$", ScanMode::Text, false, "$Luis~1", "",
     "(2,$),(2,L),(2,u),(2,i),(2,s),(2,~),(2,1),PARSER: $Luis~1\r\n"},
    {"text_keeps_nul", bytes("ab\0cd$x"), kW + "$", ScanMode::Text, true, "ab", "x",
     bytes("(2,a),(2,b),(2,\0),(2,c),(2,d),(4,$),PARSER: ab\r\n")},
    {"numeric_nul_ends_value", bytes("REST0\0x"), "REST" + kW, ScanMode::Numeric, true, "0", "x",
     bytes("(1,R),(1,E),(1,S),(1,T),(2,0),(4,\0),PARSER: 0\r\n")},
    {"line_feed_traced_as_crlf", "a\nb~", kW + "~", ScanMode::Text, true, "a\nb", "",
     "(2,a),(2,\r\n),(2,b),(4,~),PARSER: a\r\nb\r\n"},
    {"open_value_ends_at_eof", "__ultimaPuntuacion=340", "__ultimaPuntuacion=" + kW,
     ScanMode::Numeric, true, "340", ""},
    {"eof_right_after_prefix", "__ultimaPuntuacion=", "__ultimaPuntuacion=" + kW, ScanMode::Numeric,
     false, "", ""},
    {"eof_before_terminator", "NUMCATESTR=12", "NUMCATESTR=" + kW + "&", ScanMode::Numeric, false,
     "12", ""},
    {"eof_before_text_terminator", "__categoriaJuego=Nivel 1", "__categoriaJuego=" + kW + "&",
     ScanMode::Text, false, "Nivel 1", ""},
    {"space_ends_numeric", "NUMCATESTR=12 5&", "NUMCATESTR=" + kW + "&", ScanMode::Numeric, true,
     "12", "5&"},
    {"high_byte_ends_numeric", "REST1\xE9=", "REST" + kW, ScanMode::Numeric, true, "1", "="},
    {"wildcard_byte_is_data",
     "REST\xC7"
     "9=x",
     "REST" + kW, ScanMode::Numeric, true,
     "\xC7"
     "9",
     "x"},
    {"cr_is_not_seen", "NUMCATESTR=1\r2&", "NUMCATESTR=" + kW + "&", ScanMode::Numeric, true, "12",
     ""},
    {"empty_stream", "", "NUMCATESTR=" + kW + "&", ScanMode::Numeric, false, "", "",
     "PARSER: \r\n"},
    {"long_value_cut_scan_goes_on", "abcdefg$rest", kW + "$", ScanMode::Text, true, "abc", "rest",
     "(2,a),(2,b),(2,c),(2,d),(2,e),(2,f),(2,g),(4,$),PARSER: abc\r\n", 4},
    {"capacity_one_keeps_nothing", "abc$r", kW + "$", ScanMode::Text, true, "", "r", "", 1},
    {"long_numeric_cut", "REST12345=x", "REST" + kW, ScanMode::Numeric, true, "12", "x", "", 3},
    {"long_value_cut_still_fails_at_eof", "abcdef", kW + "$", ScanMode::Text, false, "ab", "", "",
     3},
    // A terminator that text mode never delivers: a CR is dropped, 0x1A ends
    // the stream.
    {"cr_terminator_never_ends", "ab\rcd\r", kW + "\r", ScanMode::Text, false, "abcd", ""},
    {"eof_mark_terminator_ends_stream",
     "ab\x1A"
     "cd",
     kW + "\x1A", ScanMode::Text, false, "ab", ""},
    {"line_feed_terminator", "ab\ncd", kW + "\n", ScanMode::Text, true, "ab", "cd"},
    {"cr_in_key_never_matches", "K\r=5&", "K\r=" + kW + "&", ScanMode::Numeric, false, "", ""},
};

TEST(ScanField, Cases) {
    for (const ScanCase& c : kScanCases) {
        for (bool traced : {true, false}) {
            std::string name = std::string(c.name) + (traced ? "" : " untraced");
            TraceCapture trace;
            NoTrace quiet;
            StringStream stream(c.input);
            std::vector<char> buffer(c.capacity + 8, '#');
            bool found = scan_field(stream.reader(), PatternOf(c.pattern, c.mode), buffer.data(),
                                    c.capacity, traced ? trace.writer() : quiet.writer());
            EXPECT_EQ(found, c.found) << name;
            EXPECT_EQ(std::string(buffer.data()), c.value) << name;
            EXPECT_EQ(buffer[c.capacity], '#') << name << ": wrote past the buffer";
            if (traced && !c.trace.empty()) {
                EXPECT_EQ(trace.text(), c.trace) << name;
            }
            EXPECT_TRUE(quiet.untouched()) << name;
            EXPECT_EQ(stream.rest(), c.rest) << name;
        }
    }
}

TEST(ScanField, FailedScanKeepsCollectedBytesWithNul) {
    TraceCapture trace;
    StringStream stream(bytes("x\0yz"));
    char buffer[16];
    EXPECT_FALSE(scan_field(stream.reader(), PatternOf(kW + "$", ScanMode::Text), buffer,
                            sizeof buffer, trace.writer()));
    EXPECT_EQ(std::string(buffer, 5), bytes("x\0yz\0"));
}

TEST(ScanField, CallsFollowEachOtherInFileOrder) {
    TraceCapture trace;
    StringStream stream("NUMCATESTR=1&REST0=Facil$Luis~120&");
    TextReader& r = stream.reader();
    std::int32_t number = 0;
    char text[64];
    ASSERT_TRUE(read_int_field(r, kStandardCountPattern, number, trace.writer()));
    EXPECT_EQ(number, 1);
    ASSERT_TRUE(read_int_field(r, kStandardIndexPattern, number, trace.writer()));
    EXPECT_EQ(number, 0);
    ASSERT_TRUE(read_text_field(r, kCategoryNamePattern, text, sizeof text, trace.writer()));
    EXPECT_STREQ(text, "Facil");
    ASSERT_TRUE(read_text_field(r, kPlayerNamePattern, text, sizeof text, trace.writer()));
    EXPECT_STREQ(text, "Luis");
    EXPECT_EQ(stream.rest(), "120&");
}

#ifdef __linux__
TEST(ScanField, ReadErrorEndsScanAndIsRemembered) {
    TraceCapture trace;
    auto reader = std::make_unique<TextReader>();
    ASSERT_TRUE(text_reader_open(*reader, kUnreadableFile));
    char buffer[16];
    EXPECT_FALSE(scan_field(*reader, kStandardIndexPattern, buffer, sizeof buffer, trace.writer()));
    EXPECT_TRUE(text_reader_failed(*reader));
    EXPECT_EQ(trace.text(), "PARSER: \r\n");
    text_reader_close(*reader);
}
#endif

TEST(ReadIntField, ConvertsByAtoiRules) {
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"12", 12},
        {"-15", -15},
        {"+7", 7},
        {" 12", 12},  // only the first byte can be white space
        {"abc", 0},
        {"12x4", 12},
        {"=", 0},
        {"-", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"999999999999999999999999999999", INT32_MAX},
        {"-999999999999999999999999999999", INT32_MIN},
        {std::string(300, '9'), INT32_MAX},  // longer than the number buffer
        {"0000000000000000000000000000042", 42},
    };
    for (const auto& [text, expected] : cases) {
        TraceCapture trace;
        StringStream stream("__ultimaPuntuacion=" + text + "&");
        std::int32_t number = 5;
        EXPECT_TRUE(read_int_field(stream.reader(), kLastScorePattern, number, trace.writer()))
            << text;
        EXPECT_EQ(number, expected) << text;
    }
}

TEST(ReadIntField, FailureLeavesNumberUntouched) {
    TraceCapture trace;
    StringStream stream("NUMCATESTR=12");
    std::int32_t number = 77;
    EXPECT_FALSE(read_int_field(stream.reader(), kStandardCountPattern, number, trace.writer()));
    EXPECT_EQ(number, 77);
}

// One scan_field call and everything it leaves.
struct Scanned {
    bool found;
    std::string value;
    std::string rest;
    FieldSpan span;
};

const FieldSpan kUnsetSpan = {~0ULL, ~0ULL};

Scanned scan(TextReader& reader, const FieldPattern& pattern, std::size_t capacity,
             TextWriter& trace) {
    std::vector<char> buffer(capacity, '#');
    FieldSpan span = kUnsetSpan;
    bool found = scan_field(reader, pattern, buffer.data(), capacity, trace, &span);
    // The span tells how much was kept, NUL bytes included.
    std::uint64_t length = span.length == kUnsetSpan.length ? 0 : span.length;
    auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(length, capacity - 1));
    std::string value(buffer.data(), kept);
    EXPECT_EQ(buffer[kept], '\0');
    std::string rest;
    for (int c = text_get(reader); c != kEndOfStream; c = text_get(reader))
        rest.push_back(static_cast<char>(c));
    return {found, value, rest, span};
}

// Against the model's scan of `in` from its first byte; `trace` is what
// the scan traced, or null for an untraced one.
void expect_as_byte_model(const std::string& name, const Scanned& got, const std::string* trace,
                          const DeliveredBytes& in, const ModelScan& want) {
    EXPECT_EQ(got.found, want.found) << name;
    EXPECT_EQ(got.value, want.value) << name;
    if (trace != nullptr) {
        EXPECT_EQ(*trace, want.trace) << name;
    }
    EXPECT_EQ(got.rest, in.bytes.substr(want.taken)) << name;
    if (want.has_span) {
        EXPECT_EQ(got.span.start, want.span.start) << name;
        EXPECT_EQ(got.span.length, want.span.length) << name;
    } else {
        EXPECT_EQ(got.span.start, kUnsetSpan.start) << name;
    }
}

// The fields of the two files and a few more: with and without a key, Text
// and Numeric, with and without a terminator.
struct ShapeCase {
    const char* name;
    std::string pattern;
    ScanMode mode;
    std::string head;  // before the byte under test
    std::string tail;  // after it
};

const std::vector<ShapeCase> kShapes = {
    {"name", kW + "$", ScanMode::Text, "", "$rest"},
    {"keyed_text", "__ultimoGanador=" + kW + "&", ScanMode::Text, "xx&__ultimoGanador=", "&t"},
    {"open_text", "K=" + kW, ScanMode::Text, "K=", "&t"},
    {"seeking", "REST" + kW, ScanMode::Numeric, "", "REST12=x"},
    {"keyed_number", "NUMCATESTR=" + kW + "&", ScanMode::Numeric, "NUMCATESTR=", "9&x"},
    {"keyed_text_at_once", "__ultimoGanador=" + kW + "&", ScanMode::Text, "__ultimoGanador=", "&t"},
    {"index_at_once", "REST" + kW, ScanMode::Numeric, "REST", "=x"},
};

// Bytes a run must stop at or must pass: the text-mode bytes, LF and NUL,
// the neighbours of 0x1A, the files' own separators and a high byte.
const std::string kProbeBytes = bytes("\r\n\0\x1A\x19\x1B\t $~&=R_\x7F\xC7\xFF");

// "0,10,1" for the bytes 0, 10 and 1, to name a case.
std::string byte_list(const std::string& text) {
    std::string out;
    for (char c : text)
        out += (out.empty() ? "" : ",") + std::to_string(static_cast<unsigned char>(c));
    return out;
}

// Each probe byte at every position of a stretch of 48 bytes of filler, in
// every shape, traced and untraced: the runs take 16 bytes at a time, and
// an untraced name its first 48 at once, so a stop must be found wherever it
// falls in a block. The filler is the shape's own, or control bytes that a
// run takes, whole blocks and mixed: NUL (a zero-filled file), LF (a record
// a byte longer) and others. A value of 256 bytes holds all that a scan
// keeps here and one of 9 cuts it; 48 bytes are the least room that an
// untraced name is copied into as it is found, and 47 too little for that.
TEST(ScanField, AgreesWithByteModelWherever) {
    for (const ShapeCase& shape : kShapes) {
        PatternOf pattern(shape.pattern, shape.mode);
        std::string own = shape.mode == ScanMode::Numeric ? "7" : "v";
        for (const std::string& filler : {own, bytes("\0"), bytes("\n"), bytes("\0\n\x01\n")}) {
            for (char probe : kProbeBytes) {
                for (std::size_t at = 0; at < 48; ++at) {
                    for (std::size_t capacity : {256u, 48u, 47u, 9u}) {
                        std::string input = shape.head;
                        for (std::size_t i = 0; i < 48; ++i)
                            input += i == at ? probe : filler[i % filler.size()];
                        input += shape.tail;
                        std::string name =
                            std::string(shape.name) + " filler " + byte_list(filler) + " probe " +
                            std::to_string(static_cast<unsigned char>(probe)) + " at " +
                            std::to_string(at) + " capacity " + std::to_string(capacity);
                        DeliveredBytes in = delivered(input);
                        ModelScan want = model_scan(in, 0, pattern, capacity);
                        TraceCapture trace(4096);
                        StringStream stream(input);
                        Scanned got = scan(stream.reader(), pattern, capacity, trace.writer());
                        std::string traced = trace.text();
                        expect_as_byte_model(name, got, &traced, in, want);
                        NoTrace quiet;
                        StringStream again(input);
                        got = scan(again.reader(), pattern, capacity, quiet.writer());
                        expect_as_byte_model(name + " untraced", got, nullptr, in, want);
                        EXPECT_TRUE(quiet.untouched()) << name;
                    }
                }
            }
        }
    }
}

std::string read_whole(std::FILE* f) {
    std::string out;
    std::rewind(f);
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        out.push_back(static_cast<char>(c));
    return out;
}

// How a file is read field by field.
struct FileFields {
    std::string path;
    DeliveredBytes in;  // what the file delivers
    std::vector<const PatternOf*> fields;
    std::size_t capacity;  // of each value
    int after;             // the byte the stream delivers after the last field
};

// Reads `file` through `trace`, each call checked against the model. Returns
// the trace the model gives for all the calls.
std::string expect_file_as_byte_model(const FileFields& file, TextWriter& trace,
                                      const std::string& label) {
    const DeliveredBytes& in = file.in;
    auto reader = std::make_unique<TextReader>();
    EXPECT_TRUE(text_reader_open(*reader, file.path.c_str())) << label;
    std::string want_trace;
    std::size_t from = 0;
    for (const PatternOf* pattern : file.fields) {
        const FieldPattern& fp = *pattern;
        std::string name_of = label + " key " + fp.key + " at " + std::to_string(in.offsets[from]);
        ModelScan want = model_scan(in, from, fp, file.capacity);
        std::vector<char> value(file.capacity);
        FieldSpan span = kUnsetSpan;
        bool found = scan_field(*reader, fp, value.data(), value.size(), trace, &span);
        EXPECT_EQ(found, want.found) << name_of;
        EXPECT_EQ(std::string(value.data(), want.value.size()), want.value) << name_of;
        EXPECT_EQ(text_reader_failed(*reader), false) << name_of;
        EXPECT_TRUE(want.has_span) << name_of;
        EXPECT_EQ(span.start, want.span.start) << name_of;
        EXPECT_EQ(span.length, want.span.length) << name_of;
        want_trace += want.trace;
        from += want.taken;
    }
    EXPECT_EQ(text_get(*reader), file.after) << label;
    text_reader_close(*reader);
    return want_trace;
}

// Values and filler across the file's chunk boundaries, with a CR just
// before one of them, read untraced and through trace buffers from one
// record's room to more than the whole trace: a run stops where the chunk
// ends and where the trace buffer fills, and a file trace flushes without
// losing a byte. Both keys are cut by a chunk's end, the last one after its
// first byte; it is sought through most of a chunk of NUL bytes and LFs,
// which end in a run of LFs up to the key, and its value holds both.
TEST(ScanField, AgreesWithByteModelAcrossChunksAndFullTraces) {
    std::string zeros(kReadChunkSize - 7, '\0');
    for (std::size_t i = 0; i < zeros.size(); i += 37)
        zeros[i] = '\n';
    zeros.replace(zeros.size() - 300, 300, 300, '\n');
    std::string input = "x" + std::string(kReadChunkSize - 21, 'v') + "$" + std::string(40, 'w') +
                        "\r" + std::string(kReadChunkSize, 'u') + "$" +
                        std::string(kReadChunkSize - 27, 'y') + "$\nKEY=abc$" + zeros +
                        bytes("KEY=d\0e\nf$z");
    ASSERT_EQ(input.compare(3 * kReadChunkSize - 2, 4, "KEY="), 0);
    ASSERT_EQ(input.compare(4 * kReadChunkSize - 1, 4, "KEY="), 0);
    PatternOf name(kW + "$", ScanMode::Text);
    PatternOf keyed("KEY=" + kW + "$", ScanMode::Text);
    FileFields file = {write_test_file("input", input),
                       delivered(input),
                       {&name, &name, &name, &keyed, &keyed},
                       256,
                       'z'};
    NoTrace quiet;
    expect_file_as_byte_model(file, quiet.writer(), "untraced");
    EXPECT_TRUE(quiet.untouched());
    // 112 bytes is the least room for a block of 16 records.
    for (std::size_t buffer_size : {7u, 8u, 111u, 112u, 113u, 1000u, 65536u, 1u << 20}) {
        ScratchFile scratch("trace");
        std::FILE* out = scratch.get();
        ASSERT_NE(out, nullptr);
        std::vector<unsigned char> buffer(buffer_size);
        TextWriter trace;
        text_writer_init(trace, buffer.data(), buffer.size(), out);
        std::string label = "buffer " + std::to_string(buffer_size);
        std::string want_trace = expect_file_as_byte_model(file, trace, label);
        EXPECT_TRUE(text_writer_flush(trace));
        EXPECT_EQ(read_whole(out), want_trace) << label;
    }
    std::remove(file.path.c_str());
}

// Two names in a row, the first ending at every place from well before the
// end of the file's first chunk to just past it, so that each name's
// terminator, and its last byte, falls on either side of the boundary: a
// name taken whole must end inside the chunk, or be left to the byte-by-byte
// way, with the same trace and value.
TEST(ScanField, NamesEndingAroundTheChunkBoundary) {
    PatternOf name(kW + "~", ScanMode::Text);
    for (std::size_t first = kReadChunkSize - 24; first <= kReadChunkSize + 1; ++first) {
        std::string input = std::string(first, 'a') + "~" + std::string(20, 'b') + "~-5$";
        FileFields file = {
            write_test_file("input", input), delivered(input), {&name, &name}, 64, '-'};
        std::string label = "first " + std::to_string(first);
        TraceCapture trace(8u << 20);
        std::string want_trace = expect_file_as_byte_model(file, trace.writer(), label);
        EXPECT_EQ(trace.text(), want_trace) << label;
        NoTrace quiet;
        expect_file_as_byte_model(file, quiet.writer(), label + " untraced");
        EXPECT_TRUE(quiet.untouched()) << label;
        std::remove(file.path.c_str());
    }
}

// A name whose terminator stands just where the trace buffer's room for
// records ends: its record must wait for the flush, never go past the
// buffer, whose bytes after its capacity are watched.
TEST(ScanField, NameEndingWhereTheTraceRoomEnds) {
    PatternOf name(kW + "~", ScanMode::Text);
    for (std::size_t capacity = kTraceRecordMax; capacity <= 8 * kTraceRecordMax; ++capacity) {
        std::string input = std::string(capacity / kTraceRecordMax, 'a') + "~tail";
        ModelScan want = model_scan(delivered(input), 0, name, 64);
        ScratchFile scratch("trace");
        std::FILE* out = scratch.get();
        ASSERT_NE(out, nullptr);
        std::vector<unsigned char> buffer(capacity + 16, '#');
        TextWriter trace;
        text_writer_init(trace, buffer.data(), capacity, out);
        StringStream stream(input);
        std::vector<char> value(64);
        EXPECT_TRUE(scan_field(stream.reader(), name, value.data(), value.size(), trace))
            << capacity;
        EXPECT_TRUE(text_writer_flush(trace));
        EXPECT_EQ(read_whole(out), want.trace) << capacity;
        EXPECT_EQ(std::string(buffer.begin() + static_cast<long>(capacity), buffer.end()),
                  std::string(16, '#'))
            << capacity;
        EXPECT_EQ(stream.rest(), "tail") << capacity;
    }
}

// The unit tests run twice, once as built for the processor and once with
// the portable path forced: each must test the path it names. The 32-bit
// Windows build is compiled for SSE2 by its toolchain.
TEST(ScanField, RunsTakeThePathTheBuildAsksFor) {
#if (defined(__x86_64__) || defined(_M_X64) || (defined(_WIN32) && defined(__i386__)) || \
     defined(__SSE2__)) &&                                                               \
    !defined(RANKING_PORTABLE_SCAN)
    EXPECT_TRUE(kRunsUseSse2);
#else
    EXPECT_FALSE(kRunsUseSse2);
#endif
}

}  // namespace
