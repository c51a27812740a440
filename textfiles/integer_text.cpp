#include "textfiles/integer_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ascii.h"

// With SSE2, which every x86-64 processor has, a short number's digits are
// found and valued 16 at a time; elsewhere, or with RANKING_PORTABLE_SCAN
// defined, eight at a time in a 64-bit word.
#if defined(__SSE2__) && !defined(RANKING_PORTABLE_SCAN)
#define RANKING_DIGITS_SSE2 1
#include <emmintrin.h>
#endif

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

// A magnitude above every one a signed 32-bit number holds, either sign:
// what the fast way keeps for a number that saturates, in 32 bits.
constexpr std::uint32_t kOutOfRange = (std::uint32_t{1} << 31) + 1;

// `magnitude` in 32 bits, kOutOfRange standing for any that saturates.
std::uint32_t narrow_magnitude(std::uint64_t magnitude) {
    return magnitude < kOutOfRange ? static_cast<std::uint32_t>(magnitude) : kOutOfRange;
}

// The number of `magnitude` and its sign, saturated. In 32 bits, which a
// 32-bit processor compares in one instruction.
std::int32_t clamp_narrow(std::uint32_t magnitude, bool negative) {
    if (negative) {
        if (magnitude >= std::uint32_t{1} << 31) return INT32_MIN;
        return -static_cast<std::int32_t>(magnitude);
    }
    if (magnitude > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(magnitude);
}

std::int32_t clamp_signed(std::uint64_t magnitude, bool negative) {
    return clamp_narrow(narrow_magnitude(magnitude), negative);
}

constexpr std::size_t kDigitBlock = 8;
constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// Eight bytes from `p` as one number, the first byte lowest, on any processor:
// one load (a loop of byte loads is not always made one).
std::uint64_t load_block(const unsigned char* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// True when every byte of `v` is an ASCII digit: its high half is 3, and
// adding 6 leaves it so (0x3A and up would carry into it).
bool is_digit_block(std::uint64_t v) {
    constexpr std::uint64_t kHighHalves = 0xF0 * kEveryByte;
    std::uint64_t low_enough = ((v + 0x06 * kEveryByte) & kHighHalves) >> 4;
    return ((v & kHighHalves) | low_enough) == 0x33 * kEveryByte;
}

// The value of a block of eight digit values (0 to 9), its first byte the
// most significant digit: neighbours are joined into pairs, pairs into fours,
// fours into eight. No step carries out of its lanes.
std::uint64_t digit_lanes_value(std::uint64_t v) {
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
}

// The value of a block of eight ASCII digits.
std::uint64_t digit_block_value(std::uint64_t v) {
    return digit_lanes_value(v - '0' * kEveryByte);
}

// The high bit of each byte of `v` that is no ASCII digit (below 0x30 it
// borrows, above 0x39 adding 0x46 reaches 0x80). Exact up to the first such
// byte; a borrow or carry may mark the bytes after it wrongly, and no caller
// looks at them.
std::uint64_t non_digit_marks(std::uint64_t v) {
    return ((v - 0x30 * kEveryByte) | (v + 0x46 * kEveryByte)) & (0x80 * kEveryByte);
}

// How many bytes of a block stand before the first one that `marks` (not 0)
// marks: its lowest mark alone, moved to the bottom of its byte, times a
// constant whose top byte, once shifted up by that many bytes, is that many.
unsigned leading_unmarked(std::uint64_t marks) {
    std::uint64_t lowest = (marks & (0 - marks)) >> 7;
    return static_cast<unsigned>((lowest * 0x0001020304050607) >> 56);
}

// The value of the first `count` (0 to 7) ASCII digits of block `v`: they move
// to the top of the block, zeros fill in below them, and the bytes after
// them, borrows and all, drop out. Two shifts, as one by 64 is undefined.
std::uint64_t leading_digits_value(std::uint64_t v, unsigned count) {
    unsigned drop = 63 - 8 * count;
    return digit_lanes_value(((v - '0' * kEveryByte) << drop) << 1);
}

const std::uint64_t kPowersOfTen[kDigitBlock] = {1,     10,     100,     1000,
                                                 10000, 100000, 1000000, 10000000};

// Where a run of digits ends and its value.
struct Digits {
    const unsigned char* end;  // null when they did not all fit the bytes looked at
    std::uint32_t magnitude;   // kOutOfRange for any value that saturates
};

// The decimal digits at `p`, none at all too, when fewer than 16 follow, with
// 16 bytes there to look at: eight at a time. Their value is exact (below
// 10^15).
Digits take_short_decimal_in_words(const unsigned char* p) {
    std::uint64_t first = load_block(p);
    std::uint64_t marks = non_digit_marks(first);
    if (marks != 0) {
        unsigned count = leading_unmarked(marks);
        return {p + count, narrow_magnitude(leading_digits_value(first, count))};
    }
    std::uint64_t second = load_block(p + kDigitBlock);
    marks = non_digit_marks(second);
    if (marks == 0) return {nullptr, 0};
    unsigned count = leading_unmarked(marks);
    return {p + kDigitBlock + count,
            narrow_magnitude(digit_block_value(first) * kPowersOfTen[count] +
                             leading_digits_value(second, count))};
}

#ifdef RANKING_DIGITS_SSE2
constexpr int kVector = 16;

// The bytes before a number's first digit that take_short_decimal may load.
constexpr std::ptrdiff_t kBytesBefore = kVector - 1;

// The value of the 16 digit values (0 to 9) of `digits`, the first the most
// significant, as narrow_magnitude gives it: pairs, fours and eights by
// multiply-adds of 16-bit lanes (the more significant of two neighbours is
// the lower lane), then the two eights. No lane overflows: an eight is below
// 10^8. A first eight up to 21 leaves the value below 2^32, and one above
// it puts it past 2^31: the value is made in 32 bits.
std::uint32_t digit_vector_value(__m128i digits) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set1_epi32(10 | 1 << 16);
    __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tens),
                                    _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tens));
    __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | 1 << 16));
    __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | 1 << 16));
    auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
    auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    constexpr std::uint32_t kLargestHigh = 21;
    return high > kLargestHigh ? kOutOfRange : high * 100000000 + low;
}

// 16 zero bytes, then 16 of 0xFF: the 16 from `kKeepLast + n` keep the last n
// lanes of a vector.
alignas(16) const unsigned char kKeepLast[2 * kVector] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// take_short_decimal_in_words, 16 bytes at a time: the digits are counted
// in one vector, then loaded again to end at its last lane, the bytes before
// them cleared. That second load starts up to kBytesBefore bytes before `p`,
// which must be readable.
Digits take_short_decimal(const unsigned char* p) {
    const __m128i zeros = _mm_set1_epi8('0');
    __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zeros);
    __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits);
    // The bit past the vector stops the count at 16.
    auto others = ~static_cast<unsigned>(_mm_movemask_epi8(is_digit));
    auto count = static_cast<unsigned>(__builtin_ctz(others));
    if (count == 0) return {p, 0};
    if (count == kVector) return {nullptr, 0};
    const unsigned char* end = p + count;
    __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - kVector));
    __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepLast + count));
    return {end, digit_vector_value(_mm_and_si128(_mm_sub_epi8(last, zeros), keep))};
}
#else
constexpr std::ptrdiff_t kBytesBefore = 0;

Digits take_short_decimal(const unsigned char* p) {
    return take_short_decimal_in_words(p);
}
#endif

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

// The number one text_get at a time, with the decimal digits that stand in
// the chunk taken straight from it: for the numbers the fast way leaves, and
// so for one split by the chunk's end, of any length. Kept out of
// scan_integer, whose fast way would otherwise pay for its registers.
[[gnu::noinline]] bool scan_integer_by_bytes(TextReader& stream, std::int32_t& number) {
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

// The end of a decimal number whose digits `digits` took from `p` on, as
// scan_integer's fast way ends it.
inline bool end_short_decimal(TextReader& stream, const unsigned char* p, Digits digits,
                              bool negative, std::int32_t& number) {
    if (digits.end == nullptr || is_text_mode_special(*digits.end))
        return scan_integer_by_bytes(stream, number);
    stream.next = digits.end;
    if (digits.end == p) return false;
    number = clamp_narrow(digits.magnitude, negative);
    return true;
}

// The fast way's decimal number eight digits at a time, for one too near the
// chunk's start for the vectors. Out of line: inlined, its 64-bit words would
// crowd a 32-bit processor's registers out of the fast way.
[[gnu::noinline]] bool scan_decimal_in_words(TextReader& stream, const unsigned char* p,
                                             bool negative, std::int32_t& number) {
    return end_short_decimal(stream, p, take_short_decimal_in_words(p), negative, number);
}

// What the fast way may take before the digits: a sign, then "0x".
constexpr std::ptrdiff_t kLongestLead = 3;

// scan_integer's fast way on from the 0 at `p`, where a number's digits
// start: octal, or hex after "0x", up to the chunk's end, else the slow way
// from where the stream stands. Apart from the decimal way, which the
// ranking file's scores take.
[[gnu::noinline]] bool scan_octal_or_hex(TextReader& stream, const unsigned char* p, bool negative,
                                         std::int32_t& number) {
    int base = 8;
    ++p;
    if ((*p | 0x20) == 'x') {
        base = 16;
        ++p;
    }
    std::uint64_t magnitude = 0;
    const unsigned char* const end = stream.end;
    for (int d = 0; p != end && (d = digit_value(*p, base)) >= 0; ++p)
        accumulate(magnitude, base, d);
    if (p == end || is_text_mode_special(*p)) return scan_integer_by_bytes(stream, number);
    stream.next = p;
    // The 0 is a digit of its own, whatever follows it.
    number = clamp_signed(magnitude, negative);
    return true;
}

// Writes `value` just before `end` and returns where it begins; the ten
// bytes before `end` are written.
char* put_uint32_before(char* end, std::uint32_t value) {
    put_ten_digits(end - 10, value);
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

// The fast way takes the number straight from the current chunk when it ends
// there, before a byte that text_get delivers as it is: the same rules, and
// that byte stays in the stream. Every byte it takes is white space other
// than CR, a sign, 0, x or a digit, none of them one that text_get would
// drop or stop at; only the last byte needs a look. A byte given back, a CR
// or the 0x1A mark before that byte, the chunk's end near, or 16 decimal
// digits leave the number to the slow way, from where the stream stands:
// what follows could still change it. Every call out is the function's last
// act, so that the fast way keeps all it needs in the registers a call may
// spoil.
bool scan_integer(TextReader& stream, std::int32_t& number) {
    const unsigned char* p = stream.next;
    const unsigned char* const end = stream.end;
    if (stream.pushed_back != kEndOfStream) return scan_integer_by_bytes(stream, number);
    // Every white space byte lies at or below ' ': most numbers start above it.
    while (p != end && *p <= ' ' && is_c_space(*p) && *p != kCarriageReturn)
        ++p;
    // From here on the sign, "0x" and the 16 bytes looked at for decimal
    // digits all lie in the chunk, and so does the byte after those digits.
    if (end - p < kLongestLead + 2 * static_cast<std::ptrdiff_t>(kDigitBlock))
        return scan_integer_by_bytes(stream, number);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p == '0') return scan_octal_or_hex(stream, p, negative, number);
    if (p - stream.base < kBytesBefore) return scan_decimal_in_words(stream, p, negative, number);
    return end_short_decimal(stream, p, take_short_decimal(p), negative, number);
}

unsigned char* put_long_at(unsigned char* at, unsigned long long magnitude) {
    char text[2 * kIntTextRoom] = {};
    char* const end = text + kIntTextRoom;
    char* first = end;
    for (; magnitude > UINT32_MAX; magnitude /= 100)
        first = put_pair_before(first, static_cast<unsigned>(magnitude % 100));
    first = put_uint32_before(first, static_cast<std::uint32_t>(magnitude));
    // At most 20 digits, after the sign's byte: the copy stays in the room.
    std::memcpy(at, first, kIntTextRoom - 1);
    return at + (end - first);
}

void text_put_int(TextWriter& writer, long long value) {
    if (writer.capacity - writer.length >= kIntTextRoom) {
        writer.length =
            static_cast<std::size_t>(put_int_at(writer.data + writer.length, value) - writer.data);
        return;
    }
    unsigned char text[kIntTextRoom];
    auto size = static_cast<std::size_t>(put_int_at(text, value) - text);
    text_put_plain(writer, reinterpret_cast<const char*>(text), size);
}
