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

constexpr std::size_t kTraceScratchSize = 64 * 1024;
constexpr std::uint64_t kContextBefore = 16;
constexpr std::uint64_t kContextAfter = 24;

unsigned char g_trace_scratch[kTraceScratchSize];

TextWriter discarded_trace() {
    TextWriter trace;
    text_writer_init_discard(trace, g_trace_scratch, sizeof g_trace_scratch);
    return trace;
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
            return label + ": " + open_failure_text(failure) + " (in " + where + ")\n";
        default:
            break;
    }
    const char* hint = file == GameFile::Ranking ? "ranking-tool init makes an empty one"
                                                 : "the game writes it at the end of a game";
    return label + ": not found in " + where + "; " + hint + "\n";
}

// What follows a refusal: for rkg.s, where the games' results go meanwhile,
// which a planted rkg.s.pending takes away.
std::string closing_of(const GameDirectory& dir, GameFile file) {
    if (file == GameFile::Ranking) {
        std::string pending = beside_ranking(dir, kPendingSuffix);
        SideFile found = pending.empty() ? SideFile::Missing : look_at_side_file(pending.c_str());
        if (found != SideFile::Missing && found != SideFile::Regular)
            return "Until rkg.s is fixed and rkg.s.pending removed, each game's result is lost.";
    }
    return refusal_closing(file);
}

std::string refusal_report(const GameDirectory& dir, GameFile file, const std::string& path,
                           const LoadRefusal& refusal, const RankingState& state,
                           std::uint64_t stream_end) {
    RefusalFacts facts = refusal_facts(file, path, refusal, stream_end);
    return std::string(game_file_label(file)) + ":" + std::to_string(refusal.position) + ": " +
           refusal_message(refusal, state, facts) + "\n" + context_lines(path, refusal.position) +
           closing_of(dir, file) + "\n";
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
    if (!ok) report = refusal_report(dir, file, path, refusal, state, stream_end);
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
    // The size first: a file past the limit is not read at all.
    long long size = stored_size(path);
    if (size < 0 || static_cast<unsigned long long>(size) > limit) return false;
    std::vector<unsigned char> stored;
    OpenFailure failure = OpenFailure::None;
    if (!read_file_bytes(path.c_str(), stored, failure) || stored.size() > limit) return false;
    bytes.assign(stored.begin(), stored.end());
    return true;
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

const char* side_file_words(SideFile found) {
    switch (found) {
        case SideFile::Link:
            return "a symbolic link";
        case SideFile::NotRegular:
            return "not a regular file (a directory, a FIFO or a device)";
        case SideFile::HardLinked:
            return "a file that has another name too (a hard link)";
        case SideFile::TooLarge:
            return "too large";
        case SideFile::Failed:
            return "a file that cannot be read";
        case SideFile::Regular:
        case SideFile::Missing:
            break;
    }
    return "a file";
}

std::string side_file_problem(const std::string& name, SideFile found, const GameDirectory& dir) {
    return name + ": " + side_file_words(found) + ", not a file of the game directory's own (in " +
           dir.name.shown + "): remove it";
}

std::string settle_failure_text(const SettleResult& settle, const GameDirectory& dir) {
    std::string name = std::string("rkg.s") + settle.suffix;
    const std::string& where = dir.name.shown;
    switch (settle.failure) {
        case SettleFailure::NotAFile:
            return side_file_problem(name, settle.found, dir) + "; nothing was changed\n";
        case SettleFailure::NotRemoved:
            return name + ": cannot be removed in " + where + "; nothing was changed\n";
        case SettleFailure::NotWritten:
            return name + ": cannot be written in " + where +
                   "; the ranking an undo replaced waits in rkg.s.undoing; nothing was changed\n";
        case SettleFailure::Unreadable:
        case SettleFailure::None:
            break;
    }
    return name + ": cannot be read in " + where + "; nothing was changed\n";
}

std::string settle_lines(const SettleResult& settle) {
    std::string lines;
    if (settle.repair_entered)
        lines += "rkg.s.entering: an interrupted repair had entered its results; done\n";
    if (settle.repair_undone)
        lines +=
            "rkg.s.entering: an interrupted repair had not saved; its results wait for "
            "the next repair\n";
    if (settle.undo_finished)
        lines +=
            "rkg.s.undoing: an interrupted undo had put rkg.s back; rkg.s.bak now holds "
            "the ranking it replaced\n";
    if (settle.undo_undone) lines += "rkg.s.undoing: an interrupted undo had changed nothing\n";
    return lines;
}
