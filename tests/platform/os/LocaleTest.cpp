// The user's message locale and the language it chooses: the locale table,
// and LC_ALL over LC_MESSAGES over LANG.
#include "platform/os/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(LocaleLanguage, EachLocaleChoosesItsLanguage) {
    struct Case {
        const char* locale;
        int language;
    };
    // The territory matters where a language has variants: en_US gives 1 but en_GB 2, zh_CN 7 but
    // zh_TW 8. Encoding and modifier are ignored. The language part must match whole and in lower
    // case, so "english" and "EN_us" fall back to 0, as do unknown and empty names.
    const Case cases[] = {{"ja_JP.UTF-8", 0}, {"ja", 0}, {"en_US.UTF-8", 1}, {"en", 1}, {"en.UTF-8", 1},
        {"en_GB.UTF-8", 2}, {"en_AU", 2}, {"en_IE@euro", 2}, {"fr_FR.UTF-8", 3}, {"fr_CA", 3}, {"fr", 3},
        {"de_DE@euro", 4}, {"de_AT.UTF-8", 4}, {"es_ES.UTF-8", 5}, {"es_MX", 5}, {"it_IT.UTF-8", 6}, {"it_CH", 6},
        {"zh_CN.UTF-8", 7}, {"zh_SG.GBK", 7}, {"zh", 7}, {"zh_TW.Big5", 8}, {"zh_HK.UTF-8", 8}, {"zh_MO", 8}, {"C", 0},
        {"C.UTF-8", 0}, {"POSIX", 0}, {"", 0}, {"pt_BR.UTF-8", 0}, {"english", 0}, {"EN_us", 0}, {"_US", 0}};
    for (const Case& c : cases) EXPECT_EQ(os::LanguageIndexOfLocale(c.locale), c.language) << '"' << c.locale << '"';
}

// Sets the three variables for the scope and puts them back.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // unset variable leaves its entry empty, which differs from one set to "".
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(kNames[i])) kept_[i] = v;
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i) Set(i, kept_[i] ? kept_[i]->c_str() : nullptr);
    }
    // A copy would put the variables back a second time when it is destroyed.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;
    void SetAll(const char* all, const char* messages, const char* lang) {
        Set(0, all);
        Set(1, messages);
        Set(2, lang);
    }

private:
    // Null removes the variable, while "" leaves it set but empty; the cases below need both.
    static void Set(int i, const char* value) {
        if (value)
            ::setenv(kNames[i], value, 1);
        else
            ::unsetenv(kNames[i]);
    }
    // SetAll relies on this order for its indexes.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> kept_[3];
};

TEST(LocaleLanguage, LcAllWinsOverLcMessagesWhichWinsOverLang) {
    LocaleEnvironment env;
    struct Case {
        const char *all, *messages, *lang, *expected;
    };
    // An empty variable counts as unset, so {"", "de_DE", ""} yields de_DE. "C" is a real value
    // and still wins over ja_JP. With none set, the result is an empty string.
    const Case cases[] = {{"fr_FR", "de_DE", "it_IT", "fr_FR"}, {nullptr, "de_DE", "it_IT", "de_DE"},
        {nullptr, nullptr, "it_IT", "it_IT"}, {"", "", "es_ES", "es_ES"}, {"", "de_DE", "", "de_DE"},
        {nullptr, nullptr, nullptr, ""}, {"C", "ja_JP", "en_US", "C"}};
    for (const Case& c : cases) {
        env.SetAll(c.all, c.messages, c.lang);
        EXPECT_EQ(os::UserMessageLocale(), c.expected);
    }
}

} // namespace
