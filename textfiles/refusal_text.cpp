#include "textfiles/refusal_text.h"

#include "textfiles/name_text.h"

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

// "category 2 of 3 of the standard table": the load's place, 1-based.
std::string category_place(const LoadRefusal& r, const RankingState& state) {
    return "category " + number(r.category + 1) + " of " +
           number(table_of(state, r.table).category_count) + " of the " + table_name(r.table) +
           " table";
}

// The category a refused entry belongs to, by the name read before it.
std::string entry_category(const LoadRefusal& r, const RankingState& state) {
    const Category& category = table_of(state, r.table).categories[r.category];
    return "category " + quoted(name_for_line(category.name, sizeof category.name));
}

// Whose value the field is, in the words of the messages.
std::string subject(const LoadRefusal& r, const RankingState& state) {
    switch (r.field) {
        case Field::StandardCount:
        case Field::NonStandardCount:
            return std::string("the ") + table_name(r.table) + " table's category count";
        case Field::CategoryName:
            return "the name of " + category_place(r, state);
        case Field::PlayerName:
            return "player name " + number(r.entry + 1) + " in " + entry_category(r, state);
        case Field::Score:
            return "the score of player " + number(r.entry + 1) + " in " + entry_category(r, state);
        case Field::Winner:
            return "the winner";
        case Field::GameCategory:
            return "the category";
        default:
            return "the value";
    }
}

// "NUMCATESTR=" or "NUMCATDESR=": the count of `table`.
const char* count_key(TableKind table) {
    return table == TableKind::NonStandard ? "NUMCATDESR=" : "NUMCATESTR=";
}

std::string found_here(const RefusalFacts& facts) {
    if (facts.found.empty()) return "";
    return " (here the file holds " + quoted(facts.found) + ")";
}

// A name's closing byte not found: the scan ran to the end of the file.
std::string unclosed_name(const LoadRefusal& r, const RankingState& state, char end) {
    return subject(r, state) + " has no closing \"" + end +
           "\" before the end of the file: the file is cut short, or the \"" + end +
           "\" is missing";
}

// The count promised one category more than the file holds.
std::string category_missing(const LoadRefusal& r, const RankingState& state,
                             const RefusalFacts& facts) {
    const FieldPattern* pattern = field_pattern(r.field);
    int count = table_of(state, r.table).category_count;
    return std::string(count_key(r.table)) + number(count) + " promises " + number(count) +
           (count == 1 ? " category" : " categories") + ", but only " + number(r.category) +
           (r.category == 1 ? " follows" : " follow") + ": there is no \"" + pattern->key +
           "\" key from here to the end of the file" + found_here(facts);
}

// A key the scanner never found, or found without the end of its value.
std::string key_not_found(const LoadRefusal& r, const RankingState& state,
                          const RefusalFacts& facts) {
    const FieldPattern* pattern = field_pattern(r.field);
    if (pattern == nullptr || pattern->key[0] == '\0') {
        char end = pattern != nullptr ? static_cast<char>(pattern->terminator) : '~';
        return unclosed_name(r, state, end);
    }
    if (facts.stored_size == 0)
        return r.field == Field::LastScore ? "the file is empty: the game wrote no result into it"
                                           : "the file is empty";
    std::string key = quoted(pattern->key);
    if (facts.unended_value != 0) {
        std::string text = "the value of " + key + " (from byte " +
                           number(static_cast<std::int64_t>(facts.unended_value)) +
                           ") runs to the end of the file";
        if (pattern->mode == ScanMode::Text && pattern->terminator != kNoTerminator) {
            std::string end(1, static_cast<char>(pattern->terminator));
            return text + " without its closing \"" + end + "\": the file is cut short, or the \"" +
                   end + "\" is missing";
        }
        return text + ": the file is cut short";
    }
    if (r.field == Field::StandardIndex || r.field == Field::NonStandardIndex)
        return category_missing(r, state, facts);
    std::string text = key;
    if (r.field == Field::StandardCount || r.field == Field::NonStandardCount)
        text += " (" + subject(r, state) + ")";
    if (r.field == Field::LastScore) text += " (the score)";
    text += " is not in the file from here on" + found_here(facts);
    if (facts.passed_value != 0)
        text += "; an earlier one, with its value at byte " +
                number(static_cast<std::int64_t>(facts.passed_value)) +
                ", was passed over: the four keys must come in order, each value ended by \"&\"";
    // An empty winner takes the "&" meant to end it, and the next key with it.
    if (r.field == Field::GameType && state.result.winner[0] == '&')
        text += " (the winner was read as " +
                quoted(name_for_line(state.result.winner, sizeof state.result.winner)) + ")";
    return text;
}

std::string too_long(const LoadRefusal& r, const RankingState& state) {
    std::string what = r.field == Field::PlayerName ? "player name" : "category name";
    std::string where = r.field == Field::PlayerName
                            ? entry_category(r, state)
                            : std::string("the ") + table_name(r.table) + " table";
    return what + " of " + number(r.value) + " bytes in " + where + " is longer than the " +
           number(r.limit) + " bytes a name may have";
}

std::string reason_text(const LoadRefusal& r, const RankingState& state,
                        const RefusalFacts& facts) {
    switch (r.reason) {
        case RefusalReason::KeyNotFound:
            return key_not_found(r, state, facts);
        case RefusalReason::ValueEmpty:
            return subject(r, state) + " is empty (its first byte is a NUL)";
        case RefusalReason::ValueTooLong:
            return too_long(r, state);
        case RefusalReason::CountOutOfRange:
            return subject(r, state) + " " + number(r.value) + " is out of range (0 to " +
                   number(r.limit) + ")";
        case RefusalReason::ScoreWithoutDigit:
            return subject(r, state) + " has no digit";
        case RefusalReason::ReadError:
            return "the file cannot be read from here on: a disk or permission error";
        case RefusalReason::FileMissing:
            return "not found";
        case RefusalReason::FileNotOpened:
            return "cannot be opened";
        case RefusalReason::None:
            break;
    }
    return "refused";
}

}  // namespace

const FieldPattern* field_pattern(Field field) {
    for (const FieldPattern& pattern : kFieldPatterns) {
        if (pattern.field == field) return &pattern;
    }
    return nullptr;
}

const char* game_file_label(GameFile file) {
    return file == GameFile::Ranking ? "rkg.s" : "data/dump.s";
}

const char* table_name(TableKind table) {
    return table == TableKind::NonStandard ? "non-standard" : "standard";
}

std::string refusal_closing(GameFile file) {
    if (file == GameFile::Ranking)
        return "Until rkg.s is fixed, each game's result is kept in rkg.s.pending; "
               "`ranking-tool repair` mends the file and enters them.";
    return "Until data/dump.s is fixed, each run enters nothing and leaves rkg.s as it is; "
           "the game writes the file anew at the end of each game.";
}

std::string refusal_message(const LoadRefusal& refusal, const RankingState& state,
                            const RefusalFacts& facts) {
    std::string text = reason_text(refusal, state, facts);
    if (facts.end_mark != 0)
        text += "; the 0x1A at byte " + number(static_cast<std::int64_t>(facts.end_mark)) +
                " ends the file for the program";
    return text;
}
