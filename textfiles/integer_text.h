// Turning text into signed 32-bit numbers, without undefined behaviour, and
// numbers into text.
#pragma once

#include <cstdint>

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

// Appends `value` in signed decimal, as "%i" prints it.
void text_put_int(TextWriter& writer, long long value);
