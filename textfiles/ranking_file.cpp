#include "textfiles/ranking_file.h"

#include <cstdint>
#include <cstring>

#include "core/ranking_state.h"
#include "platform/file_replace.h"
#include "textfiles/field_scanner.h"
#include "textfiles/integer_text.h"

namespace {

constexpr std::size_t kTextBufferSize = 1024;
constexpr char kCategoryNamePattern[] = "\xC7$";
constexpr char kPlayerNamePattern[] = "\xC7~";

struct TableFormat {
    const char* count_key;      // as written, with "=" and the value's place after it
    const char* count_pattern;  // as read
    const char* index_key;
    const char* index_pattern;
};

constexpr TableFormat kStandardFormat = {"NUMCATESTR=", "NUMCATESTR=\xC7&", "REST", "REST\xC7"};
constexpr TableFormat kNonStandardFormat = {"NUMCATDESR=", "NUMCATDESR=\xC7&", "RDES", "RDES\xC7"};

unsigned char g_image[kMaxRankingFileSize];

// A name from the file must be non-empty and fit its field with the NUL.
bool fits_field(const char* value, std::size_t field_size) {
    return value[0] != '\0' && std::strlen(value) < field_size;
}

// Reads "$name~score" pieces up to the byte that ends the category. Entries
// after the tenth are read to stay in step, then dropped.
bool read_entries(TextReader& stream, Category& category) {
    char buffer[kTextBufferSize];
    int count = 0;
    for (;;) {
        if (!read_text_field(stream, kPlayerNamePattern, buffer, sizeof buffer)) return false;
        bool kept = count < kMaxEntries;
        if (kept && !fits_field(buffer, kPlayerNameSize)) return false;
        std::int32_t score = 0;
        if (!scan_integer(stream, score)) return false;
        if (kept) {
            copy_name(category.entries[count].player, kPlayerNameSize, buffer);
            category.entries[count].score = score;
        }
        ++count;
        // "$" means another entry; any other byte, or the end, closes the category.
        if (text_get(stream) != '$') break;
    }
    category.entry_count = count < kMaxEntries ? count : kMaxEntries;
    return !text_reader_failed(stream);
}

bool read_category(TextReader& stream, const TableFormat& format, Category& category) {
    std::int32_t index_ignored = 0;
    if (!read_int_field(stream, format.index_pattern, index_ignored)) return false;
    char buffer[kTextBufferSize];
    if (!read_text_field(stream, kCategoryNamePattern, buffer, sizeof buffer)) return false;
    if (!fits_field(buffer, kCategoryNameSize)) return false;
    copy_name(category.name, kCategoryNameSize, buffer);
    return read_entries(stream, category);
}

bool read_table(TextReader& stream, const TableFormat& format, RankTable& table) {
    std::int32_t count = 0;
    if (!read_int_field(stream, format.count_pattern, count)) return false;
    if (count < 0 || count > kMaxCategories) return false;
    table.category_count = count;
    for (int i = 0; i < count; ++i) {
        if (!read_category(stream, format, table.categories[i])) return false;
    }
    return true;
}

void write_table(TextWriter& out, const TableFormat& format, const RankTable& table) {
    text_put_string(out, format.count_key);
    text_put_int(out, table.category_count);
    text_put(out, '&');
    for (int i = 0; i < table.category_count; ++i) {
        const Category& category = table.categories[i];
        text_put_string(out, format.index_key);
        text_put_int(out, i);
        text_put(out, '=');
        text_put_string(out, category.name);
        for (int j = 0; j < category.entry_count; ++j) {
            text_put(out, '$');
            text_put_string(out, category.entries[j].player);
            text_put(out, '~');
            text_put_int(out, category.entries[j].score);
        }
        text_put(out, '&');
    }
}

}  // namespace

bool read_ranking(TextReader& stream) {
    RankingState& state = ranking_state();
    if (!read_table(stream, kStandardFormat, state.standard)) return false;
    if (!read_table(stream, kNonStandardFormat, state.non_standard)) return false;
    // Whatever follows the last category ("ZZ=dfg" in our own files) is ignored.
    return !text_reader_failed(stream);
}

bool load_ranking(const char* path) {
    TextReader stream;
    if (!text_reader_open(stream, path)) return false;
    bool ok = read_ranking(stream);
    text_reader_close(stream);
    return ok;
}

void write_ranking(TextWriter& out) {
    const RankingState& state = ranking_state();
    write_table(out, kStandardFormat, state.standard);
    write_table(out, kNonStandardFormat, state.non_standard);
    text_put_string(out, "ZZ=dfg");
}

bool save_ranking(const char* path) {
    TextWriter image;
    text_writer_init(image, g_image, sizeof g_image, nullptr);
    write_ranking(image);
    // The image is sized for the largest tables; a shortfall would be a bug,
    // and a cut file must never replace a whole one.
    if (image.failed) return false;
    return replace_file_contents(path, image.data, image.length);
}
