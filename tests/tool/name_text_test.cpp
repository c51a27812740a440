#include "textfiles/name_text.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(NameText, DecodesAndEscapesNames) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(name_to_utf8(c.bytes), c.utf8);
        EXPECT_EQ(name_for_line(c.bytes), c.line);
    }
}

TEST(NameText, WidthCountsCodePoints) {
    EXPECT_EQ(text_width(""), 0u);
    EXPECT_EQ(text_width("Zo\xC3\xA9"), 3u);
    EXPECT_EQ(text_width("\xE2\x82\xAC\xF0\x9F\x8E\xB2"), 2u);
}

}  // namespace
