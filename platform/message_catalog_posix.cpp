// gettext's catalogues. A program chooses its language by the environment
// gettext reads (LANGUAGE), which gettext ignores while LC_MESSAGES is the
// "C" locale: that is then made "C.UTF-8", which every glibc since 2.35 has.
// The library only reads what its process chose.
#include <dlfcn.h>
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
    return bindtextdomain(kCatalogueDomain, directory) != nullptr &&
           bind_textdomain_codeset(kCatalogueDomain, "UTF-8") != nullptr;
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

// The catalogue under "locale" beside `folder` (a build), "../share/locale"
// from it (an unpacked archive), or where it was installed: the first that
// holds it.
bool bind_catalogue_near(const std::string& folder) {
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

// The folder of the file this code was loaded from (the shared library, or
// the program the static library is in), with its last '/'.
std::string library_folder() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&is_c_locale), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    std::string path = info.dli_fname;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The first language of LANGUAGE ("fr:es:en") that has a name we know, as
// gettext takes the first of them that has a catalogue; false when none.
bool first_listed_language(Language& language) {
    const char* list = std::getenv("LANGUAGE");
    if (list == nullptr) return false;
    std::string names = list;
    for (std::size_t start = 0; start < names.size();) {
        std::size_t end = names.find(':', start);
        if (end == std::string::npos) end = names.size();
        if (language_of_name(names.substr(start, end - start).c_str(), language)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

Language user_language() {
    Language language = Language::English;
    // Set, LANGUAGE decides, as it does for gettext.
    const char* list = std::getenv("LANGUAGE");
    if (list != nullptr && *list != '\0') {
        first_listed_language(language);
        return language;
    }
    static const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", nullptr};
    const char* value = first_set(kVariables);
    if (value != nullptr) language_of_name(value, language);
    return language;
}

bool open_catalogue(Language language) {
    if (language == Language::English) return true;
    setenv("LANGUAGE", "es", 1);
    if (is_c_locale(std::setlocale(LC_MESSAGES, ""))) std::setlocale(LC_MESSAGES, "C.UTF-8");
    return bind_catalogue_near(program_folder());
}

// gettext reads LANGUAGE before the locale, but never while LC_MESSAGES is
// plain "C": a program that set "C.UTF-8" and LANGUAGE=es reads Spanish.
Language process_language() {
    Language language = Language::English;
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    if (is_c_locale(locale)) return Language::English;
    if (!first_listed_language(language) && !language_of_name(locale, language))
        return Language::English;
    if (language != Language::English && !bind_catalogue_near(library_folder()))
        return Language::English;
    return language;
}

const char* translated(Language language, const char* english) {
    if (language == Language::English || *english == '\0') return english;
    return dgettext(kCatalogueDomain, english);
}
