#include "textfiles/refusal_report.h"

#include <cstdio>
#include <memory>

#include "platform/text_stream.h"
#include "textfiles/field_patterns.h"
#include "textfiles/name_text.h"

namespace {

constexpr std::size_t kFoundBytes = 20;
constexpr std::size_t kMatchChunk = 64 * 1024;

// The 1-based byte where the value after the first `key` in [from, to)
// begins, found as the scanner finds a key (text mode: CR bytes are not
// seen), or 0. A plain pass over the bytes: the scanner and its trace run
// only once, in the load.
std::uint64_t value_after_key(const std::string& path, const char* key, std::uint64_t from,
                              std::uint64_t to) {
    std::FILE* file = open_for_reading(path.c_str());
    if (file == nullptr) return 0;
    auto chunk = std::make_unique<unsigned char[]>(kMatchChunk);
    const auto* k = reinterpret_cast<const unsigned char*>(key);
    std::size_t matched = 0;
    bool key_done = false;
    std::uint64_t found = 0;
    std::uint64_t offset = 0;
    for (std::size_t n;
         found == 0 && offset < to && (n = std::fread(chunk.get(), 1, kMatchChunk, file)) > 0;
         offset += n) {
        for (std::size_t i = 0; i < n && offset + i < to; ++i) {
            unsigned char c = chunk[i];
            if (offset + i < from || c == kCarriageReturn) continue;
            if (key_done) {
                found = offset + i + 1;
                break;
            }
            matched = c == k[matched] ? matched + 1 : 0;
            key_done = k[matched] == '\0';
        }
    }
    std::fclose(file);
    return found;
}

// What the load itself cannot say about a key it did not find: whether it is
// there with its value running to the end, or was passed over, and whether a
// 0x1A byte cut the file short. `stream_end` is where the load's stream
// ended (0-based).
RefusalFacts look_again(GameFile file, const std::string& path, const LoadRefusal& refusal,
                        std::uint64_t stream_end) {
    RefusalFacts facts = kNoFacts;
    facts.stored_size = stored_size(path);
    if (refusal.reason != RefusalReason::KeyNotFound) return facts;
    const FieldPattern* pattern = field_pattern(refusal.field);
    std::uint64_t search = refusal.position - 1;
    if (pattern != nullptr && pattern->key[0] != '\0') {
        facts.unended_value = value_after_key(path, pattern->key, search, stream_end);
        if (facts.unended_value == 0 && file == GameFile::GameResult)
            facts.passed_value = value_after_key(path, pattern->key, 0, search);
    }
    if (facts.stored_size >= 0 && stream_end < static_cast<std::uint64_t>(facts.stored_size))
        facts.end_mark = stream_end + 1;
    return facts;
}

// The bytes a missing key's search began at, as the context line shows
// them, up to the first "&" after the first few.
std::string found_text(const std::string& path, std::uint64_t position) {
    unsigned char bytes[kFoundBytes];
    std::size_t count = position == 0 ? 0 : stored_bytes(path, position - 1, bytes, sizeof bytes);
    return shown_text(bytes, count);
}

bool is_undefined_in_1252(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

std::string escaped(const unsigned char* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += shown_byte(bytes[i]);
    return text;
}

// A run of bytes above 0x7F, as the name it is likely part of reads.
// `cut` when the run touches an end of the piece, where a character may
// have lost bytes.
std::string shown_run(const unsigned char* bytes, std::size_t count, bool cut) {
    std::string run(reinterpret_cast<const char*>(bytes), count);
    if (name_is_utf8(run.c_str())) return run;
    if (cut) return escaped(bytes, count);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char one[2] = {static_cast<char>(bytes[i]), '\0'};
        text += is_undefined_in_1252(bytes[i]) ? shown_byte(bytes[i]) : name_to_utf8(one, 0);
    }
    return text;
}

// The 0-based offset where a text-mode stream of `path` ends: at its end,
// or at its first 0x1A byte.
std::uint64_t text_stream_end(const std::string& path) {
    auto reader = std::make_unique<TextReader>();
    if (!text_reader_open(*reader, path.c_str())) return 0;
    while (text_get(*reader) != kEndOfStream) {
    }
    std::uint64_t end = text_position(*reader);
    text_reader_close(*reader);
    return end;
}

}  // namespace

RefusalFacts refusal_facts(GameFile file, const std::string& path, const LoadRefusal& refusal,
                           std::uint64_t stream_end) {
    if (stream_end == kStreamEndUnknown) stream_end = text_stream_end(path);
    RefusalFacts facts = look_again(file, path, refusal, stream_end);
    if (refusal.reason == RefusalReason::KeyNotFound)
        facts.found = found_text(path, refusal.position);
    return facts;
}

std::string shown_byte(unsigned char c) {
    switch (c) {
        case '\\':
            return "\\\\";
        case '\r':
            return "\\r";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        default:
            break;
    }
    if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", c);
    return escape;
}

std::string shown_text(const unsigned char* bytes, std::size_t count, std::size_t mark,
                       std::size_t* mark_column) {
    std::string text;
    for (std::size_t i = 0; i < count;) {
        if (i == mark && mark_column != nullptr) *mark_column = text_width(text);
        if (bytes[i] < 0x80) {
            text += shown_byte(bytes[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < count && bytes[end] >= 0x80)
            ++end;
        bool split = mark > i && mark < end;
        text += split ? escaped(bytes + i, end - i)
                      : shown_run(bytes + i, end - i, i == 0 || end == count);
        if (split && mark_column != nullptr) *mark_column = text_width(text) - 4 * (end - mark);
        i = end;
    }
    if (mark >= count && mark_column != nullptr) *mark_column = text_width(text);
    return text;
}

long long stored_size(const std::string& path) {
    std::FILE* file = open_for_reading(path.c_str());
    if (file == nullptr) return -1;
    long long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    return size;
}

std::size_t stored_bytes(const std::string& path, std::uint64_t first, unsigned char* bytes,
                         std::size_t capacity) {
    std::FILE* file = open_for_reading(path.c_str());
    if (file == nullptr) return 0;
    std::size_t count = 0;
    if (std::fseek(file, static_cast<long>(first), SEEK_SET) == 0)
        count = std::fread(bytes, 1, capacity, file);
    std::fclose(file);
    return count;
}

const char* open_failure_text(Language language, OpenFailure failure) {
    switch (failure) {
        case OpenFailure::Missing:
            return translated(language, "not found");
        case OpenFailure::NotRegular:
            return translated(language, "not a regular file");
        case OpenFailure::Refused:
        case OpenFailure::None:
            break;
    }
    return translated(language, "cannot be opened for reading");
}
namespace {

// The game directory named is not one: missing, or a file.
std::string no_directory(Language language, const std::string& where, GameFile file) {
    if (!path_exists(where) || is_directory(where))
        return say(language, "not found: there is no directory {1}", {where});
    return say(language,
               file == GameFile::Ranking
                   ? to_translate(
                         "not found: {1} is a file, not a directory; give the game directory, the "
                         "folder that holds rkg.s")
                   : to_translate(
                         "not found: {1} is a file, not a directory; give the game directory, the "
                         "folder that holds data/dump.s"),
               {where});
}

}  // namespace

std::string open_failure_words(Language language, const DirectoryName& dir, GameFile file,
                               const std::string& path, OpenFailure failure) {
    const std::string& where = dir.shown;
    if (!dir.exists) return no_directory(language, where, file);
    // Windows refuses to open a directory as it refuses a locked file.
    if (is_directory(path)) return say(language, "a directory, not a file (in {1})", {where});
    switch (failure) {
        case OpenFailure::NotRegular:
            return say(language, "not a regular file (in {1})", {where});
        case OpenFailure::Refused:
            return say(language, "cannot be opened for reading (in {1})", {where});
        default:
            break;
    }
    return say(language,
               file == GameFile::Ranking
                   ? to_translate("not found in {1}; ranking-tool init makes an empty one")
                   : to_translate("not found in {1}; the game writes it at the end of a "
                                  "game"),
               {where});
}
