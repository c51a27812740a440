#include "textfiles/ranking_file.h"

#include <memory>
#include <new>

#include <cstdint>
#include <cstring>

#include "platform/file_replace.h"
#include "textfiles/field_scanner.h"
#include "textfiles/integer_text.h"

namespace {

constexpr std::size_t kTextBufferSize = 1024;

// The bytes of both tables' index keys, "REST" and "RDES".
constexpr std::size_t kIndexKeySize = 4;

struct TableFormat {
    TableKind kind;
    const char* count_key;  // as written, with "=" and the value's place after it
    const FieldPattern& count;
    const char* index_key;  // kIndexKeySize bytes
    const FieldPattern& index;
};

const TableFormat kStandardFormat = {TableKind::Standard, "NUMCATESTR=", kStandardCountPattern,
                                     "REST", kStandardIndexPattern};
const TableFormat kNonStandardFormat = {TableKind::NonStandard,
                                        "NUMCATDESR=", kNonStandardCountPattern, "RDES",
                                        kNonStandardIndexPattern};

// One load: the stream, where the trace goes, and where in the tables it is,
// so that a refusal can say so.
struct RankingReader {
    TextReader& stream;
    TextWriter& trace;
    LoadRefusal& refusal;
    TableKind table;
    int category;
    int entry;
    // Every name is read here. Zeroed once, it never holds a byte that was
    // not set, so a name goes into its field in one copy of the field's
    // width (see keep_name).
    char value[kTextBufferSize];
};

// Records the first refusal; `offset` is 0-based. Always false.
bool refuse(RankingReader& r, Field field, RefusalReason reason, std::uint64_t offset,
            std::int64_t value = 0, std::int64_t limit = 0) {
    r.refusal = {field, reason, offset + 1, value, limit, r.table, r.category, r.entry};
    return false;
}

// A scan that ran out of stream: a read error, or a key that is not there.
bool refuse_missing(RankingReader& r, Field field, std::uint64_t search_start) {
    if (text_reader_failed(r.stream))
        return refuse(r, field, RefusalReason::ReadError, text_position(r.stream));
    return refuse(r, field, RefusalReason::KeyNotFound, search_start);
}

// A name from the file must be non-empty and fit its field with the NUL.
bool check_name(RankingReader& r, Field field, const char* value, const FieldSpan& span,
                std::size_t field_size) {
    if (value[0] == '\0') return refuse(r, field, RefusalReason::ValueEmpty, span.start);
    // No longer than the bytes its scan saw: most names need no strlen.
    if (span.length < field_size) return true;
    std::uint64_t length = std::strlen(value);
    if (length == kTextBufferSize - 1) length = span.length;  // cut by the buffer
    if (length < field_size) return true;
    return refuse(r, field, RefusalReason::ValueTooLong, span.start,
                  static_cast<std::int64_t>(length), static_cast<std::int64_t>(field_size - 1));
}

// Reads a name into r.value.
bool read_text(RankingReader& r, const FieldPattern& pattern, FieldSpan& span) {
    std::uint64_t start = text_position(r.stream);
    if (read_text_field(r.stream, pattern, r.value, sizeof r.value, r.trace, &span)) return true;
    return refuse_missing(r, pattern.field, start);
}

// Copies a name that check_name let through, NUL and all, from r.value into
// a field of `size` bytes. A fixed-size copy costs less than one that stops
// at the NUL; the field's bytes after the NUL are of no account.
void keep_name(const RankingReader& r, char* field, std::size_t size) {
    std::memcpy(field, r.value, size);
}

bool read_score(RankingReader& r, std::int32_t& score) {
    std::uint64_t start = text_position(r.stream);
    if (scan_integer(r.stream, score)) return true;
    if (text_reader_failed(r.stream)) return refuse_missing(r, Field::Score, start);
    return refuse(r, Field::Score, RefusalReason::ScoreWithoutDigit, start);
}

// Reads "$name~score" pieces up to the byte that ends the category. Entries
// after the tenth are read to stay in step, then dropped. The name is read
// here rather than through read_text: with the pattern a constant, an
// untraced read of it folds to a few tests (see skim_whole_name). The
// stream, the trace and the entry's number are kept in locals, which a call
// does not make the compiler load again; r.entry is set for a refusal.
bool read_entries(RankingReader& r, Category& category) {
    TextReader& stream = r.stream;
    TextWriter& trace = r.trace;
    RankEntry* slot = category.entries;
    FieldSpan span = {0, 0};
    for (int entry = 0;; ++entry) {
        r.entry = entry;
        std::uint64_t start = text_position(stream);
        if (!read_text_field(stream, kPlayerNamePattern, r.value, sizeof r.value, trace, &span))
            return refuse_missing(r, Field::PlayerName, start);
        bool kept = entry < kMaxEntries;
        if (kept && !check_name(r, Field::PlayerName, r.value, span, kPlayerNameSize)) return false;
        std::int32_t score = 0;
        if (!read_score(r, score)) return false;
        if (kept) {
            keep_name(r, slot->player, sizeof slot->player);
            slot->score = score;
            ++slot;
        }
        // "$" means another entry; any other byte, or the end, closes the category.
        if (text_get(stream) != '$') break;
    }
    category.entry_count = static_cast<int>(slot - category.entries);
    r.entry = -1;
    if (text_reader_failed(stream))
        return refuse(r, Field::Score, RefusalReason::ReadError, text_position(stream));
    return true;
}

bool read_category(RankingReader& r, const TableFormat& format, Category& category) {
    std::uint64_t start = text_position(r.stream);
    if (!skip_int_field(r.stream, format.index, r.trace))
        return refuse_missing(r, format.index.field, start);
    FieldSpan span = {0, 0};
    if (!read_text(r, kCategoryNamePattern, span)) return false;
    if (!check_name(r, Field::CategoryName, r.value, span, kCategoryNameSize)) return false;
    keep_name(r, category.name, sizeof category.name);
    return read_entries(r, category);
}

bool read_table(RankingReader& r, const TableFormat& format, RankTable& table) {
    r.table = format.kind;
    std::int32_t count = 0;
    std::uint64_t start = text_position(r.stream);
    FieldSpan span = {start, 0};
    if (!read_int_field(r.stream, format.count, count, r.trace, &span))
        return refuse_missing(r, format.count.field, start);
    if (count < 0 || count > kMaxCategories)
        return refuse(r, format.count.field, RefusalReason::CountOutOfRange, span.start, count,
                      kMaxCategories);
    table.category_count = count;
    for (r.category = 0; r.category < count; ++r.category) {
        if (!read_category(r, format, table.categories[r.category])) return false;
    }
    r.category = -1;
    return true;
}

// A category as the file holds it, through the writer's checks for each
// piece: the plain way, for the end of a writer's room and for names with
// an LF.
void write_category(TextWriter& out, const TableFormat& format, int index,
                    const Category& category) {
    text_put_string(out, format.index_key);
    text_put_int(out, index);
    text_put(out, '=');
    text_put_field(out, category.name, sizeof category.name);
    for (int j = 0; j < category.entry_count; ++j) {
        text_put(out, '$');
        text_put_field(out, category.entries[j].player, sizeof category.entries[j].player);
        text_put(out, '~');
        text_put_int(out, category.entries[j].score);
    }
    text_put(out, '&');
}

// The most that put_category_at writes, past the category's end too: the
// index key, the names at their fields' width and the numbers at their
// writer's room.
constexpr std::size_t kCategoryRoom = kIndexKeySize + kIntTextRoom + 1 + kCategoryNameSize +
                                      kMaxEntries * (1 + kPlayerNameSize + 1 + kIntTextRoom) + 1;

// write_category's bytes at `at`, where kCategoryRoom bytes may be written,
// with no check between the pieces; returns their end. Null when a name
// holds an LF: the plain way turns it into CR LF.
unsigned char* put_category_at(unsigned char* at, const TableFormat& format, int index,
                               const Category& category) {
    std::memcpy(at, format.index_key, kIndexKeySize);
    at = put_int32_at(at + kIndexKeySize, index);
    *at++ = '=';
    at = put_field_at(at, category.name, sizeof category.name);
    for (int j = 0; at != nullptr && j < category.entry_count; ++j) {
        *at++ = '$';
        at = put_field_at(at, category.entries[j].player, sizeof category.entries[j].player);
        if (at == nullptr) break;
        *at++ = '~';
        at = put_int32_at(at, category.entries[j].score);
    }
    if (at != nullptr) *at++ = '&';
    return at;
}

void write_table(TextWriter& out, const TableFormat& format, const RankTable& table) {
    text_put_string(out, format.count_key);
    text_put_int(out, table.category_count);
    text_put(out, '&');
    for (int i = 0; i < table.category_count; ++i) {
        const Category& category = table.categories[i];
        // With room for the longest category, it goes in without a check per
        // piece; the bytes past its end land where the next writes go.
        unsigned char* end = nullptr;
        if (out.capacity - out.length >= kCategoryRoom)
            end = put_category_at(out.data + out.length, format, i, category);
        if (end != nullptr) {
            out.length = static_cast<std::size_t>(end - out.data);
        } else {
            write_category(out, format, i, category);
        }
    }
}

// A reader whose 64 KiB chunk is the heap's, not the caller's stack; left
// uninitialized, as text_reader_open and text_reader_over_memory set what
// they read: zeroing it would cost more than the whole load of a small file.
// Null without the memory.
std::unique_ptr<TextReader> new_reader() {
    return std::unique_ptr<TextReader>(new (std::nothrow) TextReader);
}

// Without the reader's memory, nothing of the file could be read.
LoadRefusal no_reader_refusal() {
    LoadRefusal refusal = kNoRefusal;
    refusal.reason = RefusalReason::ReadError;
    refusal.position = 1;
    return refusal;
}

}  // namespace

bool read_ranking(TextReader& stream, RankingState& state, TextWriter& trace,
                  LoadRefusal& refusal) {
    refusal = kNoRefusal;
    RankingReader r = {stream, trace, refusal, TableKind::Unset, -1, -1, {}};
    if (!read_table(r, kStandardFormat, state.standard)) return false;
    if (!read_table(r, kNonStandardFormat, state.non_standard)) return false;
    // Whatever follows the last category ("ZZ=dfg" in our own files) is ignored,
    // but not a failure to read it: the end of a damaged file may be missing.
    if (text_reader_failed(stream))
        return refuse(r, Field::File, RefusalReason::ReadError, text_position(stream));
    return true;
}

bool load_ranking(const char* path, RankingState& state, TextWriter& trace, LoadRefusal& refusal) {
    std::unique_ptr<TextReader> stream = new_reader();
    if (stream == nullptr) {
        refusal = no_reader_refusal();
        return false;
    }
    if (!text_reader_open(*stream, path)) {
        refusal = open_refusal(stream->open_failure);
        return false;
    }
    bool ok = read_ranking(*stream, state, trace, refusal);
    text_reader_close(*stream);
    return ok;
}

void write_ranking(TextWriter& out, const RankingState& state) {
    write_table(out, kStandardFormat, state.standard);
    write_table(out, kNonStandardFormat, state.non_standard);
    text_put_string(out, "ZZ=dfg");
}

std::size_t format_ranking(const RankingState& state, unsigned char* out, std::size_t capacity) {
    TextWriter image;
    text_writer_init(image, out, capacity, nullptr);
    write_ranking(image, state);
    // The image is sized for the largest tables; a shortfall would be a bug,
    // and a cut file must never replace a whole one.
    return image.failed ? 0 : image.length;
}

bool read_ranking_untraced(TextReader& stream, RankingState& state, LoadRefusal& refusal) {
    // A discarding writer: the scanner formats nothing for it.
    unsigned char scratch[kUntracedScratchSize];
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    reset_state(state);
    return read_ranking(stream, state, trace, refusal);
}

bool load_ranking_untraced(const char* path, RankingState& state, LoadRefusal& refusal) {
    std::unique_ptr<TextReader> stream = new_reader();
    if (stream == nullptr) {
        reset_state(state);
        refusal = no_reader_refusal();
        return false;
    }
    if (!text_reader_open(*stream, path)) {
        reset_state(state);
        refusal = open_refusal(stream->open_failure);
        return false;
    }
    bool ok = read_ranking_untraced(*stream, state, refusal);
    text_reader_close(*stream);
    return ok;
}

bool load_ranking_bytes(const unsigned char* data, std::size_t size, RankingState& state,
                        LoadRefusal& refusal) {
    std::unique_ptr<TextReader> stream = new_reader();
    if (stream == nullptr) {
        reset_state(state);
        refusal = no_reader_refusal();
        return false;
    }
    text_reader_over_memory(*stream, data, size);
    return read_ranking_untraced(*stream, state, refusal);
}

bool save_ranking(const char* path, const RankingState& state, FileLock& lock) {
    // About 2 MB: the heap's for the length of the save, never a static buffer.
    std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[kMaxRankingFileSize]);
    return image != nullptr && save_ranking_in(path, state, image.get(), kMaxRankingFileSize, lock);
}

bool save_ranking_in(const char* path, const RankingState& state, unsigned char* data,
                     std::size_t capacity, FileLock& lock, std::size_t* saved_size) {
    std::size_t size = format_ranking(state, data, capacity);
    if (size == 0 || !replace_file_contents(path, data, size, lock)) return false;
    if (saved_size != nullptr) *saved_size = size;
    return true;
}
