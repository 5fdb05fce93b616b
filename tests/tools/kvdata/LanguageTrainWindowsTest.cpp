// Every shipped language file names the train windows' texts (the train
// list, the vehicle catalogue, the language menu) and the fixed blocks the
// timetable pick lists draw, in its own words: the English files the US
// texts, the others their own.
#include "ShippedInstall.h"

#include "text/LanguageText.h"
#include "text/TextTables.h"

#include <gtest/gtest.h>

#include <map>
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

} // namespace
