#include "tool/game_files.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/paths.h"
#include "platform/text_stream.h"
#include "textfiles/field_patterns.h"
#include "textfiles/field_scanner.h"
#include "textfiles/game_result_file.h"
#include "textfiles/ranking_file.h"

namespace {

constexpr std::size_t kTraceScratchSize = 64 * 1024;
constexpr std::uint64_t kContextBefore = 16;
constexpr std::uint64_t kContextAfter = 24;

unsigned char g_trace_scratch[kTraceScratchSize];

TextWriter discarded_trace() {
    TextWriter trace;
    text_writer_init_discard(trace, g_trace_scratch, sizeof g_trace_scratch);
    return trace;
}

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
    TextWriter trace = discarded_trace();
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

// Where a key the loader did not find actually is, and whether a 0x1A byte
// cut the file short.
RefusalFacts look_again(GameFile file, const std::string& path, const LoadRefusal& refusal) {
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

// A stored byte as the context line shows it: printable ASCII as it is.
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

// The stored bytes around the 1-based `position`, and a caret under it.
std::string context_lines(const std::string& path, std::uint64_t position) {
    std::FILE* file = open_for_reading(path.c_str());
    if (file == nullptr || position == 0) {
        if (file != nullptr) std::fclose(file);
        return "";
    }
    std::uint64_t at = position - 1;
    std::uint64_t first = at > kContextBefore ? at - kContextBefore : 0;
    unsigned char bytes[kContextBefore + kContextAfter];
    std::size_t count = 0;
    if (std::fseek(file, static_cast<long>(first), SEEK_SET) == 0)
        count = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    std::string line = "    ";
    std::string caret = "    ";
    for (std::size_t i = 0; i < count; ++i) {
        std::string shown = shown_byte(bytes[i]);
        if (first + i < at) caret.append(shown.size(), ' ');
        line += shown;
    }
    if (count == 0) return "";
    return line + "\n" + caret + "^\n";
}

std::string open_failure_report(const GameDirectory& dir, GameFile file, OpenFailure failure) {
    std::string label = game_file_label(file);
    const std::string& where = dir.name.shown;
    if (!dir.name.exists) return label + ": not found: there is no directory " + where + "\n";
    // Windows refuses to open a directory as it refuses a locked file.
    if (is_directory(game_file_path(dir, file)))
        return label + ": a directory, not a file (in " + where + ")\n";
    switch (failure) {
        case OpenFailure::NotRegular:
            return label + ": not a regular file (in " + where + ")\n";
        case OpenFailure::Refused:
            return label + ": cannot be opened for reading (in " + where + ")\n";
        default:
            break;
    }
    const char* hint = file == GameFile::Ranking ? "ranking-tool init makes an empty one"
                                                 : "the game writes it at the end of a game";
    return label + ": not found in " + where + "; " + hint + "\n";
}

std::string refusal_report(GameFile file, const std::string& path, const LoadRefusal& refusal,
                           const RankingState& state) {
    RefusalFacts facts = look_again(file, path, refusal);
    return std::string(game_file_label(file)) + ":" + std::to_string(refusal.position) + ": " +
           refusal_message(refusal, state, facts) + "\n" + context_lines(path, refusal.position);
}

bool load_file(const GameDirectory& dir, GameFile file, RankingState& state, std::string& report) {
    std::string path = game_file_path(dir, file);
    auto reader = std::make_unique<TextReader>();
    if (!text_reader_open(*reader, path.c_str())) {
        report = open_failure_report(dir, file, reader->open_failure);
        return false;
    }
    TextWriter trace = discarded_trace();
    LoadRefusal refusal = kNoRefusal;
    bool ok = file == GameFile::Ranking ? read_ranking(*reader, state, trace, refusal)
                                        : read_game_result(*reader, state.result, trace, refusal);
    text_reader_close(*reader);
    if (!ok) report = refusal_report(file, path, refusal, state);
    return ok;
}

}  // namespace

GameDirectory game_directory(const std::string& path) {
    return {path, describe_directory(path)};
}

std::string game_file_path(const GameDirectory& dir, GameFile file) {
    return join_path(dir.path, file == GameFile::Ranking ? kRankingPath : kGameResultPath);
}

bool load_ranking_file(const GameDirectory& dir, RankingState& state, std::string& report) {
    return load_file(dir, GameFile::Ranking, state, report);
}

bool load_result_file(const GameDirectory& dir, RankingState& state, std::string& report) {
    return load_file(dir, GameFile::GameResult, state, report);
}
