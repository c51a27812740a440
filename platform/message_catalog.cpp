/*
 * Turns names into a Language, picks one from the option, RANKING_LANG or the user's settings in
 * that order, and fills values into the text translated() returns.
 */
#include "platform/message_catalog.h"

#include <cstdlib>
#include <cstring>

namespace {

bool starts_language(const char* name, const char* code) {
    std::size_t n = std::strlen(code);
    if (std::strncmp(name, code, n) != 0) return false;
    // "es_MX" matches "es" at the '_', while "est" goes on with a letter and is another language.
    char next = name[n];
    return next == '\0' || next == '_' || next == '-' || next == '.' || next == '@';
}

}  // namespace

bool language_of_name(const char* name, Language& language) {
    if (name == nullptr) return false;
    if (starts_language(name, "es")) {
        language = Language::Spanish;
        return true;
    }
    if (starts_language(name, "en") || starts_language(name, "C") ||
        std::strcmp(name, "POSIX") == 0) {
        language = Language::English;
        return true;
    }
    return false;
}

bool chosen_language(const char* option, Language& language) {
    // An option that names no known language fails at once, but such a RANKING_LANG is passed
    // over.
    if (option != nullptr) return language_of_name(option, language);
    const char* variable = std::getenv("RANKING_LANG");
    if (variable != nullptr && language_of_name(variable, language)) return true;
    language = user_language();
    return true;
}

std::string say(Language language, const char* english, std::initializer_list<std::string> values) {
    const char* text = translated(language, english);
    std::string words;
    for (const char* p = text; *p != '\0'; ++p) {
        std::size_t slot = static_cast<std::size_t>(p[1] - '1');
        // With two values "{3}" stays in the text as written. A value is copied in whole and not
        // searched for slots itself.
        if (p[0] == '{' && p[1] >= '1' && p[1] <= '9' && p[2] == '}' && slot < values.size()) {
            words += values.begin()[slot];
            p += 2;
        } else {
            words += *p;
        }
    }
    return words;
}
