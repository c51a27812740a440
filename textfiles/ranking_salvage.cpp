#include "textfiles/ranking_salvage.h"

#include <algorithm>
#include <cstring>

#include "core/ascii.h"

#include "platform/text_stream.h"
#include "textfiles/field_scanner.h"
#include "textfiles/integer_text.h"

namespace {

constexpr std::size_t kTextBufferSize = 1024;  // the program's name buffer
constexpr std::size_t kScratchSize = 4096;

struct TableFormat {
    TableKind kind;
    const FieldPattern& count;
    const FieldPattern& index;
    const char* next_count_key;  // the key that ends the table; null for the last
};

const TableFormat kStandardFormat = {TableKind::Standard, kStandardCountPattern,
                                     kStandardIndexPattern, "NUMCATDESR="};
const TableFormat kNonStandardFormat = {TableKind::NonStandard, kNonStandardCountPattern,
                                        kNonStandardIndexPattern, nullptr};

// The last search for the next table's count key, so that each category
// does not search the rest of the table again. `matched` is how much of the
// key the search from `from` holds just before `tracked`.
struct NextTableSearch {
    std::size_t from;
    std::size_t found;
    std::size_t tracked;
    std::size_t matched;
};

struct Salvager {
    const unsigned char* data;
    std::size_t size;  // up to the first 0x1A: the program reads no further
    SalvageReport& report;
    TableKind table;
    NextTableSearch next_table;
    TextWriter trace;
    TextReader reader;
    std::size_t reader_from;
    char value[kTextBufferSize];
    unsigned char scratch[kScratchSize];
};

SalvageNote new_note(const Salvager& s, SalvageNoteKind kind, std::size_t offset) {
    return {kind, offset + 1, 0, 0, s.table, -1, -1, 0, 0, Field::File, RefusalReason::None};
}

void add(Salvager& s, const SalvageNote& note) {
    SalvageReport& r = s.report;
    if (r.note_count < kMaxSalvageNotes) {
        r.notes[r.note_count++] = note;
    } else {
        ++r.notes_left_out;
    }
}

// Starts the reader over [from, limit).
void read_from(Salvager& s, std::size_t from, std::size_t limit) {
    text_reader_over_memory(s.reader, s.data + from, limit - from);
    s.reader_from = from;
}

std::size_t position(const Salvager& s) {
    return s.reader_from + static_cast<std::size_t>(text_position(s.reader));
}

// Where a category stops being readable, and why.
struct Fault {
    RefusalReason reason;
    Field field;
    std::size_t offset;  // 0-based
    std::int64_t value;
    std::int64_t limit;
};

// The name in s.value must be non-empty and fit a field of `size` bytes.
bool name_fits(const Salvager& s, const FieldSpan& span, std::size_t size, Field field,
               Fault& fault) {
    fault = {RefusalReason::None, field, static_cast<std::size_t>(span.start), 0, 0};
    if (s.value[0] == '\0') {
        fault.reason = RefusalReason::ValueEmpty;
        return false;
    }
    std::uint64_t length = std::strlen(s.value);
    if (length == kTextBufferSize - 1) length = span.length;
    if (length < size) return true;
    fault.reason = RefusalReason::ValueTooLong;
    fault.value = static_cast<std::int64_t>(length);
    fault.limit = static_cast<std::int64_t>(size - 1);
    return false;
}

bool read_name(Salvager& s, const FieldPattern& pattern, std::size_t size, Fault& fault) {
    std::size_t start = position(s);
    FieldSpan span = {start, 0};
    if (!read_text_field(s.reader, pattern, s.value, sizeof s.value, s.trace, &span)) {
        fault = {RefusalReason::KeyNotFound, pattern.field, start, 0, 0};
        return false;
    }
    span.start += s.reader_from;
    return name_fits(s, span, size, pattern.field, fault);
}

// A score that reads, but not as written: clamped to 32 bits.
void check_clamped(Salvager& s, std::size_t start, std::int32_t score, int category, int entry) {
    if (score != INT32_MAX && score != INT32_MIN) return;
    std::size_t end = position(s);
    std::size_t first = start;
    while (first < end && (s.data[first] == ' ' || s.data[first] == '+'))
        ++first;
    const char* exact = score == INT32_MAX ? "2147483647" : "-2147483648";
    std::size_t length = end - first;
    if (length == std::strlen(exact) && std::memcmp(s.data + first, exact, length) == 0) return;
    SalvageNote note = new_note(s, SalvageNoteKind::ScoreClamped, start);
    note.length = end - start;
    note.category = category;
    note.entry = entry;
    note.value = score;
    add(s, note);
}

// The byte after a score that is neither "$" nor "&" ends the category, as
// it does for the program; what follows up to the next "$" or "&" is noted.
void note_junk(Salvager& s, std::size_t at, std::int32_t score, int category, int entry) {
    SalvageNote note = new_note(s, SalvageNoteKind::ScoreJunk, at);
    note.length = 1;  // up to the next category, once that is found
    note.category = category;
    note.entry = entry;
    note.value = score;
    add(s, note);
}

// Reads the entries of `category` (slot `slot`) as the program does. False at
// a fault, with the entries read before it kept; `entries` gets how many
// were read.
bool read_entries(Salvager& s, Category& category, int slot, int& entries, Fault& fault) {
    for (entries = 0;; ++entries) {
        bool kept = entries < kMaxEntries;
        if (!read_name(s, kPlayerNamePattern, kPlayerNameSize, fault) &&
            (kept || fault.reason == RefusalReason::KeyNotFound))
            return false;
        std::size_t start = position(s);
        std::int32_t score = 0;
        if (!scan_integer(s.reader, score)) {
            fault = {RefusalReason::ScoreWithoutDigit, Field::Score, start, 0, 0};
            return false;
        }
        check_clamped(s, start, score, slot, entries);
        if (kept) {
            std::memcpy(category.entries[entries].player, s.value, kPlayerNameSize);
            category.entries[entries].player[kPlayerNameSize - 1] = '\0';
            category.entries[entries].score = score;
            category.entry_count = entries + 1;
        }
        std::size_t after = position(s);
        int c = text_get(s.reader);
        if (c == '$') continue;
        if (c != '&' && c != kEndOfStream) note_junk(s, after, score, slot, entries);
        if (c == kEndOfStream && after == s.size) {
            SalvageNote note = new_note(s, SalvageNoteKind::ScoreAtEnd, start);
            note.category = slot;
            note.entry = entries;
            note.value = score;
            add(s, note);
        }
        ++entries;
        return true;
    }
}

void note_order_and_length(Salvager& s, const Category& category, int slot, int entries,
                           std::size_t start) {
    for (int i = 1; i < category.entry_count; ++i) {
        if (category.entries[i].score <= category.entries[i - 1].score) continue;
        SalvageNote note = new_note(s, SalvageNoteKind::OutOfOrder, start);
        note.category = slot;
        note.entry = i;
        add(s, note);
        break;
    }
    if (entries <= kMaxEntries) return;
    SalvageNote note = new_note(s, SalvageNoteKind::PastTenth, start);
    note.category = slot;
    note.value = entries;
    add(s, note);
}

void note_fault(Salvager& s, SalvageNoteKind kind, const Fault& fault, int slot, int entry) {
    SalvageNote note = new_note(s, kind, fault.offset);
    note.category = slot;
    note.entry = entry;
    note.value = fault.value;
    note.limit = fault.limit;
    note.field = fault.field;
    note.reason = fault.reason;
    add(s, note);
}

// Reads the category whose key starts at `key`; the table gets it when its
// name and at least one entry read. Returns where the search for the next
// key goes on: after the category, or at its fault.
std::size_t read_category(Salvager& s, const TableFormat& format, RankTable& table, std::size_t key,
                          std::size_t limit, bool& faulted) {
    read_from(s, key, limit);
    faulted = true;
    int slot = table.category_count;
    std::int32_t index_ignored = 0;
    if (!read_int_field(s.reader, format.index, index_ignored, s.trace)) {
        note_fault(s, SalvageNoteKind::CategoryDropped,
                   {RefusalReason::KeyNotFound, format.index.field, key, 0, 0}, slot, -1);
        return limit;
    }
    Fault fault = {};
    if (!read_name(s, kCategoryNamePattern, kCategoryNameSize, fault)) {
        note_fault(s, SalvageNoteKind::CategoryDropped, fault, slot, -1);
        return fault.offset + 1;
    }
    if (slot == kMaxCategories) {
        fault = {RefusalReason::CountOutOfRange, Field::CategoryName, key, slot + 1,
                 kMaxCategories};
        note_fault(s, SalvageNoteKind::CategoryDropped, fault, slot, -1);
        return key + 1;
    }
    Category& category = table.categories[slot];
    std::memcpy(category.name, s.value, kCategoryNameSize);
    category.name[kCategoryNameSize - 1] = '\0';
    category.entry_count = 0;
    int entries = 0;
    bool whole = read_entries(s, category, slot, entries, fault);
    std::size_t next = whole ? position(s) : fault.offset + 1;
    if (category.entry_count == 0) {
        note_fault(s, SalvageNoteKind::CategoryDropped, fault, slot, -1);
        return next;
    }
    if (!whole) note_fault(s, SalvageNoteKind::EntriesDropped, fault, slot, entries);
    note_order_and_length(s, category, slot, entries, key);
    ++table.category_count;
    faulted = !whole;
    return next;
}

// Text no piece reads, except the end piece the program writes.
void note_skipped(Salvager& s, std::size_t from, std::size_t to) {
    static constexpr char kEndPiece[] = "ZZ=dfg";
    if (to <= from) return;
    std::size_t length = to - from;
    if (length == sizeof kEndPiece - 1 && std::memcmp(s.data + from, kEndPiece, length) == 0)
        return;
    SalvageNote note = new_note(s, SalvageNoteKind::TextSkipped, from);
    note.length = length;
    add(s, note);
}

// The table's count, read as the program reads it from `from`; -1 when it
// is missing or out of range. `after` gets where its categories begin.
std::int64_t read_count(Salvager& s, const TableFormat& format, std::size_t from,
                        std::size_t& after) {
    read_from(s, from, s.size);
    std::int32_t count = 0;
    FieldSpan span = {from, 0};
    if (!read_int_field(s.reader, format.count, count, s.trace, &span)) {
        add(s, new_note(s, SalvageNoteKind::CountMissing, from));
        after = from;
        return -1;
    }
    after = position(s);
    if (count >= 0 && count <= kMaxCategories) return count;
    SalvageNote note = new_note(s, SalvageNoteKind::CountOutOfRange,
                                static_cast<std::size_t>(span.start) + s.reader_from);
    note.value = count;
    note.limit = kMaxCategories;
    add(s, note);
    return -1;
}

// Where the next table's count key is from `from` on; the end for the last
// table.
std::size_t next_table_at(const Salvager& s, const TableFormat& format, std::size_t from) {
    if (format.next_count_key == nullptr) return s.size;
    return find_key(s.data, s.size, from, format.next_count_key);
}

// One step of find_key's match: a CR is passed over, and a byte that breaks
// a partial match does not start a new one.
std::size_t key_match_step(unsigned char c, const char* key, std::size_t matched) {
    if (c == kCarriageReturn) return matched;
    return c == static_cast<unsigned char>(key[matched]) ? matched + 1 : 0;
}

// next_table_at for a `from` that only grows within a table. A search from
// an earlier start that passes `from` with nothing of the key matched finds
// what a search from `from` finds, so it is kept; otherwise, and past what
// it found, the search starts again. Linear in the table, where a search
// per category costs the square of its size.
std::size_t next_table_from(Salvager& s, const TableFormat& format, std::size_t from) {
    if (format.next_count_key == nullptr) return s.size;
    NextTableSearch& last = s.next_table;
    if (from >= last.from && from <= last.found) {
        for (; last.tracked < from; ++last.tracked)
            last.matched =
                key_match_step(s.data[last.tracked], format.next_count_key, last.matched);
        if (last.matched == 0) return last.found;
    }
    last = {from, next_table_at(s, format, from), from, 0};
    return last.found;
}

// read_category as the program reads it, which may run past the next
// table's count key (a player name can hold one); kept when it reads whole
// and the program would still find that key after it. Otherwise, the
// category is read again within `next_table`, so that a broken one does not
// swallow the next table.
std::size_t read_category_within(Salvager& s, const TableFormat& format, RankTable& table,
                                 std::size_t key, std::size_t next_table, bool& faulted) {
    int notes = s.report.note_count;
    int left_out = s.report.notes_left_out;
    int categories = table.category_count;
    std::size_t next = read_category(s, format, table, key, s.size, faulted);
    if (next <= next_table) return next;
    if (!faulted && next_table_at(s, format, next) < s.size) return next;
    s.report.note_count = notes;
    s.report.notes_left_out = left_out;
    table.category_count = categories;
    return read_category(s, format, table, key, next_table, faulted);
}

// Salvages one table from `from`; returns where the next table begins.
std::size_t salvage_table(Salvager& s, const TableFormat& format, std::size_t from,
                          RankTable& table) {
    s.table = format.kind;
    s.next_table = {1, 0, 0, 0};  // none yet: no `from` lies in [1, 0]
    table.category_count = 0;
    std::size_t at = from;
    std::int64_t count = read_count(s, format, from, at);
    std::size_t count_at = at;
    int keys = 0;
    std::size_t past_count = 0;
    bool after_fault = false;
    for (;;) {
        // The table ends at the first count key of the next one that no
        // category read takes in.
        std::size_t limit = next_table_from(s, format, at);
        std::size_t key = find_key(s.data, limit, at, format.index.key);
        SalvageNote* last =
            s.report.note_count > 0 ? &s.report.notes[s.report.note_count - 1] : nullptr;
        // What follows junk after a score goes with it, up to the next category.
        if (last != nullptr && last->kind == SalvageNoteKind::ScoreJunk && last->length == 1 &&
            last->position == at) {
            last->length = key - at + 1;
        } else if (!after_fault) {
            note_skipped(s, at, key);
        }
        if (key == limit) {
            at = limit;
            break;
        }
        if (keys++ == count) past_count = key + 1;
        at = read_category_within(s, format, table, key, limit, after_fault);
    }
    if (count >= 0 && count != keys) {
        SalvageNote note = new_note(s, SalvageNoteKind::CountDiffers, count_at);
        note.value = count;
        note.limit = keys;
        note.other = past_count;
        add(s, note);
    }
    return at;
}

// Orders names as names_equal compares them: a-z taken as A-Z.
int compare_folded(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int x = ascii_upper(static_cast<unsigned char>(*a));
        int y = ascii_upper(static_cast<unsigned char>(*b));
        if (x != y || x == 0) return x - y;
    }
}

// Sorted by folded name, slot by slot within one name, so that each name's
// first slot leads its group: n log n where comparing every pair would
// cost a million comparisons for a full table.
void note_twins(Salvager& s, TableKind kind, const RankTable& table) {
    s.table = kind;
    int order[kMaxCategories];
    for (int i = 0; i < table.category_count; ++i)
        order[i] = i;
    std::sort(order, order + table.category_count, [&table](int a, int b) {
        int c = compare_folded(table.categories[a].name, table.categories[b].name);
        return c != 0 ? c < 0 : a < b;
    });
    int first = 0;
    for (int k = 1; k < table.category_count; ++k) {
        const char* name = table.categories[order[k]].name;
        if (compare_folded(table.categories[order[first]].name, name) != 0) {
            first = k;
            continue;
        }
        SalvageNote note = new_note(s, SalvageNoteKind::LetterCaseTwin, 0);
        note.position = 0;
        note.category = order[k];
        note.value = order[first];
        add(s, note);
    }
}

}  // namespace

std::size_t find_key(const unsigned char* data, std::size_t size, std::size_t from,
                     const char* key) {
    const auto* k = reinterpret_cast<const unsigned char*>(key);
    std::size_t matched = 0;
    std::size_t start = size;
    for (std::size_t i = from; i < size; ++i) {
        unsigned char c = data[i];
        if (c == kCarriageReturn) continue;
        if (c == k[matched]) {
            if (matched == 0) start = i;
            if (k[++matched] == '\0') return start;
        } else {
            matched = 0;
        }
    }
    return size;
}

void salvage_ranking(const unsigned char* data, std::size_t size, RankingState& state,
                     SalvageReport& report) {
    report.note_count = 0;
    report.notes_left_out = 0;
    const void* mark = std::memchr(data, kEndOfFileMark, size);
    if (mark != nullptr)
        size = static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - data);
    Salvager s = {data, size, report, TableKind::Unset, {}, {}, {}, 0, {}, {}};
    text_writer_init_discard(s.trace, s.scratch, sizeof s.scratch);
    std::size_t next = salvage_table(s, kStandardFormat, 0, state.standard);
    salvage_table(s, kNonStandardFormat, next, state.non_standard);
    note_twins(s, TableKind::Standard, state.standard);
    note_twins(s, TableKind::NonStandard, state.non_standard);
}

bool salvage_keeps_more(const SalvageReport& report) {
    for (int i = 0; i < report.note_count; ++i) {
        const SalvageNote& note = report.notes[i];
        if (note.kind == SalvageNoteKind::CountDiffers && note.value < note.limit) return true;
    }
    return false;
}
