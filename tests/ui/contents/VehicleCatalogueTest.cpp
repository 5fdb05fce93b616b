// The vehicle catalogue: its layout follows the window's width, an existing
// train's vehicle is shown with the list veiled and nothing of it
// clickable, kind-5 vehicles not yet in service have their icons halved,
// the rows past the list's count stay empty and unclickable, and a vehicle
// the catalogue does not hold shows no picture; the layout and the list's
// scroll are found before the catalogue paints.
#include "LaidControls.h"
#include "TrainContentsSupport.h"

#include "ui/WindowClassTable.h"

#include "ui/windows/TrainListWindowPaint.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/TrainListWindow.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

KV_THREADED_SUITE(VehicleCatalogueTest);

namespace kvtest {
namespace {

constexpr int kFirstRow = 1254;
constexpr int kBuyButton = 1272;
constexpr int kButtonPicture = 89; // the 154-wide button's

class VehicleCatalogueTest : public TrainContentsTest {
protected:
    void SetUp() override {
        TrainContentsTest::SetUp();
        WindowRecord& w = WindowTable[WindowVehicleCatalogue];
        w.x = 0;
        w.y = 0;
        w.open = 1;
        FindWindowControlRange(WindowVehicleCatalogue);
        FrontDialog = WindowVehicleCatalogue;
        VehicleIdList.fill(-1);
        for (int i = 0; i < kVehicleKindCount; ++i) VehicleIdList[std::size_t(i)] = i;
        VehicleListCount = kVehicleKindCount;
        VehicleListSelection = {1, 1};
        UiControlTable[1270].scrollPos = 0;
        kvtest::Family<CTrainListWindow>().catalogueListMode = 0;
        kvtest::Family<CTrainListWindow>().periodAvailability = PeriodVehicleAvailabilityRecord{};
        WritePicture(kButtonPicture, 154, 17, 0xFF808080u);
    }
    void TearDown() override {
        FrontDialog = 0;
        VehicleIdList.fill(0);
        VehicleListCount = 0;
        VehicleListSelection = VehicleListSelectionRecord{};
        kvtest::Family<CTrainListWindow>().periodAvailability = PeriodVehicleAvailabilityRecord{};
        TrainContentsTest::TearDown();
    }
    void Draw() {
        ClearDrawn();
        log_.calls.clear();
        (void)DrawWindowContents(WindowVehicleCatalogue, 0, 0, 240, 1.0f);
    }
    int ButtonAlpha(int id) const {
        const UiControlRecord& c = UiControlTable[std::size_t(id)];
        for (const FoundDraw& f : WithTexture(UiPictureTexture(kButtonPicture)))
            if (int(f.left) == c.left && int(f.top) == c.top) return f.alpha;
        return -1;
    }
};

TEST_F(VehicleCatalogueTest, TheListAndTitleButtonsFollowTheWidth) {
    for (int width : {WindowTable[WindowVehicleCatalogue].minWidth, 560, 650}) {
        WindowTable[WindowVehicleCatalogue].width = width;
        Draw();
        EXPECT_EQ(UiControlTable[1246].width, width);
        EXPECT_EQ(UiControlTable[1247].x, width - 25);
        EXPECT_EQ(UiControlTable[1248].x, width - 57);
        EXPECT_EQ(UiControlTable[1249].x, width - 35);
        for (int id = 1253; id <= 1264; ++id) EXPECT_EQ(UiControlTable[std::size_t(id)].width, width - 295) << id;
        for (int id = 1267; id <= 1269; ++id) EXPECT_EQ(UiControlTable[std::size_t(id)].x, width - 25) << id;
        EXPECT_EQ(UiControlTable[1270].x, width - 24);
        // The reverse box reaches to the grip.
        EXPECT_EQ(UiControlTable[1273].right, UiControlTable[1247].left);
    }
}

TEST_F(VehicleCatalogueTest, ForAnExistingTrainTheListIsVeiledAndNothingOfItClicks) {
    Train(4, 6, 3, true);
    SelectedTrain = 4;
    Draw();
    for (int id = kFirstRow; id <= kBuyButton; ++id) EXPECT_FALSE(Drawn(id)) << id;
    EXPECT_EQ(ButtonAlpha(kBuyButton), 240 / 4);
    // The train's vehicle is the one pictured, not the selected type.
    EXPECT_FALSE(WithTexture(icons_.Texture(6, int(VehicleIconSize::Large))).empty());
    EXPECT_TRUE(icons_.Texture(1, int(VehicleIconSize::Large)) == nullptr);
    // Two white veils at half alpha: the scroll column and the list.
    int veils = 0;
    for (const FoundDraw& f : Fills(0xFFFFFF))
        if (f.alpha == 120) ++veils;
    EXPECT_EQ(veils, 2);
}

TEST_F(VehicleCatalogueTest, InPurchaseModeTheRowsAndBuyButtonClick) {
    SelectedTrain = 4;
    Draw();
    for (int i = 0; i < kVehicleKindCount; ++i) EXPECT_TRUE(Drawn(kFirstRow + i)) << i;
    EXPECT_TRUE(Drawn(kBuyButton));
    EXPECT_EQ(ButtonAlpha(kBuyButton), 240);
    EXPECT_TRUE(Drawn(1271)) << "the length field";
}

TEST_F(VehicleCatalogueTest, KindFiveVehiclesNotInServiceHaveTheirIconsHalved) {
    const auto iconAlpha = [&](int vehicle) {
        Draw();
        const auto found = WithTexture(icons_.Texture(vehicle, int(VehicleIconSize::Small)));
        return found.empty() ? -1 : found[0].alpha;
    };
    EXPECT_EQ(iconAlpha(5), 240);
    kvtest::Family<CTrainListWindow>().periodAvailability.otherKindFive = 0;
    EXPECT_EQ(iconAlpha(5), 120);
    EXPECT_EQ(iconAlpha(4), 240) << "another kind";
    EXPECT_TRUE(Drawn(kFirstRow + 5)) << "its row still clicks";
    // Vehicle 99 has a flag of its own.
    EXPECT_TRUE(IsCatalogueVehicleVeiled(5));
    kvtest::Family<CTrainListWindow>().periodAvailability.vehicle99 = 0;
    kvtest::Family<CTrainListWindow>().periodAvailability.otherKindFive = 1;
    EXPECT_FALSE(IsCatalogueVehicleVeiled(5));
}

TEST_F(VehicleCatalogueTest, RowsPastTheCountAreEmptyAndUnclickable) {
    VehicleListCount = 3;
    VehicleIdList[3] = 7; // a stale id past the count
    Draw();
    for (int i = 0; i < kCatalogueRows; ++i) EXPECT_EQ(Drawn(kFirstRow + i), i < 3) << i;
    EXPECT_EQ(icons_.loads.count(7), 0u);
}

TEST_F(VehicleCatalogueTest, TheScrollStaysInsideTheList) {
    struct Case {
        int scroll, count, clamped;
    };
    for (const Case c : {Case{0, 5, 0}, Case{3, 5, 0}, Case{15, 20, 9}, Case{9, 20, 9}, Case{-1, 20, 0}, Case{4, 0, 0}})
        EXPECT_EQ(ClampCatalogueScroll(c.scroll, c.count), c.clamped) << c.scroll << " of " << c.count;
    VehicleListCount = 10;
    UiControlTable[1270].scrollPos = 4;
    Draw();
    EXPECT_EQ(UiControlTable[1270].scrollPos, 0);
}

// Before the catalogue paints, its controls are placed from the width and
// the list's scroll is brought into the list; the painter leaves both, for
// a vehicle on sale and for an existing train's (the list veiled).
TEST_F(VehicleCatalogueTest, TheLayoutAndScrollAreFoundBeforeTheCataloguePaints) {
    struct Case {
        int width, count, scroll, clamped;
        bool train;
    };
    Train(2, 4, 2, true);
    const WindowRecord& w = WindowTable[WindowVehicleCatalogue];
    for (const Case c : {Case{560, 20, 15, 9, false}, Case{650, 10, 4, 0, false}, Case{650, 20, 3, 3, true}}) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << " scroll " << c.scroll);
        SelectedTrain = c.train ? 2 : -1;
        WindowTable[WindowVehicleCatalogue].width = c.width;
        VehicleListCount = c.count;
        UiControlTable[1270].scrollPos = c.scroll;
        CWindowClass& family = WindowObject(WindowVehicleCatalogue);
        family.BeforePaint(WindowVehicleCatalogue, 0, 0);
        EXPECT_EQ(UiControlTable[1247].x, c.width - 25);
        EXPECT_EQ(UiControlTable[kFirstRow].width, c.width - 295);
        EXPECT_EQ(UiControlTable[1270].scrollPos, c.clamped);
        // Other values in, which a painter that laid the catalogue out would
        // undo.
        PutOtherLayout(w.firstControl, w.lastControl);
        UiControlTable[1270].scrollPos = c.scroll;
        const std::vector<UiControlRecord> laid = LaidControls(w.firstControl, w.lastControl);
        (void)family.Paint(WindowVehicleCatalogue, 0, 0, 240, 1.0f);
        EXPECT_TRUE(LaidControls(w.firstControl, w.lastControl) == laid);
    }
}

TEST_F(VehicleCatalogueTest, AnUnknownOrNoVehicleShowsNoPicture) {
    for (int32_t vehicle : {-1, kUnknownVehicle}) {
        VehicleListSelection = {-1, vehicle};
        icons_.loads.clear();
        Draw();
        EXPECT_EQ(icons_.loads.count(vehicle), 0u) << vehicle;
        EXPECT_TRUE(Drawn(kBuyButton)) << vehicle;
    }
}

TEST_F(VehicleCatalogueTest, EverySortModeDrawsItsRows) {
    for (int mode : {0, 1, 2, 3, 7, -1}) {
        kvtest::Family<CTrainListWindow>().catalogueListMode = mode;
        Draw();
        for (int i = 0; i < kVehicleKindCount; ++i) EXPECT_TRUE(Drawn(kFirstRow + i)) << mode;
    }
}

} // namespace
} // namespace kvtest
