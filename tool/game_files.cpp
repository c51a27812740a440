/*
 * Finds, loads and explains the files of a game directory. The public loaders share load_file,
 * which opens a reader, hands it to the parser for that file and, on failure, builds the report
 * from the file's label, the message, the stored bytes around the refused place and a closing
 * line. A report is written only on failure, so after a success the caller's string is as it was.
 * Paths are worked out anew from the GameDirectory at each call, and nothing is kept between
 * calls.
 */
#include "tool/game_files.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "app/paths.h"
#include "app/pending_results.h"
#include "app/ranking_edit.h"
#include "platform/side_file.h"
#include "platform/target_path.h"
#include "platform/text_stream.h"
#include "textfiles/game_result_file.h"
#include "textfiles/ranking_file.h"
#include "textfiles/refusal_report.h"

namespace {

// With these, a refusal at position 101 shows up to 40 bytes from offset 84, the refused byte
// being at offset 100. Near the start the window is cut: position 5 shows from offset 0.
constexpr std::uint64_t kContextBefore = 16;
constexpr std::uint64_t kContextAfter = 24;

// The stored bytes around the 1-based `position`, and a caret under it.
std::string context_lines(const std::string& path, std::uint64_t position) {
    // Position 0 names no byte, and position - 1 would wrap round to the largest 64-bit value.
    if (position == 0) return "";
    std::uint64_t at = position - 1;
    std::uint64_t first = at > kContextBefore ? at - kContextBefore : 0;
    unsigned char bytes[kContextBefore + kContextAfter];
    std::size_t count = stored_bytes(path, first, bytes, sizeof bytes);
    if (count == 0) return "";
    std::size_t column = 0;
    // The caret's column comes from shown_text and not from at - first, since a byte may take more
    // than one character when shown.
    std::string line = shown_text(bytes, count, static_cast<std::size_t>(at - first), &column);
    // Both lines get the same four spaces, which keeps the caret under its byte.
    return "    " + line + "\n    " + std::string(column, ' ') + "^\n";
}

std::string open_failure_report(Language language, const GameDirectory& dir, GameFile file,
                                OpenFailure failure) {
    return std::string(game_file_label(file)) + ": " +
           open_failure_words(language, dir.name, file, game_file_path(dir, file), failure) + "\n";
}

// What follows a refusal: for rkg.s, where the games' results go meanwhile,
// which a planted rkg.s.pending takes away.
std::string closing_of(Language language, const GameDirectory& dir, GameFile file) {
    if (file == GameFile::Ranking) {
        std::string pending = beside_ranking(dir, kPendingSuffix);
        // A path that does not fit counts as Missing, so the usual closing line is used.
        SideFile found = pending.empty() ? SideFile::Missing : look_at_side_file(pending.c_str());
        if (found != SideFile::Missing && found != SideFile::Regular)
            return translated(
                language,
                "Until rkg.s is fixed and rkg.s.pending removed, each game's result is lost.");
    }
    return refusal_closing(language, file);
}

// Holds a reference to the path, so it must not outlive the caller's string; load_file builds one
// only for the length of a call.
struct RefusedFile {
    GameFile file;
    const std::string& path;
    std::uint64_t stream_end;
};

std::string refusal_report(Language language, const GameDirectory& dir, const RefusedFile& file,
                           const LoadRefusal& refusal, const RankingState& state) {
    RefusalFacts facts = refusal_facts(file.file, file.path, refusal, file.stream_end);
    return std::string(game_file_label(file.file)) + ":" + std::to_string(refusal.position) + ": " +
           refusal_message(language, refusal, state, facts) + "\n" +
           context_lines(file.path, refusal.position) + closing_of(language, dir, file.file) + "\n";
}

// textfiles has no untraced read of a result: its trace goes to a scratch
// that nothing looks at.
bool read_result_untraced(TextReader& stream, GameResult& result, LoadRefusal& refusal) {
    unsigned char scratch[kUntracedScratchSize];
    TextWriter trace;
    text_writer_init_discard(trace, scratch, sizeof scratch);
    return read_game_result(stream, result, trace, refusal);
}

bool load_file(Language language, const GameDirectory& dir, GameFile file, RankingState& state,
               std::string& report, bool* missing = nullptr) {
    std::string path = game_file_path(dir, file);
    auto reader = std::make_unique<TextReader>();
    if (!text_reader_open(*reader, path.c_str())) {
        // Written only when the open fails. A caller that passes missing has to set it to false
        // beforehand.
        if (missing != nullptr) *missing = reader->open_failure == OpenFailure::Missing;
        report = open_failure_report(language, dir, file, reader->open_failure);
        return false;
    }
    LoadRefusal refusal = kNoRefusal;
    bool ok = file == GameFile::Ranking ? read_ranking_untraced(*reader, state, refusal)
                                        : read_result_untraced(*reader, state.result, refusal);
    // The position has to be taken while the reader is still open; the refusal report needs it to
    // tell where reading ended.
    std::uint64_t stream_end = text_position(*reader);
    text_reader_close(*reader);
    if (!ok) report = refusal_report(language, dir, {file, path, stream_end}, refusal, state);
    return ok;
}

}  // namespace

GameDirectory game_directory(const std::string& path) {
    return {path, describe_directory(path)};
}

std::unique_ptr<RankingState> new_ranking_state() {
    auto state = std::make_unique<RankingState>();
    reset_state(*state);
    return state;
}

std::string game_file_path(const GameDirectory& dir, GameFile file) {
    return join_path(dir.path, file == GameFile::Ranking ? kRankingPath : kGameResultPath);
}

bool load_ranking_file(Language language, const GameDirectory& dir, RankingState& state,
                       std::string& report) {
    return load_file(language, dir, GameFile::Ranking, state, report);
}
bool load_result_file(Language language, const GameDirectory& dir, RankingState& state,
                      std::string& report) {
    return load_file(language, dir, GameFile::GameResult, state, report);
}
bool load_result_file(Language language, const GameDirectory& dir, RankingState& state,
                      std::string& report, bool& missing) {
    // load_file leaves missing alone when the file opens, so an old true would otherwise survive a
    // refusal or a success.
    missing = false;
    return load_file(language, dir, GameFile::GameResult, state, report, &missing);
}
bool read_file_bytes(const std::string& path, std::string& bytes, std::size_t limit) {
    // The size first: a file past the limit is not read at all.
    long long size = stored_size(path);
    // The sign is tested before the cast: a size of -1 made unsigned is the largest value, which
    // on a 64-bit build would pass the default limit.
    if (size < 0 || static_cast<unsigned long long>(size) > limit) return false;
    std::vector<unsigned char> stored;
    OpenFailure failure = OpenFailure::None;
    // This calls the overload that takes a vector, not this function again. The size is compared
    // once more because the file may have grown since it was measured. On failure bytes is left
    // untouched.
    if (!read_file_bytes(path.c_str(), stored, failure) || stored.size() > limit) return false;
    bytes.assign(stored.begin(), stored.end());
    return true;
}

std::string beside_ranking(const GameDirectory& dir, const char* suffix) {
    char path[kPathCapacity];
    std::string ranking = game_file_path(dir, GameFile::Ranking);
    // Callers have to test for the empty string before they use the path.
    if (!path_beside_target(ranking.c_str(), suffix, path)) return "";
    return path;
}
