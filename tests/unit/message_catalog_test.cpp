/*
 * Checks how the program settles on a language and builds its messages in it. A locale name is
 * turned into a Language, taken either from an option or from the environment, and the message
 * text is then looked up and its numbered slots filled. An option that names no known language is
 * refused, while an environment that names none falls back to English. The environment test
 * changes variables of the whole process, so it puts them back after each case, and it is built
 * only where setenv exists.
 */
#include "platform/message_catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

TEST(LanguageOfName, TakesLocalesAndCodes) {
    struct Case {
        const char* name;
        bool known;
        Language language;
    };
    // The code must end or be followed by a separator: "es_ES", "es-MX" and "es@euro" pass, but
    // "est" does not count as Spanish.
    const Case cases[] = {
        {"es", true, Language::Spanish},
        {"es_ES.UTF-8", true, Language::Spanish},
        {"es-MX", true, Language::Spanish},
        {"es@euro", true, Language::Spanish},
        {"en", true, Language::English},
        {"en_GB.UTF-8", true, Language::English},
        {"C", true, Language::English},
        {"C.UTF-8", true, Language::English},
        {"POSIX", true, Language::English},
        {"est", false, Language::English},
        {"de_DE.UTF-8", false, Language::English},
        {"", false, Language::English},
        {"e", false, Language::English},
    };
    for (const Case& c : cases) {
        Language language = Language::English;
        EXPECT_EQ(language_of_name(c.name, language), c.known) << c.name;
        EXPECT_EQ(language, c.language) << c.name;
    }
    // The refused rows above start from English and expect English, so they cannot show whether a
    // refusal writes that value. Starting from Spanish does.
    Language untouched = Language::Spanish;
    EXPECT_FALSE(language_of_name(nullptr, untouched));
    EXPECT_EQ(untouched, Language::Spanish);
}

TEST(ChosenLanguage, AnOptionNamingNoLanguageIsRefused) {
    Language language = Language::English;
    EXPECT_TRUE(chosen_language("es", language));
    EXPECT_EQ(language, Language::Spanish);
    EXPECT_FALSE(chosen_language("fr", language));
}

TEST(Say, PutsValuesWhereTheTextNamesThem) {
    EXPECT_EQ(say(Language::English, "{2} before {1}", {"a", "b"}), "b before a");
    EXPECT_EQ(say(Language::English, "line {1}: {1}", {"3"}), "line 3: 3");
    // A value is never read again for braces, and a slot without a value
    // stays as written.
    EXPECT_EQ(say(Language::English, "{1} {2}", {"{2}"}), "{2} {2}");
    // Slots count from 1, so "{0}" is plain text, and "{1" has no closing brace. Both stay as
    // written although a value is given.
    EXPECT_EQ(say(Language::English, "{0}{1", {"x"}), "{0}{1");
    EXPECT_EQ(say(Language::English, "", {}), "");
}

TEST(Translated, EnglishIsTheTextItself) {
    const char* text = "not in any catalogue";
    // This compares pointers: English must hand back the very same text. The Spanish check below
    // compares only the words.
    EXPECT_EQ(translated(Language::English, text), text);
    EXPECT_STREQ(translated(Language::Spanish, text), text);
}

}  // namespace

#ifndef _WIN32
namespace {

// The environment a test sets, put back as it was when done.
class Environment {
   public:
    ~Environment() {
        for (const auto& kept : kept_) {
            if (kept.second.first)
                setenv(kept.first.c_str(), kept.second.second.c_str(), 1);
            else
                unsetenv(kept.first.c_str());
        }
    }
    void set(const char* name, const char* value) {
        // Only the first change of a name records the old value. A second one would record what
        // the test itself had set.
        if (kept_.count(name) == 0) {
            const char* old = std::getenv(name);
            // The flag tells a variable that was unset from one set to nothing, and the value is
            // copied because setenv may invalidate what getenv returned.
            kept_[name] = {old != nullptr, old != nullptr ? old : ""};
        }
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

   private:
    std::map<std::string, std::pair<bool, std::string>> kept_;
};

TEST(UserLanguage, ReadsTheVariablesAsGettextDoes) {
    struct Case {
        const char* language;
        const char* lc_all;
        const char* lang;
        Language want;
    };
    // LANGUAGE goes before LC_ALL, and LC_ALL before LANG. "fr:es" passes over fr and takes es,
    // and an empty LANGUAGE counts as unset, so "es_AR" in LANG decides.
    const Case cases[] = {
        {nullptr, nullptr, "es_ES.UTF-8", Language::Spanish},
        {nullptr, "en_US.UTF-8", "es_ES.UTF-8", Language::English},
        {"fr:es", nullptr, "en_US.UTF-8", Language::Spanish},
        // Set, LANGUAGE decides, even for a language without a catalogue.
        {"de", nullptr, "es_ES.UTF-8", Language::English},
        {"", nullptr, "es_AR", Language::Spanish},
        {nullptr, nullptr, nullptr, Language::English},
    };
    for (const Case& c : cases) {
        Environment environment;
        environment.set("LANGUAGE", c.language);
        environment.set("LC_ALL", c.lc_all);
        // LC_MESSAGES ranks above LANG, so a value from the machine running the test could change
        // the result.
        environment.set("LC_MESSAGES", nullptr);
        environment.set("LANG", c.lang);
        EXPECT_EQ(user_language(), c.want)
            << (c.language ? c.language : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
#endif
