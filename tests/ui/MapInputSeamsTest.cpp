// Where the input on the map meets the map view: every tool frame picks the
// cell under the pointer afresh, frames without a tool leave the pick alone,
// and the map window draws without the tools' overlay.
#include "../world/GridRulesSupport.h"
#include "core/ClockRecords.h"
#include "core/SoundWaves.h"
#include "mapview/MapViewTilePassTestSupport.h"

#include "WindowLayerFixture.h"
#include "gfx/InputDevices.h"
#include "sim/CellLists.h"
#include "sim/CompanyAccounts.h"
#include "sim/ConstructionPricing.h"
#include "support/ThreadedSuites.h"
#include "ui/HitTest.h"
#include "ui/MapInput.h"
#include "ui/MapInputWorld.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "world/BuildTool.h"

KV_THREADED_SUITE(MapInputSeams);
KV_THREADED_SUITE(MapInputOverlay);

namespace {

class MapInputSeams : public kvtest::GridRulesMap {
protected:
    void SetUp() override {
        GridRulesMap::SetUp();
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPointerState();
        ResetMapInputState();
        SetMapInputWorld(nullptr);
        SingletonTable.inputDevices = &input_;
        PointerState.hovered = 1;
    }
    void TearDown() override {
        SingletonTable.inputDevices = nullptr;
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPointerState();
        ResetMapInputState();
        GridRulesMap::TearDown();
    }
    // A frame with the pointer at a client position; the view's copy of the
    // pointer tells whether the view picked under it.
    int FrameAt(int x) {
        input_.cursorClient.x = x;
        input_.cursorClient.y = 50;
        HandleViewInput(nullptr);
        return view_->pointerX;
    }
    CInputDevices input_;
};

TEST_F(MapInputSeams, EveryToolFramePicksUnderThePointerAndOtherFramesDoNot) {
    FrontDialog = WindowBuildPalette; // the track tool
    EXPECT_EQ(FrameAt(111), 0);       // the mode change's frame runs no tool
    EXPECT_EQ(FrameAt(222), 222);
    EXPECT_EQ(FrameAt(333), 333);
    FrontDialog = 0;              // inspection
    EXPECT_EQ(FrameAt(444), 333); // the mode change's frame
    EXPECT_EQ(FrameAt(555), 555); // the pick cell follows the pointer
    FrontDialog = WindowStructurePalette;
    EXPECT_EQ(FrameAt(666), 555);
    EXPECT_EQ(FrameAt(777), 777);
}

// The cursor box pulses in every tool, a step per 10 ms of the frame, from
// the first frame the tool runs (the track tool before its first click, the
// structure tool, removal): a box that stands still at the pulse's low end
// is drawn almost black and adds nothing to the map.
TEST_F(MapInputSeams, EveryToolFramePulsesTheCursorBoxOnce) {
    struct Case {
        const char* name;
        int front;
        int page;
    };
    const Case cases[] = {
        {"the track tool", WindowBuildPalette, 0},
        {"the station tool", WindowBuildPalette, 1},
        {"the structure tool", WindowStructurePalette, 0},
    };
    const int saved = PlayState.realFrameMs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolState = ToolStateRecord{};
        FrontDialog = 0;
        FrameAt(100);
        FrontDialog = c.front;
        WindowTable[std::size_t(c.front)].page = c.page;
        PlayState.realFrameMs = 2 * ToolStateRecord::kPulseStepMs;
        FrameAt(100); // the mode change's frame runs no tool
        EXPECT_EQ(ToolState.pulse, 0);
        FrameAt(110);
        EXPECT_EQ(ToolState.pulse, 2);
        FrameAt(120);
        EXPECT_EQ(ToolState.pulse, 4);
        EXPECT_NE(ToolMarkerColour() & 0xFFFFFFu, 0u);
    }
    PlayState.realFrameMs = saved;
    ToolState = ToolStateRecord{};
}

TEST_F(MapInputSeams, ATrackRunDraggedOnTheMapIsBuiltAndTheCashFallsByWhatWasBooked) {
    kvtest::FakeLayerNeighbours sounds;
    SetWindowLayerNeighbours(&sounds);
    ResetCompanyAccounts();
    ResetPricingQuote();
    ClearPendingCellList();
    ClearChangedCellList();
    const int expense = ExpenseAccountOfCategory(CategoryTrack);
    const int64_t cash = CompanyAccounts[0][kCash];
    const int64_t booked = CompanyAccounts[0][std::size_t(expense)];
    FrontDialog = WindowBuildPalette;
    HandleViewInput(nullptr); // the mode change
    PointAt(20, 100);
    PointerState.left = kButtonReleased; // starts the run
    HandleViewInput(nullptr);
    PointerState.left = kButtonUp;
    PointAt(29, 100);
    HandleViewInput(nullptr);
    ASSERT_EQ(grid_->tool.runPhase, 1);
    EXPECT_EQ(CompanyAccounts[0][kCash], cash);
    EXPECT_TRUE(sounds.sounds.empty());
    PointerState.left = kButtonReleased; // builds it
    HandleViewInput(nullptr);
    PointerState.left = kButtonUp;
    HandleViewInput(nullptr);
    EXPECT_EQ(grid_->tool.runPhase, 0);
    int track = 0;
    for (int x = 20; x <= 29; ++x) track += At(x, 100, 2).category == CategoryTrack;
    EXPECT_EQ(track, 10);
    const int64_t spent = cash - CompanyAccounts[0][kCash];
    EXPECT_GT(spent, 0);
    EXPECT_EQ(spent, CompanyAccounts[0][std::size_t(expense)] - booked);
    ASSERT_EQ(sounds.sounds.size(), 1u);
    EXPECT_EQ(sounds.sounds[0].first, WaveBuild);
    SetWindowLayerNeighbours(nullptr);
    ResetCompanyAccounts();
}

TEST(MapInputOverlay, TheMapWindowDrawsWithoutTheToolOverlay) {
    kvtest::PassScene s;
    ToolState.cursorBoxVisible = 1;
    ToolState.areaPreview = 1;
    s.view().Draw();
    EXPECT_EQ(ToolState.cursorBoxVisible, 1);
    EXPECT_EQ(ToolState.areaPreview, 1);
    s.view().Update(40, 30, 100, 80);
    EXPECT_EQ(ToolState.cursorBoxVisible, 0);
    EXPECT_EQ(ToolState.areaPreview, 0);
    ToolState = ToolStateRecord{};
}

} // namespace
