#include "textfiles/refusal_report.h"

#include <cstdio>
#include <memory>

#include "platform/text_stream.h"
#include "textfiles/field_scanner.h"

namespace {

// The trace of the second look is thrown away; the scratch is only where
// it goes meanwhile.
constexpr std::size_t kTraceScratchSize = 4096;

// A reader of `path` standing at the 0-based `offset`, as the loader's stood
// there; null when the file does not open.
std::unique_ptr<TextReader> reader_at(const std::string& path, std::uint64_t offset) {
    auto reader = std::make_unique<TextReader>();
    if (!text_reader_open(*reader, path.c_str())) return nullptr;
    while (text_position(*reader) < offset && text_get(*reader) != kEndOfStream) {
    }
    return reader;
}

// Scans with the program's scanner for `key` alone, from the 0-based
// `offset`: the 1-based byte of the first value after it, or 0 when the key
// is not there. `end` gets the 0-based offset where the stream ended.
std::uint64_t find_key_value(const std::string& path, const FieldPattern& pattern,
                             std::uint64_t offset, std::uint64_t& end) {
    std::unique_ptr<TextReader> reader = reader_at(path, offset);
    if (reader == nullptr) return 0;
    FieldPattern key_only = {pattern.field, pattern.key, kNoTerminator, ScanMode::Text};
    char value[2];
    FieldSpan span = {0, 0};
    unsigned char scratch[kTraceScratchSize];
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    bool found = scan_field(*reader, key_only, value, sizeof value, trace, &span);
    end = text_position(*reader);
    text_reader_close(*reader);
    return found ? span.start + 1 : 0;
}

long long stored_size(const std::string& path) {
    std::FILE* file = open_for_reading(path.c_str());
    if (file == nullptr) return -1;
    long long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    return size;
}

}  // namespace

RefusalFacts refusal_facts(GameFile file, const std::string& path, const LoadRefusal& refusal) {
    RefusalFacts facts = kNoFacts;
    if (refusal.reason != RefusalReason::KeyNotFound) return facts;
    const FieldPattern* pattern = field_pattern(refusal.field);
    std::uint64_t search = refusal.position - 1;
    std::uint64_t end = 0;
    if (pattern != nullptr && pattern->key[0] != '\0') {
        facts.unended_value = find_key_value(path, *pattern, search, end);
        if (facts.unended_value == 0 && file == GameFile::GameResult) {
            std::uint64_t first = find_key_value(path, *pattern, 0, end);
            if (first != 0 && first <= search) facts.passed_value = first;
        }
    } else {
        std::unique_ptr<TextReader> reader = reader_at(path, UINT64_MAX);
        if (reader != nullptr) end = text_position(*reader);
        if (reader != nullptr) text_reader_close(*reader);
    }
    long long size = stored_size(path);
    if (size >= 0 && end < static_cast<std::uint64_t>(size)) facts.end_mark = end + 1;
    return facts;
}

const char* open_failure_text(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::Missing:
            return "not found";
        case OpenFailure::NotRegular:
            return "not a regular file";
        case OpenFailure::Refused:
        case OpenFailure::None:
            break;
    }
    return "cannot be opened for reading";
}
