// The shipped new games kvdata writes into the build's install tree: one
// for each built-in scenario, offered by the new-game list under the
// scenario's exact name and number, each with a drawn thumbnail; opened,
// each starts at its scenario's calendar, and it survives a save and a
// load unchanged.
#include "app/GameFixture.h"

#include "app/GameFiles.h"
#include "core/GameInfo.h"
#include "core/ScenarioTable.h"
#include "save/NewGameList.h"
#include "save/SaveInfo.h"
#include "sim/Calendar.h"
#include "ui/WindowLayer.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

KV_THREADED_SUITE(ShippedScenarioTest);

namespace {

namespace fs = std::filesystem;

// The install tree's new-game folder beside the test program.
fs::path ShippedFolder() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / "game" / "Data" / "NEWGAME";
}

std::string ShippedName(int row) { return "NEWGAME0" + std::to_string(row + 1) + ".kvd"; }

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedNewGames, TheListAcceptsOneFilePerScenarioWithItsNameAndNumber) {
    const fs::path folder = ShippedFolder();
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " is built with the install data (kvdata)";
    std::size_t files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) files += e.path().extension() == ".kvd";
    EXPECT_EQ(files, std::size_t(kScenarioCount)) << "one file per scenario and no others";

    CNewGameList list;
    for (int row = 0; row < kScenarioCount; ++row) {
        FileListEntry entry;
        ASSERT_EQ(list.ReadEntry(entry, folder.string() + "/", ShippedName(row), row, false), 1) << row;
        ASSERT_TRUE(entry.gameName && entry.cityName && entry.comment) << row;
        EXPECT_EQ(*entry.gameName, ScenarioTable[std::size_t(row)].name) << row;
        EXPECT_EQ(entry.scenarioNumber, row);
        EXPECT_EQ(entry.newGameFlag, 1) << row;
        EXPECT_FALSE(entry.cityName->empty()) << row;
        EXPECT_FALSE(entry.comment->empty()) << row;
    }
}

TEST(ShippedNewGames, EveryThumbnailShowsAMap) {
    for (int row = 0; row < kScenarioCount; ++row) {
        std::unique_ptr<CSaveInfoFile> file;
        ASSERT_EQ(CSaveInfoFile::OpenNew(file, (ShippedFolder() / ShippedName(row)).string()), 1) << row;
        const std::span<const std::uint8_t> pixels = file->GetThumbnailBitmap();
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4)
            colours.insert(
                std::uint32_t(pixels[i]) | std::uint32_t(pixels[i + 1]) << 8 | std::uint32_t(pixels[i + 2]) << 16);
        // Land, water and what stands on them: far more than a flat fill.
        EXPECT_GE(colours.size(), 16u) << row;
    }
}

// A game's name picks its row at the session start; the row sets the
// clock's epoch and the start hour.
TEST(ScenarioLookUp, TheGameNamePicksTheRowAndItsCalendarStart) {
    const struct {
        std::string name;
        int scenarioNumber;
        int row, year, month, day, hour;
    } cases[] = {
        {"田園風景を持つ臨海都市", 0, 0, 2005, 3, 1, 7}, {"温泉郷からリゾート都市へ", 3, 1, 2005, 4, 1, 7},
        {"運河が隔てた二つの都", 2, 2, 2006, 1, 1, 14}, {"平野マップ", 3, 3, 2005, 4, 1, 7},
        {"明るい農村（ＫＲ復刻マップ）", 4, 4, 2005, 4, 1, 7}, {"ベイエリア（ＫＲ復刻マップ）", 5, 5, 2005, 7, 1, 12},
        {"テストコース１", 6, 6, 2005, 7, 1, 7}, {"テストコース２", 7, 7, 2005, 7, 1, 7},
        {"テストコース３", 8, 8, 2005, 7, 1, 7}, {"どこにもない名前", 0, 8, 2005, 7, 1, 7}, // no match: the last course
        {"平野マップ ", 3, 8, 2005, 7, 1, 7},                                               // byte for byte
    };
    for (const auto& c : cases) {
        GameInfo = GameInfoRecord{};
        GameInfo.gameName = c.name;
        GameInfo.scenarioNumber = c.scenarioNumber;
        SetDefaultCalendar();
        IdentifyScenario();
        EXPECT_EQ(GameInfo.scenarioNumber, c.row) << c.name;
        EXPECT_EQ(GameCalendar.baseYear, c.year) << c.name;
        EXPECT_EQ(GameCalendar.baseMonth, c.month) << c.name;
        EXPECT_EQ(GameCalendar.baseDay, c.day) << c.name;
        EXPECT_EQ(GameCalendar.startHour, c.hour) << c.name;
    }
    // A game that is no built-in scenario keeps its number and calendar.
    GameInfo.gameName = "平野マップ";
    GameInfo.scenarioNumber = kScenarioCount;
    SetDefaultCalendar();
    IdentifyScenario();
    EXPECT_EQ(GameInfo.scenarioNumber, kScenarioCount);
    EXPECT_EQ(GameCalendar.baseYear, 2000);
    EXPECT_EQ(GameCalendar.startHour, 7);
    GameInfo = GameInfoRecord{};
    SetDefaultCalendar();
}

// Each shipped file opened in the game, as the new-game window opens it.
class ShippedScenarioTest : public kvtest::TitleFixture {
protected:
    std::string CopyShipped(int row) {
        const std::string path = tmp_.File("Data/NEWGAME/" + ShippedName(row));
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(ShippedFolder() / ShippedName(row), path, fs::copy_options::overwrite_existing);
        return path;
    }
};

TEST_F(ShippedScenarioTest, OpenedEachStartsAtItsRowsCalendarAndSavesAsItLoads) {
    for (int row = 0; row < kScenarioCount; ++row) {
        const ScenarioRow& start = ScenarioTable[std::size_t(row)];
        std::string message;
        ASSERT_EQ(OpenGameFile(CopyShipped(row), message), 1) << row << ": " << message;
        EXPECT_EQ(GameInfo.scenarioNumber, row);
        EXPECT_EQ(GameInfo.newGameFlag, 1);
        EXPECT_EQ(GameCalendar.baseYear, start.startYear) << row;
        EXPECT_EQ(GameCalendar.baseMonth, start.startMonth) << row;
        EXPECT_EQ(GameCalendar.startHour, start.startHour) << row;
        EXPECT_EQ(GameCalendar.year, start.startYear) << row;
        EXPECT_EQ(GameCalendar.month, start.startMonth) << row;
        EXPECT_EQ(GameCalendar.hour, start.startHour) << row;

        // Saved, loaded and saved again: the same bytes.
        const std::string first = tmp_.File("User/Data/first.kvd");
        const std::string second = tmp_.File("User/Data/second.kvd");
        ASSERT_EQ(SaveGameFile(first, message), 1) << row << ": " << message;
        ASSERT_EQ(OpenGameFile(first, message), 1) << row << ": " << message;
        ASSERT_EQ(SaveGameFile(second, message), 1) << row << ": " << message;
        EXPECT_EQ(Bytes(first), Bytes(second)) << row;
    }
}

} // namespace
