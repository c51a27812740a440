#include "tool/game_files.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/paths.h"
#include "platform/target_path.h"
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

constexpr std::size_t kFoundBytes = 20;
constexpr std::size_t kMatchChunk = 64 * 1024;

long long stored_size(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return -1;
    long long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    return size;
}

// The 1-based byte where the value after the first `key` in [from, to)
// begins, found as the scanner finds a key (text mode: CR bytes are not
// seen), or 0. A plain pass over the bytes: the scanner and its trace run
// only once, in the load.
std::uint64_t value_after_key(const std::string& path, const char* key, std::uint64_t from,
                              std::uint64_t to) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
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

// Up to `capacity` stored bytes from the 0-based `first`; their count.
std::size_t stored_bytes(const std::string& path, std::uint64_t first, unsigned char* bytes,
                         std::size_t capacity) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::size_t count = 0;
    if (std::fseek(file, static_cast<long>(first), SEEK_SET) == 0)
        count = std::fread(bytes, 1, capacity, file);
    std::fclose(file);
    return count;
}

// The bytes a missing key's search began at, as the context line shows
// them, up to the first "&" after the first few.
std::string found_text(const std::string& path, std::uint64_t position) {
    unsigned char bytes[kFoundBytes];
    std::size_t count = position == 0 ? 0 : stored_bytes(path, position - 1, bytes, sizeof bytes);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += shown_byte(bytes[i]);
    return text;
}

// The stored bytes around the 1-based `position`, and a caret under it.
std::string context_lines(const std::string& path, std::uint64_t position) {
    if (position == 0) return "";
    std::uint64_t at = position - 1;
    std::uint64_t first = at > kContextBefore ? at - kContextBefore : 0;
    unsigned char bytes[kContextBefore + kContextAfter];
    std::size_t count = stored_bytes(path, first, bytes, sizeof bytes);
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
                           const RankingState& state, std::uint64_t stream_end) {
    RefusalFacts facts = look_again(file, path, refusal, stream_end);
    if (refusal.reason == RefusalReason::KeyNotFound)
        facts.found = found_text(path, refusal.position);
    return std::string(game_file_label(file)) + ":" + std::to_string(refusal.position) + ": " +
           refusal_message(refusal, state, facts) + "\n" + context_lines(path, refusal.position) +
           refusal_closing(file) + "\n";
}

bool load_file(const GameDirectory& dir, GameFile file, RankingState& state, std::string& report,
               bool* missing = nullptr) {
    std::string path = game_file_path(dir, file);
    auto reader = std::make_unique<TextReader>();
    if (!text_reader_open(*reader, path.c_str())) {
        if (missing != nullptr) *missing = reader->open_failure == OpenFailure::Missing;
        report = open_failure_report(dir, file, reader->open_failure);
        return false;
    }
    TextWriter trace = discarded_trace();
    LoadRefusal refusal = kNoRefusal;
    bool ok = file == GameFile::Ranking ? read_ranking(*reader, state, trace, refusal)
                                        : read_game_result(*reader, state.result, trace, refusal);
    std::uint64_t stream_end = text_position(*reader);
    text_reader_close(*reader);
    if (!ok) report = refusal_report(file, path, refusal, state, stream_end);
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

bool load_result_file(const GameDirectory& dir, RankingState& state, std::string& report,
                      bool& missing) {
    missing = false;
    return load_file(dir, GameFile::GameResult, state, report, &missing);
}

bool read_file_bytes(const std::string& path, std::string& bytes, std::size_t limit) {
    long long size = stored_size(path);
    if (size < 0 || static_cast<unsigned long long>(size) > limit) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.clear();
    char chunk[64 * 1024];
    for (std::size_t n;
         bytes.size() <= limit && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, n);
    bool ok = std::ferror(file) == 0 && bytes.size() <= limit;
    std::fclose(file);
    return ok;
}

std::string beside_ranking(const GameDirectory& dir, const char* suffix) {
    char path[kPathCapacity];
    std::string ranking = game_file_path(dir, GameFile::Ranking);
    if (!path_beside_target(ranking.c_str(), suffix, path)) return "";
    return path;
}

std::string shown_text(const std::string& bytes) {
    std::string text;
    for (char c : bytes)
        text += shown_byte(static_cast<unsigned char>(c));
    return text;
}
