// Every shipped language file names the train windows' texts (the train
// list, the vehicle catalogue, the language menu, the station tool window) and the fixed blocks the
// timetable pick lists draw, in its own words: the English files the US
// texts, the others their own. The same for the money windows, the
// palettes, the options and the shortcut editor's command labels.
#include "ShippedInstall.h"

#include "text/LanguageText.h"
#include "text/TextTables.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>

namespace {

using Texts = std::map<std::string, std::u16string>;

Texts ReadTexts(const std::string& file) {
    Texts texts;
    const std::string path = (kvtest::ShippedInstallTree() / "Data" / file).string();
    std::string error;
    EXPECT_EQ(ReadLanguageTextFile(path, &error), 1) << path << ": " << error;
    for (int column : {0, 2, 7, 17, 21, 23}) texts["89." + std::to_string(column)] = GetWindowText(89, column);
    for (int column : {0, 1, 4, 5}) texts["80." + std::to_string(column)] = GetWindowText(80, column);
    for (int column : {0, 2, 19, 24, 25, 35}) texts["95." + std::to_string(column)] = GetWindowText(95, column);
    texts["122.0"] = GetWindowText(122, 0);
    for (int column : {0, 1, 3, 4, 5, 6}) texts["82." + std::to_string(column)] = GetWindowText(82, column);
    for (int i = 0; i < 4; ++i) texts["cargo " + std::to_string(i)] = GetCargoWorkText(i);
    for (int i = 0; i < 8; ++i) texts["stop " + std::to_string(i)] = GetStopModeText(i);
    for (int i = 0; i < 13; ++i) texts["month " + std::to_string(i)] = GetMonthChoiceText(i);
    return texts;
}

TEST(ShippedLanguageTrainWindows, EveryLanguageNamesTheTrainWindowsTexts) {
    const Texts us = ReadTexts("gtusa.dat");
    for (const auto& [key, text] : us) EXPECT_FALSE(text.empty()) << key;
    EXPECT_EQ(us.at("89.0"), u"Train list");
    for (const char* file :
        {"gtjpn.dat", "gteng.dat", "gtger.dat", "gtfra.dat", "gtita.dat", "gtspa.dat", "gtch1.dat", "gtch2.dat"}) {
        SCOPED_TRACE(file);
        const bool english = std::string(file) == "gteng.dat";
        for (const auto& [key, text] : ReadTexts(file)) {
            EXPECT_FALSE(text.empty()) << key;
            // Short words such as "Stop" or "mar" may read the same.
            if (english) {
                EXPECT_EQ(text, us.at(key)) << key;
            } else if (key.rfind("89.", 0) == 0 || key.rfind("80.", 0) == 0 || key.rfind("122", 0) == 0) {
                EXPECT_NE(text, us.at(key)) << key << " is the US text";
            }
        }
    }
    ResetLanguageText();
}

Texts ReadMoneyAndToolTexts(const std::string& file) {
    Texts texts;
    const std::string path = (kvtest::ShippedInstallTree() / "Data" / file).string();
    std::string error;
    EXPECT_EQ(ReadLanguageTextFile(path, &error), 1) << path << ": " << error;
    for (const auto& [window, column] : {std::pair{88, 0}, {88, 37}, {92, 0}, {92, 10}, {90, 3}, {91, 1}, {93, 2},
             {93, 61}, {94, 3}, {97, 0}, {103, 1}})
        texts[std::to_string(window) + "." + std::to_string(column)] = GetWindowText(window, column);
    // The shortcut editor's labels of commands 1 (game menu), 14 (close) and
    // 28 (scroll up).
    for (int record : {1, 14, 28}) texts["100." + std::to_string(2 + record)] = GetWindowText(100, 2 + record);
    texts["memory"] = GetPerformanceLabel(1);
    texts["large city"] = GetCitySizeName(5);
    return texts;
}

TEST(ShippedLanguageTrainWindows, EveryLanguageNamesTheMoneyAndToolWindowsTexts) {
    const Texts us = ReadMoneyAndToolTexts("gtusa.dat");
    EXPECT_EQ(us.at("100.3"), u"Game menu");
    for (int record = 1; record <= 90; ++record)
        EXPECT_NE(std::u16string(GetWindowText(100, 2 + record)), u"") << "command " << record;
    for (const char* file :
        {"gtjpn.dat", "gtger.dat", "gtfra.dat", "gtita.dat", "gtspa.dat", "gtch1.dat", "gtch2.dat"}) {
        SCOPED_TRACE(file);
        for (const auto& [key, text] : ReadMoneyAndToolTexts(file)) {
            EXPECT_FALSE(text.empty()) << key;
            EXPECT_NE(text, us.at(key)) << key << " is the US text";
        }
    }
    EXPECT_EQ(ReadMoneyAndToolTexts("gteng.dat"), us);
    ResetLanguageText();
}

} // namespace
