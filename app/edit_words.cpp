/*
 * Builds the phrases that tell of an edit, each from an English key looked up in the given
 * language. Numbers are turned into text first and fill {1} and {2} of the key. A name's fault is
 * worded by name_fault_text, which hands a held byte on to held_byte_text; nothing is kept between
 * calls.
 */
#include "app/edit_words.h"

#include "textfiles/name_text.h"

// Only a count of exactly 1 takes `one`; 0 takes `many`.
std::string count_words(Language language, int count, const char* one, const char* many) {
    return say(language, count == 1 ? one : many, {std::to_string(count)});
}

std::string the_table(Language language, TableKind kind) {
    return translated(
        language, kind == TableKind::NonStandard ? "the non-standard table" : "the standard table");
}
std::string entry_text(const RankEntry& entry) {
    return name_for_line(entry.player, kPlayerNameSize) + " " + std::to_string(entry.score);
}

std::string categories_moving_up_text(Language language, const RankTable& table, int slot) {
    // Slots count from 0: with 5 categories, removing slot 2 leaves 5 - 1 - 2 = 2 behind it.
    int after = table.category_count - 1 - slot;
    if (after == 0) return "";
    if (after == 1) return translated(language, "; the category after it moves up");
    return say(language, "; the {1} categories after it move up", {std::to_string(after)});
}
namespace {

// A held byte is one of few: each is named by what a person calls it.
std::string held_byte_text(Language language, const NameCheck& check, bool player) {
    // The position counts from 0 and the text from 1: position 6 is told as byte 7.
    std::string at = std::to_string(check.position + 1);
    switch (check.byte) {
        case '\0':
            return say(language, "holds a NUL character at byte {1}, which ends a name in rkg.s",
                       {at});
        case 0x0D:
            return say(language,
                       "holds a carriage return (CR) at byte {1}, which reading rkg.s drops", {at});
        case 0x1A:
            return say(language,
                       "holds the character 0x1A (Ctrl+Z) at byte {1}, where reading rkg.s "
                       "would end the file",
                       {at});
        default:
            break;
    }
    // Whatever byte has no case above is told as the mark that ends this kind of name, so a
    // further held byte needs its own case.
    return player ? say(language,
                        "holds a \"~\" at byte {1}, where rkg.s would end a player's name", {at})
                  : say(language,
                        "holds a \"$\" at byte {1}, where rkg.s would end a category's name", {at});
}

}  // namespace

std::string name_fault_text(Language language, const NameCheck& check, bool player) {
    std::size_t size = player ? kPlayerNameSize : kCategoryNameSize;
    switch (check.fault) {
        case NameFault::None:
            return "";
        case NameFault::Empty:
            return translated(language, "empty");
        case NameFault::TooLong:
            // The size includes the closing NUL, so a size of 32 is told as "more than 31".
            return say(language, "{1} bytes, more than {2}",
                       {std::to_string(check.length), std::to_string(size - 1)});
        case NameFault::HeldByte:
            break;
    }
    return held_byte_text(language, check, player);
}
