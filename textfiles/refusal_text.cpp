/*
 * Turns a refused load into the sentence a user reads. refusal_message has reason_text pick the
 * wording by the refusal's reason, and the case of a key that was not found branches further, by
 * the field's pattern and by what the second look at the file noted in RefusalFacts. The parts
 * come from small helpers: subject names the field, category_name quotes a name from the state,
 * and found_here adds the bytes seen. Facts that are zero or empty leave their words out, so a
 * caller with kNoFacts still gets a full sentence. Indexes arrive 0-based, and one is added where
 * an ordinal is shown.
 */
#include "textfiles/refusal_text.h"

#include "textfiles/name_text.h"

// Each message is one sentence of the catalogue; a part that names a field
// (its subject) is a noun phrase put into it, and the Spanish sentences are
// worded so that no word has to agree with it.
namespace {

// Puts figures into the argument lists as strings, beside the keys and names; the int counts widen
// to 64 bits without loss.
std::string number(std::int64_t value) {
    return std::to_string(value);
}

// The cast keeps the value for positions up to INT64_MAX, which is the range this expects.
std::string position(std::uint64_t value) {
    return number(static_cast<std::int64_t>(value));
}

// The one test of the table kind here: a value other than NonStandard gets the wording of the
// standard table.
bool non_standard(TableKind table) {
    return table == TableKind::NonStandard;
}

// The category a refused entry belongs to, by the name read before it.
std::string category_name(const LoadRefusal& r, const RankingState& state) {
    // r.category must be a valid index into the table's categories, with its name already read.
    // Callers therefore use this only for refusals about a player's name or score, which come
    // after the category's name. The size passed is that of the whole name array.
    const Category& category = table_of(state, r.table).categories[r.category];
    return name_for_line(category.name, sizeof category.name);
}

// Whose value the field is, in the words of the messages.
std::string subject(Language language, const LoadRefusal& r, const RankingState& state) {
    // A category whose own name is refused has no name to quote, so it goes by its number:
    // r.category 2 with a count of 5 gives "category 3 of 5". Entries can quote their category,
    // since its name was read before them. Fields without a case fall to "the value", so a new
    // field needs a case here to be named in messages.
    switch (r.field) {
        case Field::StandardCount:
        case Field::NonStandardCount:
            return translated(language,
                              non_standard(r.table)
                                  ? to_translate("the non-standard table's category count")
                                  : to_translate("the standard table's category count"));
        case Field::CategoryName:
            return say(
                language,
                non_standard(r.table)
                    ? to_translate("the name of category {1} of {2} of the non-standard table")
                    : to_translate("the name of category {1} of {2} of the standard table"),
                {number(r.category + 1), number(table_of(state, r.table).category_count)});
        case Field::PlayerName:
            return say(language, "player name {1} in category \"{2}\"",
                       {number(r.entry + 1), category_name(r, state)});
        case Field::Score:
            return say(language, "the score of player {1} in category \"{2}\"",
                       {number(r.entry + 1), category_name(r, state)});
        case Field::Winner:
            return translated(language, "the winner");
        case Field::GameCategory:
            return translated(language, "the category");
        default:
            return translated(language, "the value");
    }
}

// "NUMCATESTR=" or "NUMCATDESR=": the count of `table`.
const char* count_key(TableKind table) {
    // The "=" belongs to the text: category_missing puts the count straight after it, which gives
    // "NUMCATESTR=5 promises 5 categories".
    return non_standard(table) ? "NUMCATDESR=" : "NUMCATESTR=";
}

// Starts with a space and a parenthesis because callers append it to a finished clause; with no
// bytes to show it adds nothing.
std::string found_here(Language language, const RefusalFacts& facts) {
    if (facts.found.empty()) return "";
    return say(language, " (here the file holds \"{1}\")", {facts.found});
}

// A name's closing byte not found: the scan ran to the end of the file.
std::string unclosed_name(Language language, const LoadRefusal& r, const RankingState& state,
                          char end) {
    return say(language,
               "{1} has no closing \"{2}\" before the end of the file: the file is cut short, or "
               "the \"{2}\" is missing",
               {subject(language, r, state), std::string(1, end)});
}

// The count promised one category more than the file holds.
std::string category_missing(Language language, const LoadRefusal& r, const RankingState& state,
                             const RefusalFacts& facts) {
    // Used without a null check here and in key_missing: key_not_found has already sent fields
    // without a pattern or a key elsewhere, so call both only through it.
    const FieldPattern* pattern = field_pattern(r.field);
    int count = table_of(state, r.table).category_count;
    // The index of the missing category is also the number of categories found before it, so it is
    // printed without adding one: a count of 5 and r.category 3 read "promises 5 categories, but
    // only 3 follow". A count of 1 and a single category found each need their own singular, hence
    // three whole sentences.
    const char* text =
        count == 1
            ? to_translate(
                  "{1}{2} promises {2} category, but only {3} follow: there is no \"{4}\" key "
                  "from here to the end of the file")
        : r.category == 1 ? to_translate(
                                "{1}{2} promises {2} categories, but only {3} follows: there is no "
                                "\"{4}\" key from here to the end of the file")
                          : to_translate(
                                "{1}{2} promises {2} categories, but only {3} follow: there is no "
                                "\"{4}\" key from here to the end of the file");
    return say(language, text,
               {count_key(r.table), number(count), number(r.category), pattern->key}) +
           found_here(language, facts);
}

std::string unended_value(Language language, const FieldPattern& pattern,
                          const RefusalFacts& facts) {
    std::string from = position(facts.unended_value);
    // Only a text value with a terminator can be said to lack its closing byte. kNoTerminator is
    // ruled out before the cast to char, as it stands for no byte that could be shown.
    if (pattern.mode == ScanMode::Text && pattern.terminator != kNoTerminator)
        return say(language,
                   "the value of \"{1}\" (from byte {2}) runs to the end of the file without its "
                   "closing \"{3}\": the file is cut short, or the \"{3}\" is missing",
                   {pattern.key, from, std::string(1, static_cast<char>(pattern.terminator))});
    return say(language,
               "the value of \"{1}\" (from byte {2}) runs to the end of the file: the file is cut "
               "short",
               {pattern.key, from});
}

// A key that is not in the rest of the file, and what was found instead.
std::string key_missing(Language language, const LoadRefusal& r, const RankingState& state,
                        const RefusalFacts& facts) {
    const char* key = field_pattern(r.field)->key;
    std::string text;
    // The two counts and the last score get a gloss in parentheses after the key. LastScore has
    // its own branch because subject has no case for it and would only say "the value".
    if (r.field == Field::StandardCount || r.field == Field::NonStandardCount)
        text = say(language, "\"{1}\" ({2}) is not in the file from here on",
                   {key, subject(language, r, state)});
    else if (r.field == Field::LastScore)
        text = say(language, "\"{1}\" ({2}) is not in the file from here on",
                   {key, translated(language, "the score")});
    else
        text = say(language, "\"{1}\" is not in the file from here on", {key});
    text += found_here(language, facts);
    // The remarks from here on are appended to the sentence and can occur together, so each brings
    // its own leading punctuation.
    if (facts.passed_value != 0)
        text += say(language,
                    "; an earlier one, with its value at byte {1}, was passed over: the four keys "
                    "must come in order, each value ended by \"&\"",
                    {position(facts.passed_value)});
    // An empty winner takes the "&" meant to end it, and the next key with it.
    if (r.field == Field::GameType && state.result.winner[0] == '&')
        text += say(language, " (the winner was read as \"{1}\")",
                    {name_for_line(state.result.winner, sizeof state.result.winner)});
    return text;
}

// A key the scanner never found, or found without the end of its value.
std::string key_not_found(Language language, const LoadRefusal& r, const RankingState& state,
                          const RefusalFacts& facts) {
    const FieldPattern* pattern = field_pattern(r.field);
    // A field with no key to search for can only have failed at its closing byte. This test comes
    // first because the branches below print the key. Without a pattern the closing byte is taken
    // to be "~".
    if (pattern == nullptr || pattern->key[0] == '\0') {
        char end = pattern != nullptr ? static_cast<char>(pattern->terminator) : '~';
        return unclosed_name(language, r, state, end);
    }
    // Only a size of 0 counts as empty; the -1 of an unknown size goes on to the tests below.
    if (facts.stored_size == 0)
        return translated(language,
                          r.field == Field::LastScore
                              ? to_translate("the file is empty: the game wrote no result into it")
                              : to_translate("the file is empty"));
    // Must come before the two messages below: they say the key is absent, which would be false
    // when it is there and only its value is cut off.
    if (facts.unended_value != 0) return unended_value(language, *pattern, facts);
    if (r.field == Field::StandardIndex || r.field == Field::NonStandardIndex)
        return category_missing(language, r, state, facts);
    return key_missing(language, r, state, facts);
}

// r.value is the length found and r.limit the longest allowed, both in bytes. Every field other
// than PlayerName gets the category sentence, so another field refused for its length would need
// its own branch.
std::string too_long(Language language, const LoadRefusal& r, const RankingState& state) {
    if (r.field == Field::PlayerName)
        return say(language,
                   "player name of {1} bytes in category \"{2}\" is longer than the {3} bytes a "
                   "name may have",
                   {number(r.value), category_name(r, state), number(r.limit)});
    return say(language,
               non_standard(r.table)
                   ? to_translate("category name of {1} bytes in the non-standard table is "
                                  "longer than the {2} bytes a name may have")
                   : to_translate("category name of {1} bytes in the standard table is "
                                  "longer than the {2} bytes a name may have"),
               {number(r.value), number(r.limit)});
}

std::string reason_text(Language language, const LoadRefusal& r, const RankingState& state,
                        const RefusalFacts& facts) {
    // There is no default case, so a compiler that checks enum switches can point out a reason
    // added without words. None leaves the switch for the general "refused" at the end.
    switch (r.reason) {
        case RefusalReason::KeyNotFound:
            return key_not_found(language, r, state, facts);
        case RefusalReason::ValueEmpty:
            return say(language, "{1} is empty (its first byte is a NUL)",
                       {subject(language, r, state)});
        case RefusalReason::ValueTooLong:
            return too_long(language, r, state);
        case RefusalReason::CountOutOfRange:
            // r.limit is the highest count accepted, not the first one refused: a value of 12 with
            // a limit of 10 reads "12 is out of range (0 to 10)".
            return say(language, "{1} {2} is out of range (0 to {3})",
                       {subject(language, r, state), number(r.value), number(r.limit)});
        case RefusalReason::ScoreWithoutDigit:
            return say(language, "{1} has no digit", {subject(language, r, state)});
        case RefusalReason::ReadError:
            return translated(language,
                              "the file cannot be read from here on: a disk or permission error");
        case RefusalReason::FileMissing:
            return translated(language, "not found");
        case RefusalReason::FileNotOpened:
            return translated(language, "cannot be opened");
        case RefusalReason::None:
            break;
    }
    return translated(language, "refused");
}

}  // namespace

const FieldPattern* field_pattern(Field field) {
    // The loop variable must stay a reference: the address returned is that of the table's own
    // element, while a copy would be gone on return. The first pattern with the field wins.
    for (const FieldPattern& pattern : kFieldPatterns) {
        if (pattern.field == field) return &pattern;
    }
    return nullptr;
}

const char* game_file_label(GameFile file) {
    return file == GameFile::Ranking ? "rkg.s" : "data/dump.s";
}

const char* table_name(TableKind table) {
    return non_standard(table) ? "non-standard" : "standard";
}

std::string refusal_closing(Language language, GameFile file) {
    if (file == GameFile::Ranking)
        return translated(language,
                          "Until rkg.s is fixed, each game's result is kept in rkg.s.pending; "
                          "`ranking-tool repair` mends the file and enters them.");
    return translated(language,
                      "Until data/dump.s is fixed, each run enters nothing and leaves rkg.s as it "
                      "is; the game writes the file anew at the end of each game.");
}
std::string refusal_message(Language language, const LoadRefusal& refusal,
                            const RankingState& state, const RefusalFacts& facts) {
    std::string text = reason_text(language, refusal, state, facts);
    // Added whatever the reason, since bytes after the mark do not count for the program: a key
    // that can be seen there in an editor is still reported as not found.
    if (facts.end_mark != 0)
        text += say(language, "; the 0x1A at byte {1} ends the file for the program",
                    {position(facts.end_mark)});
    return text;
}
