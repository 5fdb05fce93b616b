// The construction palette (window 90): both pages in both modes, with the
// palette in front and behind another dialog; what it writes into
// ToolSelection; the cost box; the level gauge; and that painting it never
// books anything.
#include "ContentsTestSupport.h"

#include "mapview/MapView.h"
#include "sim/CompanyAccounts.h"
#include "sim/ConstructionPricing.h"
#include "world/CostTable.h"
#include "ui/ItemData.h"
#include "ui/MapInput.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/PaletteWindowsPaint.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/PaletteWindows.h"
#include "world/StructureTable.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

#include <cstring>

KV_THREADED_SUITE(ConstructionPaletteTest);

namespace kvtest {
namespace {

constexpr std::uint32_t kAmountColour = 0xE8F0FF;
constexpr int kWinX = 0, kWinY = -140;

class ConstructionPaletteTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        ResetItemData();
        ResetPaletteState();
        ResetCompanyAccounts();
        PricingQuote = {};
        types_.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        (void)types_.Load();
        SingletonTable.structureTable = &types_;
        kvtest::Family<CPaletteWindows>().trackAction = kvtest::Family<CPaletteWindows>().stationAction = 0;
        Option(OptionId::Language).level = 1; // amounts in ASCII, drawn by the bitmap font
        WorkingLevel = kPaletteStartWorkingLevel;
        // Every item of the track and station groups in a sound record.
        for (int group = 45; group <= 57; ++group)
            for (int item = 0; item < PaletteItemCount(group); ++item) PutItem(group, item, 240 + 4 * item, 60);
        for (int item = 0; item < 32; ++item) PutItem(5, item, 260, 60 + 42 * item);
        WindowRecord& w = WindowTable[WindowBuildPalette];
        w.open = 1;
        // Placed so that the cost box lies on the 320 × 240 target.
        w.x = kWinX;
        w.y = kWinY;
        FrontDialog = WindowBuildPalette;
    }
    void TearDown() override {
        ResetItemData();
        ResetPaletteState();
        ResetCompanyAccounts();
        PricingQuote = {};
        FrontDialog = 0;
        SingletonTable.structureTable = nullptr;
        ContentsTest::TearDown();
    }
    static void PutItem(int group, int item, int x, int y) {
        PaletteItemFields f;
        f.used = kItemUsed;
        f.x = x;
        f.y = y;
        f.pictureWidth = 60;
        f.pictureHeight = 40;
        f.previewX = 60;
        f.previewY = 80;
        f.areaWidth = f.areaHeight = 64;
        f.state = std::int8_t(item % 4);
        WriteItemFields(ItemDataTable[size_t(group)][size_t(item)], f);
    }
    void Paint(int page) {
        WindowTable[WindowBuildPalette].page = page;
        log_.calls.clear();
        (void)DrawWindowContents(WindowBuildPalette, kWinX, kWinY, 255, 1.0f);
    }
    // True when anything was drawn in the amounts' colour (the name and
    // the three amounts, right of the cost box's labels).
    bool AmountsDrawn() const {
        for (const ScreenDrawCall& call : log_.calls)
            for (const ScreenVertex& v : call.vertices)
                if ((v.colour & 0xFFFFFF) == kAmountColour && v.x >= kWinX + 150 && v.y >= kWinY + 300) return true;
        return false;
    }

    CStructureTable types_;
    FontSetScope fonts_;
};

TEST_F(ConstructionPaletteTest, TrackPageWritesTheSelectedItemIntoTheToolSelection) {
    struct Case {
        int selected, category, subtype;
    };
    // Item 0 is the first straight piece; item 61 the first special piece;
    // item 13 the second curve (group 45 has 12 items).
    for (Case c : {Case{0, 45, 0}, {61, 56, 0}, {13, 46, 1}}) {
        TrackPaletteGroup.selectedEntry[0] = c.selected;
        Paint(0);
        EXPECT_EQ(ToolSelection.category, c.category) << "item " << c.selected;
        EXPECT_EQ(ToolSelection.subtype, c.subtype) << "item " << c.selected;
        EXPECT_EQ(ToolSelection.direction, c.subtype % 4) << "item " << c.selected;
    }
    // The track panel takes the item area's place and is hittable; item
    // 61's control is drawn; the lookup finds the special piece.
    const UiControlRecord& panel = UiControlTable[kFirstItemControl];
    EXPECT_EQ(panel.x, UiControlTable[850].x);
    EXPECT_EQ(panel.height, 240);
    EXPECT_EQ(panel.drawn, 1);
    EXPECT_EQ(UiControlTable[924].drawn, 1);
    EXPECT_EQ(FindPaletteItem(0, 0, 924), (PaletteItemSlot{56, 0}));
    EXPECT_EQ(FindPaletteItem(0, 0, 940), PaletteItemSlot{});
}

// Every track item's button shows its piece: the half-size sprite starts
// inside the button (the large preview's position, half of it, lay past a
// 30 × 20 button's edge, so the buttons showed only their names).
TEST_F(ConstructionPaletteTest, EveryTrackButtonShowsItsPieceInsideTheButton) {
    // The buttons (30 × 20) in rows on the 320 × 240 target: a button off
    // the target draws nothing.
    constexpr int kPerRow = 10, kStepX = 32, kStepY = 24, kLeft = 0, kTop = 200;
    struct Button {
        int group, item;
        PaletteItemRect r;
    };
    std::vector<Button> buttons;
    for (int group = kFirstTrackGroup; group <= kLastTrackGroup; ++group)
        for (int item = 0; item < PaletteItemCount(group); ++item) {
            const int n = int(buttons.size());
            PutItem(group, item, kLeft + kStepX * (n % kPerRow), kTop + kStepY * (n / kPerRow));
            buttons.push_back(
                {group, item, ItemButtonRect(ReadItemFields(ItemDataTable[size_t(group)][size_t(item)]))});
        }
    Paint(0);
    const std::uint32_t pieceColour = PlacementColour(kPlacementStateOpaque);
    for (const Button& b : buttons) {
        SCOPED_TRACE(::testing::Message() << "group " << b.group << " item " << b.item);
        const int left = kWinX + b.r.x, top = kWinY + b.r.y;
        bool shown = false;
        for (const ScreenDrawCall& call : log_.calls) {
            if (call.vertices.empty() || call.vertices[0].colour != pieceColour) continue;
            float minX = call.vertices[0].x, minY = call.vertices[0].y;
            for (const ScreenVertex& v : call.vertices) {
                minX = std::min(minX, v.x);
                minY = std::min(minY, v.y);
            }
            shown = shown ||
                (minX >= float(left) && minX < float(left + b.r.width) && minY >= float(top) &&
                    minY < float(top + b.r.height));
        }
        EXPECT_TRUE(shown);
    }
}

TEST_F(ConstructionPaletteTest, StationPageWritesItemSizeAndVariantPerTab) {
    kvtest::Family<CPaletteWindows>().toolLevels.size[2] = 3;
    kvtest::Family<CPaletteWindows>().toolLevels.variant[2] = 7;
    struct Case {
        int tab, selected, category, subtype;
    };
    // Tab 0 lists group 57 (4 items) and then group 5; tab 1 groups 38 and 40.
    for (Case c : {Case{0, 2, 57, 2}, {0, 6, 5, 2}, {1, 0, 38, 0}}) {
        StationPaletteList.list = c.tab;
        StationPaletteList.selectedEntry[size_t(c.tab)] = c.selected;
        Paint(1);
        EXPECT_EQ(ToolSelection.category, c.category) << "tab " << c.tab << " item " << c.selected;
        EXPECT_EQ(ToolSelection.subtype, c.subtype) << "tab " << c.tab << " item " << c.selected;
        EXPECT_EQ(ToolSelection.size, kvtest::Family<CPaletteWindows>().toolLevels.size[size_t(c.subtype)]);
        EXPECT_EQ(ToolSelection.variant, kvtest::Family<CPaletteWindows>().toolLevels.variant[size_t(c.subtype)]);
    }
    // The remove mode writes nothing.
    const ToolSelectionRecord before = ToolSelection;
    kvtest::Family<CPaletteWindows>().stationAction = 1;
    Paint(1);
    EXPECT_EQ(ToolSelection, before);
}

// The frame takes the tool selection before the palette paints; the
// painter itself only reads it, on both pages.
TEST_F(ConstructionPaletteTest, ThePainterLeavesTheToolSelectionAsTheFrameTookIt) {
    TrackPaletteGroup.selectedEntry[0] = 13;
    StationPaletteList.list = 0;
    StationPaletteList.selectedEntry[0] = 2;
    for (const int page : {0, 1}) {
        WindowTable[WindowBuildPalette].page = page;
        CWindowClass& palette = WindowObject(WindowBuildPalette);
        palette.BeforePaint(WindowBuildPalette, kWinX, kWinY);
        EXPECT_EQ(ToolSelection.category, page == 0 ? 46 : 57) << "page " << page;
        ToolSelection.category = 99;
        ToolSelection.subtype = 99;
        const ToolSelectionRecord taken = ToolSelection;
        (void)palette.Paint(WindowBuildPalette, kWinX, kWinY, 255, 1.0f);
        EXPECT_EQ(ToolSelection, taken) << "page " << page;
    }
}

TEST_F(ConstructionPaletteTest, CategoryFiveShowsAPreviewButNoNameOrAmounts) {
    StationPaletteList.list = 0;
    StationPaletteList.selectedEntry[0] = 4; // group 5, item 0
    Paint(1);
    EXPECT_EQ(ToolSelection.category, 5);
    EXPECT_FALSE(AmountsDrawn());
    EXPECT_EQ(UiControlTable[940].width, 64); // the picture control took the preview area
    StationPaletteList.selectedEntry[0] = 0;  // group 57
    Paint(1);
    EXPECT_TRUE(AmountsDrawn());
}

// The list's cells quote what their structure costs where a tool builds it
// from the list; the stations of group 5 in the station list are built by
// no tool, so their cells quote nothing.
TEST_F(ConstructionPaletteTest, OnlyCellsThatBuildQuoteAPrice) {
    constexpr std::uint32_t kCellAmountColour = 0x808090;
    const struct {
        int group, item;
        bool priced;
    } cases[] = {{5, 0, false}, {5, 4, false}, {38, 0, true}, {40, 1, true}, {36, 0, true}};
    for (const auto& c : cases) {
        log_.calls.clear();
        DrawPaletteItemButtonAt(10, 10, 84, 40, c.group, c.item, 255, 0);
        bool amount = false;
        for (const ScreenDrawCall& call : log_.calls)
            for (const ScreenVertex& v : call.vertices) amount = amount || (v.colour & 0xFFFFFF) == kCellAmountColour;
        EXPECT_EQ(amount, c.priced) << c.group << ", " << c.item;
        EXPECT_FALSE(log_.calls.empty()) << c.group << ", " << c.item;
    }
}

TEST_F(ConstructionPaletteTest, BehindAnotherDialogTheAmountsAreZeroOrGone) {
    PricingQuote.current.structureSum = 123'456;
    PricingQuote.current.landSum = 789;
    TrackPaletteGroup.selectedEntry[0] = 13;
    FrontDialog = WindowStructurePalette;
    Paint(0);
    EXPECT_TRUE(AmountsDrawn()); // lay mode: zeros are drawn
    kvtest::Family<CPaletteWindows>().trackAction = 1;
    ToolSelection.previewCategory = 45;
    Paint(0);
    EXPECT_FALSE(AmountsDrawn()); // remove mode behind: nothing
    FrontDialog = WindowBuildPalette;
    Paint(0);
    EXPECT_TRUE(AmountsDrawn());
}

TEST_F(ConstructionPaletteTest, LevelGaugePlacesItsBoxesAndFollowsTheLevelOption) {
    Paint(0);
    // Level 11 on top, level 0 at the bottom, 16 pixels apart.
    EXPECT_EQ(UiControlTable[952 + 11].y, 92);
    EXPECT_EQ(UiControlTable[952 + 0].y, 92 + 16 * 11);
    EXPECT_EQ(UiControlTable[952].x, 180);
    EXPECT_EQ(UiControlTable[952].page, 0);
    // With option 44 on, the boxes above its level are dark.
    auto darkBoxes = [this] {
        int n = 0;
        for (const ScreenDrawCall& call : log_.calls)
            if (!call.vertices.empty() && (call.vertices[0].colour & 0xFFFFFF) == 0x222222) ++n;
        return n;
    };
    EXPECT_EQ(darkBoxes(), 0);
    Option(OptionId::HeightDisplay).value = 1;
    Option(OptionId::HeightDisplay).level = 7;
    Paint(0);
    EXPECT_EQ(darkBoxes(), 4); // levels 8 to 11
    // On page 1 the gauge shows in tab 1 only while option 44 is on.
    StationPaletteList.list = 1;
    Paint(1);
    EXPECT_EQ(darkBoxes(), 4);
    EXPECT_EQ(UiControlTable[952 + 11].x, 212);
    Option(OptionId::HeightDisplay).value = 0;
    Paint(1);
    EXPECT_EQ(darkBoxes(), 0);
    EXPECT_EQ(UiControlTable[952].drawn, 0);
}

TEST_F(ConstructionPaletteTest, PaintingEveryModeNeverBooks) {
    ResetCompanyAccounts();
    (void)AddToCash(5'000'000);
    const auto accounts = CompanyAccounts;
    const auto history = AccountHistory;
    const std::int64_t taxBase = RevenueTaxBase;
    ToolSelection.previewCategory = 5;
    ToolSelection.previewSubtype = 1;
    for (int front : {int(WindowBuildPalette), 0})
        for (int page = 0; page < 2; ++page)
            for (int mode = 0; mode < 2; ++mode)
                for (int tab = 0; tab < 2; ++tab) {
                    FrontDialog = front;
                    kvtest::Family<CPaletteWindows>().trackAction = kvtest::Family<CPaletteWindows>().stationAction =
                        mode;
                    if (page == 0) {
                        TrackPaletteGroup.group = tab;
                        TrackPaletteGroup.selectedEntry[0] = 1;
                    } else {
                        StationPaletteList.list = tab;
                        StationPaletteList.selectedEntry[size_t(tab)] = 1;
                    }
                    Paint(page);
                }
    EXPECT_EQ(std::memcmp(&accounts, &CompanyAccounts, sizeof accounts), 0);
    EXPECT_EQ(std::memcmp(&history, &AccountHistory, sizeof history), 0);
    EXPECT_EQ(taxBase, RevenueTaxBase);
}

// The cost box quotes what a click books: the track run books the pieces'
// cost and the priced cells' total (the land less the 60 % given back); a
// station its build cost at its height above the ground with its line count,
// and the priced cells. The figures are a run of 20 pieces and a ground
// station on the plain, whose ground lies at level 3.
TEST_F(ConstructionPaletteTest, CostBoxQuotesWhatAClickBooks) {
    QuoteValues& q = PricingQuote.current;
    q.levelCostSum = 32'000'000;
    q.structureSum = 1'183'600;
    q.landSum = 260'140'000;
    q.refundSum = -156'084'000;
    q.total = 105'239'600;
    EXPECT_EQ(TrackCostBox(true, 45, 0), (CostBoxAmounts{32'000'000, 105'239'600, 137'239'600}));

    q = {};
    q.total = 43'426'400;
    WorkingLevel = CursorGroundLevel = 3;
    struct Case {
        int lines;
        std::int64_t build;
    };
    // The station table's 60,000,000 for one line, (60,000,000 / 4) x (3 + 3)
    // for three; one level above the ground (1 + 2) x 2 times the table's.
    for (Case c : {Case{1, 60'000'000}, {3, 90'000'000}}) {
        StationTypeLineCounts[0] = c.lines;
        EXPECT_EQ(
            StationCostBox(0, 0, kStationCostCategory, 0), (CostBoxAmounts{c.build, 43'426'400, c.build + 43'426'400}))
            << c.lines << " lines";
    }
    StationTypeLineCounts[0] = 1;
    WorkingLevel = 4;
    EXPECT_EQ(StationCostBox(0, 0, kStationCostCategory, 0).build, 360'000'000);
    CursorGroundLevel = 0;
}

} // namespace
} // namespace kvtest
