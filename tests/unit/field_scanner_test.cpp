#include "textfiles/field_scanner.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The wildcard, for building patterns and inputs.
const std::string kW = "\xC7";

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
};

TEST(ScanField, Cases) {
    for (const ScanCase& c : kScanCases) {
        TraceCapture trace;
        StringStream stream(c.input);
        std::vector<char> buffer(c.capacity + 8, '#');
        bool found = scan_field(stream.reader(), PatternOf(c.pattern, c.mode), buffer.data(),
                                c.capacity, trace.writer());
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(std::string(buffer.data()), c.value) << c.name;
        EXPECT_EQ(buffer[c.capacity], '#') << c.name << ": wrote past the buffer";
        if (!c.trace.empty()) {
            EXPECT_EQ(trace.text(), c.trace) << c.name;
        }
        EXPECT_EQ(stream.rest(), c.rest) << c.name;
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

}  // namespace
