// String resources: the program's own table, the language module's table
// and the "%s" inserts.
#include "app/GameApp.h"
#include "text/LanguageText.h"
#include "text/StringResources.h"
#include "platform/os/StringTable.h"
#include "platform/shell/DialogTexts.h"

#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(StringResourcesTest, OwnTableServesWithoutALanguageModule) {
    SetCurrentResourceTable(nullptr);
    EXPECT_EQ(LoadResourceString(128), "Kelvoria");
    EXPECT_EQ(LoadResourceString(149), "多重起動エラー");
    EXPECT_EQ(LoadResourceString(9999), "");
    EXPECT_EQ(GetAppTitle(), "Kelvoria");
}

TEST(StringResourcesTest, LanguageModuleIsTheCurrentTableWhileLoaded) {
    auto table = os::StringTable::Parse("KVSTRINGS 1\n149=Already running\n");
    ASSERT_TRUE(table);
    SetCurrentResourceTable(std::make_shared<const os::StringTable>(*table));
    EXPECT_EQ(LoadResourceString(149), "Already running");
    EXPECT_EQ(LoadResourceString(147), ""); // not in the module
    EXPECT_EQ(GetAppTitle(), "Kelvoria");   // always the program's own
    SetCurrentResourceTable(nullptr);
    EXPECT_EQ(LoadResourceString(149), "多重起動エラー");
}

TEST(StringResourcesTest, InsertsFillOnlyPercentS) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> inserts;
        const char* expected;
    };
    const Case cases[] = {
        {"%s起動エラー", {"Kelvoria"}, "Kelvoria起動エラー"},
        {"%s / %s", {"a", "b"}, "a / b"},
        {"%s and %s", {"a"}, "a and "},             // a missing insert is empty
        {"100%% %d %n %x", {"a"}, "100% %d %n %x"}, // nothing else is a format
        {"%s", {"%s%d"}, "%s%d"},                   // inserts are not formatted again
        {"trailing %", {}, "trailing %"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatResourceText(c.pattern, c.inserts), c.expected) << c.pattern;
}

// The file and print dialogs read their texts from the current module:
// the language's where it has one, the English one where it lacks it, the
// program's own Japanese without a module.
TEST(StringResourcesTest, TheDialogsTakeTheModulesTextsAndEnglishWhereItHasNone) {
    shell::SetDialogTexts(&ResourceDialogTexts());
    auto table = os::StringTable::Parse("KVSTRINGS 1\n161=Speichern unter\n170=Ersetzen?\n");
    ASSERT_TRUE(table);
    SetCurrentResourceTable(std::make_shared<const os::StringTable>(*table));
    EXPECT_EQ(shell::GetDialogText(shell::DialogText::SaveTitle), "Speichern unter");
    EXPECT_EQ(shell::GetDialogText(shell::DialogText::ReplaceFile), "Ersetzen?");
    EXPECT_EQ(shell::GetDialogText(shell::DialogText::LookIn), "Look in:");
    SetCurrentResourceTable(nullptr);
    EXPECT_EQ(shell::GetDialogText(shell::DialogText::SaveTitle), "名前を付けて保存");
    shell::SetDialogTexts(nullptr);
    EXPECT_EQ(shell::GetDialogText(shell::DialogText::SaveTitle), "Save As");
}

// The shipped language module of a language, as the sources hold it, and
// its path.
std::optional<os::StringTable> ShippedModule(int language, std::string& path, std::string& error) {
    path = std::string(KV_GOLDEN_DIR) + "/../../data/lang/" + GetLanguageFileName(language) + ".strings";
    return os::StringTable::Load(path, &error);
}

// Every shipped language module has every text of the dialogs, and the
// program's own table has them too.
TEST(StringResourcesTest, EveryLanguageModuleHasTheDialogTexts) {
    for (int language = 0; language < 9; ++language) {
        std::string path, error;
        const std::optional<os::StringTable> table = ShippedModule(language, path, error);
        ASSERT_TRUE(table) << path << ": " << error;
        EXPECT_FALSE(table->Damaged()) << path;
        for (int n = 0; n < shell::kDialogTextCount; ++n) {
            const std::string* text = table->Find(kFirstDialogTextId + unsigned(n));
            EXPECT_TRUE(text && !text->empty()) << path << " text " << kFirstDialogTextId + unsigned(n);
            EXPECT_FALSE(LoadOwnResourceString(kFirstDialogTextId + unsigned(n)).empty()) << n;
        }
    }
}

// Every shipped language module says why a file failed, each cause in its
// own words; where the current module lacks them the program's own say it.
TEST(StringResourcesTest, EveryLanguageModuleSaysWhyAFileFailed) {
    for (int language = 0; language < 9; ++language) {
        std::string path, error;
        const std::optional<os::StringTable> table = ShippedModule(language, path, error);
        ASSERT_TRUE(table) << path << ": " << error;
        std::set<std::string> said;
        for (unsigned n = 0; n < kFileCauseTextCount; ++n) {
            const std::string* text = table->Find(kFirstFileCauseTextId + n);
            ASSERT_TRUE(text && !text->empty()) << path << " text " << kFirstFileCauseTextId + n;
            EXPECT_TRUE(said.insert(*text).second) << path << ": " << *text << " says two causes";
        }
        SetCurrentResourceTable(std::make_shared<const os::StringTable>(*table));
        EXPECT_EQ(FileFailureCauseText(os::FileFailureCause::ReadOnly), *table->Find(kFirstFileCauseTextId + 2));
    }
    SetCurrentResourceTable(std::make_shared<const os::StringTable>(
        *os::StringTable::Load(std::string(KV_GOLDEN_DIR) + "/../../data/lang/gtusa.strings", nullptr)));
    EXPECT_EQ(FileFailureCauseText(os::FileFailureCause::FileMissing), "The file does not exist.");
    SetCurrentResourceTable(nullptr);
    EXPECT_EQ(FileFailureCauseText(os::FileFailureCause::FileMissing), LoadOwnResourceString(kFirstFileCauseTextId));
    EXPECT_EQ(FileFailureCauseText(os::FileFailureCause::Other), "");
}

// Every shipped language module can say that the settings could not be
// saved, naming the user's folder once; the program's own text says it too.
TEST(StringResourcesTest, EveryLanguageModuleSaysTheSettingsWereNotSaved) {
    for (int language = 0; language < 9; ++language) {
        std::string path, error;
        const std::optional<os::StringTable> table = ShippedModule(language, path, error);
        ASSERT_TRUE(table) << path << ": " << error;
        const std::string* text = table->Find(kSettingsNotSavedText);
        ASSERT_TRUE(text && !text->empty()) << path;
        const std::string said = FormatResourceText(*text, {"/the/folder/"});
        EXPECT_NE(said.find("/the/folder/"), std::string::npos) << path << ": " << said;
        EXPECT_EQ(said.find("%"), std::string::npos) << path << ": " << said;
    }
    EXPECT_NE(FormatResourceText(LoadOwnResourceString(kSettingsNotSavedText), {"/the/folder/"}).find("/the/folder/"),
        std::string::npos);
}

TEST(StringResourcesTest, LanguageFileNamesByIndex) {
    const char* expected[] = {"gtjpn", "gtusa", "gteng", "gtfra", "gtger", "gtspa", "gtita", "gtch1", "gtch2"};
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(GetLanguageFileName(i), expected[i]);
    EXPECT_STREQ(GetLanguageFileName(-1), "gtjpn");
    EXPECT_STREQ(GetLanguageFileName(9), "gtjpn");
}

} // namespace
