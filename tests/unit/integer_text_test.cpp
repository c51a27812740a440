#include "textfiles/integer_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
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

TEST(TextWriter, IntegersAsPercentI) {
    const std::vector<std::pair<long long, std::string>> cases = {
        {0, "0"},
        {7, "7"},
        {-5, "-5"},
        {120, "120"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {LLONG_MAX, "9223372036854775807"},
        {LLONG_MIN, "-9223372036854775808"},
    };
    for (const auto& [value, text] : cases) {
        unsigned char buffer[32];
        TextWriter w;
        text_writer_init(w, buffer, sizeof buffer, nullptr);
        text_put_int(w, value);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), w.length), text);
    }
}

// Every count of digits, at both of its ends and on both signs, and the
// values around 2^32, where the 64-bit steps hand over to the 32-bit ones.
TEST(TextWriter, IntegersAtEveryLength) {
    std::vector<long long> values = {4294967295LL,   4294967296LL,         4294967297LL,
                                     99999999LL,     100000000LL,          4200000000LL,
                                     429496729599LL, 1000000000000000000LL};
    for (long long power = 1; power <= LLONG_MAX / 10; power *= 10) {
        values.push_back(power - 1);
        values.push_back(power);
        values.push_back(power * 10 - 1);
        values.push_back(power + power / 2 + 7);
    }
    for (long long value : std::vector<long long>(values))
        values.push_back(-value);
    for (long long value : values) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%lli", value);
        unsigned char buffer[32];
        TextWriter w;
        text_writer_init(w, buffer, sizeof buffer, nullptr);
        text_put_int(w, value);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), w.length), expected) << value;
    }
}

// A memory writer keeps what fits of a number and fails, and the bytes past
// its capacity stay untouched, however little room there is; behind other
// bytes, the number follows them.
TEST(TextWriter, IntegersInEveryRoom) {
    for (long long value : {-1000000000LL, 42LL, LLONG_MIN}) {
        std::string text = std::to_string(value);
        for (std::size_t capacity = 0; capacity <= 2 + text.size() + 24; ++capacity) {
            std::vector<unsigned char> buffer(capacity + 1, '#');
            TextWriter w;
            text_writer_init(w, buffer.data(), capacity, nullptr);
            text_put_string(w, "=");
            text_put_int(w, value);
            text_put(w, '&');
            std::string whole = "=" + text + "&";
            std::size_t kept = std::min(whole.size(), capacity);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), w.length),
                      whole.substr(0, kept))
                << value << " in " << capacity;
            EXPECT_EQ(w.failed, kept < whole.size()) << value << " in " << capacity;
            EXPECT_EQ(buffer[capacity], '#') << value << " in " << capacity;
        }
    }
}

}  // namespace
