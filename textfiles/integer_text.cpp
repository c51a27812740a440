#include "textfiles/integer_text.h"

#include <cstdint>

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
        c = text_get(stream);
    }
    text_unget(stream, c);
    if (!any_digit) return false;
    number = clamp_signed(magnitude, negative);
    return true;
}
