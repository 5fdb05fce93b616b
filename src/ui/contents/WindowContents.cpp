#include "ui/contents/WindowContents.h"

#include "core/OptionTable.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/Banners.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/MainBar.h"
#include "ui/contents/PickLists.h"
#include "ui/contents/SystemMenu.h"
#include "ui/contents/TitleWindow.h"
#include "ui/contents/ValueFormats.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::array<std::uint8_t, 149> BuildBranchTable() {
    std::array<std::uint8_t, 149> t{};
    for (auto& b : t) b = kNoBranch;
    t[0] = 0;
    t[1] = 1;
    for (int id = 2; id <= 61; ++id) t[std::size_t(id)] = 2;
    for (int id = 62; id <= 68; ++id) t[std::size_t(id)] = std::uint8_t(id - 59);
    for (int id = 79; id <= 83; ++id) t[std::size_t(id)] = std::uint8_t(id - 69);
    for (int id = 88; id <= 100; ++id) t[std::size_t(id)] = std::uint8_t(id - 73);
    t[102] = 28;
    t[103] = 29;
    t[122] = 30;
    for (int id = WindowHeightLevelList; id <= WindowTypeFormationList; ++id)
        t[std::size_t(id)] = std::uint8_t(id - 93);
    t[138] = 37;
    t[139] = 38;
    t[141] = 39;
    t[142] = 40;
    t[144] = 41;
    t[145] = 42;
    t[147] = 43;
    t[148] = 44;
    return t;
}

// The branches built here; every other branch is a later window's.
enum Branch : int {
    BranchScreen = 0,
    BranchMainBar = 1,
    BranchTrainWindow = 2,
    BranchChartA = 3,
    BranchChartB = 4,
    BranchMinimap = 5,
    BranchMapWindow = 6,
    BranchControlPad = 7,
    BranchCalendar = 8,
    BranchCompass = 9,
    BranchPerformance = 10,
    BranchCellInfo = 11,
    BranchPointsWindow = 12,
    BranchStationTool = 13,
    BranchGameMenu = 14,
    BranchCompany = 15,
    BranchTrainList = 16,
    BranchConstructionPalette = 17,
    BranchStructurePalette = 18,
    BranchStocks = 19,
    BranchOptions = 20,
    BranchSystemMenu = 21,
    BranchVehicleCatalogue = 22,
    BranchStillCapture = 23,
    BranchMovieCapture = 24,
    BranchPrint = 25,
    BranchFileList = 26,
    BranchShortcutEditor = 27,
    BranchMessageBox = 28,
    BranchPlayList = 29,
    BranchLanguageMenu = 30,
    BranchHeightLevels = 31,
    BranchCutAwayModes = 32,
    BranchTimetableDropDown = 33,
    BranchPointsDirections = 34,
    BranchTrainFormations = 35,
    BranchTypeFormations = 36,
    BranchShareQuantities = 37,
    BranchLoanAmounts = 38,
    BranchMessage = 39,
    BranchNotice = 40,
    BranchCashBanner = 41,
    BranchLogo = 42,
    BranchFinalBanner = 43,
    BranchTitle = 44,
};

} // namespace

const std::array<std::uint8_t, 149> WindowBranchTable = BuildBranchTable();

bool PainterClearsDrawnMarks(int id) {
    return id == WindowScreen || id == WindowStationTool || (id >= WindowCompany && id <= WindowShortcutEditor) ||
        id == WindowMessageBox || id == WindowPlaylist || id == WindowLanguage ||
        (id >= WindowHeightLevelList && id <= WindowTypeFormationList);
}

bool EndsWithGuideOverlay(int id) {
    return (id >= WindowFirstTrain && id <= WindowViewDirection) || (id >= WindowPerformance && id <= WindowGameMenu) ||
        (id >= WindowCompany && id <= WindowShortcutEditor) || id == WindowPlaylist || id == WindowLanguage;
}

int DrawWindowContents(int id, int x, int y, int alpha, float scale) {
    CurrentLanguage = OptionLevel(OptionId::Language);
    DigitGroupSize = OptionLevel(OptionId::DigitGrouping);
    if (!IsWindowOpen(WindowMainBar)) ResetMainBarLayout();
    if (!IsWindowId(id)) return 1;
    return WindowObject(id).Paint(id, x, y, alpha, scale);
}

int DrawBranchContents(int id, int x, int y, int alpha, float scale) {
    if (!IsWindowId(id)) return 1;
    const int branch = WindowBranchTable[std::size_t(id)];
    switch (branch) {
    case kNoBranch: return 1;
    case BranchScreen: DrawScreenWindow(x, y, alpha); return 1;
    case BranchCashBanner: DrawAchievementBanner(x, y, alpha); return 1;
    case BranchLogo: DrawLogoWindow(x, y, alpha, scale); return 1;
    case BranchFinalBanner: DrawEndingBanner(x, y, alpha); return 1;
    default: break;
    }
    if (EndsWithGuideOverlay(id)) DrawGuideOverlay(id);
    return 1;
}
