/*
 * Reads a game result from a text stream by scanning forward for the score, winner, game type and
 * category, in that order. Each scan starts where the one before stopped, so a field standing
 * earlier in the file than its turn is not found. The first field that fails ends the read with a
 * refusal naming the field, the reason and a position, and the result keeps whatever was stored
 * before it. The same value rules can be run over strings in memory, so that a result built by the
 * program holds what a read of the file would give.
 */
#include "textfiles/game_result_file.h"

#include <cstdint>
#include <cstring>

#include "textfiles/field_scanner.h"

namespace {

constexpr std::size_t kValueBufferSize = 256;
constexpr char kStandardGameType[] = "estandar";
constexpr std::size_t kTraceScratchSize = 512;

struct ResultReader {
    TextReader& stream;
    TextWriter& trace;
    LoadRefusal& refusal;
};

// Records the refusal; `offset` is 0-based. Always false.
bool refuse(ResultReader& r, Field field, RefusalReason reason, std::uint64_t offset) {
    // Cleared first, so that nothing of an earlier refusal stays beside the new one.
    r.refusal = kNoRefusal;
    r.refusal.field = field;
    r.refusal.reason = reason;
    // Positions count from 1: a value at offset 0 is reported at 1.
    r.refusal.position = offset + 1;
    return false;
}

// A scan that ran out of stream: a read error, or a key that is not there.
bool refuse_missing(ResultReader& r, Field field, std::uint64_t search_start) {
    // A read error ends a scan just as the end of the file does, so the stream must be asked
    // first; otherwise a failing disk would be reported as a missing key.
    if (text_reader_failed(r.stream))
        return refuse(r, field, RefusalReason::ReadError, text_position(r.stream));
    return refuse(r, field, RefusalReason::KeyNotFound, search_start);
}

// The buffer is passed as a reference to an array so that sizeof gives 256, not a pointer's size.
// A longer value is cut to 255 bytes, but the stream still moves past all of it.
bool read_text(ResultReader& r, const FieldPattern& pattern, char (&buffer)[kValueBufferSize],
               FieldSpan& span) {
    std::uint64_t start = text_position(r.stream);
    if (read_text_field(r.stream, pattern, buffer, sizeof buffer, r.trace, &span)) return true;
    return refuse_missing(r, pattern.field, start);
}

// Replaces `bad` by "_" everywhere after the first byte.
void replace_after_first(char* name, char bad) {
    // Without this test an empty name would send the loop past its NUL. With '~' as `bad`, "~a~b"
    // becomes "~a_b".
    if (name[0] == '\0') return;
    for (char* p = name + 1; *p != '\0'; ++p) {
        if (*p == bad) *p = '_';
    }
}

// A value kept as a name of `field_size`, its `bad` separators replaced.
void keep_name(char* field, int field_size, const char* value, char bad) {
    copy_name(field, field_size, value);
    replace_after_first(field, bad);
}

TableKind kind_of_game_type(const char* game_type) {
    return names_equal(game_type, kStandardGameType) ? TableKind::Standard : TableKind::NonStandard;
}

// Reads a text value and keeps it as a name of `field_size`; false when the
// key is missing or the value empty.
bool read_name(ResultReader& r, const FieldPattern& pattern, char* field, int field_size,
               char bad) {
    char buffer[kValueBufferSize];
    FieldSpan span = {0, 0};
    if (!read_text(r, pattern, buffer, span)) return false;
    // The scan keeps a value's first byte whatever it is, so the buffer is empty here only when
    // that byte is a NUL.
    if (buffer[0] == '\0') return refuse(r, pattern.field, RefusalReason::ValueEmpty, span.start);
    keep_name(field, field_size, buffer, bad);
    return true;
}

// `text` as the file's value of `field` would read: scanned with the value
// part of its pattern alone, which takes the first byte as it comes and stops
// at the terminator after it or at the end.
void value_of(const char* text, const FieldPattern& pattern, char (&value)[kValueBufferSize]) {
    TextReader stream;
    text_reader_over_memory(stream, text, std::strlen(text));
    FieldPattern value_only = {pattern.field, "", pattern.terminator, pattern.mode};
    unsigned char scratch[kTraceScratchSize];
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    // The result is ignored on purpose: text that ends before a terminator makes the scan return
    // false, yet `value` holds all that was collected. In Text mode with ';' as terminator, "a;b"
    // gives "a" and ";b" stays ";b".
    scan_field(stream, value_only, value, sizeof value, trace);
}

// On an empty value `field` is left as it was. `refusal` is written only on failure, so a caller
// that reports it clears it beforehand.
bool make_name(const char* text, const FieldPattern& pattern, char* field, int field_size, char bad,
               LoadRefusal& refusal) {
    char value[kValueBufferSize];
    value_of(text, pattern, value);
    if (value[0] == '\0') {
        refusal = kNoRefusal;
        refusal.field = pattern.field;
        refusal.reason = RefusalReason::ValueEmpty;
        return false;
    }
    keep_name(field, field_size, value, bad);
    return true;
}

}  // namespace

bool read_game_result(TextReader& stream, GameResult& result, TextWriter& trace,
                      LoadRefusal& refusal) {
    refusal = kNoRefusal;
    ResultReader r = {stream, trace, refusal};
    std::int32_t score = 0;
    std::uint64_t start = text_position(stream);
    // The number follows atoi's rules, so a value without digits counts as 0 and is not refused.
    if (!read_int_field(stream, kLastScorePattern, score, trace))
        return refuse_missing(r, Field::LastScore, start);
    result.score = score;
    if (!read_name(r, kWinnerPattern, result.winner, kPlayerNameSize, '~')) return false;
    char game_type[kValueBufferSize];
    FieldSpan span = {0, 0};
    // Unlike the two names, an empty game type is not refused; it only goes into the comparison
    // that picks the kind.
    if (!read_text(r, kGameTypePattern, game_type, span)) return false;
    result.kind = kind_of_game_type(game_type);
    if (!read_name(r, kGameCategoryPattern, result.category, kCategoryNameSize, '$')) return false;
    // A value without a terminator may be ended by the end of the stream, and a read error looks
    // the same to the scan. This check keeps a value cut short that way from passing as complete.
    if (text_reader_failed(stream))
        return refuse(r, Field::File, RefusalReason::ReadError, text_position(stream));
    return true;
}

bool make_game_result(const char* winner, std::int32_t score, const char* game_type,
                      const char* category, GameResult& result, LoadRefusal& refusal) {
    refusal = kNoRefusal;
    result.score = score;
    if (!make_name(winner, kWinnerPattern, result.winner, kPlayerNameSize, '~', refusal))
        return false;
    char type[kValueBufferSize];
    value_of(game_type, kGameTypePattern, type);
    result.kind = kind_of_game_type(type);
    return make_name(category, kGameCategoryPattern, result.category, kCategoryNameSize, '$',
                     refusal);
}

bool make_game_category(const char* text, char (&category)[kCategoryNameSize]) {
    LoadRefusal refusal = kNoRefusal;
    return make_name(text, kGameCategoryPattern, category, kCategoryNameSize, '$', refusal);
}

// One attempt, then up to kOpenRetries more, each after a pause: 3 retries would mean at most 4
// attempts and 3 pauses, with none after the last failure.
bool open_with_retries(TextReader& stream, const char* path, ClockSource clock) {
    bool open = text_reader_open(stream, path);
    for (int retries = kOpenRetries; !open && retries > 0; --retries) {
        pause_seconds(clock, kRetryPauseSeconds);
        open = text_reader_open(stream, path);
    }
    return open;
}

bool load_game_result(const char* path, GameResult& result, TextWriter& trace, LoadRefusal& refusal,
                      ClockSource clock) {
    TextReader stream;
    if (!open_with_retries(stream, path, clock)) {
        refusal = open_refusal(stream.open_failure);
        return false;
    }
    // The outcome is held until the stream is closed, so that a refused file is closed too.
    bool ok = read_game_result(stream, result, trace, refusal);
    text_reader_close(stream);
    return ok;
}
