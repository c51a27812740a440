#include "textfiles/integer_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "tests/support/scan_model.h"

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
    // Alone in the stream, the number is read one byte at a time; with bytes
    // before it and after it, straight from the chunk.
    const std::string lead(20, 'x');
    const std::string tail(20, '#');
    for (const ScanCase& c : cases) {
        for (bool padded : {false, true}) {
            std::string name = (padded ? "padded " : "") + c.input;
            StringStream stream(padded ? lead + c.input + tail : c.input);
            for (std::size_t i = 0; padded && i < lead.size(); ++i)
                text_get(stream.reader());
            std::int32_t number = 99;
            EXPECT_EQ(scan_integer(stream.reader(), number), c.found) << name;
            EXPECT_EQ(number, c.number) << name;
            EXPECT_EQ(stream.rest(), padded ? c.rest + tail : c.rest) << name;
        }
    }
}

// What one scan gives and leaves.
struct Scanned {
    bool found;
    std::int32_t number;
    std::uint64_t position;
    std::string rest;
};

// Scans `reader` with `scan` after taking `lead` bytes from it, and gives
// back its next byte first when `give_back` is set.
Scanned scan_after(bool (*scan)(TextReader&, std::int32_t&), TextReader& reader, std::size_t lead,
                   bool give_back) {
    for (std::size_t i = 0; i < lead; ++i)
        text_get(reader);
    if (give_back) text_unget(reader, text_get(reader));
    Scanned out = {false, 99, 0, ""};
    out.found = scan(reader, out.number);
    out.position = text_position(reader);
    for (int c = text_get(reader); c != kEndOfStream; c = text_get(reader))
        out.rest.push_back(static_cast<char>(c));
    return out;
}

void expect_same(const Scanned& got, const Scanned& want, const std::string& name) {
    EXPECT_EQ(got.found, want.found) << name;
    EXPECT_EQ(got.number, want.number) << name;
    EXPECT_EQ(got.position, want.position) << name;
    EXPECT_EQ(got.rest, want.rest) << name;
}

// Every form the conversion takes, and the bytes where reading straight from
// the chunk must leave the number to the slow way: a CR anywhere, the 0x1A
// mark, 16 decimal digits and more.
std::vector<std::string> number_forms() {
    std::vector<std::string> forms = {
        "120$",
        "-5&",
        "+7&",
        "  \n\t42&",
        "\v\f 9~",
        "0x1F&",
        "0X1f&",
        "-0x10&",
        "+0XaB~",
        "0x&",
        "0xg",
        "0X",
        "017&",
        "-017&",
        "018",
        "09",
        "0&",
        "0",
        "00x5",
        "12abc",
        "1\r2&",
        "\r5$",
        "-\r5$",
        " \r 5$",
        "5\r$",
        "0\rx1F&",
        "0x\r1F&",
        "0\r7&",
        "12\x1A"
        "34",
        "\x1A"
        "5",
        "-\x1A",
        "0x\x1A",
        "0\x1A",
        "07\x1A",
        "2147483647&",
        "2147483648&",
        "-2147483648&",
        "-2147483649&",
        "4294967295&",
        "4294967296&",
        "-4294967296&",
        "2199999999&",
        "-2199999999&",
        "2200000000&",
        "-2200000000&",
        "9999999999&",
        "-9999999999&",
        "0xFFFFFFFF&",
        "0x7FFFFFFF&",
        "-0x80000000&",
        "-0x80000001&",
        "0x100000000&",
        "0x0000000000000000001F&",
        "037777777777&",
        "040000000000&",
        "00000000000000000017&",
        "1234567:9&",
        "1234567/9&",
        "12345\xFA"
        "678&",
        "1234\xB5"
        "678&",
        "",
        "-",
        "-&",
        "+ 5",
        "- 5",
        "abc",
        "$5",
        "--5",
        "+-5",
        "\xA0"
        "5",
        "x12",
        bytes("12\0"
              "3"),
        bytes("\0"
              "5"),
    };
    // Every count of digits up to 20, on both signs, before the bytes that
    // end a number or hold it up.
    for (std::size_t digits = 1; digits <= 20; ++digits) {
        std::string number;
        for (std::size_t i = 0; i < digits; ++i)
            number.push_back(static_cast<char>('1' + (i * 7) % 9));
        for (const std::string& after :
             {std::string("$"), std::string("~"), std::string(" 5"), bytes("\0"), std::string("\n"),
              std::string(":"), std::string("\xFF"), std::string("\r9&"),
              std::string("\x1A"
                          "9")}) {
            forms.push_back(number + after);
            forms.push_back("-" + number + after);
        }
    }
    return forms;
}

// scan_integer against the byte model wherever a number may stand: alone,
// with bytes taken before it (fewer than 16 too, which the chunk's digits
// may not be loaded from), with and without bytes after it, and just after a
// byte given back.
TEST(ScanInteger, AgreesWithByteModelWherever) {
    struct Placement {
        const char* name;
        std::size_t lead;
        bool tail;
        bool give_back;
    };
    const std::vector<Placement> placements = {
        {"alone", 0, false, false},          {"led", 20, false, false},
        {"led and tailed", 20, true, false}, {"shortly led and tailed", 3, true, false},
        {"led by 14", 14, true, false},      {"led by 15", 15, true, false},
        {"given back", 20, true, true},
    };
    for (const std::string& form : number_forms()) {
        for (const Placement& place : placements) {
            std::string input = std::string(place.lead, 'x') + form;
            if (place.tail) input += std::string(20, '#');
            std::string name = std::string(place.name) + " " + form;
            StringStream fast(input);
            StringStream model(input);
            expect_same(scan_after(scan_integer, fast.reader(), place.lead, place.give_back),
                        scan_after(model_scan_integer, model.reader(), place.lead, place.give_back),
                        name);
        }
    }
}

// Numbers split by the end of the file's first chunk at every place, in
// every form that holds a CR, the 0x1A mark or hex and octal digits: the
// fast way must leave each to the slow one, which reads on in the next chunk.
TEST(ScanInteger, AgreesWithByteModelAcrossTheChunkBoundary) {
    const std::vector<std::string> forms = {"-1234567890$",
                                            "  +42&",
                                            "0x7fFfFfFf~",
                                            "0x&",
                                            "-017&",
                                            "1\r2\r3$",
                                            "12\x1A"
                                            "34",
                                            "99999999999999999999$",
                                            "- 5"};
    for (const std::string& form : forms) {
        for (std::size_t split = 0; split <= form.size(); ++split) {
            std::size_t lead = kReadChunkSize - split;
            std::string path =
                write_test_file("input", std::string(lead, 'x') + form + std::string(20, '#'));
            auto fast = std::make_unique<TextReader>();
            auto model = std::make_unique<TextReader>();
            ASSERT_TRUE(text_reader_open(*fast, path.c_str()));
            ASSERT_TRUE(text_reader_open(*model, path.c_str()));
            expect_same(scan_after(scan_integer, *fast, lead, false),
                        scan_after(model_scan_integer, *model, lead, false),
                        form + " split after " + std::to_string(split));
            text_reader_close(*fast);
            text_reader_close(*model);
            std::remove(path.c_str());
        }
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

// The digits come from products, not divisions: they must be the
// division's (snprintf's) for every value where a product's error could
// show, at each digit count's ends and at every multiple of 10^8 near the
// top, and for values spread over the whole 32-bit range on both signs.
TEST(TextWriter, IntegersAsDivisionsGiveThem) {
    std::vector<long long> values;
    for (long long value = 0; value < 100000; ++value)
        values.push_back(value);
    for (long long power = 10; power <= 10000000000LL; power *= 10) {
        for (long long near = -3; near <= 3; ++near)
            values.push_back(power + near);
    }
    for (long long high = 0; high <= 42; ++high) {
        values.push_back(high * 100000000 - 1);
        values.push_back(high * 100000000);
        values.push_back(high * 100000000 + 99999999);
    }
    for (long long value = 0; value <= UINT32_MAX; value += 9973)
        values.push_back(value);
    values.push_back(UINT32_MAX);
    values.push_back(INT32_MAX);
    values.push_back(-static_cast<long long>(INT32_MIN));
    for (long long value : values) {
        for (long long signed_value : {value, -value}) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%lli", signed_value);
            unsigned char buffer[32];
            TextWriter w;
            text_writer_init(w, buffer, sizeof buffer, nullptr);
            text_put_int(w, signed_value);
            ASSERT_EQ(std::string(reinterpret_cast<char*>(buffer), w.length), expected);
            // The save's own way for the numbers of 32 bits.
            if (signed_value < INT32_MIN || signed_value > INT32_MAX) continue;
            unsigned char* end = put_int32_at(buffer, static_cast<std::int32_t>(signed_value));
            ASSERT_EQ(std::string(reinterpret_cast<char*>(buffer),
                                  static_cast<std::size_t>(end - buffer)),
                      expected);
        }
    }
}

// put_int_at writes the number and returns its end, and never more than
// kIntTextRoom bytes, whatever the number's length.
TEST(TextWriter, IntegersAtAPlace) {
    for (long long value : {0LL, -7LL, 1023LL, -1000000000LL, static_cast<long long>(INT32_MIN),
                            4294967296LL, LLONG_MAX, LLONG_MIN}) {
        std::vector<unsigned char> buffer(kIntTextRoom + 1, '#');
        unsigned char* end = put_int_at(buffer.data(), value);
        std::string text = std::to_string(value);
        ASSERT_EQ(static_cast<std::size_t>(end - buffer.data()), text.size()) << value;
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(text.size())),
                  text);
        EXPECT_EQ(buffer[kIntTextRoom], '#') << value;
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
