/*
 * Turns what is unusual about a game directory into lines for a person: what the next run would
 * drop, what a salvage dropped, and which files beside rkg.s wait, block or were left behind. For
 * rkg.s the bytes go through salvage_ranking, and each note it makes becomes a sentence through
 * warning_text or dropped_text. Those look up names in the salvaged state and quote the raw bytes,
 * so note, state and bytes must come from the same salvage. Side files and the history are
 * examined by name on disk instead. An empty string means there is nothing to say.
 */
#include "tool/warnings.h"

#include <cstring>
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

// Counts bytes of the file, not characters shown: an excerpt can come out longer, as a control
// character is spelled out in six characters.
constexpr std::size_t kShownBytes = 24;
constexpr std::size_t kLongestKey = 12;  // "REST1024=" and then some
// What lies between the fields of a larger file is not looked at, so that
// memory stays bounded.
constexpr std::uint64_t kLargestLookedAt = kLargestRankingBytes;

// Stored bytes as messages show them: printable ASCII as it is, "\\", "\r",
// "\n", "\t", and "\xHH" for the others. For keys, where the bytes are the
// point.
std::string shown_text(const std::string& bytes) {
    std::string text;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    for (char c : bytes)
        text += shown_byte(static_cast<unsigned char>(c));
    return text;
}

// Bytes of the file as a person reads them, with the rules of show's names:
// UTF-8 as it is, else Windows-1252, control characters as \u00XX. `cut`:
// the bytes stop where the excerpt was cut, maybe within a character.
std::string file_text(const std::string& bytes, bool cut) {
    std::string text;
    std::size_t from = 0;
    while (from <= bytes.size()) {
        std::size_t nul = bytes.find('\0', from);
        std::size_t end = nul == std::string::npos ? bytes.size() : nul;
        std::string piece = bytes.substr(from, end - from);
        bool last = nul == std::string::npos;
        // Only the last piece can end at the cut; the others end at a real NUL. A size one above
        // its length presents it as text that fills its buffer, whose last character may be
        // incomplete.
        text += name_for_line(piece.c_str(), last && cut ? piece.size() + 1 : 0);
        if (last) break;
        text += "\\u0000";
        from = end + 1;
    }
    return text;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

// The "=" is part of the key, so a count can be appended directly: "NUMCATESTR=" and 3 give
// "NUMCATESTR=3".
const char* count_key(TableKind table) {
    return table == TableKind::NonStandard ? "NUMCATDESR=" : "NUMCATESTR=";
}

// The start of a category's key, without the number and "=" that follow it in the file, as in
// "REST12=".
const char* index_key(TableKind table) {
    return table == TableKind::NonStandard ? "RDES" : "REST";
}

// "the standard table", to be placed in a sentence.
std::string the_table_words(Language language, TableKind table) {
    return translated(language, table == TableKind::NonStandard
                                    ? to_translate("the non-standard table")
                                    : to_translate("the standard table"));
}

// The start of a line about rkg.s. Positions are 1-based bytes, so 0 is free to mean that the note
// belongs to no single place: position 57 gives "rkg.s:57: ", position 0 gives "rkg.s: ".
std::string at(const SalvageNote& note) {
    if (note.position == 0) return "rkg.s: ";
    return "rkg.s:" + number(static_cast<std::int64_t>(note.position)) + ": ";
}

// Up to kShownBytes of the file from the 1-based `position`, as text, quoted.
std::string excerpt(const std::string& bytes, std::uint64_t position, std::uint64_t length) {
    // Position 0 would wrap around in the subtraction below, and substr throws when it starts
    // beyond the end. Both cases give an empty pair of quotes instead.
    if (position == 0 || position > bytes.size()) return "\"\"";
    std::size_t first = static_cast<std::size_t>(position - 1);
    std::size_t count = static_cast<std::size_t>(length);
    // A stretch of 24 bytes is shown whole; one of 25 shows its first 24 and "...". The dots are
    // added after the conversion, so they are not taken for bytes of the file.
    bool cut = count > kShownBytes;
    std::string text = file_text(bytes.substr(first, cut ? kShownBytes : count), cut);
    return quoted(text + (cut ? "..." : ""));
}

// The note's category is an index into the salvaged table. It is checked first because a note may
// concern no category that was kept; the result is then "", which category_of turns into "a
// category".
std::string category_name_of(const SalvageNote& note, const RankingState& state) {
    const RankTable& table = table_of(state, note.table);
    if (note.category < 0 || note.category >= table.category_count) return "";
    return name_for_line(table.categories[note.category].name, kCategoryNameSize);
}

// Gives a phrase to be placed in a sentence. A category whose name comes out empty is spoken of as
// "a category" too, rather than with empty quotes.
std::string category_of(Language language, const SalvageNote& note, const RankingState& state) {
    std::string name = category_name_of(note, state);
    if (name.empty()) return translated(language, "a category");
    return say(language, "category \"{1}\"", {name});
}

// Both indexes are checked, the category before the entry, since the entry's range depends on its
// category. A note that points at no kept entry gives "a player".
std::string player_of(Language language, const SalvageNote& note, const RankingState& state) {
    const RankTable& table = table_of(state, note.table);
    if (note.category < 0 || note.category >= table.category_count)
        return translated(language, "a player");
    const Category& category = table.categories[note.category];
    if (note.entry < 0 || note.entry >= category.entry_count)
        return translated(language, "a player");
    return name_for_line(category.entries[note.entry].player, kPlayerNameSize);
}

// The name of a category dropped for its first player, read back from the
// file: it stands between the key's "=" and the "$" just before the player.
std::string dropped_category_name(const SalvageNote& note, const std::string& bytes) {
    // A fault in the player's name or the score means that the category's name was already passed.
    // For a fault in any other field there is no complete name to read back.
    if (note.field != Field::PlayerName && note.field != Field::Score) return "";
    // In "REST1=Easy$Ann~500" a fault in the player's name is noted at byte 12, index 11. A fault
    // in the score, at index 15, is first walked back over the "~" at 14 to the "$" at 10, which
    // gives 11 again.
    std::size_t at_player = static_cast<std::size_t>(note.position - 1);
    if (note.field == Field::Score) {
        std::size_t tilde = bytes.rfind('~', at_player);
        if (tilde == std::string::npos) return "";
        at_player = bytes.rfind('$', tilde);
        if (at_player == std::string::npos) return "";
        ++at_player;
    }
    // At least two bytes, the "=" and the "$", must stand before the player. The check for "$"
    // also confirms that the place found really is the start of a first player.
    if (at_player < 2 || at_player > bytes.size() || bytes[at_player - 1] != '$') return "";
    std::size_t equals = bytes.rfind('=', at_player - 1);
    if (equals == std::string::npos) return "";
    // The byte at at_player - 1 is "$", so the "=" lies before it and the length cannot go below
    // zero. With the "=" at 5 and the player at 11, 11 - 2 - 5 gives the 4 bytes of "Easy".
    std::string name = bytes.substr(equals + 1, at_player - 2 - equals);
    // A separator inside the name means that the "=" found belongs to earlier text, and a NUL
    // would cut the name short when shown. The length must leave room for the terminator, so a
    // name of kCategoryNameSize bytes is turned down.
    if (name.empty() || name.size() >= kCategoryNameSize ||
        name.find_first_of("&$~") != std::string::npos || name.find('\0') != std::string::npos)
        return "";
    return name_for_line(name.c_str(), kCategoryNameSize);
}

// The 1-based number of the entry a note is about: a category dropped for
// its first entry notes no entry.
std::string entry_number(const SalvageNote& note) {
    // A negative entry is shown as 1, index 0 also as 1, and index 3 as 4.
    return number(note.entry < 0 ? 1 : note.entry + 1);
}

// Why a category, or its entries from one on, cannot be read.
std::string fault_reason(Language language, const SalvageNote& note) {
    // The sentences begin in lower case because they are placed after a colon by the callers. The
    // same reason can arise in a player's name or elsewhere, so the note's field picks the
    // wording.
    std::string entry = entry_number(note);
    bool is_player = note.field == Field::PlayerName;
    switch (note.reason) {
        // Here the reason stands for a closing mark that never came: "$" after a category's name,
        // "~" after a player's. For other fields it means that nothing follows the key.
        case RefusalReason::KeyNotFound:
            if (note.field == Field::CategoryName)
                return translated(language,
                                  "its name has no closing \"$\": the file is cut short, or the "
                                  "\"$\" is missing");
            if (is_player)
                return say(language,
                           "player name {1} has no closing \"~\": the file is cut short, or the "
                           "\"~\" is missing",
                           {entry});
            return translated(language, "the file ends right after its key");
        case RefusalReason::ValueEmpty:
            return is_player ? say(language, "player name {1} is empty", {entry})
                             : translated(language, "its name is empty");
        case RefusalReason::ValueTooLong:
            return is_player ? say(language, "player name {1} of {2} bytes is longer than {3}",
                                   {entry, number(note.value), number(note.limit)})
                             : say(language, "its name of {1} bytes is longer than {2}",
                                   {number(note.value), number(note.limit)});
        case RefusalReason::ScoreWithoutDigit:
            return say(language, "the score of player {1} has no digit", {entry});
        // The category may be well formed; it is left out because the table is full at `limit`.
        case RefusalReason::CountOutOfRange:
            return say(language, "the table already holds {1} categories", {number(note.limit)});
        default:
            break;
    }
    // Reached by reasons without a wording of their own, so that the sentence around this one
    // never ends in nothing.
    return translated(language, "it cannot be read");
}

// The key at the 1-based `position`, up to its "=".
std::string key_at(const std::string& bytes, std::uint64_t position) {
    // The position must be 1 or more and lie within the file. Of "REST12=Easy$Ann" the first 12
    // bytes are taken, "REST12=Easy$", and cut after the "=" to "REST12=". When no "=" is among
    // them, all the bytes taken are shown.
    std::string text = bytes.substr(static_cast<std::size_t>(position - 1), kLongestKey);
    std::size_t equals = text.find('=');
    return shown_text(equals == std::string::npos ? text : text.substr(0, equals + 1));
}

// In this note `value` is the count the file states, `limit` the number of categories that follow,
// and `other` the position of the first one beyond the count. With a count of 3 and 5 categories,
// late is 2. The caller has checked that value is below limit, so late is at least 1.
std::string late_categories(Language language, const SalvageNote& note, const std::string& bytes) {
    std::int64_t late = note.limit - note.value;
    std::string position = number(static_cast<std::int64_t>(note.other));
    std::string count = count_key(note.table) + number(note.value);
    std::string key = key_at(bytes, note.other);
    // One and several are separate whole sentences, so that a translation need not build a plural
    // from parts.
    if (late == 1)
        return "warning: rkg.s:" + position + ": " +
               say(language, "{1}, but {2} follows at byte {3}: the next run drops that category",
                   {count, key, position});
    return "warning: rkg.s:" + position + ": " +
           say(language,
               "{1}, but {2} follows at byte {3}: the next run drops those {4} categories",
               {count, key, position, number(late)});
}

// The note holds two indexes into the same table: `value` for the category that gets the results
// and `category` for the one that never does. They are used without a range check, so `state` must
// be the one salvaged together with the note.
std::string letter_case_twins(Language language, const SalvageNote& note,
                              const RankingState& state) {
    const RankTable& table = table_of(state, note.table);
    std::string first =
        name_for_line(table.categories[static_cast<int>(note.value)].name, kCategoryNameSize);
    std::string second = name_for_line(table.categories[note.category].name, kCategoryNameSize);
    return "warning: rkg.s: " +
           say(language,
               "categories \"{1}\" and \"{2}\" of {3} differ only in letter case: every result "
               "goes to \"{1}\", and \"{2}\" never gets one",
               {first, second, the_table_words(language, note.table)});
}

// Says what the next run would do with the fault, since the file is still as it was found;
// dropped_text is the counterpart for what a salvage did. The line comes without a line end. Kinds
// not listed give "", which directory_warnings leaves out.
std::string warning_text(Language language, const SalvageNote& note, const RankingState& state,
                         const std::string& bytes) {
    std::string where = "warning: " + at(note);
    switch (note.kind) {
        case SalvageNoteKind::CountDiffers:
            // A count above the number of categories that follow loses none of them, so there is
            // no warning for it.
            return note_drops_data(note, bytes) ? late_categories(language, note, bytes) : "";
        case SalvageNoteKind::TextSkipped:
            // Skipped bytes without a "~" or "$" hold no name and are passed over in silence here,
            // though dropped_text still mentions them.
            if (!note_drops_data(note, bytes)) return "";
            return where + say(language,
                               "{1} bytes between the fields look like ranking data, but no "
                               "field reads them: {2}: the next run drops them",
                               {number(static_cast<std::int64_t>(note.length)),
                                excerpt(bytes, note.position, note.length)});
        case SalvageNoteKind::PastTenth:
            return where + say(language,
                               "{1} of {2} holds {3} entries: the next run keeps the first ten",
                               {category_of(language, note, state),
                                the_table_words(language, note.table), number(note.value)});
        // The note's entry is the later of the two compared: index 3 is shown as entry 4, which
        // scores more than entry 3.
        case SalvageNoteKind::OutOfOrder:
            return where + say(language,
                               "the entries of {1} are out of order (entry {2} scores more than "
                               "the one before it): the next run keeps that order and places a "
                               "new score as if it were sorted",
                               {category_of(language, note, state), entry_number(note)});
        case SalvageNoteKind::ScoreJunk:
            return where +
                   say(language,
                       "the score of {1} in {2} reads as {3} and is followed by {4}: the "
                       "next run writes {3} and drops the rest",
                       {player_of(language, note, state), category_of(language, note, state),
                        number(note.value), excerpt(bytes, note.position, note.length)});
        // The excerpt shows the digits as the file has them, and `value` is the number that takes
        // their place.
        case SalvageNoteKind::ScoreClamped:
            return where + say(language,
                               "the score {1} of {2} in {3} does not fit in 32 bits: the next "
                               "run writes {4}",
                               {excerpt(bytes, note.position, note.length),
                                player_of(language, note, state),
                                category_of(language, note, state), number(note.value)});
        case SalvageNoteKind::LetterCaseTwin:
            return letter_case_twins(language, note, state);
        default:
            break;
    }
    return "";
}

}  // namespace

// Tells whether a note stands for ranking data that would be lost, as opposed to a mere
// irregularity. The warnings and the repair texts both ask it, so that they agree on what counts
// as a loss. `bytes` must be the file the note was made from.
bool note_drops_data(const SalvageNote& note, const std::string& bytes) {
    switch (note.kind) {
        case SalvageNoteKind::CountDiffers:
            // A count of 3 before 5 categories loses two; a count of 5 before 3 loses none.
            return note.value < note.limit;
        case SalvageNoteKind::TextSkipped: {
            // A "~" or "$" is how a name ends: skipped, they are names lost.
            std::string text = bytes.substr(static_cast<std::size_t>(note.position - 1),
                                            static_cast<std::size_t>(note.length));
            return text.find_first_of("~$") != std::string::npos;
        }
        case SalvageNoteKind::PastTenth:
        case SalvageNoteKind::ScoreJunk:
        case SalvageNoteKind::ScoreClamped:
            return true;
        // A false answer does not mean silence: entries out of order and names that differ in
        // letter case lose no stored data, yet warning_text warns of both.
        default:
            return false;
    }
}

namespace {

// Lists the results that wait in the pending file, under a heading with their number. A path that
// cannot be made, an unreadable file and an empty one all give ""; something at that name that is
// no regular file is told by side_name_warnings.
std::string pending_warnings(Language language, const GameDirectory& dir) {
    std::string path = beside_ranking(dir, kPendingSuffix);
    std::vector<unsigned char> stored;
    if (path.empty() ||
        read_side_file(path.c_str(), kLargestPendingRead, stored) != SideFile::Regular ||
        stored.empty())
        return "";
    std::string bytes(stored.begin(), stored.end());
    int whole = 0;
    // Has to run before the heading is built, because it also sets `whole`, the number the heading
    // gives.
    std::string lines = pending_lines(language, bytes, "warning: ", whole);
    std::string head =
        "warning: rkg.s.pending: " +
        (whole == 1 ? translated(language,
                                 "1 game result waits to be entered (ranking-tool repair enters "
                                 "them), the oldest first:")
                    : say(language,
                          "{1} game results wait to be entered (ranking-tool repair enters "
                          "them), the oldest first:",
                          {number(whole)})) +
        "\n";
    // The longest record no longer fits: a run's result may be dropped.
    if (bytes.size() + kMaxRecordSize > kMaxPendingSize)
        head = "warning: rkg.s.pending: " +
               say(language,
                   "full ({1} bytes of at most {2}): results that runs cannot enter may be lost; "
                   "ranking-tool repair enters those it holds and empties it",
                   {number(static_cast<std::int64_t>(bytes.size())),
                    number(static_cast<std::int64_t>(kMaxPendingSize))}) +
               "\n" + head;
    return head + lines;
}

// Walks the names rkg.s.broken, rkg.s.broken.2, rkg.s.broken.3 and so on, and stops at the first
// that is missing, so files numbered after a gap are not listed.
std::string broken_warnings(Language language, const GameDirectory& dir) {
    std::string lines;
    std::string ranking = game_file_path(dir, GameFile::Ranking);
    for (int n = 1;; ++n) {
        char path[kPathCapacity];
        // A path that broken_path cannot make counts as missing, which also ends the loop.
        SideFile found =
            broken_path(ranking.c_str(), n, path) ? look_at_side_file(path) : SideFile::Missing;
        // A name that cannot be looked at says the same of every next one.
        if (found == SideFile::Missing || found == SideFile::Failed) break;
        std::string name = n == 1 ? "rkg.s.broken" : "rkg.s.broken." + number(n);
        // Something else holds this name, so it is reported, but the walk goes on: later numbers
        // may still be files set aside.
        if (found != SideFile::Regular) {
            lines += "warning: " +
                     say(language, "{1}; repair passes it by",
                         {side_file_problem(language, name, found, dir)}) +
                     "\n";
            continue;
        }
        lines += "warning: " + name + ": " +
                 say(language,
                     "a refused rkg.s that repair set aside is in {1}; remove it once nothing in "
                     "it is needed",
                     {dir.name.shown}) +
                 "\n";
    }
    return lines;
}

// What each side file's name holds, when it is not what the game directory
// keeps there, or a journal that a cut-short repair or undo left.
struct SideName {
    // What is appended to the name rkg.s, both to find the file and to name it in the line.
    const char* suffix;
    const char* refused;  // what refuses it while it is there
    const char* left;     // a regular file there: what it means, or null
};

// A null `left` does not mean that a regular file there goes unmentioned: pending results are told
// by pending_warnings and an unfinished entering by side_file_warnings. For the backup and the
// edited mark a regular file gets no line.
const SideName kSideNames[] = {
    {kPendingSuffix, to_translate("runs cannot keep a result they cannot enter, and it is lost"),
     nullptr},
    {kEnteringSuffix, to_translate("repair stops"), nullptr},
    {kEnteredSuffix, to_translate("runs, edits and repair stop"),
     to_translate(
         "a repair was cut short after it saved; the next run, edit or repair settles it")},
    {kUndoingSuffix, to_translate("runs, edits and repair stop"),
     to_translate("an undo was cut short, and keeps here the ranking it replaced; the next run, "
                  "edit or repair settles it")},
    {kBackupSuffix, to_translate("undo stops"), nullptr},
    {kEditedSuffix, to_translate("undo asks for --force"), nullptr},
};

// "NAME: a symbolic link, ...; while it is there, REFUSED" and a line end.
std::string while_there(Language language, const std::string& problem, const char* refused) {
    // `problem` comes already translated, while `refused` is translated here, so callers pass it
    // as the marked English text.
    return "warning: " +
           say(language, "{1}; while it is there, {2}", {problem, translated(language, refused)}) +
           "\n";
}

// What is at `suffix` beside rkg.s, where it should be a regular file or
// nothing: a warning line, or "".
std::string side_name_warning(Language language, const GameDirectory& dir, const char* suffix,
                              const char* refused) {
    std::string path = beside_ranking(dir, suffix);
    // An empty path means that no name could be made beside rkg.s, and is treated as nothing being
    // there.
    SideFile found = path.empty() ? SideFile::Missing : look_at_side_file(path.c_str());
    std::string name = std::string("rkg.s") + suffix;
    // When the look itself fails, what stands there is unknown, so the line says that much and
    // does not claim that anything is refused.
    if (found == SideFile::Failed)
        return "warning: " + name + ": " +
               say(language, "cannot be looked at in {1}", {dir.name.shown}) + "\n";
    // A regular file is no fault here. What its presence means is left to the callers.
    if (found == SideFile::Regular || found == SideFile::Missing) return "";
    return while_there(language, side_file_problem(language, name, found, dir), refused);
}

// The save's temporary file at its fixed name, and the note of a save that
// took a name of its own (see platform/file_replace.h): anything else there
// makes each save take a name of its own and look through the folder.
std::string temporary_name_warnings(Language language, const GameDirectory& dir) {
    // Both names get the same consequence, since something foreign at either one has the same
    // effect on saves.
    const char* refused = to_translate("every save looks through the whole folder for leftovers");
    std::string fixed = std::string(kTemporarySuffix) + "-" + kFixedTemporary;
    std::string note = std::string(kTemporarySuffix) + "-" + kTemporaryNote;
    return side_name_warning(language, dir, fixed.c_str(), refused) +
           side_name_warning(language, dir, note.c_str(), refused);
}

std::string side_name_warnings(Language language, const GameDirectory& dir) {
    std::string lines;
    for (const SideName& side : kSideNames) {
        std::string path = beside_ranking(dir, side.suffix);
        // A regular file gets its line here and "" from side_name_warning below; anything else
        // gets the reverse. One name therefore gives at most one line, as long as it does not
        // change between the two looks.
        if (side.left != nullptr && !path.empty() &&
            look_at_side_file(path.c_str()) == SideFile::Regular)
            lines += "warning: rkg.s" + std::string(side.suffix) + ": " +
                     translated(language, side.left) + "\n";
        lines += side_name_warning(language, dir, side.suffix, side.refused);
    }
    return lines + temporary_name_warnings(language, dir);
}

// Compares three numbers: the count the file stated, the categories that follow it, and those the
// salvage kept. Stated 3, following 5 and kept 5 gives "the count is now 5"; with 4 kept, the
// sentence adds that 4 of them can be read.
std::string count_differs(Language language, const SalvageNote& note,
                          const RankingState& salvaged) {
    std::string count = count_key(note.table) + number(note.value);
    // The count written is that of the categories kept: those that follow,
    // less those that cannot be read (each told in a line of its own).
    int kept = table_of(salvaged, note.table).category_count;
    // The number kept is read from the salvaged table because the note knows only how many
    // categories follow.
    std::string follow = number(note.limit);
    if (kept == note.limit && note.limit == 1)
        return say(language, "{1}, but 1 category follows: the count is now 1", {count});
    if (kept == note.limit)
        return say(language, "{1}, but {2} categories follow: the count is now {2}",
                   {count, follow});
    // One category follows and it was not kept, so the new count is written into the sentence as
    // 0.
    if (note.limit == 1)
        return say(language,
                   "{1}, but 1 category follows, and it cannot be read: the count is now 0",
                   {count});
    return say(language,
               "{1}, but {2} categories follow, and {3} of them can be read: the count is now {3}",
               {count, follow, number(kept)});
}

// The two tables fare differently without their count: the non-standard one is left empty, while
// the standard one is still gathered from its numbered keys.
std::string count_missing(Language language, const SalvageNote& note, const std::string& bytes) {
    std::string key = count_key(note.table);
    if (note.table == TableKind::NonStandard)
        return note.position > bytes.size()
                   ? say(language,
                         "the file ends before \"{1}\": the non-standard table is left empty",
                         {key})
                   : say(language,
                         "the file holds no \"{1}\": the non-standard table is left empty", {key});
    return say(language,
               "no \"{1}\" for the standard table: its categories are found by their \"{2}\" keys",
               {key, index_key(note.table)});
}

std::string category_dropped(Language language, const SalvageNote& note, const std::string& bytes) {
    std::string table = the_table_words(language, note.table);
    // The salvaged state does not hold a dropped category, so its name has to come from the bytes.
    // Where it cannot be read back, the sentence does without it.
    std::string name = dropped_category_name(note, bytes);
    if (name.empty())
        return say(language, "dropped a category of {1}: {2}",
                   {table, fault_reason(language, note)});
    return say(language, "dropped category \"{1}\" of {2}: {3}",
               {name, table, fault_reason(language, note)});
}

}  // namespace

// Tells in the past tense what a salvage did with the fault in `note`. The line has neither a
// prefix nor a line end, which are the caller's to add. Kinds without a case here, such as entries
// out of order or a clamped score, give "", so the caller must expect that.
std::string dropped_text(Language language, const SalvageNote& note, const RankingState& salvaged,
                         const std::string& bytes) {
    std::string where = at(note);
    std::string table = the_table_words(language, note.table);
    switch (note.kind) {
        case SalvageNoteKind::TextSkipped: {
            std::string length = number(static_cast<std::int64_t>(note.length));
            std::string text = excerpt(bytes, note.position, note.length);
            // Bytes that hold a "~" or "$" get the longer sentence, because a name among them
            // points to a category whose key was not recognised.
            if (note_drops_data(note, bytes))
                return where + say(language,
                                   "dropped {1} bytes that are no part of a category: {2}, which "
                                   "looks like a category whose key is misspelled",
                                   {length, text});
            return where + say(language, "dropped {1} bytes that are no part of a category: {2}",
                               {length, text});
        }
        case SalvageNoteKind::CountMissing:
            return where + count_missing(language, note, bytes);
        // Digits cut off at the end of the file cannot be told from a score that was complete, so
        // the score is kept and the doubt is stated.
        case SalvageNoteKind::ScoreAtEnd:
            return where + say(language,
                               "the file ends right after the score of {1} in {2}: kept as {3}, "
                               "though digits may be missing",
                               {player_of(language, note, salvaged),
                                category_of(language, note, salvaged), number(note.value)});
        // Here `limit` is the highest count allowed, not the number of categories found as in
        // CountDiffers.
        case SalvageNoteKind::CountOutOfRange:
            return where + say(language,
                               "the count {1} of {2} is out of range (0 to {3}): its categories "
                               "are counted again",
                               {number(note.value), table, number(note.limit)});
        case SalvageNoteKind::CountDiffers:
            return where + count_differs(language, note, salvaged);
        case SalvageNoteKind::CategoryDropped:
            return where + category_dropped(language, note, bytes);
        case SalvageNoteKind::EntriesDropped:
            // A category is read in order, so a faulty entry takes those after it along, while the
            // entries before it stay.
            return where + say(language, "dropped entry {1} and any after it in {2} of {3}: {4}",
                               {entry_number(note), category_of(language, note, salvaged), table,
                                fault_reason(language, note)});
        // `value` is the number of entries the file had: with 13, entries 11 to 13 are dropped.
        case SalvageNoteKind::PastTenth:
            return where + say(language,
                               "dropped entries 11 to {1} of {2} of {3}: a category keeps ten",
                               {number(note.value), category_of(language, note, salvaged), table});
        case SalvageNoteKind::ScoreJunk:
            return where + say(language, "dropped {1} after the score {2} of {3} in {4}",
                               {excerpt(bytes, note.position, note.length), number(note.value),
                                player_of(language, note, salvaged),
                                category_of(language, note, salvaged)});
        default:
            break;
    }
    return "";
}

// Makes one line for each record in the pending bytes, in stored order, and starts each with
// `prefix`. `whole` is set to the number of complete records, whatever it held before.
std::string pending_lines(Language language, const std::string& bytes, const std::string& prefix,
                          int& whole) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t offset = 0;
    PendingRecord record;
    std::string lines;
    whole = 0;
    // next_pending_record moves `offset` on and refills `record` on each pass, so nothing may keep
    // a reference into the record from one pass to the next.
    while (next_pending_record(data, bytes.size(), offset, record)) {
        lines +=
            prefix + "rkg.s.pending:" + number(static_cast<std::int64_t>(record.start + 1)) + ": ";
        // A record cut short gets a line but is not counted, and its result is not looked at,
        // since its fields may be incomplete.
        if (!record.whole) {
            lines += say(language, "a record cut short ({1} bytes): repair skips it",
                         {number(static_cast<std::int64_t>(record.length))}) +
                     "\n";
            continue;
        }
        ++whole;
        const GameResult& r = record.result;
        std::string player = name_for_line(r.winner, kPlayerNameSize);
        std::string category = name_for_line(r.category, kCategoryNameSize);
        lines += (r.kind == TableKind::NonStandard
                      ? say(language, "{1} {2}, non-standard table, category \"{3}\"",
                            {player, number(r.score), category})
                      : say(language, "{1} {2}, standard table, category \"{3}\"",
                            {player, number(r.score), category})) +
                 "\n";
    }
    return lines;
}

// Warns about rkg.s itself first and the files beside it after. An rkg.s that cannot be read, or
// that is larger than the limit, gives no lines of its own, but the side files are still examined.
std::string directory_warnings(Language language, const GameDirectory& dir) {
    std::string lines;
    std::string bytes;
    if (read_file_bytes(game_file_path(dir, GameFile::Ranking), bytes, kLargestLookedAt)) {
        auto salvaged = new_ranking_state();
        auto report = std::make_unique<SalvageReport>();
        // The salvage runs on a copy in memory. It is wanted for its notes and for the names they
        // refer to, so the state is discarded at the end.
        salvage_ranking(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                        *salvaged, *report);
        for (int i = 0; i < report->note_count; ++i) {
            std::string text = warning_text(language, report->notes[i], *salvaged, bytes);
            if (!text.empty()) lines += text + "\n";
        }
    }
    return lines + side_file_warnings(language, dir);
}

namespace {

// Where rkg.s's own name cannot be looked at (DIR is a file, or cannot be
// searched), no name beside it can: the load has said why.
bool names_beside_can_be_looked_at(const GameDirectory& dir) {
    return look_at_side_file(game_file_path(dir, GameFile::Ranking).c_str()) != SideFile::Failed;
}

}  // namespace

// The warnings that do not depend on the contents of rkg.s, kept apart from directory_warnings so
// that they can be had alone. Faulty names come first, then waiting results, a repair cut short,
// and the files set aside.
std::string side_file_warnings(Language language, const GameDirectory& dir) {
    if (!names_beside_can_be_looked_at(dir)) return "";
    std::string lines = side_name_warnings(language, dir) + pending_warnings(language, dir);
    // The table of side names has no meaning for a regular file at this suffix, so it is told
    // here, next to the results that wait.
    std::string entering = beside_ranking(dir, kEnteringSuffix);
    if (!entering.empty() && look_at_side_file(entering.c_str()) == SideFile::Regular)
        lines += "warning: rkg.s.entering: " +
                 std::string(translated(language,
                                        "a repair was cut short with results still to enter; "
                                        "ranking-tool repair finishes it")) +
                 "\n";
    return lines + broken_warnings(language, dir);
}

// Makes a stored UTC time easier to read: YYYY-MM-DDTHH:MM:SSZ becomes YYYY-MM-DD HH:MM:SS. The
// length is checked before index 10 is read, and text of another shape is returned unchanged.
std::string history_time_text(const char* time) {
    std::string text(time);
    if (text.size() == kUtcTimeSize - 1 && text[10] == 'T' && text.back() == 'Z') {
        text[10] = ' ';
        text.pop_back();
    }
    return text;
}

// Says why the history does not lead up to the present rkg.s, or "" when there is no gap.
// `newest_time` must not be null; when it is empty there is no time to name, and the sentence says
// "after it began" instead.
std::string history_now_text(Language language, HistoryGap gap, const char* newest_time) {
    bool began = newest_time[0] == '\0';
    std::string after = began ? std::string() : history_time_text(newest_time);
    switch (gap) {
        case HistoryGap::None:
            break;
        case HistoryGap::ByHand:
            return began ? translated(language,
                                      "rkg.s was changed by hand after it began; the history "
                                      "does not know what changed")
                         : say(language,
                               "rkg.s was changed by hand after {1}; the history does not know "
                               "what changed",
                               {after});
        case HistoryGap::LinesMissing:
            return began ? translated(language,
                                      "rkg.s.history: lines are missing: a change after it began "
                                      "could not be written")
                         : say(language,
                               "rkg.s.history: lines are missing: a change after {1} could not "
                               "be written",
                               {after});
    }
    return "";
}

namespace {

std::string skipped_of(Language language, const char* name, const HistorySkipped& skipped,
                       const std::string& prefix) {
    // Up to three lines, one for each cause: foreign lines, lines that are too long, and a torn
    // end. A cause that did not occur adds nothing, so a history read in full gives "".
    std::string lines;
    std::string lead = prefix + name + ": ";
    if (skipped.not_ours > 0)
        lines += lead +
                 (skipped.not_ours == 1
                      ? translated(language, "1 line is not a line of the history: skipped")
                      : say(language, "{1} lines are not lines of the history: skipped",
                            {number(skipped.not_ours)})) +
                 "\n";
    std::string longest = number(static_cast<std::int64_t>(kLongestHistoryLine));
    if (skipped.too_long > 0)
        lines += lead +
                 (skipped.too_long == 1
                      ? say(language, "1 line is longer than {1} bytes: skipped", {longest})
                      : say(language, "{1} lines are longer than {2} bytes: skipped",
                            {number(skipped.too_long), longest})) +
                 "\n";
    // A flag and not a count, because only the last line of a file can lack its line end.
    if (skipped.torn)
        lines += lead +
                 say(language,
                     "its last line is cut short ({1} bytes with no line end: a write was cut "
                     "short): skipped",
                     {number(static_cast<std::int64_t>(skipped.torn_length))}) +
                 "\n";
    return lines;
}

// What stands at the name of one of the history's files, when it is not
// one it reads.
std::string history_file_warning(Language language, const char* name, const HistoryFile& file,
                                 const char* refused, const GameDirectory& dir) {
    switch (file.found) {
        case SideFile::Regular:
        case SideFile::Missing:
            return "";
        // It could not be read, or is too large to be; what follows from that is merely that its
        // lines are missing from the history shown, so `refused` is not used.
        case SideFile::Failed:
        case SideFile::TooLarge:
            return "warning: " + std::string(name) + ": " +
                   say(language, "{1} in {2}; its lines are not read",
                       {side_file_words(language, file.found), dir.name.shown}) +
                   "\n";
        // Something other than a plain file of our own stands there, and its presence has the
        // effect that `refused` describes.
        case SideFile::Link:
        case SideFile::NotRegular:
        case SideFile::HardLinked:
            break;
    }
    return while_there(language, side_file_problem(language, name, file.found, dir), refused);
}

// Something that is no file of ours at a name the history only looks at.
std::string history_name_warning(Language language, const char* name, SideFile found,
                                 const char* refused, const GameDirectory& dir) {
    // These names are checked only for what stands there, so a regular file needs no words, and no
    // line speaks of unread contents.
    if (found == SideFile::Regular || found == SideFile::Missing) return "";
    if (found == SideFile::Failed || found == SideFile::TooLarge)
        return "warning: " + std::string(name) + ": " +
               say(language, "{1} in {2}", {side_file_words(language, found), dir.name.shown}) +
               "\n";
    return while_there(language, side_file_problem(language, name, found, dir), refused);
}

}  // namespace

// The older file comes first, so the lines follow the order in which the history was written.
std::string history_skipped_text(Language language, const HistoryChain& chain,
                                 const std::string& prefix) {
    return skipped_of(language, "rkg.s.history.1", chain.older, prefix) +
           skipped_of(language, "rkg.s.history", chain.current, prefix);
}

// Works in two stages: first what stands at the names of the history's files, then, if the current
// one can be read, whether its newest line still fits rkg.s and which lines were skipped.
std::string history_warnings(Language language, const GameDirectory& dir) {
    if (!names_beside_can_be_looked_at(dir)) return "";
    std::string ranking = game_file_path(dir, GameFile::Ranking);
    auto files = std::make_unique<HistoryFiles>();
    if (!read_history_files(system_calls(), ranking.c_str(), *files)) return "";
    std::string lines =
        history_file_warning(language, "rkg.s.history", files->current,
                             to_translate("no change gets a line in it"), dir) +
        history_file_warning(language, "rkg.s.history.1", files->older,
                             to_translate("its lines are not read"), dir) +
        history_name_warning(language, "rkg.s.history.next", files->next_found,
                             to_translate("a rotation cut short is not finished with it"), dir) +
        history_name_warning(language, "rkg.s.history.missed", files->missed_found,
                             to_translate("it is not taken for the note that lines are missing"),
                             dir);
    // Without a current file there is no newest line to hold against rkg.s, so the warnings about
    // the names are all there is.
    if (files->current.found != SideFile::Regular) return lines;
    HistoryChain chain = read_history_chain(*files, nullptr);
    // Starts as unknown, and `known` becomes true only if the file could be hashed. The comparison
    // must look at it before it trusts the hash and size.
    HistoryFingerprint now = {false, 0, 0};
    now.known = fnv1a64_of_file(ranking.c_str(), now.fnv1a64, now.size);
    // Compares the newest line's record of rkg.s with the file as it is now. The note of missed
    // lines is passed along because it separates a change made by hand from one whose line could
    // not be written.
    std::string gap = history_now_text(
        language, history_gap_to_now(chain.newest, files->missed, now), chain.newest_time);
    if (!gap.empty()) lines += "warning: " + gap + "\n";
    return lines + history_skipped_text(language, chain, "warning: ");
}

// The lock is the operating system's: a share's server, or the program behind
// a user-space file system, may not pass it on to other machines.
std::string file_system_text(Language language, const FileSystemDescription& type,
                             const char* where) {
    // Windows names a mapped drive "network drive Z:": the words are ours.
    const std::string drive = "network drive";
    std::string name = type.name;
    // "network drive Z:" keeps its " Z:" behind the translated words. A name shorter than the
    // phrase simply compares as different and is left alone.
    if (name.compare(0, drive.size(), drive) == 0)
        name = translated(language, "network drive") + name.substr(drive.size());
    // The parentheses and the space before them belong to the name, so an unknown type leaves no
    // empty pair in the sentence.
    std::string named = name.empty() ? std::string() : " (" + name + ")";
    // `where` is compared by its text: exactly "the game directory" is translated, and anything
    // else, such as rkg.s, is shown as given. A caller that rewords the phrase would lose its
    // translation.
    std::string place = std::strcmp(where, "the game directory") == 0
                            ? std::string(translated(language, "the game directory"))
                            : std::string(where);
    switch (type.kind) {
        case FileSystemKind::Network:
            return "warning: " +
                   say(language,
                       "{1} is on a network file system{2}: the lock holds among runs on this "
                       "machine only; runs from several machines may lose results",
                       {place, named}) +
                   "\n";
        case FileSystemKind::UserSpace:
            return "warning: " +
                   say(language,
                       "{1} is on a user-space file system{2}: the lock holds among runs on this "
                       "machine only, and a save is only as safe as that file system makes it",
                       {place, named}) +
                   "\n";
        // An unknown kind is treated like a local one, so no warning is given without grounds for
        // it.
        case FileSystemKind::Local:
        case FileSystemKind::Unknown:
            break;
    }
    return std::string();
}

// Asks about rkg.s itself when it exists, since a link can place it on another file system than
// its directory. Before the first rkg.s is made the directory stands in for it, and without a
// directory there is nothing to describe.
std::string file_system_warnings(Language language, const GameDirectory& dir) {
    std::string ranking = game_file_path(dir, GameFile::Ranking);
    if (path_exists(ranking))
        return file_system_text(language, describe_file_system(ranking.c_str()), "rkg.s");
    if (!dir.name.exists) return std::string();
    return file_system_text(language, describe_file_system(dir.name.shown.c_str()),
                            "the game directory");
}
