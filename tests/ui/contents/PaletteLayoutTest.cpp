// The palettes lay out their controls before they paint: the track panel,
// the level gauge's boxes, the hit flags of the tabs, lists, size, area and
// link buttons, the link page's item row, and the area tools' selection
// asked of the map (its request, the map view's selection switched on, the
// hint when it was on already). Their painters leave all of it as it was.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "mapview/MapView.h"
#include "ui/ItemData.h"
#include "ui/MapInput.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/PaletteWindowsState.h"
#include "world/MapEdgeLinks.h"
#include "world/StructureTable.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

#include <array>
#include <vector>

// Runs BeforePaint on each palette window from a table of cases and checks the laid controls, the
// selection request, the hint and the map view's state. It then puts other values in, runs Paint
// and checks that nothing was set back. The two halves depend on each other: the marks go in after
// the layout checks, and the copies are taken after the marks. The fixture owns the structure
// table and the map view, and lends them to the code under test through SingletonTable.
KV_THREADED_SUITE(PaletteLayoutTest);

namespace kvtest {
namespace {

constexpr int kPaletteX = 10, kPaletteY = 10;
// No laid value in the cases is -1, so it can mean "not checked". In viewSelection the same value
// means that there is no map view.
constexpr int kUnchecked = -1;

// One control's laid values after BeforePaint; kUnchecked leaves a value out.
struct PaletteProbe {
    int id = 0; // 0: none
    int x = kUnchecked, y = kUnchecked, height = kUnchecked;
    // Compared as a yes or no against the hittable bit, so the control's other flags do not
    // matter.
    int hittable = kUnchecked;
};

// The map view's rectangle selection as the palettes ask it.
struct AreaSelectionTaken {
    // The defaulted comparison takes in the corners too, so a painter that moved a corner without
    // touching the step would still be caught.
    int enabled, step;
    std::array<int, 2> cornerX, cornerY;
    friend bool operator==(const AreaSelectionTaken&, const AreaSelectionTaken&) = default;
};

class PaletteLayoutTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        // With a null texture for each request, the types load without picture files.
        types_.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        (void)types_.Load();
        SingletonTable.structureTable = &types_;
        view_.Init(nullptr);
        ViewRotationCopy = 0;
    }
    // The shared pointers are cleared here because view_ and types_ are destroyed with the
    // fixture, after TearDown. The base class goes last, undoing the set-up in reverse.
    void TearDown() override {
        ResetItemData();
        ResetPaletteState();
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        FrontDialog = 0;
        ToolSelection = {};
        SingletonTable.mapView = nullptr;
        SingletonTable.structureTable = nullptr;
        ContentsTest::TearDown();
    }
    // Reads view_ directly, not through SingletonTable, so it also works in the case where no map
    // view is set.
    AreaSelectionTaken Selection() const {
        return {view_.selectionEnabled, view_.selectionStep, view_.selectionCornerX, view_.selectionCornerY};
    }

    CStructureTable types_;
    CMapView view_;
    FontSetScope fonts_;
};

TEST_F(PaletteLayoutTest, ThePalettesAreLaidOutBeforeTheyPaintAndThePaintersLeaveIt) {
    using enum OptionId;
    // The fields up to linkBought are the state before BeforePaint, and those after it are what
    // must come out. A probe left out keeps id 0 and is skipped.
    struct Case {
        const char* name;
        int window, page, action, tab, selected;
        std::vector<OptionId> options; // switched on
        bool front;
        int viewSelection; // the map view's selection before: 0 off, 1 on, kUnchecked no map view
        bool linkBought;
        // After BeforePaint.
        bool request, hint;
        std::array<PaletteProbe, 2> probes;
    };
    // The gauge's boxes are 16 apart and count upwards: box 11 stands at y 92 and box 0 at 92 + 16
    // × 11 = 268. For the area tools, a selection that was off gives a request without the hint,
    // one already on gives both, a missing map view gives the request alone, and a palette that is
    // not in front asks for nothing.
    const Case cases[] = {
        {"track page: the panel over the item area", WindowBuildPalette, 0, 0, 0, 0, {}, true, 0, false, false, false,
            {{{kFirstItemControl, 227, 36, 240, 1}, {BuildFirstLevelBox + 11, 180, 92, 17}}}},
        {"track removal: the selection switched on", WindowBuildPalette, 0, 1, 0, 0, {AreaOperations, AreaRemoval},
            true, 0, false, true, false, {{{BuildFirstLevelBox, 180, 92 + 16 * 11, 17}}}},
        {"track removal: the selection on already shows the hint", WindowBuildPalette, 0, 1, 0, 0,
            {AreaOperations, AreaRemoval}, true, 1, false, true, true, {}},
        {"track removal without a map view", WindowBuildPalette, 0, 1, 0, 0, {AreaOperations, AreaRemoval}, true,
            kUnchecked, false, true, false, {}},
        {"track removal behind another dialog", WindowBuildPalette, 0, 1, 0, 0, {AreaOperations, AreaRemoval}, false, 0,
            false, false, false, {}},
        {"stations: the elevated station's gauge and the size buttons", WindowBuildPalette, 1, 0, 0, 1, {}, true, 0,
            false, false, false,
            {{{BuildFirstLevelBox + 11, 212, 102, 17}, {BuildLengthButton, kUnchecked, kUnchecked, kUnchecked, 1}}}},
        {"facilities: the size buttons dead, the tabs hittable", WindowBuildPalette, 1, 0, 1, 0, {}, true, 0, false,
            false, false,
            {{{BuildLengthButton, kUnchecked, kUnchecked, kUnchecked, 0},
                {BuildStationListB, kUnchecked, kUnchecked, kUnchecked, 1}}}},
        {"stations removed: the gauge", WindowBuildPalette, 1, 1, 0, 0, {}, true, 0, false, false, false,
            {{{BuildFirstLevelBox + 11, 212, 102, 17},
                {BuildFewerLinesButton, kUnchecked, kUnchecked, kUnchecked, 0}}}},
        {"structures: an area item asks the selection", WindowStructurePalette, 0, 0, 2, 6,
            {AreaPlacement, AreaSelection}, true, 0, false, true, false,
            {{{StructureAreaButton, kUnchecked, kUnchecked, kUnchecked, 1},
                {StructureRandomButton, kUnchecked, kUnchecked, kUnchecked, 1}}}},
        {"structures: the selection on already shows the hint", WindowStructurePalette, 0, 0, 2, 6,
            {AreaPlacement, AreaSelection}, true, 1, false, true, true, {}},
        {"structures: an area item without the selection", WindowStructurePalette, 0, 0, 2, 6, {AreaPlacement}, true, 0,
            false, false, false,
            {{{StructureAreaButton, kUnchecked, kUnchecked, kUnchecked, 1},
                {StructureRandomButton, kUnchecked, kUnchecked, kUnchecked, 0}}}},
        {"structures: an item the area tools leave", WindowStructurePalette, 0, 0, 3, 0, {AreaPlacement, AreaSelection},
            true, 0, false, false, false,
            {{{StructureAreaButton, kUnchecked, kUnchecked, kUnchecked, 0},
                {StructurePreview, kUnchecked, kUnchecked, kUnchecked, 1}}}},
        {"demolition's further operation", WindowStructurePalette, 0, 1, 0, 0, {AreaOperations, AreaFurtherOperation},
            true, 0, false, true, false, {{{StructureAreaButton, kUnchecked, kUnchecked, kUnchecked, 1}}}},
        {"link page: the link's row and buttons", WindowStructurePalette, 1, 0, 0, 0, {}, true, 0, false, false, false,
            {{{kSecondItemControl, kUnchecked, kUnchecked, kUnchecked, 1},
                {LinkBuyButton, kUnchecked, kUnchecked, kUnchecked, 1}}}},
        {"link page: a bought link's buttons dead", WindowStructurePalette, 1, 0, 0, 0, {}, true, 0, true, false, false,
            {{{LinkMinimap, kUnchecked, kUnchecked, kUnchecked, 0},
                {LinkFlipButton, kUnchecked, kUnchecked, kUnchecked, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTables();
        FindAllWindowControlRanges();
        ResetItemData();
        ResetPaletteState();
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        ToolSelection = {};
        CPaletteWindows& palettes = kvtest::Family<CPaletteWindows>();
        // Each window keeps its action and selection in different places. On the build palette the
        // page decides which action is set: page 0 takes trackAction and page 1 stationAction.
        if (c.window == WindowBuildPalette) {
            (c.page == 0 ? palettes.trackAction : palettes.stationAction) = c.action;
            TrackPaletteGroup.group = 0;
            StationPaletteList.list = c.tab;
            StationPaletteList.selectedEntry[std::size_t(c.tab)] = c.selected;
        } else {
            palettes.structureMode = c.action;
            palettes.structureList.list = c.tab;
            palettes.structureList.selectedEntry[std::size_t(c.tab)] = c.selected;
            palettes.edgeLinkPage.kind = 0;
        }
        if (c.linkBought) {
            // The quote is read, changed and written back, so only its bought mark differs from
            // the cleared link's.
            EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(0);
            quote.bought = 1;
            WriteEdgeLinkQuote(0, quote);
        }
        // The options are switched off again at the end of the loop, so one case's options do not
        // reach the next.
        for (OptionId option : c.options) Option(option).value = 1;
        view_.selectionEnabled = c.viewSelection == 1 ? 1 : 0;
        // Step 1 is a selection already under way; starting from 0 would hide whether BeforePaint
        // put it back to the first corner.
        view_.selectionStep = 1;
        // Set for each case here and not in SetUp, because one case needs the palettes to find no
        // map view.
        SingletonTable.mapView = c.viewSelection == kUnchecked ? nullptr : &view_;
        WindowRecord& w = WindowTable[std::size_t(c.window)];
        w.open = 1;
        w.page = c.page;
        FrontDialog = c.front ? c.window : 0;

        CWindowClass& family = WindowObject(c.window);
        family.BeforePaint(c.window, kPaletteX, kPaletteY);
        // The hints are kept per palette: 0 is the build palette and 1 the structure palette.
        const std::size_t palette = c.window == WindowBuildPalette ? 0 : 1;
        EXPECT_EQ(ToolSelection.selectionRequest, c.request ? 1 : 0);
        EXPECT_EQ(palettes.areaSelectionHint[palette], c.hint);
        if (c.viewSelection != kUnchecked) {
            // Switched on, the selection starts again at its first corner.
            EXPECT_EQ(view_.selectionEnabled, c.request || c.viewSelection == 1 ? 1 : 0);
            // The step goes back to 0 only when this call switched the selection on. With a
            // request and the hint the selection was on before, so its step 1 must remain.
            EXPECT_EQ(view_.selectionStep, c.request && !c.hint ? 0 : 1);
        }
        if (c.window == WindowStructurePalette && c.page == 0 && c.action == 0 && c.tab == 2) {
            // Packs both numbers into one check: 17 × 100 + 6 = 1706 means category 17, subtype 6,
            // for entry 6 of the third list.
            EXPECT_EQ(ToolSelection.category * 100 + ToolSelection.subtype, 1706); // an area item
        }
        for (const PaletteProbe& p : c.probes) {
            if (p.id == 0) continue;
            SCOPED_TRACE(::testing::Message() << "control " << p.id);
            const UiControlRecord& r = UiControlTable[std::size_t(p.id)];
            if (p.x != kUnchecked) {
                EXPECT_EQ(r.x, p.x);
            }
            if (p.y != kUnchecked) {
                EXPECT_EQ(r.y, p.y);
            }
            if (p.height != kUnchecked) {
                EXPECT_EQ(r.height, p.height);
            }
            if (p.hittable != kUnchecked) {
                // The mask gives a bit value and not 1, so both sides are turned into bool before
                // they are compared.
                EXPECT_EQ((r.flags & kControlHittable) != 0, p.hittable == 1);
            }
        }

        // Other values in, which a painter that laid the palette out again
        // (or placed the preview's picture control as it drew the preview)
        // would undo.
        const int first = w.firstControl, last = w.lastControl;
        PutOtherLayout(first, last);
        // The hint is flipped because a painter that worked it out again would arrive at the old
        // value, and an unflipped hint would not show that.
        palettes.areaSelectionHint[palette] = !palettes.areaSelectionHint[palette];
        // BeforePaint leaves 0 or 1 here, so 7 cannot be mistaken for a request made again.
        ToolSelection.selectionRequest = 7;
        const std::vector<UiControlRecord> laid = LaidControls(first, last);
        const ToolSelectionRecord selection = ToolSelection;
        // Unlike the hint and the request, the map view's selection gets no mark; it is compared
        // with what BeforePaint left.
        const AreaSelectionTaken viewSelection = Selection();
        const bool hint = palettes.areaSelectionHint[palette];
        (void)family.Paint(c.window, kPaletteX, kPaletteY, 255, 1.0f);
        // Covers the window's whole control range, not just the probed controls, so a write to a
        // control that no case names is found as well.
        EXPECT_TRUE(LaidControls(first, last) == laid);
        EXPECT_EQ(ToolSelection, selection);
        EXPECT_TRUE(Selection() == viewSelection);
        EXPECT_EQ(palettes.areaSelectionHint[palette], hint);
        for (OptionId option : c.options) Option(option).value = 0;
    }
}

} // namespace
} // namespace kvtest
