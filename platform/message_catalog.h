// The words a person reads, in their language. The catalogue is each
// system's own: gettext's on POSIX, and on Windows a table compiled in from
// the same po/es.po, so that the ZIP needs no DLL and no folder of catalogues.
// A message is looked up by its English text, which is also what is shown
// where the catalogue has none. The trace, the files and --json output never
// go through here.
#pragma once

#include <initializer_list>
#include <string>

enum class Language {
    English,
    Spanish,
};

// The gettext domain, and the name of the catalogue file: "ranking.mo".
constexpr const char* kCatalogueDomain = "ranking";

// Marks `english` for the catalogue where it is kept to be translated later,
// in a table of words; xgettext finds it by this name.
constexpr const char* to_translate(const char* english) {
    return english;
}

// The language a name gives, as locales and --lang name them: "es",
// "es_ES.UTF-8", "es-MX" give Spanish; "en", "en_GB", "C", "POSIX" English.
// False, and `language` untouched, for any other name.
bool language_of_name(const char* name, Language& language);

// The user's own language: on POSIX the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, as gettext takes them; on
// Windows the user's UI language. English for any language without a
// catalogue.
Language user_language();

// What a program with a --lang speaks: `option` when given (not null), else
// RANKING_LANG when it names a language, else user_language(). False when
// `option` names no language.
bool chosen_language(const char* option, Language& language);

// Makes `language` the one translated() finds for this process. On POSIX the
// catalogue is LOCALE/es/LC_MESSAGES/ranking.mo, for LOCALE "locale" beside
// the program (a build), "../share/locale" from it (an unpacked archive), or
// the directory it was installed with. For a program, never a library: it
// sets the process's LANGUAGE and its LC_MESSAGES locale. False when no
// catalogue is found: the messages are then in English.
bool open_catalogue(Language language);

// The language of the process that called the library, as it set it: its
// LC_MESSAGES locale on POSIX (English until it calls setlocale), the
// thread's UI language on Windows. Changes nothing of the process.
Language process_language();

// `english` in `language`; `english` itself where the catalogue has no
// translation of it.
const char* translated(Language language, const char* english);

// translated(language, english) with "{1}" to "{9}" replaced by `values` in
// order; a translation may place them in any order.
std::string say(Language language, const char* english, std::initializer_list<std::string> values);
