#include "tool/warnings.h"

#include <memory>

#include "app/history.h"
#include "app/journals.h"
#include "app/pending_results.h"
#include "platform/directories.h"
#include "platform/file_replace.h"
#include "platform/side_file.h"
#include "textfiles/name_text.h"
#include "textfiles/refusal_report.h"
#include "textfiles/refusal_text.h"
#include "tool/words.h"

namespace {

constexpr std::size_t kShownBytes = 24;
constexpr std::size_t kLongestKey = 12;  // "REST1024=" and then some
// What lies between the fields of a larger file is not looked at, so that
// memory stays bounded.
constexpr std::uint64_t kLargestLookedAt = kLargestRankingBytes;

// Stored bytes as messages show them: printable ASCII as it is, "\\", "\r",
// "\n", "\t", and "\xHH" for the others.
std::string shown_text(const std::string& bytes) {
    std::string text;
    for (char c : bytes)
        text += shown_byte(static_cast<unsigned char>(c));
    return text;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

const char* count_key(TableKind table) {
    return table == TableKind::NonStandard ? "NUMCATDESR=" : "NUMCATESTR=";
}

const char* index_key(TableKind table) {
    return table == TableKind::NonStandard ? "RDES" : "REST";
}

std::string at(const SalvageNote& note) {
    if (note.position == 0) return "rkg.s: ";
    return "rkg.s:" + number(static_cast<std::int64_t>(note.position)) + ": ";
}

// Up to kShownBytes of the file from the 1-based `position`, as shown.
std::string excerpt(const std::string& bytes, std::uint64_t position, std::uint64_t length) {
    if (position == 0 || position > bytes.size()) return "\"\"";
    std::size_t first = static_cast<std::size_t>(position - 1);
    std::size_t count = static_cast<std::size_t>(length);
    bool cut = count > kShownBytes;
    std::string text = shown_text(bytes.substr(first, cut ? kShownBytes : count));
    return quoted(text + (cut ? "..." : ""));
}

std::string category_of(const SalvageNote& note, const RankingState& state) {
    const RankTable& table = table_of(state, note.table);
    if (note.category < 0 || note.category >= table.category_count) return "a category";
    return "category " +
           quoted(name_for_line(table.categories[note.category].name, kCategoryNameSize));
}

std::string player_of(const SalvageNote& note, const RankingState& state) {
    const RankTable& table = table_of(state, note.table);
    if (note.category < 0 || note.category >= table.category_count) return "a player";
    const Category& category = table.categories[note.category];
    if (note.entry < 0 || note.entry >= category.entry_count) return "a player";
    return name_for_line(category.entries[note.entry].player, kPlayerNameSize);
}

std::string in_table(const SalvageNote& note) {
    return std::string(" of the ") + table_name(note.table) + " table";
}

// Why a category, or its entries from one on, cannot be read.
std::string fault_reason(const SalvageNote& note) {
    std::string player = "player name " + number(note.entry + 1);
    bool is_player = note.field == Field::PlayerName;
    switch (note.reason) {
        case RefusalReason::KeyNotFound:
            if (note.field == Field::CategoryName)
                return "its name has no closing \"$\": the file is cut short, or the \"$\" is "
                       "missing";
            if (is_player)
                return player +
                       " has no closing \"~\": the file is cut short, or the \"~\" is missing";
            return "the file ends right after its key";
        case RefusalReason::ValueEmpty:
            return (is_player ? player : std::string("its name")) + " is empty";
        case RefusalReason::ValueTooLong:
            return (is_player ? player : std::string("its name")) + " of " + number(note.value) +
                   " bytes is longer than " + number(note.limit);
        case RefusalReason::ScoreWithoutDigit:
            return "the score of player " + number(note.entry + 1) + " has no digit";
        case RefusalReason::CountOutOfRange:
            return "the table already holds " + number(note.limit) + " categories";
        default:
            break;
    }
    return "it cannot be read";
}

bool looks_like_data(const std::string& bytes, const SalvageNote& note) {
    std::string text = bytes.substr(static_cast<std::size_t>(note.position - 1),
                                    static_cast<std::size_t>(note.length));
    return text.find('~') != std::string::npos || text.find('$') != std::string::npos;
}

// The key at the 1-based `position`, up to its "=".
std::string key_at(const std::string& bytes, std::uint64_t position) {
    std::string text = bytes.substr(static_cast<std::size_t>(position - 1), kLongestKey);
    std::size_t equals = text.find('=');
    return shown_text(equals == std::string::npos ? text : text.substr(0, equals + 1));
}

std::string late_categories(const SalvageNote& note, const std::string& bytes) {
    std::int64_t late = note.limit - note.value;
    std::string position = number(static_cast<std::int64_t>(note.other));
    return "warning: rkg.s:" + position + ": " + count_key(note.table) + number(note.value) +
           ", but " + key_at(bytes, note.other) + " follows at byte " + position +
           ": the next run drops " +
           (late == 1 ? std::string("that category") : "those " + number(late) + " categories");
}

std::string warning_text(const SalvageNote& note, const RankingState& state,
                         const std::string& bytes) {
    std::string where = "warning: " + at(note);
    switch (note.kind) {
        case SalvageNoteKind::CountDiffers:
            return note.value < note.limit ? late_categories(note, bytes) : "";
        case SalvageNoteKind::TextSkipped:
            if (!looks_like_data(bytes, note)) return "";
            return where + number(static_cast<std::int64_t>(note.length)) +
                   " bytes between the fields look like ranking data, but no field reads them: " +
                   excerpt(bytes, note.position, note.length) + ": the next run drops them";
        case SalvageNoteKind::PastTenth:
            return where + category_of(note, state) + in_table(note) + " holds " +
                   number(note.value) + " entries: the next run keeps the first ten";
        case SalvageNoteKind::OutOfOrder:
            return where + "the entries of " + category_of(note, state) +
                   " are out of order (entry " + number(note.entry + 1) +
                   " scores more than the one before it): the next run keeps that order and "
                   "places a new score as if it were sorted";
        case SalvageNoteKind::ScoreJunk:
            return where + "the score of " + player_of(note, state) + " in " +
                   category_of(note, state) + " reads as " + number(note.value) +
                   " and is followed by " + excerpt(bytes, note.position, note.length) +
                   ": the next run writes " + number(note.value) + " and drops the rest";
        case SalvageNoteKind::ScoreClamped:
            return where + "the score " + excerpt(bytes, note.position, note.length) + " of " +
                   player_of(note, state) + " in " + category_of(note, state) +
                   " does not fit in 32 bits: the next run writes " + number(note.value);
        case SalvageNoteKind::LetterCaseTwin: {
            const RankTable& table = table_of(state, note.table);
            std::string first = quoted(name_for_line(
                table.categories[static_cast<int>(note.value)].name, kCategoryNameSize));
            std::string second =
                quoted(name_for_line(table.categories[note.category].name, kCategoryNameSize));
            return "warning: rkg.s: categories " + first + " and " + second + in_table(note) +
                   " differ only in letter case: every result goes to " + first + ", and " +
                   second + " never gets one";
        }
        default:
            break;
    }
    return "";
}

std::string pending_warnings(const GameDirectory& dir) {
    std::string path = beside_ranking(dir, kPendingSuffix);
    std::vector<unsigned char> stored;
    if (path.empty() ||
        read_side_file(path.c_str(), kLargestPendingRead, stored) != SideFile::Regular ||
        stored.empty())
        return "";
    std::string bytes(stored.begin(), stored.end());
    int whole = 0;
    std::string lines = pending_lines(bytes, "warning: ", whole);
    std::string head = "warning: rkg.s.pending: " + number(whole) +
                       (whole == 1 ? " game result waits" : " game results wait") +
                       " to be entered (ranking-tool repair enters them), the oldest first:\n";
    // The longest record no longer fits: a run's result may be dropped.
    if (bytes.size() + kMaxRecordSize > kMaxPendingSize)
        head = "warning: rkg.s.pending: full (" + number(static_cast<std::int64_t>(bytes.size())) +
               " bytes of at most " + number(static_cast<std::int64_t>(kMaxPendingSize)) +
               "): results that runs cannot enter may be lost; ranking-tool repair enters those "
               "it holds and empties it\n" +
               head;
    return head + lines;
}

std::string broken_warnings(const GameDirectory& dir) {
    std::string lines;
    std::string ranking = game_file_path(dir, GameFile::Ranking);
    for (int n = 1;; ++n) {
        char path[kPathCapacity];
        SideFile found =
            broken_path(ranking.c_str(), n, path) ? look_at_side_file(path) : SideFile::Missing;
        if (found == SideFile::Missing) break;
        std::string name = n == 1 ? "rkg.s.broken" : "rkg.s.broken." + number(n);
        if (found != SideFile::Regular) {
            lines += "warning: " + side_file_problem(name, found, dir) + "; repair passes it by\n";
            continue;
        }
        lines += "warning: " + name + ": a refused rkg.s that repair set aside is in " +
                 dir.name.shown + "; remove it once nothing in it is needed\n";
    }
    return lines;
}

// What each side file's name holds, when it is not what the game directory
// keeps there, or a journal that a cut-short repair or undo left.
struct SideName {
    const char* suffix;
    const char* refused;  // what refuses it while it is there
    const char* left;     // a regular file there: what it means, or null
};

const SideName kSideNames[] = {
    {kPendingSuffix, "runs cannot keep a result they cannot enter, and it is lost", nullptr},
    {kEnteringSuffix, "repair stops", nullptr},
    {kEnteredSuffix, "runs, edits and repair stop",
     "a repair was cut short after it saved; the next run, edit or repair settles it"},
    {kUndoingSuffix, "runs, edits and repair stop",
     "an undo was cut short, and keeps here the ranking it replaced; the next run, edit or "
     "repair settles it"},
    {kBackupSuffix, "undo stops", nullptr},
    {kEditedSuffix, "undo asks for --force", nullptr},
};

// What is at `suffix` beside rkg.s, where it should be a regular file or
// nothing: a warning line, or "".
std::string side_name_warning(const GameDirectory& dir, const char* suffix, const char* refused) {
    std::string path = beside_ranking(dir, suffix);
    SideFile found = path.empty() ? SideFile::Missing : look_at_side_file(path.c_str());
    std::string name = std::string("rkg.s") + suffix;
    if (found == SideFile::Failed)
        return "warning: " + name + ": cannot be looked at in " + dir.name.shown + "\n";
    if (found == SideFile::Regular || found == SideFile::Missing) return "";
    return "warning: " + side_file_problem(name, found, dir) + "; while it is there, " + refused +
           "\n";
}

// The save's temporary file at its fixed name, and the note of a save that
// took a name of its own (see platform/file_replace.h): anything else there
// makes each save take a name of its own and look through the folder.
std::string temporary_name_warnings(const GameDirectory& dir) {
    const char* refused = "every save looks through the whole folder for leftovers";
    std::string fixed = std::string(kTemporarySuffix) + "-" + kFixedTemporary;
    std::string note = std::string(kTemporarySuffix) + "-" + kTemporaryNote;
    return side_name_warning(dir, fixed.c_str(), refused) +
           side_name_warning(dir, note.c_str(), refused);
}

std::string side_name_warnings(const GameDirectory& dir) {
    std::string lines;
    for (const SideName& side : kSideNames) {
        std::string path = beside_ranking(dir, side.suffix);
        if (side.left != nullptr && !path.empty() &&
            look_at_side_file(path.c_str()) == SideFile::Regular)
            lines += "warning: rkg.s" + std::string(side.suffix) + ": " + side.left + "\n";
        lines += side_name_warning(dir, side.suffix, side.refused);
    }
    return lines + temporary_name_warnings(dir);
}

}  // namespace

std::string dropped_text(const SalvageNote& note, const RankingState& salvaged,
                         const std::string& bytes) {
    std::string where = at(note);
    TableKind table = note.table;
    switch (note.kind) {
        case SalvageNoteKind::TextSkipped:
            return where + "dropped " + number(static_cast<std::int64_t>(note.length)) +
                   " bytes that are no part of a category: " +
                   excerpt(bytes, note.position, note.length) +
                   (looks_like_data(bytes, note) ? ", which looks like a category whose key is "
                                                   "misspelled"
                                                 : "");
        case SalvageNoteKind::CountMissing:
            if (table == TableKind::NonStandard)
                return where +
                       (note.position > bytes.size() ? "the file ends before "
                                                     : "the file holds no ") +
                       quoted(count_key(table)) + ": the non-standard table is left empty";
            return where + "no " + quoted(count_key(table)) + " for the " + table_name(table) +
                   " table: its categories are found by their " + quoted(index_key(table)) +
                   " keys";
        case SalvageNoteKind::ScoreAtEnd:
            return where + "the file ends right after the score of " + player_of(note, salvaged) +
                   " in " + category_of(note, salvaged) + ": kept as " + number(note.value) +
                   ", though digits may be missing";
        case SalvageNoteKind::CountOutOfRange:
            return where + "the " + table_name(table) + " table's count " + number(note.value) +
                   " is out of range (0 to " + number(note.limit) +
                   "): its categories are counted again";
        case SalvageNoteKind::CountDiffers:
            return where + count_key(table) + number(note.value) + ", but " + number(note.limit) +
                   (note.limit == 1 ? " category follows" : " categories follow") +
                   ": the count is now " + number(note.limit);
        case SalvageNoteKind::CategoryDropped:
            return where + "dropped a category" + in_table(note) + ": " + fault_reason(note);
        case SalvageNoteKind::EntriesDropped:
            return where + "dropped entry " + number(note.entry + 1) + " and any after it in " +
                   category_of(note, salvaged) + in_table(note) + ": " + fault_reason(note);
        case SalvageNoteKind::PastTenth:
            return where + "dropped entries 11 to " + number(note.value) + " of " +
                   category_of(note, salvaged) + in_table(note) + ": a category keeps ten";
        case SalvageNoteKind::ScoreJunk:
            return where + "dropped " + excerpt(bytes, note.position, note.length) +
                   " after the score " + number(note.value) + " of " + player_of(note, salvaged) +
                   " in " + category_of(note, salvaged);
        default:
            break;
    }
    return "";
}

std::string pending_lines(const std::string& bytes, const std::string& prefix, int& whole) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t offset = 0;
    PendingRecord record;
    std::string lines;
    whole = 0;
    while (next_pending_record(data, bytes.size(), offset, record)) {
        lines +=
            prefix + "rkg.s.pending:" + number(static_cast<std::int64_t>(record.start + 1)) + ": ";
        if (!record.whole) {
            lines += "a record cut short (" + number(static_cast<std::int64_t>(record.length)) +
                     " bytes): repair skips it\n";
            continue;
        }
        ++whole;
        const GameResult& r = record.result;
        lines += name_for_line(r.winner, kPlayerNameSize) + " " + number(r.score) + ", " +
                 table_name(r.kind == TableKind::NonStandard ? TableKind::NonStandard
                                                             : TableKind::Standard) +
                 " table, category " + quoted(name_for_line(r.category, kCategoryNameSize)) + "\n";
    }
    return lines;
}

std::string directory_warnings(const GameDirectory& dir) {
    std::string lines;
    std::string bytes;
    if (read_file_bytes(game_file_path(dir, GameFile::Ranking), bytes, kLargestLookedAt)) {
        auto salvaged = new_ranking_state();
        auto report = std::make_unique<SalvageReport>();
        salvage_ranking(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                        *salvaged, *report);
        for (int i = 0; i < report->note_count; ++i) {
            std::string text = warning_text(report->notes[i], *salvaged, bytes);
            if (!text.empty()) lines += text + "\n";
        }
    }
    return lines + side_file_warnings(dir);
}

std::string side_file_warnings(const GameDirectory& dir) {
    std::string lines = side_name_warnings(dir) + pending_warnings(dir);
    std::string entering = beside_ranking(dir, kEnteringSuffix);
    if (!entering.empty() && look_at_side_file(entering.c_str()) == SideFile::Regular)
        lines +=
            "warning: rkg.s.entering: a repair was cut short with results still to enter; "
            "ranking-tool repair finishes it\n";
    return lines + broken_warnings(dir);
}

std::string history_time_text(const char* time) {
    std::string text(time);
    if (text.size() == kUtcTimeSize - 1 && text[10] == 'T' && text.back() == 'Z') {
        text[10] = ' ';
        text.pop_back();
    }
    return text;
}

std::string history_now_text(HistoryGap gap, const char* newest_time) {
    std::string after =
        newest_time[0] == '\0' ? std::string("it began") : history_time_text(newest_time);
    switch (gap) {
        case HistoryGap::None:
            break;
        case HistoryGap::ByHand:
            return "rkg.s was changed by hand after " + after +
                   "; the history does not know what changed";
        case HistoryGap::LinesMissing:
            return "rkg.s.history: lines are missing: a change after " + after +
                   " could not be written";
    }
    return "";
}

namespace {

std::string skipped_of(const char* name, const HistorySkipped& skipped, const std::string& prefix) {
    std::string lines;
    if (skipped.not_ours > 0)
        lines += prefix + name + ": " + count_text(skipped.not_ours, "line", "lines") +
                 (skipped.not_ours == 1 ? " is not a line" : " are not lines") +
                 " of the history: skipped\n";
    if (skipped.too_long > 0)
        lines += prefix + name + ": " + count_text(skipped.too_long, "line is", "lines are") +
                 " longer than " + number(static_cast<std::int64_t>(kLongestHistoryLine)) +
                 " bytes: skipped\n";
    if (skipped.torn)
        lines += prefix + name + ": its last line is cut short (" +
                 number(static_cast<std::int64_t>(skipped.torn_length)) +
                 " bytes with no line end: a write was cut short): skipped\n";
    return lines;
}

// What stands at the name of one of the history's files, when it is not
// one it reads.
std::string history_file_warning(const char* name, const HistoryFile& file, const char* refused,
                                 const GameDirectory& dir) {
    switch (file.found) {
        case SideFile::Regular:
        case SideFile::Missing:
            return "";
        case SideFile::Failed:
        case SideFile::TooLarge:
            return "warning: " + std::string(name) + ": " + side_file_words(file.found) + " in " +
                   dir.name.shown + "; its lines are not read\n";
        case SideFile::Link:
        case SideFile::NotRegular:
        case SideFile::HardLinked:
            break;
    }
    return "warning: " + side_file_problem(name, file.found, dir) + "; while it is there, " +
           refused + "\n";
}

// Something that is no file of ours at a name the history only looks at.
std::string history_name_warning(const char* name, SideFile found, const char* refused,
                                 const GameDirectory& dir) {
    if (found == SideFile::Regular || found == SideFile::Missing) return "";
    if (found == SideFile::Failed || found == SideFile::TooLarge)
        return "warning: " + std::string(name) + ": " + side_file_words(found) + " in " +
               dir.name.shown + "\n";
    return "warning: " + side_file_problem(name, found, dir) + "; while it is there, " + refused +
           "\n";
}

}  // namespace

std::string history_skipped_text(const HistoryChain& chain, const std::string& prefix) {
    return skipped_of("rkg.s.history.1", chain.older, prefix) +
           skipped_of("rkg.s.history", chain.current, prefix);
}

std::string history_warnings(const GameDirectory& dir) {
    std::string ranking = game_file_path(dir, GameFile::Ranking);
    auto files = std::make_unique<HistoryFiles>();
    if (!read_history_files(system_calls(), ranking.c_str(), *files)) return "";
    std::string lines =
        history_file_warning("rkg.s.history", files->current, "no change gets a line in it", dir) +
        history_file_warning("rkg.s.history.1", files->older, "its lines are not read", dir) +
        history_name_warning("rkg.s.history.next", files->next_found,
                             "a rotation cut short is not finished with it", dir) +
        history_name_warning("rkg.s.history.missed", files->missed_found,
                             "it is not taken for the note that lines are missing", dir);
    if (files->current.found != SideFile::Regular) return lines;
    HistoryChain chain = read_history_chain(*files, nullptr);
    HistoryFingerprint now = {false, 0, 0};
    now.known = fnv1a64_of_file(ranking.c_str(), now.fnv1a64, now.size);
    std::string gap =
        history_now_text(history_gap_to_now(chain.newest, files->missed, now), chain.newest_time);
    if (!gap.empty()) lines += "warning: " + gap + "\n";
    return lines + history_skipped_text(chain, "warning: ");
}

// The lock is the operating system's: a share's server, or the program behind
// a user-space file system, may not pass it on to other machines.
std::string file_system_text(const FileSystemDescription& type, const char* where) {
    std::string named = type.name.empty() ? std::string() : " (" + type.name + ")";
    switch (type.kind) {
        case FileSystemKind::Network:
            return std::string("warning: ") + where + " is on a network file system" + named +
                   ": the lock holds among runs on this machine only; runs from several "
                   "machines may lose results\n";
        case FileSystemKind::UserSpace:
            return std::string("warning: ") + where + " is on a user-space file system" + named +
                   ": the lock holds among runs on this machine only, and a save is only as "
                   "safe as that file system makes it\n";
        case FileSystemKind::Local:
        case FileSystemKind::Unknown:
            break;
    }
    return std::string();
}

std::string file_system_warnings(const GameDirectory& dir) {
    std::string ranking = game_file_path(dir, GameFile::Ranking);
    if (path_exists(ranking))
        return file_system_text(describe_file_system(ranking.c_str()), "rkg.s");
    if (!dir.name.exists) return std::string();
    return file_system_text(describe_file_system(dir.name.shown.c_str()), "the game directory");
}
