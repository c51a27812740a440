/*
 * Keeps a game result as a text record in a file beside the ranking, and splits such a file back
 * into records. A record is the result's four keys in the order the result reader expects, closed
 * by "&" and a line feed, so the same reader can check it later. When the caller has no game type
 * text, the result file is read once more to get it, with the trace discarded. Splitting hands out
 * every byte of the data, damaged stretches included, marked as not whole.
 */
#include "app/pending_results.h"

#include <cstring>

#include "platform/file_append.h"
#include "platform/text_stream.h"
#include "textfiles/field_patterns.h"
#include "textfiles/field_scanner.h"
#include "textfiles/game_result_file.h"
#include "textfiles/integer_text.h"

namespace {

constexpr std::size_t kScratchSize = 4096;
constexpr char kStandardWord[] = "estandar";
constexpr char kNonStandardWord[] = "otro";

// `length` never exceeds `capacity`. Once `fits` is false it stays false, and what was written is
// then not a usable record, even if later, shorter texts still went in.
struct RecordWriter {
    unsigned char* out;
    std::size_t capacity;
    std::size_t length;
    bool fits;
};

void put_text(RecordWriter& w, const char* text) {
    std::size_t n = std::strlen(text);
    // Compares with the room left, which cannot wrap: with capacity 10 and length 8, a text of 3
    // bytes is refused whole.
    if (n > w.capacity - w.length) {
        w.fits = false;
        return;
    }
    std::memcpy(w.out + w.length, text, n);
    w.length += n;
}

// Replaces `bad` by "_" everywhere after the first byte, as the result
// reader does.
void replace_after_first(char* name, char bad) {
    // Without this, the loop would start beyond the terminator of an empty name.
    if (name[0] == '\0') return;
    // With '~' as the bad byte, "~a~b" becomes "~a_b".
    for (char* p = name + 1; *p != '\0'; ++p) {
        if (*p == bad) *p = '_';
    }
}

// The four values as the result reader reads them, with the game type's text
// too, which the result does not keep.
struct RawResult {
    char score[kGameTypeSize];
    char winner[kGameTypeSize];
    char game_type[kGameTypeSize];
    char category[kGameTypeSize];
};

bool scan_result(TextReader& stream, RawResult& raw, TextWriter& trace) {
    // The fields are read in the order they stand in the file, and the first failure stops the
    // rest.
    return scan_field(stream, kLastScorePattern, raw.score, sizeof raw.score, trace) &&
           read_text_field(stream, kWinnerPattern, raw.winner, sizeof raw.winner, trace) &&
           read_text_field(stream, kGameTypePattern, raw.game_type, sizeof raw.game_type, trace) &&
           read_text_field(stream, kGameCategoryPattern, raw.category, sizeof raw.category,
                           trace) &&
           !text_reader_failed(stream);
}

bool is_standard(const char* game_type) {
    return names_equal(game_type, kStandardWord);
}

bool same_kind(TableKind kind, const char* game_type) {
    // Every kind but NonStandard counts as standard here, and every word but kStandardWord as
    // non-standard.
    return is_standard(game_type) == (kind != TableKind::NonStandard);
}

bool starts_with_score_key(const unsigned char* data, std::size_t size) {
    static constexpr char kKey[] = "__ultimaPuntuacion=";
    constexpr std::size_t kKeyLength = sizeof kKey - 1;
    // The size is tested first, so a tail shorter than the key is never read past its end.
    return size >= kKeyLength && std::memcmp(data, kKey, kKeyLength) == 0;
}

// True when the `size` bytes at `data` read as one result and nothing more:
// all four keys, and nothing after the category's "&".
bool reads_whole(const unsigned char* data, std::size_t size, GameResult& result) {
    unsigned char scratch[kScratchSize];
    TextReader stream;
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    text_reader_over_memory(stream, data, size);
    LoadRefusal refusal = kNoRefusal;
    // Cleared for each try, because next_pending_record may try several ends with the same result.
    result = GameResult{};
    // Reading one more byte must meet the end, or bytes after the fourth value would be lost
    // unnoticed.
    return read_game_result(stream, result, trace, refusal) && text_get(stream) == kEndOfStream;
}

}  // namespace

bool pending_path(const char* ranking_path, char (&out)[kPathCapacity]) {
    return path_beside_target(ranking_path, kPendingSuffix, out);
}

std::size_t format_pending_record(const GameResult& result, const char* game_type,
                                  unsigned char* out, std::size_t capacity) {
    RecordWriter w = {out, capacity, 0, true};
    char score[16];
    TextWriter number;
    // One byte is held back for the terminator written at `number.length`.
    text_writer_init(number, reinterpret_cast<unsigned char*>(score), sizeof score - 1, nullptr);
    text_put_int(number, result.score);
    score[number.length] = '\0';
    put_text(w, "__ultimaPuntuacion=");
    put_text(w, score);
    put_text(w, "&__ultimoGanador=");
    put_text(w, result.winner);
    put_text(w, "&__tipoJuego=");
    put_text(w, game_type);
    put_text(w, "&__categoriaJuego=");
    put_text(w, result.category);
    // next_pending_record looks for this pair to find where a record may end.
    put_text(w, "&\n");
    // 0 can only mean that the record did not fit, since the keys alone take room.
    return w.fits ? w.length : 0;
}

// `game_type` needs room for kGameTypeSize bytes. Neither it nor `result` is touched when this
// returns false.
bool read_result_quietly(const char* result_path, GameResult& result, char* game_type) {
    unsigned char scratch[kScratchSize];
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    TextReader stream;
    RawResult raw;
    if (!text_reader_open(stream, result_path)) return false;
    bool ok = scan_result(stream, raw, trace);
    text_reader_close(stream);
    // An empty winner or category is refused, and an empty game type has no
    // text a record could hold: it reads as the non-standard table.
    if (!ok || raw.winner[0] == '\0' || raw.category[0] == '\0') return false;
    result.score = parse_decimal(raw.score);
    copy_name(result.winner, kPlayerNameSize, raw.winner);
    replace_after_first(result.winner, '~');
    copy_name(result.category, kCategoryNameSize, raw.category);
    replace_after_first(result.category, '$');
    result.kind = is_standard(raw.game_type) ? TableKind::Standard : TableKind::NonStandard;
    // The word put in for an empty type is non-standard too, so the text agrees with the kind set
    // above.
    std::strcpy(game_type, raw.game_type[0] != '\0' ? raw.game_type : kNonStandardWord);
    return true;
}

const char* game_type_word(TableKind kind) {
    return kind == TableKind::NonStandard ? kNonStandardWord : kStandardWord;
}

bool keeps_refused_result(const LoadRefusal& refusal) {
    // For these two reasons the result file gave no contents, so there is nothing to keep.
    return refusal.reason != RefusalReason::FileMissing &&
           refusal.reason != RefusalReason::FileNotOpened;
}

PendingOutcome record_pending_result(const char* ranking_path, const GameResult& result,
                                     const char* game_type, const char* result_path) {
    char path[kPathCapacity];
    if (!pending_path(ranking_path, path)) return PendingOutcome::Failed;
    char reread[kGameTypeSize];
    // The word from the file is used only if it names the same kind of table as the result;
    // otherwise the plain word for that kind replaces it, so the record cannot land in the other
    // table.
    if (game_type == nullptr) {
        GameResult again;
        bool known =
            read_result_quietly(result_path, again, reread) && same_kind(result.kind, reread);
        if (!known) std::strcpy(reread, game_type_word(result.kind));
        game_type = reread;
    }
    unsigned char record[kMaxRecordSize];
    std::size_t size = format_pending_record(result, game_type, record, sizeof record);
    if (size == 0) return PendingOutcome::Failed;
    switch (append_record(path, record, size, kMaxPendingSize, kRecordEnd)) {
        case AppendOutcome::Appended:
            return PendingOutcome::Kept;
        case AppendOutcome::TooLarge:
            return PendingOutcome::Full;
        case AppendOutcome::Failed:
        case AppendOutcome::Missing:  // never: this append creates the file
            break;
    }
    return PendingOutcome::Failed;
}

// Gives the stretch that starts at `offset` and moves `offset` past it. Each stretch has at least
// one byte, so calling until false ends and covers all the data. `record.result` counts only when
// `record.whole` is true.
bool next_pending_record(const unsigned char* data, std::size_t size, std::size_t& offset,
                         PendingRecord& record) {
    if (offset >= size) return false;
    std::size_t start = offset;
    std::size_t end = size;
    record.start = start;
    record.whole = false;
    record.result = GameResult{};
    // Only a line feed right after an "&", within the longest record, can
    // end one read whole, and every record written starts with its key:
    // the read is tried there alone.
    bool keyed = starts_with_score_key(data + start, size - start);
    for (std::size_t at = start; at < size;) {
        const void* lf = std::memchr(data + at, kRecordEnd, size - at);
        // No line feed is left, so the rest of the data is one stretch that is not whole, such as
        // a record whose writing was cut short.
        if (lf == nullptr) break;
        std::size_t lf_at = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - data);
        at = lf_at + 1;
        // A key right after the line feed starts the next record, so damage before it does not
        // swallow that record: in "junk" and a line feed followed by a key, the first stretch is 5
        // bytes long.
        bool ends_here = at == size || starts_with_score_key(data + at, size - at);
        // `keyed` also keeps `lf_at - 1` in range, since the 19 bytes of the key come before the
        // first line feed. The length counts the line feed, as the written record does.
        bool may_end_whole = keyed && data[lf_at - 1] == '&' && at - start <= kMaxRecordSize;
        if ((ends_here || may_end_whole) &&
            reads_whole(data + start, lf_at - start, record.result)) {
            record.whole = true;
            end = at;
            break;
        }
        // A line feed that gets past here lies inside a value or in damaged bytes, and the search
        // goes on to the next one.
        if (ends_here) {
            end = at;
            break;
        }
    }
    record.length = end - start;
    offset = end;
    return true;
}
