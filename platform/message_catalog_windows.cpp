// The Spanish catalogue as a table compiled in from po/es.po (see
// cmake/RankingCatalogue.cmake): an unzipped folder then needs no libintl DLL
// and no catalogue files beside the programs.
#include <windows.h>

#include <cstring>

#include "platform/message_catalog.h"

namespace {

struct CatalogueEntry {
    const char* english;
    const char* translation;
};

const CatalogueEntry kSpanish[] = {
#include "message_table_es.inc"
    {nullptr, nullptr},
};

Language language_of_ui(LANGID id) {
    return PRIMARYLANGID(id) == LANG_SPANISH ? Language::Spanish : Language::English;
}

}  // namespace

Language user_language() {
    return language_of_ui(GetUserDefaultUILanguage());
}

bool open_catalogue(Language) {
    return true;
}

Language process_language() {
    return language_of_ui(GetThreadUILanguage());
}

const char* translated(Language language, const char* english) {
    if (language == Language::English) return english;
    for (const CatalogueEntry* entry = kSpanish; entry->english != nullptr; ++entry) {
        if (std::strcmp(entry->english, english) == 0) return entry->translation;
    }
    return english;
}
