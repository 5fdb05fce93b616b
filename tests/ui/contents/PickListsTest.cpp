// The language menu and the pick lists: each sizes its window from its
// entries every frame; a language without its text file is not offered;
// the timetable drop-down's layouts in both language groups, with hours of
// 24 or more not hittable; the formation lists from the vehicle's lengths;
// the station family's pop-ups and the formation lists laid out before they
// paint.
#include "LaidControls.h"
#include "TrainContentsSupport.h"

#include "ui/WindowClassTable.h"

#include "text/LanguageText.h"
#include "text/TextTables.h"
#include "sim/Payments.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/LevelPopups.h"
#include "ui/windows/TrainListWindowPaint.h"
#include "ui/windows/TrainListWindowQuestions.h"
#include "ui/windows/StationWindowPaint.h"
#include "ui/contents/WindowContents.h"
#include "support/ThreadedSuites.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <fstream>

// Drives the lists through the shared tables: a test sets the selection or the stored choices,
// draws a window, then reads its height and its controls' drawn marks and hit flags. Most tests go
// through the fixture's Draw, which opens the window and clears old marks first. The drop-down's
// geometry is also checked directly through LayOutDropDown, without a window. One test calls
// BeforePaint and Paint separately, to show that sizes and flags come from the first and are left
// alone by the second.
KV_THREADED_SUITE(PickListsTest);

namespace kvtest {
namespace {

constexpr int kFirstLanguageEntry = 1236;
constexpr int kFirstDropDownEntry = 1538;
// The index is the language number, and also the offset of its entry from kFirstLanguageEntry.
constexpr const char* kLanguageFiles[9] = {
    "gtjpn", "gtusa", "gteng", "gtfra", "gtger", "gtspa", "gtita", "gtch1", "gtch2"};

class PickListsTest : public TrainContentsTest {
protected:
    // The station and finance records and the payment tables outlive a single test, so they are
    // put back here before the base fixture is torn down.
    void TearDown() override {
        kvtest::Family<CStationWindow>().dropDown = TimetableDropDownRecord{};
        kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{};
        ResetPayments();
        TrainContentsTest::TearDown();
    }
    // The control range has to be found before drawing, and old marks cleared, so that a mark seen
    // afterwards comes from this draw. A test that is about marks being kept must not use this
    // helper.
    void Draw(int window) {
        WindowTable[std::size_t(window)].open = 1;
        FindWindowControlRange(window);
        ClearDrawn();
        (void)DrawWindowContents(window, 0, 0, 255, 1.0f);
    }
    // One byte is enough: the menu goes by the file's presence here, not by any valid content.
    void InstallLanguage(int language) {
        std::ofstream(folder_.Path(std::string("Data/") + kLanguageFiles[language] + ".dat")) << "x";
    }
    static int Height(int window) { return WindowTable[std::size_t(window)].height; }
};

TEST_F(PickListsTest, TheLanguageMenuOffersTheInstalledLanguages) {
    Draw(WindowLanguage);
    // The height is 56 plus 20 for each language offered, so one language gives 76. Language 0 is
    // offered although this test never installs a file for it.
    EXPECT_EQ(Height(WindowLanguage), 76) << "Japanese only";
    EXPECT_EQ(WindowTable[WindowLanguage].width, 223);
    EXPECT_TRUE(Drawn(kFirstLanguageEntry));
    for (int language = 1; language < 9; ++language) {
        EXPECT_FALSE(Drawn(kFirstLanguageEntry + language)) << language;
        // A language that is not offered must lose its hit flag too, or its hidden entry could
        // still be clicked.
        EXPECT_EQ(UiControlTable[std::size_t(kFirstLanguageEntry + language)].flags, 0) << language;
    }
    // Installing a file between two draws is enough to change the menu, with no reload step. The
    // entry keeps its own control, 1236 + 3, rather than moving up to the next free one.
    InstallLanguage(3);
    Draw(WindowLanguage);
    EXPECT_EQ(Height(WindowLanguage), 96);
    EXPECT_TRUE(Drawn(kFirstLanguageEntry + 3));
    for (int language = 1; language < 9; ++language) InstallLanguage(language);
    Draw(WindowLanguage);
    EXPECT_EQ(Height(WindowLanguage), 56 + 20 * 9);
    EXPECT_EQ(UiControlTable[1232].height, 56 + 20 * 9);
    for (int language = 0; language < 9; ++language) EXPECT_TRUE(Drawn(kFirstLanguageEntry + language)) << language;
    EXPECT_FALSE(Drawn(kFirstLanguageEntry + 9));
}

TEST_F(PickListsTest, TheLevelListsSizeThemselves) {
    // A wrong starting height shows that the draw sets it. Rows take 18 and the border 3: 12 * 18
    // + 3 = 219 and 3 * 18 + 3 = 57.
    WindowTable[WindowHeightLevelList].height = 10;
    WindowTable[WindowCutAwayList].height = 10;
    Draw(WindowHeightLevelList);
    EXPECT_EQ(Height(WindowHeightLevelList), 219);
    // The thirteenth control, 1534, lies between the two lists and must stay undrawn; the cut-away
    // list starts at 1535.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(Drawn(1522 + i), i < 12) << i;
    Draw(WindowCutAwayList);
    EXPECT_EQ(Height(WindowCutAwayList), 57);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Drawn(1535 + i)) << i;
    Draw(WindowPointsDirectionList);
    EXPECT_EQ(Height(WindowPointsDirectionList), 39);
    EXPECT_EQ(WindowTable[WindowPointsDirectionList].width, 60);
    EXPECT_EQ(UiControlTable[1562].width, 60);
}

TEST_F(PickListsTest, TheFormationListsShowTheVehiclesLengths) {
    // The test vehicles run from 1 to 3 cars.
    Train(2, 4, 2, false);
    SelectedTrain = 2;
    // With no vehicle chosen, the train's list must take its lengths from the selected train's
    // vehicle. Three lengths at 20 each plus 3 give the height of 63.
    VehicleListSelection.vehicleId = -1;
    Draw(WindowTrainFormationList);
    EXPECT_EQ(Height(WindowTrainFormationList), 63);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(Drawn(1564 + k), k < 3) << k;
    EXPECT_EQ(VehicleListSelection.vehicleId, -1) << "drawing the list chooses nothing";
    ChooseFormationListVehicle();
    EXPECT_EQ(VehicleListSelection.vehicleId, 4) << "after the frame's drawing the train's vehicle is chosen";
    // Vehicle 6 differs from the train's vehicle 4, so a choice made in spite of the closed window
    // would show.
    WindowTable[WindowTrainFormationList].open = 0;
    VehicleListSelection.vehicleId = 6;
    ChooseFormationListVehicle();
    EXPECT_EQ(VehicleListSelection.vehicleId, 6) << "a closed list leaves the chosen vehicle alone";

    VehicleListSelection.vehicleId = 6;
    Draw(WindowTypeFormationList);
    EXPECT_EQ(Height(WindowTypeFormationList), 63);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(Drawn(1571 + k), k < 3) << k;

    // An unknown vehicle, or no train, shows the empty list.
    for (int32_t vehicle : {-1, kUnknownVehicle}) {
        // An empty list keeps only its border of 3, and controls marked by the earlier three-row
        // draw must be clear again.
        VehicleListSelection.vehicleId = vehicle;
        Draw(WindowTypeFormationList);
        EXPECT_EQ(Height(WindowTypeFormationList), 3) << vehicle;
        for (int k = 0; k < 7; ++k) EXPECT_FALSE(Drawn(1571 + k)) << vehicle;
    }
    // Train 7 was never set up here, so this is the case without a train.
    SelectedTrain = 7;
    Draw(WindowTrainFormationList);
    EXPECT_EQ(Height(WindowTrainFormationList), 3);
}

TEST_F(PickListsTest, TheDropDownsLayoutFollowsItsKindAndLanguageGroup) {
    struct Case {
        int kind, count, narrowWidth, wideWidth, narrowHeight, wideHeight;
    };
    // Heights are 18 a row plus 3, counted over the longest column: kind 2 has 24 entries in
    // columns of six, so 6 * 18 + 3 = 111. Only the width depends on the language group.
    const Case cases[] = {{1, 7, 77, 97, 129, 129}, {2, 24, 113, 113, 111, 111}, {3, 6, 25, 25, 111, 111},
        {4, 24, 113, 113, 111, 111}, {5, 3, 45, 81, 57, 57}, {6, 13, 89, 89, 129, 129}, {7, 2, 45, 65, 39, 39},
        {8, 4, 71, 99, 75, 75}};
    for (const Case& c : cases) {
        const DropDownLayout narrow = LayOutDropDown(c.kind, 0);
        const DropDownLayout wide = LayOutDropDown(c.kind, 1);
        EXPECT_EQ(narrow.count, c.count) << c.kind;
        EXPECT_EQ(narrow.width, c.narrowWidth) << c.kind;
        EXPECT_EQ(wide.width, c.wideWidth) << c.kind;
        EXPECT_EQ(narrow.height, c.narrowHeight) << c.kind;
        EXPECT_EQ(wide.height, c.wideHeight) << c.kind;
        // Languages 0, 7 and 8 share the narrow widths; 1, 2 and 6 use the wide ones.
        for (int language : {7, 8}) EXPECT_EQ(LayOutDropDown(c.kind, language).width, c.narrowWidth) << c.kind;
        for (int language : {2, 6}) EXPECT_EQ(LayOutDropDown(c.kind, language).width, c.wideWidth) << c.kind;
    }
    // Thirteen: a title row across both columns, then six rows a column.
    const DropDownLayout months = LayOutDropDown(6, 0);
    // Entry 0 is the title and takes the full width of 89, which pushes both columns down one row.
    // Entries 1 to 6 fill the left column and 7 to 12 the right, so entry 12 ends on the same row
    // as entry 6, at 1 + 18 * 6 = 109.
    EXPECT_EQ(months.entryWidth[0], 89);
    EXPECT_EQ(months.entryX[1], 1);
    EXPECT_EQ(months.entryY[1], 19);
    EXPECT_EQ(months.entryX[7], 45);
    EXPECT_EQ(months.entryY[12], 1 + 18 * 6);
    // Twenty-four: four columns of six.
    const DropDownLayout hours = LayOutDropDown(2, 0);
    // The entries run down a column before moving right: entry 23 is in column 23 / 6 = 3 and row
    // 23 % 6 = 5.
    EXPECT_EQ(hours.entryX[6], 29);
    EXPECT_EQ(hours.entryY[6], 1);
    EXPECT_EQ(hours.entryX[23], 1 + 28 * 3);
    EXPECT_EQ(hours.entryY[23], 1 + 18 * 5);
    // Kinds outside 1 to 8 give a layout with no entries instead of failing.
    for (int kind : {0, 9, -1}) EXPECT_EQ(LayOutDropDown(kind, 0).count, 0) << kind;
}

TEST_F(PickListsTest, HoursOfTwentyFourOrMoreCannotBeHit) {
    kvtest::Family<CStationWindow>().dropDown.kind = 2;
    // Entry i stands for hour 20 + i, so entries 0 to 3 are hours 20 to 23 and entry 4 would be
    // hour 24. All 24 entries keep their place in the layout; the later ones only lose the hit
    // flag.
    kvtest::Family<CStationWindow>().dropDown.hourBase = 20;
    Draw(WindowTimetableDropDown);
    EXPECT_EQ(WindowTable[WindowTimetableDropDown].width, 113);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(UiControlTable[std::size_t(kFirstDropDownEntry + i)].flags, i < 4 ? kControlHittable : 0) << i;
    // Without a kept hour the editor's value chooses it: 23:30 leaves one.
    kvtest::Family<CStationWindow>().dropDown.hourBase = -1;
    // 23 * 60 + 30 is 1410 minutes, and 1410 / 60 gives hour 23, the last one that can be hit.
    kvtest::Family<CStationWindow>().dropDown.currentMinutes = 23 * 60 + 30;
    Draw(WindowTimetableDropDown);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(UiControlTable[std::size_t(kFirstDropDownEntry + i)].flags, i < 1 ? kControlHittable : 0) << i;
    // Kind 4's first entry is "none" and always hittable.
    kvtest::Family<CStationWindow>().dropDown.kind = 4;
    // The leading entry shifts the hours by one: entry 1 is hour 23, and entry 2 would be hour 24.
    kvtest::Family<CStationWindow>().dropDown.secondHourBase = 23;
    Draw(WindowTimetableDropDown);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(UiControlTable[std::size_t(kFirstDropDownEntry + i)].flags, i < 2 ? kControlHittable : 0) << i;
}

// The drop-down, the points' direction list and the formation lists are
// sized, and their entries placed and made hittable, before they paint; the
// painters leave it all as it was.
TEST_F(PickListsTest, TheListsAreLaidOutBeforeTheyPaint) {
    constexpr int kSkip = -1;
    struct Case {
        const char* name;
        int window, kind, vehicle;
        int width, height;
        int entry, entryHittable; // an entry's hit flag after BeforePaint; 0 none
    };
    // The test vehicles run from 1 to 3 cars.
    Train(2, 4, 2, false);
    SelectedTrain = 2;
    // An entry of 0 means no flag is checked, and kSkip leaves the width unchecked. In the first
    // row the entry stands for hour 20 + 4 = 24, so it must not be hittable.
    const Case cases[] = {
        {"hours from 20", WindowTimetableDropDown, 2, -1, 113, 111, kFirstDropDownEntry + 4, 0},
        {"operating days", WindowTimetableDropDown, 5, -1, 45, 57, kFirstDropDownEntry + 2, 1},
        {"an unknown kind", WindowTimetableDropDown, 9, -1, 0, 0, 0, 0},
        {"the points' directions", WindowPointsDirectionList, 0, -1, 60, 39, 0, 0},
        {"the selected train's lengths", WindowTrainFormationList, 0, -1, kSkip, 63, 0, 0},
        {"the chosen vehicle's lengths", WindowTypeFormationList, 0, 6, kSkip, 63, 0, 0},
        {"an unknown vehicle's", WindowTypeFormationList, 0, kUnknownVehicle, kSkip, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::Family<CStationWindow>().dropDown.kind = c.kind;
        kvtest::Family<CStationWindow>().dropDown.hourBase = 20;
        VehicleListSelection.vehicleId = c.vehicle;
        WindowRecord& w = WindowTable[std::size_t(c.window)];
        w.open = 1;
        FindWindowControlRange(c.window);
        CWindowClass& family = WindowObject(c.window);
        family.BeforePaint(c.window, 0, 0);
        if (c.width != kSkip) {
            EXPECT_EQ(w.width, c.width);
        }
        EXPECT_EQ(w.height, c.height);
        if (c.entry != 0) {
            EXPECT_EQ((UiControlTable[std::size_t(c.entry)].flags & kControlHittable) != 0, c.entryHittable == 1);
        }
        // Other values in, which a painter that laid the list out would undo.
        PutOtherLayout(w.firstControl, w.lastControl);
        // The window's size is put off by one too, since the painter could also restore that. The
        // snapshot below is taken after these changes, so Paint passes only if it leaves even the
        // altered values alone.
        w.width += 1;
        w.height += 1;
        const std::vector<UiControlRecord> laid = LaidControls(w.firstControl, w.lastControl);
        const int width = w.width, height = w.height;
        (void)family.Paint(c.window, 0, 0, 255, 1.0f);
        EXPECT_TRUE(LaidControls(w.firstControl, w.lastControl) == laid);
        EXPECT_EQ(w.width, width);
        EXPECT_EQ(w.height, height);
    }
}

TEST_F(PickListsTest, ADropDownOfAnUnknownKindShowsNothing) {
    // The height falls to 0 here, not to the 3 of an empty formation list, and nothing at all is
    // drawn, not even a panel.
    for (int kind : {0, 9, -3}) {
        kvtest::Family<CStationWindow>().dropDown.kind = kind;
        log_.calls.clear();
        Draw(WindowTimetableDropDown);
        EXPECT_TRUE(log_.calls.empty()) << kind;
        EXPECT_EQ(Height(WindowTimetableDropDown), 0) << kind;
        for (int i = 0; i < 24; ++i) EXPECT_FALSE(Drawn(kFirstDropDownEntry + i)) << kind;
    }
}

TEST_F(PickListsTest, TheShareListStopsAtTheSharesHeldWhenSelling) {
    constexpr int kFirstRow = 1618;
    struct Case {
        int mode, stock;
        std::int64_t held;
        int rows;
    };
    // When selling, each row needs a full 1,000,000 shares held, up to ten rows: 3,500,000 gives 3
    // and 80,000,000 is capped at 10. Buying ignores the holding, so 0 held still gives ten rows.
    const Case cases[] = {
        {kStockTradeBuy, 5, 0, 10},
        {kStockTradeSell, 5, 0, 0},
        {kStockTradeSell, 5, 999'999, 0},
        {kStockTradeSell, 5, 1'000'000, 1},
        {kStockTradeSell, 5, 3'500'000, 3},
        {kStockTradeSell, 5, 10'000'000, 10},
        {kStockTradeSell, 5, 80'000'000, 10},
        // A restored state outside the market or the two modes offers nothing.
        {kStockTradeSell, -1, 80'000'000, 0},
        {kStockTradeSell, 63, 80'000'000, 0},
        {2, 5, 80'000'000, 0},
    };
    for (const Case& c : cases) {
        ResetPayments();
        kvtest::Family<CFinanceWindow>().choices.tradeMode = c.mode;
        kvtest::Family<CFinanceWindow>().choices.selectedStock = c.stock;
        // The guard keeps the test itself from writing outside StockTable for the stocks -1 and
        // 63.
        if (c.stock >= 0 && c.stock < kStockCount) StockTable[std::size_t(c.stock)].sharesHeld = c.held;
        Draw(WindowShareQuantityList);
        EXPECT_EQ(Height(WindowShareQuantityList), 20 * c.rows + 3) << c.mode << " " << c.stock << " " << c.held;
        for (int k = 0; k < 10; ++k) EXPECT_EQ(Drawn(kFirstRow + k), k < c.rows) << c.held << " row " << k;
    }
}

TEST_F(PickListsTest, TheMoneyListsKeepEarlierDrawnMarks) {
    // Unlike the other lists these two never clear their controls' marks.
    kvtest::Family<CFinanceWindow>().choices.tradeMode = kStockTradeSell;
    kvtest::Family<CFinanceWindow>().choices.selectedStock = 0;
    StockTable[0].sharesHeld = 2'000'000;
    // Control 1627 is the tenth row, which a holding of 2,000,000 does not reach, so its mark can
    // only be the one set here.
    UiControlTable[1627].drawn = 1;
    // The window is opened by hand because the fixture's Draw would clear the mark under test.
    WindowTable[WindowShareQuantityList].open = 1;
    FindWindowControlRange(WindowShareQuantityList);
    (void)DrawWindowContents(WindowShareQuantityList, 0, 0, 255, 1.0f);
    EXPECT_TRUE(Drawn(1618));
    EXPECT_TRUE(Drawn(1619));
    EXPECT_FALSE(Drawn(1620));
    EXPECT_TRUE(Drawn(1627));
}

TEST_F(PickListsTest, TheLoanListShowsTenRowsAtItsStoredHeight) {
    // Ten rows at the share list's 20 each would need 203, so a height still at 150 shows that the
    // draw did not size this window.
    WindowTable[WindowLoanAmountList].height = 150;
    Draw(WindowLoanAmountList);
    EXPECT_EQ(Height(WindowLoanAmountList), 150);
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(Drawn(1628 + k)) << k;
    EXPECT_EQ(kLoanAmounts.front(), 100'000'000);
    EXPECT_EQ(kLoanAmounts.back(), 100'000'000'000);
}

} // namespace
} // namespace kvtest
