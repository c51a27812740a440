// gettext's catalogues. A program chooses its language by the environment
// gettext reads (LANGUAGE), which gettext ignores while LC_MESSAGES is the
// "C" locale: that is then made "C.UTF-8", which every glibc since 2.35 has.
#include <libintl.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/message_catalog.h"

namespace {

const char* first_set(const char* const* names) {
    for (; *names != nullptr; ++names) {
        const char* value = std::getenv(*names);
        if (value != nullptr && *value != '\0') return value;
    }
    return nullptr;
}

bool bind_catalogue(const char* directory) {
    if (directory != nullptr && bindtextdomain(kCatalogueDomain, directory) == nullptr)
        return false;
    return bind_textdomain_codeset(kCatalogueDomain, "UTF-8") != nullptr;
}

#ifndef RANKING_LOCALE_DIR
#define RANKING_LOCALE_DIR "/usr/local/share/locale"
#endif

// The folder the program is in, with its last '/'; empty when unknown.
std::string program_folder() {
    char target[4096];
    ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0) return std::string();
    std::string path(target, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

bool catalogue_found() {
    // The header entry is there exactly when the catalogue was found.
    return dgettext(kCatalogueDomain, "")[0] != '\0';
}

// The first place of the catalogue that holds it, as open_catalogue says.
bool bind_program_catalogue() {
    std::string folder = program_folder();
    if (!folder.empty()) {
        for (const char* below : {"locale", "../share/locale"}) {
            if (bind_catalogue((folder + below).c_str()) && catalogue_found()) return true;
        }
    }
    return bind_catalogue(RANKING_LOCALE_DIR) && catalogue_found();
}

bool is_c_locale(const char* name) {
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

}  // namespace

Language user_language() {
    static const char* const kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", nullptr};
    Language language = Language::English;
    const char* value = first_set(kVariables);
    if (value != nullptr) language_of_name(value, language);
    return language;
}

bool open_catalogue(Language language) {
    if (language == Language::English) return true;
    setenv("LANGUAGE", "es", 1);
    if (is_c_locale(std::setlocale(LC_MESSAGES, ""))) std::setlocale(LC_MESSAGES, "C.UTF-8");
    return bind_program_catalogue();
}

Language process_language() {
    Language language = Language::English;
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    if (is_c_locale(locale) || !language_of_name(locale, language)) return Language::English;
    if (language != Language::English && !bind_catalogue(RANKING_LOCALE_DIR))
        return Language::English;
    return language;
}

const char* translated(Language language, const char* english) {
    if (language == Language::English || *english == '\0') return english;
    return dgettext(kCatalogueDomain, english);
}
