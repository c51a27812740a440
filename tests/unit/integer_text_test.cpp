#include "textfiles/integer_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

TEST(ParseDecimal, AtoiRules) {
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+42", 42},
        {" \t\n\v\f\r5", 5},
        {"5 6", 5},
        {"", 0},
        {"x5", 0},
        {"- 5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"007", 7},
        {"0x1F", 0},
        {"\xA0"
         "5",
         0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"18446744073709551617", INT32_MAX},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_decimal(text), expected) << text;
}

struct ScanCase {
    std::string input;
    bool found;
    std::int32_t number;
    std::string rest;
};

TEST(ScanInteger, PercentIConversion) {
    const std::vector<ScanCase> cases = {
        {"120$", true, 120, "$"},
        {"-5&", true, -5, "&"},
        {"+7&", true, 7, "&"},
        {"  \n\t42&", true, 42, "&"},
        {"0x1F&", true, 31, "&"},
        {"0X1f&", true, 31, "&"},
        {"-0x10&", true, -16, "&"},
        {"0x&", true, 0, "&"},  // the x is consumed
        {"0xg", true, 0, "g"},
        {"017&", true, 15, "&"},
        {"018", true, 1, "8"},
        {"09", true, 0, "9"},
        {"0&", true, 0, "&"},
        {"0", true, 0, ""},
        {"12abc", true, 12, "abc"},
        {"1\r2&", true, 12, "&"},  // the CR never reaches the conversion
        {"2147483647&", true, INT32_MAX, "&"},
        {"2147483648&", true, INT32_MAX, "&"},
        {"-2147483648&", true, INT32_MIN, "&"},
        {"-2147483649&", true, INT32_MIN, "&"},
        {"999999999999999999999999999999&", true, INT32_MAX, "&"},
        {"-999999999999999999999999999999&", true, INT32_MIN, "&"},
        {"0xFFFFFFFF&", true, INT32_MAX, "&"},
        {"0x7FFFFFFF&", true, INT32_MAX, "&"},
        {"-0x80000000&", true, INT32_MIN, "&"},
        {"037777777777&", true, INT32_MAX, "&"},
        // Digits go eight at a time: a block must stop at any byte that is
        // no digit, the neighbours of 0-9 and bytes whose low half is a digit.
        {"12345678&", true, 12345678, "&"},
        {"123456789&", true, 123456789, "&"},
        {"1234567890123456&", true, INT32_MAX, "&"},
        {"4294967295&", true, INT32_MAX, "&"},
        {"-4294967296&", true, INT32_MIN, "&"},
        {"00000000000000000017&", true, 15, "&"},
        {"1234567:9&", true, 1234567, ":9&"},
        {"1234567/9&", true, 1234567, "/9&"},
        {"12345\xFA"
         "678&",
         true, 12345,
         "\xFA"
         "678&"},
        {"1234\xB5"
         "678&",
         true, 1234,
         "\xB5"
         "678&"},
        {"123456789\r0&", true, 1234567890, "&"},
        {"12345678", true, 12345678, ""},
        {"", false, 99, ""},
        {"-", false, 99, ""},
        {"-&", false, 99, "&"},
        {"+ 5", false, 99, " 5"},
        {"abc", false, 99, "abc"},
        {"$5", false, 99, "$5"},
    };
    for (const ScanCase& c : cases) {
        StringStream stream(c.input);
        std::int32_t number = 99;
        EXPECT_EQ(scan_integer(stream.reader(), number), c.found) << c.input;
        EXPECT_EQ(number, c.number) << c.input;
        EXPECT_EQ(stream.rest(), c.rest) << c.input;
    }
}

// A number at every place around the end of the file's first chunk, with
// and without a CR inside it: the digits taken straight from the chunk stop
// at its end or at the CR, and the stream then goes on with the rest of the
// number, leaving the byte after it where text_position says.
TEST(ScanInteger, NumbersAcrossTheChunkBoundary) {
    const std::string number = "-1234567890";
    for (std::size_t cr_at = 1; cr_at <= number.size(); ++cr_at) {
        for (std::size_t lead = kReadChunkSize - number.size() - 1; lead <= kReadChunkSize + 1;
             ++lead) {
            std::string text = number;
            if (cr_at < number.size()) text.insert(cr_at, "\r");
            std::string input = std::string(lead, ' ') + text + "$7";
            std::string path = write_test_file("input", input);
            auto reader = std::make_unique<TextReader>();
            ASSERT_TRUE(text_reader_open(*reader, path.c_str()));
            std::int32_t value = 99;
            std::string name = "lead " + std::to_string(lead) + " cr at " + std::to_string(cr_at);
            EXPECT_TRUE(scan_integer(*reader, value)) << name;
            EXPECT_EQ(value, -1234567890) << name;
            EXPECT_EQ(text_position(*reader), lead + text.size()) << name;
            EXPECT_EQ(text_get(*reader), '$') << name;
            EXPECT_EQ(text_get(*reader), '7') << name;
            EXPECT_EQ(text_get(*reader), kEndOfStream) << name;
            text_reader_close(*reader);
            std::remove(path.c_str());
        }
    }
}

}  // namespace
