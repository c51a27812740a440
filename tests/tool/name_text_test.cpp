#include "textfiles/name_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ranking_state.h"

namespace {

struct NameCase {
    const char* what;
    const char* bytes;
    const char* utf8;  // name_to_utf8
    const char* line;  // name_for_line
};

// Each invalid sequence makes the whole name Windows-1252, its valid parts too.
const NameCase kNameCases[] = {
    {"ASCII", "Ana Maria", "Ana Maria", "Ana Maria"},
    {"UTF-8 of two, three and four bytes", "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x8E\xB2",
     "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x8E\xB2", "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x8E\xB2"},
    {"Latin-1 half of Windows-1252", "Zo\xE9 \xD1", "Zo\xC3\xA9 \xC3\x91", "Zo\xC3\xA9 \xC3\x91"},
    {"the euro sign and quotes of 0x80 to 0x9F", "\x80\x93\x9F", "\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8",
     "\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8"},
    {"the five undefined bytes keep their code points", "\x81\x8D\x8F\x90\x9D",
     "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\\u0081\\u008D\\u008F\\u0090\\u009D"},
    {"an overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF", "\xC3\x80\xC2\xAF"},
    {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC",
     "\xC3\xB4\\u0090\xE2\x82\xAC\xE2\x82\xAC"},
    {"a sequence cut by the end", "a\xC3", "a\xC3\x83", "a\xC3\x83"},
    {"valid UTF-8 beside a stray byte", "\xC3\xB1\xF1", "\xC3\x83\xC2\xB1\xC3\xB1",
     "\xC3\x83\xC2\xB1\xC3\xB1"},
    {"control bytes only escaped on a line", "a\nb\x7F", "a\nb\x7F", "a\\u000Ab\\u007F"},
    {"a UTF-8 C1 control escaped on a line", "\xC2\x9B", "\xC2\x9B", "\\u009B"},
};

// The cases are named by a message, not SCOPED_TRACE: on Windows that starts
// a thread of GoogleTest's, and a process that ends while the thread is still
// starting can crash 32-bit Wine 8 (SIGSEGV in its signal handler).
TEST(NameText, DecodesAndEscapesNames) {
    for (const NameCase& c : kNameCases) {
        EXPECT_EQ(name_to_utf8(c.bytes, kPlayerNameSize), c.utf8) << c.what;
        EXPECT_EQ(name_for_line(c.bytes, kPlayerNameSize), c.line) << c.what;
    }
}

struct FullNameCase {
    const char* what;
    std::size_t field_size;
    std::string name;
    std::string shown;  // name_to_utf8 and name_for_line
};

const std::string kReplacement = "\xEF\xBF\xBD";
const std::string kEuroCut = "\xE2\x82";
const std::string k29 = std::string(29, 'a');

// A name fills its field at 39 bytes for a player, 31 for a category. One
// byte shorter, or with any other fault, it keeps the Windows-1252 rule.
const FullNameCase kFullNameCases[] = {
    {"a player's two-byte character cut", kPlayerNameSize, std::string(38, 'a') + "\xC3",
     std::string(38, 'a') + kReplacement},
    {"a category's three-byte character cut after two", kCategoryNameSize, k29 + kEuroCut,
     k29 + kReplacement},
    {"a four-byte character cut after three", kPlayerNameSize,
     "\xC3\xB1" + std::string(34, 'a') + "\xF0\x9F\x8E",
     "\xC3\xB1" + std::string(34, 'a') + kReplacement},
    {"a three-byte character cut after one", kCategoryNameSize, k29 + "a\xE2",
     k29 + "a" + kReplacement},
    {"one byte short of its field", kPlayerNameSize, std::string(37, 'a') + "\xC3",
     std::string(37, 'a') + "\xC3\x83"},
    {"a category name as long as a player's field", kPlayerNameSize, k29 + kEuroCut,
     k29 + "\xC3\xA2\xE2\x80\x9A"},
    {"a byte that leads no sequence", kCategoryNameSize, k29 + "a\xC0", k29 + "a\xC3\x80"},
    {"a second byte that lead cannot take", kCategoryNameSize, k29 + "\xE0\x80",
     k29 + "\xC3\xA0\xE2\x82\xAC"},
    {"a stray byte before the cut", kCategoryNameSize, "\x80" + k29 + "\xC3",
     "\xE2\x82\xAC" + k29 + "\xC3\x83"},
};

TEST(NameText, FullLengthNameEndingMidCharacterKeepsItsUtf8) {
    for (const FullNameCase& c : kFullNameCases) {
        EXPECT_EQ(name_to_utf8(c.name.c_str(), c.field_size), c.shown) << c.what;
        EXPECT_EQ(name_for_line(c.name.c_str(), c.field_size), c.shown) << c.what;
    }
}

TEST(NameText, WidthCountsCodePoints) {
    EXPECT_EQ(text_width(""), 0u);
    EXPECT_EQ(text_width("Zo\xC3\xA9"), 3u);
    EXPECT_EQ(text_width("\xE2\x82\xAC\xF0\x9F\x8E\xB2"), 2u);
}

}  // namespace
