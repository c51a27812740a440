// Turning text into signed 32-bit numbers, without undefined behaviour, and
// numbers into text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text_stream.h"

// atoi's rules: C white space skipped, an optional sign, decimal digits up to
// the first non-digit; no digit gives 0. Out of range gives INT32_MIN or
// INT32_MAX.
std::int32_t parse_decimal(const char* text);

// The "%i" conversion over a stream: C white space skipped, an optional sign,
// then "0x"/"0X" and hex digits, a leading 0 and octal digits, or decimal
// digits. The byte that cannot continue the number is given back to the
// stream. "0x" with no hex digit after it gives 0, the x consumed. Out of range
// gives INT32_MIN or INT32_MAX. False, with `number` untouched, when no digit
// was found.
bool scan_integer(TextReader& stream, std::int32_t& number);

// The bytes put_int_at may write: the sign and the 20 digits of any long
// long, and more.
constexpr std::size_t kIntTextRoom = 24;

// --- The digits, inline: the save writes a number for every entry, and a
// call would cost it a fifth of the work.

// Writes the two digits of `pair` (0 to 99) just before `end`; returns where
// they begin.
inline char* put_pair_before(char* end, unsigned pair) {
    static constexpr char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memcpy(end - 2, kDigitPairs + 2 * pair, 2);
    return end - 2;
}

// The number of decimal digits of `value`, 1 to 10: a ladder of comparisons
// costs less than a division per digit.
inline int decimal_digits(std::uint32_t value) {
    if (value < 100000) {
        if (value < 100) return value < 10 ? 1 : 2;
        return value < 1000 ? 3 : value < 10000 ? 4 : 5;
    }
    if (value < 10000000) return value < 1000000 ? 6 : 7;
    return value < 100000000 ? 8 : value < 1000000000 ? 9 : 10;
}

// Takes the next digit pair of a fixed-point number from its 32 bits after
// the point: their product by 100 brings the pair above them, and its low
// 32 bits are the bits after the point that are left. A product of two
// 32-bit numbers, which a 32-bit processor makes in one instruction.
inline unsigned next_digit_pair(std::uint32_t& fraction) {
    std::uint64_t product = std::uint64_t{fraction} * 100;
    fraction = static_cast<std::uint32_t>(product);
    return static_cast<unsigned>(product >> 32);
}

// Writes the eight digits of `value` (below 10^8), leading zeros too, from
// `at`, without a division: y is value / 10^6 in fixed point with 32 bits
// after the point, and each product of those bits by 100 brings the next
// two digits above it. The constant is 2^48 / 10^6 rounded up and the 1
// added keeps y's error above zero and, for every value below 10^8, below
// 10^-6, short of changing a digit (the unit tests hold it to the
// division's digits).
inline void put_eight_digits(char* at, std::uint32_t value) {
    std::uint64_t y = (std::uint64_t{value} * 281474977 >> 16) + 1;
    put_pair_before(at + 2, static_cast<unsigned>(y >> 32));
    auto fraction = static_cast<std::uint32_t>(y);
    put_pair_before(at + 4, next_digit_pair(fraction));
    put_pair_before(at + 6, next_digit_pair(fraction));
    put_pair_before(at + 8, next_digit_pair(fraction));
}

// Writes all ten digits of `value`, leading zeros too, from `at`: two, then
// eight. The products are of 32-bit numbers, which a 32-bit processor
// multiplies in one instruction.
inline void put_ten_digits(char* at, std::uint32_t value) {
    std::uint32_t high = value / 100000000;
    put_pair_before(at + 2, high);
    put_eight_digits(at + 2, value - high * 100000000);
}

// put_int_at for a magnitude of 32 bits, the scores' and the counts': its
// ten digits, leading zeros too, then the significant ones in one copy of
// 16 bytes, of which those past the ten are zeros (one store, where zeroing
// the whole buffer would take two).
inline unsigned char* put_uint32_at(unsigned char* at, std::uint32_t magnitude) {
    constexpr std::size_t kTen = 10;
    constexpr std::size_t kCopy = 16;
    char digits[kTen + kCopy];
    put_ten_digits(digits, magnitude);
    std::memset(digits + kTen, 0, kCopy);
    auto count = static_cast<std::size_t>(decimal_digits(magnitude));
    std::memcpy(at, digits + kTen - count, kCopy);
    return at + count;
}

// put_int_at for a magnitude above 32 bits, after the sign: two digits per
// 64-bit division until the rest fits in 32 bits.
unsigned char* put_long_at(unsigned char* at, unsigned long long magnitude);

// Writes `value` in signed decimal, as "%i" prints it, at `at`, where
// kIntTextRoom bytes may be written (those past the number are of no
// account), and returns the number's end.
inline unsigned char* put_int_at(unsigned char* at, long long value) {
    // Work in unsigned so that the most negative value needs no special case.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // The sign's byte is written either way; only a minus keeps it.
    *at = '-';
    at += value < 0 ? 1 : 0;
    if (magnitude <= UINT32_MAX) return put_uint32_at(at, static_cast<std::uint32_t>(magnitude));
    return put_long_at(at, magnitude);
}

// put_int_at for a number of 32 bits, the scores' and the indexes': its
// magnitude in 32 bits too, which a 32-bit processor keeps in one register.
inline unsigned char* put_int32_at(unsigned char* at, std::int32_t value) {
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;
    *at = '-';
    at += value < 0 ? 1 : 0;
    return put_uint32_at(at, magnitude);
}

// Appends `value` in signed decimal, as "%i" prints it.
void text_put_int(TextWriter& writer, long long value);
