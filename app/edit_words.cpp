#include "app/edit_words.h"

#include <cstdio>

#include "textfiles/name_text.h"
#include "textfiles/refusal_text.h"

std::string count_text(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string the_table(TableKind kind) {
    return std::string("the ") + table_name(kind) + " table";
}

std::string entry_text(const RankEntry& entry) {
    return name_for_line(entry.player, kPlayerNameSize) + " " + std::to_string(entry.score);
}

std::string categories_moving_up_text(const RankTable& table, int slot) {
    int after = table.category_count - 1 - slot;
    if (after == 0) return "";
    if (after == 1) return "; the category after it moves up";
    return "; the " + std::to_string(after) + " categories after it move up";
}

std::string name_fault_text(const NameCheck& check, bool player) {
    std::size_t size = player ? kPlayerNameSize : kCategoryNameSize;
    switch (check.fault) {
        case NameFault::None:
            return "";
        case NameFault::Empty:
            return "empty";
        case NameFault::TooLong:
            return std::to_string(check.length) + " bytes, more than " + std::to_string(size - 1);
        case NameFault::HeldByte:
            break;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", check.byte);
    std::string text = "holds the byte " + std::string(hex) + " at byte " +
                       std::to_string(check.position + 1) + ", which rkg.s cannot keep there: ";
    if (check.byte == '\0') return text + "a NUL ends a name";
    if (check.byte == 0x0D) return text + "reading drops every CR";
    if (check.byte == 0x1A) return text + "reading ends the file at it";
    return text + "the name would end at its \"" + (player ? "~" : "$") + "\"";
}
