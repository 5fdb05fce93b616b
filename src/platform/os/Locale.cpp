#include "platform/os/Locale.h"

#include <array>
#include <cstdlib>

namespace os {

namespace {

struct LocaleLanguage {
    std::string_view language;  // the part before '_'
    std::string_view territory; // empty: any territory of the language
    int index;
};

// Searched in order: a territory's own row before its language's row.
constexpr std::array<LocaleLanguage, 14> kLocaleLanguages = {{
    {"ja", "", 0},
    {"en", "US", 1},
    {"en", "", 2},
    {"fr", "", 3},
    {"de", "", 4},
    {"es", "", 5},
    {"it", "", 6},
    {"zh", "TW", 8},
    {"zh", "HK", 8},
    {"zh", "MO", 8},
    {"zh", "CN", 7},
    {"zh", "SG", 7},
    {"zh", "", 7},
    {"C", "", 0},
}};

constexpr int kBareEnglish = 1;
constexpr int kNoLanguage = 0;

} // namespace

std::string UserMessageLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return {};
}

int LanguageIndexOfLocale(std::string_view locale) {
    // The codeset and modifier do not choose the language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t cut = locale.find('_');
    const std::string_view language = locale.substr(0, cut);
    const std::string_view territory = cut == std::string_view::npos ? std::string_view{} : locale.substr(cut + 1);
    // English without a territory is the US edition's.
    if (language == "en" && territory.empty()) return kBareEnglish;
    for (const LocaleLanguage& row : kLocaleLanguages)
        if (row.language == language && (row.territory.empty() || row.territory == territory)) return row.index;
    return kNoLanguage;
}

} // namespace os
