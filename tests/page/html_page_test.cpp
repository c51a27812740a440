/*
 * Builds small rankings in memory, renders them to one HTML string and checks that string by
 * searching for exact fragments. The tests reach the renderer through page_of, with options that
 * carry their own clock, so the page's date does not depend on the machine's time. Because the
 * checks are literal, a change to the markup, the attribute order or the wording has to be made
 * here too. The last test leaves the page aside and checks where its time comes from, through the
 * process environment.
 */
#include "tool/html_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tool/game_files.h"

namespace {

// 2026-12-21T10:15:00Z.
std::int64_t december_21() {
    return 1797848100;
}

struct Player {
    const char* name;
    int score;
};

// Appends one category to the table. Players are stored in the order given and nothing here sorts
// them, so a test lists them from the highest score down.
void add_category(RankTable& table, const char* name, const std::vector<Player>& players) {
    Category& category = table.categories[table.category_count++];
    copy_name(category.name, kCategoryNameSize, name);
    // The loop uses this count as the next free index, so it has to be zero before the first
    // player.
    category.entry_count = 0;
    for (const Player& player : players) {
        RankEntry& entry = category.entries[category.entry_count++];
        copy_name(entry.player, kPlayerNameSize, player.name);
        entry.score = player.score;
    }
}

std::string page_of(const RankingState& state, const PageOptions& page,
                    const std::string& folder = "game", Language language = Language::English) {
    return ranking_html(state, nullptr, nullptr, page, folder, language);
}

PageOptions fixed_options() {
    PageOptions page;
    page.clock = december_21;
    return page;
}

// Each search resumes one byte after the last match, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A title that is set replaces the whole heading and the folder is not shown. With an empty title
// the folder follows "Ranking", and with both empty no dash is left behind.
TEST(PageTitle, ComesFromTheOptionOrTheFolderEscaped) {
    struct Case {
        const char* title;
        const char* folder;
        const char* shown;
    };
    const Case cases[] = {
        {"", "mygame", "Ranking — mygame"},
        {"", "", "Ranking"},
        {"", "<b>&'\"", "Ranking — &lt;b&gt;&amp;&#39;&quot;"},
        {"Tom's <cup>", "mygame", "Tom&#39;s &lt;cup&gt;"},
        // A line feed must not break the title, and a byte that is no UTF-8
        // is read as Windows-1252, so the page stays valid UTF-8.
        {"Final\nnight", "", "Final\\u000Anight"},
        {"", "Jos\xe9", "Ranking — José"},
    };
    auto state = new_ranking_state();
    for (const Case& c : cases) {
        PageOptions page = fixed_options();
        page.title = c.title;
        std::string html = page_of(*state, page, c.folder);
        // With the tags on both sides the whole text has to match, so an extra character before or
        // after it fails too.
        EXPECT_NE(html.find("<title>" + std::string(c.shown) + "</title>"), std::string::npos)
            << c.shown;
        EXPECT_NE(html.find("<h1>" + std::string(c.shown) + "</h1>"), std::string::npos) << c.shown;
    }
}

TEST(PageDate, SaysWhenThePageWasMadeInUtc) {
    struct Case {
        std::int64_t seconds;
        const char* iso;
        const char* shown;
    };
    const Case cases[] = {
        {1797848100, "2026-12-21T10:15:00Z", "Page made on 21 December 2026 at 10:15 UTC"},
        {0, "1970-01-01T00:00:00Z", "Page made on 1 January 1970 at 00:00 UTC"},
        {1778716799, "2026-05-13T23:59:59Z", "Page made on 13 May 2026 at 23:59 UTC"},
    };
    auto state = new_ranking_state();
    for (const Case& c : cases) {
        PageOptions page;
        // A lambda can use a static variable without capturing it, so one clock can serve every
        // case by reading the value set just before the page is made.
        static std::int64_t now;
        now = c.seconds;
        page.clock = [] { return now; };
        std::string html = page_of(*state, page);
        EXPECT_NE(html.find("<time datetime=\"" + std::string(c.iso) + "\">" + c.shown + "</time>"),
                  std::string::npos)
            << c.iso;
    }
}

// A tie shares the best place and uses up the places after it: 50, 50, 40, 40, 30 gives 1=, 1=,
// 3=, 3=, 5. The equals sign appears only on shared ranks, and a lone score of -5 is still first
// in its category.
TEST(PageRanks, EqualScoresShareARankAndFirstPlaceIsMarked) {
    auto state = new_ranking_state();
    add_category(state->standard, "Facil",
                 {{"Ana", 50}, {"Luis", 50}, {"Eva", 40}, {"Max", 40}, {"Zoe", 30}});
    add_category(state->non_standard, "Arena", {{"Eva", -5}});
    std::string html = page_of(*state, fixed_options());
    const char* rows[] = {
        "<tr class=\"first\"><td class=\"number\"><span class=\"mark\" title=\"First "
        "place\">★</span> 1=</td><td>Ana</td><td class=\"number\">50</td></tr>",
        "<tr class=\"first\"><td class=\"number\"><span class=\"mark\" title=\"First "
        "place\">★</span> 1=</td><td>Luis</td><td class=\"number\">50</td></tr>",
        "<tr><td class=\"number\">3=</td><td>Eva</td><td class=\"number\">40</td></tr>",
        "<tr><td class=\"number\">3=</td><td>Max</td><td class=\"number\">40</td></tr>",
        "<tr><td class=\"number\">5</td><td>Zoe</td><td class=\"number\">30</td></tr>",
        "<tr class=\"first\"><td class=\"number\"><span class=\"mark\" title=\"First "
        "place\">★</span> 1</td><td>Eva</td><td class=\"number\">-5</td></tr>",
    };
    std::size_t last = 0;
    for (const char* row : rows) {
        std::size_t at = html.find(row);
        // This has to stop the test: npos is the largest value, so a missing row would pass the
        // order check below and then make the later rows fail.
        ASSERT_NE(at, std::string::npos) << row;
        EXPECT_GT(at, last) << row;
        last = at;
    }
    // Two stars for the tie at 50 and one for the Arena category; a fourth would mean a mark
    // outside the expected rows.
    EXPECT_EQ(count_of(html, "★"), 3u);
}

TEST(PageTables, AreCalledWhatAPlayerCallsThem) {
    auto state = new_ranking_state();
    add_category(state->non_standard, "Arena", {{"Eva", 7}});
    std::string html = page_of(*state, fixed_options());
    std::size_t classic = html.find("<h2>Classic games</h2>\n<p>No results yet.</p>");
    std::size_t custom = html.find("<h2>Custom games</h2>\n<div class=\"categories\">");
    // Both positions must be real before they are compared, since a missing second heading would
    // be npos and still count as later.
    ASSERT_NE(classic, std::string::npos);
    ASSERT_NE(custom, std::string::npos);
    EXPECT_LT(classic, custom);
    EXPECT_EQ(html.find("Standard"), std::string::npos);
}

TEST(PageSafety, NoNameOpensATagAndNothingIsLoadedOrRun) {
    auto state = new_ranking_state();
    add_category(state->standard, "<style>*{}</style>",
                 {{"<script>alert(1)</script>", 3}, {"<img src=x onerror=alert(1)>", 2}});
    PageOptions page = fixed_options();
    page.title = "</title><script>x()</script>";
    std::string html = page_of(*state, page);
    // Left without its closing bracket, the search also catches a script tag that has attributes.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    // The one match is the page's own style sheet; the category name would add a second if it were
    // not escaped.
    EXPECT_EQ(count_of(html, "<style>"), 1u);
    EXPECT_NE(html.find("<td>&lt;img src=x onerror=alert(1)&gt;</td>"), std::string::npos);
    EXPECT_NE(html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                        "'none'; style-src 'unsafe-inline'\">"),
              std::string::npos);
}

TEST(PageRefresh, OnlyWhenAsked) {
    auto state = new_ranking_state();
    PageOptions page = fixed_options();
    // The bare word is searched for, so no other text on this page may contain it.
    EXPECT_EQ(page_of(*state, page).find("refresh"), std::string::npos);
    page.refresh_seconds = 30;
    std::string html = page_of(*state, page);
    EXPECT_NE(html.find("<meta http-equiv=\"refresh\" content=\"30\">\n"), std::string::npos);
    EXPECT_LT(html.find("refresh"), html.find("</head>"));
}

TEST(PageLanguage, IsDeclaredForTheBrowser) {
    auto state = new_ranking_state();
    EXPECT_NE(page_of(*state, fixed_options(), "g", Language::English).find("<html lang=\"en\">"),
              std::string::npos);
    EXPECT_NE(page_of(*state, fixed_options(), "g", Language::Spanish).find("<html lang=\"es\">"),
              std::string::npos);
}

#ifndef _WIN32
// Left out on Windows, whose C runtime has no setenv. The rejected values are an empty string,
// trailing letters, a sign, a hex prefix and a number too large for 64 bits; each must fall back
// to the wall clock.
TEST(PageSeconds, TakesSourceDateEpochWhenItIsANumber) {
    setenv("SOURCE_DATE_EPOCH", "1797848100", 1);
    EXPECT_EQ(page_seconds(), 1797848100);
    const char* not_numbers[] = {"", "12a", "-5", "0x10", "99999999999999999999"};
    for (const char* value : not_numbers) {
        setenv("SOURCE_DATE_EPOCH", value, 1);
        // The clock may tick during the call, so the result is held between two readings. The
        // lower bound catches a partly read value, such as 12 from "12a", and the upper one a
        // value clamped to the maximum.
        std::int64_t before = wall_seconds();
        std::int64_t seconds = page_seconds();
        EXPECT_GE(seconds, before) << value;
        EXPECT_LE(seconds, wall_seconds()) << value;
    }
    // The environment belongs to the whole process, so a value left set would reach tests that run
    // later.
    unsetenv("SOURCE_DATE_EPOCH");
}
#endif

}  // namespace
