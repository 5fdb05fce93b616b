// The language a player gets and chooses: a first start takes the user's
// locale while a read option file wins; a language whose text file is
// missing is not offered; a level chosen in a running game loads its texts
// before the next frame's first window, once.
#include "text/LanguageText.h"

#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "platform/os/ByteIO.h"
#include "text/TextTables.h"

#include "TestSupport.h"
#include "support/GameFolder.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// Checks how the language option gets its level, from the locale's environment variables or from a
// read option file, and how a changed level reaches the text tables. The option table, the text
// tables, CurrentLanguage and the environment are shared by the whole process, so the fixture
// resets or restores them around each test. Language files are written into the fixture's own game
// folder, and RefreshLanguageText is called by hand.
KV_THREADED_SUITE(LanguageChoiceTest);

namespace {

class LanguageChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // Copied into a string, because a later setenv may overwrite what getenv points at. A
        // variable that was not set stays nullopt, and Restore then unsets it instead of leaving
        // it empty.
        if (const char* v = std::getenv("LC_ALL")) keptAll_ = v;
        if (const char* v = std::getenv("LANG")) keptLang_ = v;
    }
    void TearDown() override {
        Restore("LC_ALL", keptAll_);
        Restore("LANG", keptLang_);
        Reset();
    }
    static void Reset() {
        ResetLanguageText();
        ResetOptionTable();
        CurrentLanguage = 0;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A language file of the built-in tables whose Sunday reads `sunday`.
    void WriteLanguage(const char* name, const char16_t* sunday) {
        auto tables = std::make_unique<TextTableData>(GetBuiltInLanguageText());
        // Field(5, 0) is weekday 0 with room for three units and the closing zero, so `sunday` may
        // have three units at most; "Dim" just fits.
        auto field = tables->Field(5, 0);
        std::size_t i = 0;
        for (; sunday[i] != 0; ++i) field[i] = sunday[i];
        field[i] = 0;
        ASSERT_EQ(
            WriteLanguageTextFile(folder_.Path(std::string("Data/") + name), *tables, GetBuiltInSaveLoadMessages()), 1);
    }

    kvtest::GameFolder folder_{"language-choice"};
    std::optional<std::string> keptAll_, keptLang_;
};

TEST_F(LanguageChoiceTest, AFirstStartTakesTheLocaleAndAnOptionFileWins) {
    ::unsetenv("LC_ALL");
    ::setenv("LANG", "en_US.UTF-8", 1);
    // LC_ALL outranks LANG in POSIX, so it is removed first for LANG to decide.
    SetLanguageOptionFromLocale();
    EXPECT_EQ(OptionLevel(OptionId::Language), 1);
    EXPECT_EQ(Option(OptionId::Language).defaultLevel, 1);

    // The saved choice: Japanese.
    Option(OptionId::Language).level = 0;
    const std::string path = folder_.Path("Data/option.dat");
    ASSERT_EQ(SaveOptionFile(path), 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    SetLanguageOptionFromLocale();
    // The German level in between shows that the 0 below comes from the file and is not left over
    // from the assignment above.
    EXPECT_EQ(OptionLevel(OptionId::Language), 4);
    ASSERT_EQ(LoadOptionFile(path), 1);
    EXPECT_EQ(OptionLevel(OptionId::Language), 0);
}

TEST_F(LanguageChoiceTest, AFirstStartGroupsMoneyAsTheLocalesLanguageWritesNumbers) {
    struct Case {
        const char* locale;
        int32_t grouping; // the switch: 1 groups of four, 0 groups of three
        int32_t groupSize;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", 1, 4},
        {"zh_CN.UTF-8", 1, 4},
        {"zh_TW.UTF-8", 1, 4},
        {"C", 1, 4}, // the built-in Japanese
        {"en_US.UTF-8", 0, 3},
        {"en_GB.UTF-8", 0, 3},
        {"de_DE.UTF-8", 0, 3},
        {"fr_FR.UTF-8", 0, 3},
        {"es_ES.UTF-8", 0, 3},
        {"it_IT.UTF-8", 0, 3},
    };
    ::unsetenv("LC_ALL");
    for (const Case& c : cases) {
        // Neighbouring cases expect the same numbers, so without this reset a locale that set
        // nothing would pass on the values of the one before.
        ResetOptionTable();
        ::setenv("LANG", c.locale, 1);
        SetLanguageOptionFromLocale();
        // The record holds the choice twice, the level as the group size and the value as the
        // switch: ja_JP gives 4 and 1, en_US gives 3 and 0.
        const OptionRecord& grouping = Option(OptionId::DigitGrouping);
        EXPECT_EQ(grouping.level, c.groupSize) << c.locale;
        EXPECT_EQ(grouping.value, c.grouping) << c.locale;
        // The options window's defaults and a written option file keep it.
        EXPECT_EQ(grouping.defaultLevel, c.groupSize) << c.locale;
        EXPECT_EQ(grouping.defaultValue, c.grouping) << c.locale;
        EXPECT_EQ(grouping.committedLevel, c.groupSize) << c.locale;
        EXPECT_EQ(grouping.committedValue, c.grouping) << c.locale;
    }
}

TEST_F(LanguageChoiceTest, AnOptionFilesDigitGroupingWinsOverTheLocale) {
    ::unsetenv("LC_ALL");
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    SetLanguageOptionFromLocale();
    const std::string path = folder_.Path("Data/option.dat");
    ASSERT_EQ(SaveOptionFile(path), 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    SetLanguageOptionFromLocale();
    // The second locale has to switch the grouping off first, or the loaded file would have
    // nothing to win over.
    EXPECT_EQ(OptionLevel(OptionId::DigitGrouping), kDigitGroupOff);
    ASSERT_EQ(LoadOptionFile(path), 1);
    EXPECT_EQ(OptionLevel(OptionId::DigitGrouping), kDigitGroupOn);
    EXPECT_EQ(OptionValue(OptionId::DigitGrouping), 1);
}

TEST_F(LanguageChoiceTest, ALanguageWithoutItsFileIsNotInstalled) {
    WriteLanguage("gtfra.dat", u"Dim");
    EXPECT_TRUE(IsLanguageInstalled(0)) << "the built-in texts";
    EXPECT_TRUE(IsLanguageInstalled(3));
    // The valid indexes are 0 to 8. Index 0 needs no file, and only the French file of index 3 was
    // written.
    for (int language : {1, 2, 4, 5, 6, 7, 8}) EXPECT_FALSE(IsLanguageInstalled(language)) << language;
    EXPECT_FALSE(IsLanguageInstalled(-1));
    EXPECT_FALSE(IsLanguageInstalled(9));
}

TEST_F(LanguageChoiceTest, AChosenLanguageLoadsOnceBeforeTheNextFrame) {
    WriteLanguage("gtfra.dat", u"Dim");
    // Reset left level 0 and the built-in texts, so there is nothing to load.
    EXPECT_EQ(RefreshLanguageText(), 0) << "the tables hold the option's language";
    Option(OptionId::Language).level = 3;
    EXPECT_EQ(RefreshLanguageText(), 1);
    EXPECT_EQ(LoadedTextLanguage(), 3);
    EXPECT_EQ(std::u16string(GetWeekdayName(0)), u"Dim");
    EXPECT_EQ(RefreshLanguageText(), 0) << "not again";
    // A language without its file is tried once, and the texts stay.
    Option(OptionId::Language).level = 5;
    // The 1 says that a load was tried, not that it worked. The next call gives 0, so a missing
    // file is not looked for again on each frame.
    EXPECT_EQ(RefreshLanguageText(), 1);
    EXPECT_EQ(RefreshLanguageText(), 0);
    EXPECT_EQ(std::u16string(GetWeekdayName(0)), u"Dim");
}

} // namespace
