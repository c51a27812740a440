// Trace records, one at a time and in whole runs, and the same runs taken
// without records for a scan that is not traced.
//
// A run is a stretch of a scan where the state cannot change: every byte is
// one that text mode delivers as it is (no CR, no 0x1A mark) and not the one
// byte that would end the run. Its records are all "(s,b)," with the same s,
// so they need no state machine. With SSE2, which every x86-64 processor has,
// 16 bytes are tested and traced at once, NUL bytes included; LFs, whose
// records are one byte longer, are copied from records made in advance,
// without leaving the run.
// Elsewhere, or with RANKING_PORTABLE_SCAN defined, one byte at a time.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/text_stream.h"

#if defined(__SSE2__) && !defined(RANKING_PORTABLE_SCAN)
#define RANKING_SCAN_SSE2 1
#include <emmintrin.h>
constexpr bool kRunsUseSse2 = true;
#else
constexpr bool kRunsUseSse2 = false;
#endif

// The scan's states as the trace prints them (3 is never used).
enum class ScanState : int {
    Seeking = 0,
    Prefix = 1,
    Value = 2,
    Done = 4,
};

// "(s,b),", with a CR before an LF byte.
constexpr std::size_t kTraceRecordMax = 7;
constexpr std::size_t kPlainRecordSize = 6;

// Writes "(state,byte)," at `at` and returns its end; the byte goes out raw,
// NUL included, and an LF as CR LF.
inline unsigned char* put_record(unsigned char* at, ScanState state, unsigned char c) {
    *at++ = '(';
    *at++ = static_cast<unsigned char>('0' + static_cast<int>(state));
    *at++ = ',';
    if (c == kLineFeed) *at++ = kCarriageReturn;
    *at++ = c;
    *at++ = ')';
    *at++ = ',';
    return at;
}

// A stretch of the current chunk that runs may take: the trace has room for
// kTraceRecordMax bytes for each of its bytes.
struct Span {
    const unsigned char* next;
    const unsigned char* stop;
    unsigned char* record;  // where the next trace record goes
};

#ifdef RANKING_SCAN_SSE2
constexpr std::ptrdiff_t kBlock = 16;

// The constant bytes of a record, laid out for the three unpack steps of
// put_block.
struct RecordParts {
    __m128i commas;  // ','
    __m128i opens;   // '(' and the state digit, in each 16-bit lane
    __m128i closes;  // ')' and ',', in each 32-bit lane
};

inline RecordParts record_parts(ScanState state) {
    int digit = '0' + static_cast<int>(state);
    return {_mm_set1_epi8(','), _mm_set1_epi16(static_cast<short>('(' | digit << 8)),
            _mm_set1_epi32(')' | ',' << 8)};
}

// Two records from two 64-bit lanes "(s,b),??": each store writes 8 bytes,
// the last two of which the next record overwrites.
inline void put_two(unsigned char* at, __m128i pair) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), pair);
    _mm_storeh_pd(reinterpret_cast<double*>(at + kPlainRecordSize), _mm_castsi128_pd(pair));
}

// Four records from four 32-bit lanes "(s,b".
inline void put_four(unsigned char* at, __m128i heads, const RecordParts& parts) {
    put_two(at, _mm_unpacklo_epi32(heads, parts.closes));
    put_two(at + 2 * kPlainRecordSize, _mm_unpackhi_epi32(heads, parts.closes));
}

// The records of all 16 bytes of `bytes`, in 96 bytes at `at`; 2 bytes more
// are written, as room for the next record.
inline void put_block(unsigned char* at, __m128i bytes, const RecordParts& parts) {
    __m128i low = _mm_unpacklo_epi8(parts.commas, bytes);  // ",b" in each 16-bit lane
    __m128i high = _mm_unpackhi_epi8(parts.commas, bytes);
    put_four(at, _mm_unpacklo_epi16(parts.opens, low), parts);
    put_four(at + 4 * kPlainRecordSize, _mm_unpackhi_epi16(parts.opens, low), parts);
    put_four(at + 8 * kPlainRecordSize, _mm_unpacklo_epi16(parts.opens, high), parts);
    put_four(at + 12 * kPlainRecordSize, _mm_unpackhi_epi16(parts.opens, high), parts);
}

// Bit i set when byte i of `bytes` lies below 0x1B or is `end`.
inline unsigned low_or_end(__m128i bytes, __m128i end) {
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(kEndOfFileMark)), bytes);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(bytes, end))));
}

// Bit i set when byte i of `bytes` holds a block up: `end`, CR, LF or 0x1A.
// The other bytes below 0x1B, NUL above all, stay in the block. Sets
// `controls` when one of them stands before the first byte that holds it up.
inline unsigned block_stops(__m128i bytes, __m128i end, bool& controls) {
    __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(bytes, end),
                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCarriageReturn)));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kLineFeed)));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kEndOfFileMark)));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(kEndOfFileMark)), bytes);
    auto lows = static_cast<unsigned>(_mm_movemask_epi8(low));
    // The bits below the first stop; all of them when there is none.
    if ((lows & ((mask & (0u - mask)) - 1u)) != 0) controls = true;
    return mask;
}

// Takes the span 16 bytes at a time while they are all above 0x1A and not
// `end`, then the bytes at the start of the first block that is not. All 16
// records are written either way; those of bytes not taken are overwritten
// later. With 16 bytes left the span's room (7 bytes a byte) holds the 98
// bytes a block writes. True when a byte stopped it, false when fewer than
// 16 bytes are left.
inline bool take_blocks(Span& span, ScanState state, unsigned char end) {
    const RecordParts parts = record_parts(state);
    const __m128i ends = _mm_set1_epi8(static_cast<char>(end));
    while (span.stop - span.next >= kBlock) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.next));
        unsigned stops = low_or_end(bytes, ends);
        put_block(span.record, bytes, parts);
        auto taken = static_cast<std::size_t>(stops == 0 ? kBlock : __builtin_ctz(stops));
        span.next += taken;
        span.record += taken * kPlainRecordSize;
        if (stops != 0) return true;
    }
    return false;
}

// The records of 16 line feeds in one state, "(s,\r\n)," each: a run of line
// feeds is copied from here, where a block of other bytes is formatted.
struct LineFeedRecords {
    unsigned char bytes[kBlock * kTraceRecordMax];
};

constexpr LineFeedRecords line_feed_records(int state) {
    LineFeedRecords records = {};
    const unsigned char record[kTraceRecordMax] = {
        '(', static_cast<unsigned char>('0' + state), ',', kCarriageReturn, kLineFeed, ')', ','};
    for (std::size_t i = 0; i < sizeof records.bytes; ++i)
        records.bytes[i] = record[i % kTraceRecordMax];
    return records;
}

// Indexed by the state's number.
inline constexpr LineFeedRecords kLineFeedRecords[] = {line_feed_records(0), line_feed_records(1),
                                                       line_feed_records(2), line_feed_records(3),
                                                       line_feed_records(4)};

// Takes, with their records, the line feeds at the start of the span, at
// least one: 16 records are copied at a time, of which those of the bytes
// that follow the run are overwritten later. With 16 bytes left the span's
// room holds them.
inline void take_line_feeds(Span& span, ScanState state) {
    const unsigned char* records = kLineFeedRecords[static_cast<int>(state)].bytes;
    const __m128i feeds = _mm_set1_epi8(static_cast<char>(kLineFeed));
    while (span.stop - span.next >= kBlock) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.next));
        auto others = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds)));
        // The bit past the block stops the count at 16.
        auto count = static_cast<std::size_t>(__builtin_ctz(others));
        std::memcpy(span.record, records, kBlock * kTraceRecordMax);
        span.next += count;
        span.record += count * kTraceRecordMax;
        if (count < static_cast<std::size_t>(kBlock)) return;
    }
    for (; span.next != span.stop && *span.next == kLineFeed; ++span.next)
        span.record = put_record(span.record, state, kLineFeed);
}

// For a block whose records are written and whose first byte that
// low_or_end marks lies below 0x1B: takes its bytes up to its first CR, LF,
// 0x1A or `end`, and the line feeds then, as their records do not fit a
// block. False when a byte that ends the run stopped it.
inline bool take_control_block(Span& span, ScanState state, __m128i bytes, unsigned char end,
                               bool& controls) {
    unsigned stops = block_stops(bytes, _mm_set1_epi8(static_cast<char>(end)), controls);
    auto taken = static_cast<std::size_t>(stops == 0 ? kBlock : __builtin_ctz(stops));
    span.next += taken;
    span.record += taken * kPlainRecordSize;
    if (stops == 0) return true;
    if (*span.next != kLineFeed || end == kLineFeed) return false;
    controls = true;
    take_line_feeds(span, state);
    return true;
}

// take_blocks, but a byte below 0x1B other than CR and 0x1A stops it only to
// be taken: most runs end at `end`, and a byte below 0x1B takes a second
// look. Sets `controls` when it took one. True when a byte that ends
// the run stopped it, false when fewer than 16 bytes are left.
inline bool take_blocks_and_controls(Span& span, ScanState state, unsigned char end,
                                     bool& controls) {
    const RecordParts parts = record_parts(state);
    const __m128i ends = _mm_set1_epi8(static_cast<char>(end));
    while (span.stop - span.next >= kBlock) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.next));
        unsigned stops = low_or_end(bytes, ends);
        put_block(span.record, bytes, parts);
        if (stops == 0) {
            span.next += kBlock;
            span.record += kBlock * kPlainRecordSize;
            continue;
        }
        auto first = static_cast<std::size_t>(__builtin_ctz(stops));
        if (span.next[first] > kEndOfFileMark) {
            span.next += first;
            span.record += first * kPlainRecordSize;
            return true;
        }
        if (!take_control_block(span, state, bytes, end, controls)) return true;
    }
    return false;
}
#endif

// Takes, with their records in `state`, the bytes at the start of the span
// up to the first byte below 0x1B, `end`, or the span's end: a run with no
// control byte, which needs no second look.
inline void take_plain_run(Span& span, ScanState state, unsigned char end) {
#ifdef RANKING_SCAN_SSE2
    if (take_blocks(span, state, end)) return;
#endif
    for (; span.next != span.stop && *span.next > kEndOfFileMark && *span.next != end; ++span.next)
        span.record = put_record(span.record, state, *span.next);
}

// Takes, with their records in `state`, the bytes at the start of the span
// up to the first CR, 0x1A or `end`, or the span's end. True when it took a
// byte below 0x1B (a NUL or an LF among them).
inline bool take_run(Span& span, ScanState state, unsigned char end) {
    bool controls = false;
#ifdef RANKING_SCAN_SSE2
    if (take_blocks_and_controls(span, state, end, controls)) return controls;
#endif
    for (; span.next != span.stop; ++span.next) {
        unsigned char c = *span.next;
        if (c == end || is_text_mode_special(c)) break;
        if (c <= kEndOfFileMark) controls = true;
        span.record = put_record(span.record, state, c);
    }
    return controls;
}

// Where a run from `next` ends when no records are wanted: at the first CR,
// 0x1A or `end` before `stop`, or at `stop`. 16 bytes are tested at a time
// with SSE2, one at a time elsewhere.
inline const unsigned char* run_end(const unsigned char* next, const unsigned char* stop,
                                    unsigned char end) {
#ifdef RANKING_SCAN_SSE2
    const __m128i ends = _mm_set1_epi8(static_cast<char>(end));
    const __m128i returns = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
    const __m128i marks = _mm_set1_epi8(static_cast<char>(kEndOfFileMark));
    if (stop - next >= kBlock) {
        // The last block that fits: one comparison a block.
        const unsigned char* const last = stop - kBlock;
        do {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
            __m128i stops =
                _mm_or_si128(_mm_cmpeq_epi8(bytes, ends), _mm_cmpeq_epi8(bytes, returns));
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, marks));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
            if (mask != 0) return next + __builtin_ctz(mask);
            next += kBlock;
        } while (next <= last);
    }
#endif
    while (next != stop && *next != end && !is_text_mode_special(*next))
        ++next;
    return next;
}

// Copies `size` bytes (`move` to 2 * `move`) in two moves of `move` bytes,
// from the start and to the end, which overlap where they must.
inline void copy_ends(char* to, const unsigned char* from, std::size_t size, std::size_t move) {
    std::memcpy(to, from, move);
    std::memcpy(to + size - move, from + size - move, move);
}

// Copies `size` bytes, up to 48 in moves of a fixed size, the last one
// overlapping the one before: a name is short, and a call to memcpy would
// cost it more than the copy.
inline void copy_short(char* to, const unsigned char* from, std::size_t size) {
    constexpr std::size_t kMove = 16;
    if (size > 3 * kMove) {
        std::memcpy(to, from, size);
    } else if (size >= kMove) {
        std::memcpy(to, from, kMove);
        if (size > 2 * kMove) std::memcpy(to + kMove, from + kMove, kMove);
        std::memcpy(to + size - kMove, from + size - kMove, kMove);
    } else if (size >= 8) {
        copy_ends(to, from, size, 8);
    } else if (size >= 4) {
        copy_ends(to, from, size, 4);
    } else if (size >= 2) {
        copy_ends(to, from, size, 2);
    } else if (size == 1) {
        to[0] = static_cast<char>(from[0]);
    }
}

// The bytes take_short_run looks at.
constexpr std::size_t kShortRun = 48;

// For a run from `next`, with kShortRun bytes there: where it ends (as
// run_end does) when that is within them, with its bytes copied to `to`, all
// of them and none past; null, with nothing copied, when it goes on. With
// SSE2 the blocks the search loads are those stored.
inline const unsigned char* take_short_run(const unsigned char* next, unsigned char end, char* to) {
#ifdef RANKING_SCAN_SSE2
    const __m128i ends = _mm_set1_epi8(static_cast<char>(end));
    const __m128i returns = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
    const __m128i marks = _mm_set1_epi8(static_cast<char>(kEndOfFileMark));
    auto stops = [&](__m128i bytes) {
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, ends), _mm_cmpeq_epi8(bytes, returns));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, marks));
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
    auto* blocks = reinterpret_cast<const __m128i*>(next);
    auto* out = reinterpret_cast<__m128i*>(to);
    __m128i first = _mm_loadu_si128(blocks);
    unsigned mask = stops(first);
    if (mask != 0) {
        auto length = static_cast<std::size_t>(__builtin_ctz(mask));
        copy_short(to, next, length);
        return next + length;
    }
    __m128i second = _mm_loadu_si128(blocks + 1);
    mask = stops(second);
    std::size_t length = kBlock;
    if (mask == 0) {
        mask = stops(_mm_loadu_si128(blocks + 2));
        if (mask == 0) return nullptr;
        _mm_storeu_si128(out + 1, second);
        length = 2 * kBlock;
    }
    length += static_cast<std::size_t>(__builtin_ctz(mask));
    // The last block ends with the run, overlapping those before it.
    _mm_storeu_si128(out, first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + length - kBlock),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + length - kBlock)));
    return next + length;
#else
    const unsigned char* stop = run_end(next, next + kShortRun, end);
    if (stop == next + kShortRun) return nullptr;
    copy_short(to, next, static_cast<std::size_t>(stop - next));
    return stop;
#endif
}
