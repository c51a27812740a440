#include "textfiles/integer_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ascii.h"

namespace {

// Past this magnitude every number saturates, whatever digits follow.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 32;

// The value of `c` as a digit of `base`, or -1.
int digit_value(int c, int base) {
    int d = -1;
    if (is_ascii_digit(c))
        d = c - '0';
    else if (is_ascii_letter(c))
        d = (c | 0x20) - 'a' + 10;
    return d < base ? d : -1;
}

void accumulate(std::uint64_t& magnitude, int base, int digit) {
    if (magnitude < kSaturated) {
        magnitude =
            magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
}

std::int32_t clamp_signed(std::uint64_t magnitude, bool negative) {
    if (negative) {
        if (magnitude >= std::uint64_t{1} << 31) return INT32_MIN;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(magnitude);
}

constexpr std::size_t kDigitBlock = 8;
constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// Eight bytes from `p` as one number, the first byte lowest, on any processor.
std::uint64_t load_block(const unsigned char* p) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < kDigitBlock; ++i)
        v |= std::uint64_t{p[i]} << (8 * i);
    return v;
}

// True when every byte of `v` is an ASCII digit: its high half is 3, and
// adding 6 leaves it so (0x3A and up would carry into it).
bool is_digit_block(std::uint64_t v) {
    constexpr std::uint64_t kHighHalves = 0xF0 * kEveryByte;
    std::uint64_t low_enough = ((v + 0x06 * kEveryByte) & kHighHalves) >> 4;
    return ((v & kHighHalves) | low_enough) == 0x33 * kEveryByte;
}

// The value of a block of eight digits, its first byte the most significant
// digit: neighbours are joined into pairs, pairs into fours, fours into eight.
// No step carries out of its lanes.
std::uint64_t digit_block_value(std::uint64_t v) {
    v -= '0' * kEveryByte;
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
}

// Takes the decimal digits that follow in the current chunk straight from it,
// without text_get's checks: no digit is a CR or the 0x1A mark. Eight at a
// time while they last; a magnitude already saturated stays so. True when the
// number ends there, before a byte that text_get would deliver as it is,
// which then stays in the stream. False at a CR or the chunk's end, where
// text_get takes over.
bool take_chunk_digits(TextReader& stream, std::uint64_t& magnitude) {
    if (stream.pushed_back != kEndOfStream) return false;
    const unsigned char* p = stream.next;
    for (; static_cast<std::size_t>(stream.end - p) >= kDigitBlock && is_digit_block(load_block(p));
         p += kDigitBlock) {
        if (magnitude < kSaturated)
            magnitude = magnitude * 100000000 + digit_block_value(load_block(p));
    }
    for (; p != stream.end && is_ascii_digit(*p); ++p)
        accumulate(magnitude, 10, *p - '0');
    stream.next = p;
    return p != stream.end && !is_text_mode_special(*p);
}

// Room for the sign and the 20 digits of any long long, and more.
constexpr std::size_t kIntTextMax = 24;

// Writes the two digits of `pair` (0 to 99) just before `end`; returns where
// they begin.
char* put_pair_before(char* end, unsigned pair) {
    static const char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memcpy(end - 2, kDigitPairs + 2 * pair, 2);
    return end - 2;
}

// The number of decimal digits of `value`, 1 to 10: a ladder of comparisons
// costs less than a division per digit.
int decimal_digits(std::uint32_t value) {
    if (value < 100000) {
        if (value < 100) return value < 10 ? 1 : 2;
        return value < 1000 ? 3 : value < 10000 ? 4 : 5;
    }
    if (value < 10000000) return value < 1000000 ? 6 : 7;
    return value < 100000000 ? 8 : value < 1000000000 ? 9 : 10;
}

// Writes `value` just before `end` and returns where it begins. All ten
// digits go in, leading zeros too, two at a time from the first. `scaled`
// holds value / 10^8 in fixed point with 57 fraction bits: its integer part
// is the first pair, and each multiplication of the fraction by 100 brings up
// the next, where a loop of divisions would wait on each one. Rounding
// 2^57 / 10^8 up adds less than 2^30 to `scaled` for any 32-bit value, less
// than a step of 1 / 10^8 (over 2^30): every pair comes out exact.
char* put_uint32_before(char* end, std::uint32_t value) {
    constexpr int kFractionBits = 57;
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
    std::uint64_t scaled = value * ((std::uint64_t{1} << kFractionBits) / 100000000 + 1);
    put_pair_before(end - 8, static_cast<unsigned>(scaled >> kFractionBits));
    scaled = (scaled & kFractionMask) * 100;
    put_pair_before(end - 6, static_cast<unsigned>(scaled >> kFractionBits));
    scaled = (scaled & kFractionMask) * 100;
    put_pair_before(end - 4, static_cast<unsigned>(scaled >> kFractionBits));
    scaled = (scaled & kFractionMask) * 100;
    put_pair_before(end - 2, static_cast<unsigned>(scaled >> kFractionBits));
    scaled = (scaled & kFractionMask) * 100;
    put_pair_before(end, static_cast<unsigned>(scaled >> kFractionBits));
    return end - decimal_digits(value);
}

}  // namespace

std::int32_t parse_decimal(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (is_c_space(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::uint64_t magnitude = 0;
    for (; digit_value(*p, 10) >= 0; ++p)
        accumulate(magnitude, 10, digit_value(*p, 10));
    return clamp_signed(magnitude, negative);
}

bool scan_integer(TextReader& stream, std::int32_t& number) {
    int c = text_get(stream);
    while (is_c_space(c))
        c = text_get(stream);
    bool negative = c == '-';
    if (c == '-' || c == '+') c = text_get(stream);

    int base = 10;
    std::uint64_t magnitude = 0;
    bool any_digit = false;
    if (c == '0') {
        // The 0 is a digit of its own, whatever follows it.
        any_digit = true;
        base = 8;
        c = text_get(stream);
        if (c == 'x' || c == 'X') {
            base = 16;
            c = text_get(stream);
        }
    }
    for (int d = digit_value(c, base); d >= 0; d = digit_value(c, base)) {
        accumulate(magnitude, base, d);
        any_digit = true;
        if (base == 10 && take_chunk_digits(stream, magnitude)) {
            number = clamp_signed(magnitude, negative);
            return true;
        }
        c = text_get(stream);
    }
    text_unget(stream, c);
    if (!any_digit) return false;
    number = clamp_signed(magnitude, negative);
    return true;
}

void text_put_int(TextWriter& writer, long long value) {
    // Filled backwards from `end`: the sign and at most 20 digits. The bytes
    // after it are there for the fixed-size copy below.
    char text[2 * kIntTextMax] = {};
    char* const end = text + kIntTextMax;
    char* first = end;
    // Work in unsigned so that the most negative value needs no special case.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // Two digits per 64-bit division until the rest fits in 32 bits.
    for (; magnitude > UINT32_MAX; magnitude /= 100)
        first = put_pair_before(first, static_cast<unsigned>(magnitude % 100));
    first = put_uint32_before(first, static_cast<std::uint32_t>(magnitude));
    if (value < 0) *--first = '-';
    auto size = static_cast<std::size_t>(end - first);
    // With room, kIntTextMax bytes from `first` in one fixed-size copy: a few
    // moves instead of a call. The bytes past the number land where the next
    // writes go.
    if (writer.capacity - writer.length < kIntTextMax) {
        text_put_plain(writer, first, size);
        return;
    }
    std::memcpy(writer.data + writer.length, first, kIntTextMax);
    writer.length += size;
}
