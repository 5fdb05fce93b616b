/*
 * Checks how the building tool turns a pointer position and a chosen level into the cell and level
 * it works on, and how the marker box for that cell pulses and is drawn. The tool tests shape the
 * ground and place the pointer on a shared map, call an update or query, then read the grid's tool
 * record, so the land, view and pointer must be set before the call. Marker and selection state
 * live in the globals ToolState and GridState, and the pulse and colour tests put ToolState into a
 * known state first. Turning and clamping are also checked alone through a bare ToolView.
 */
#include "GridRulesSupport.h"
#include "gfx/GfxTestSupport.h"

#include "gfx/InputDevices.h"
#include "gfx/ScreenVertex.h"
#include "world/TileRenderer.h"
#include "world/FootprintLayer.h"
#include "world/ToolView.h"
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(BuildToolTest);

namespace {

// Adds nothing to the shared map. googletest takes the suite name from the fixture class, so these
// tests are listed under BuildToolTest.
class BuildToolTest : public kvtest::GridRulesMap {};

// Requests outside 0 to 15 land on the nearer end, and the return value is the level now in force,
// not the one asked for. With runPhase at 1 the request for 9 is dropped and 6 comes back, so the
// level cannot shift under a run being dragged.
TEST_F(BuildToolTest, SetLevelClampsAndIsIgnoredWhileARunIsDragged) {
    EXPECT_EQ(CBuildTool::SetLevel(*grid_, 20), 15);
    EXPECT_EQ(CBuildTool::SetLevel(*grid_, -3), 0);
    EXPECT_EQ(CBuildTool::SetLevel(*grid_, 6), 6);
    grid_->tool.runPhase = 1;
    EXPECT_EQ(CBuildTool::SetLevel(*grid_, 9), 6);
    EXPECT_EQ(grid_->tool.workingLevel, 6);
}

// Four height units make one level: corners at 12 give level 3 and corners at 20 give level 5.
// While kFollowGround is selected, each update reads levelInUse from the land under the cursor.
// Once SetLevel has fixed a level, here 20 clamped to 15, the ground no longer decides it.
TEST_F(BuildToolTest, LevelSixteenFollowsTheGroundUnderTheCursor) {
    SetCorners(10, 10, 10, 10, 12); // level 3
    SetCorners(20, 20, 20, 20, 20); // level 5
    CBuildTool::Begin(*grid_);
    ASSERT_EQ(grid_->tool.workingLevel, BuildToolState::kFollowGround);
    PointAt(10, 10);
    UpdateToolCursor(*grid_);
    EXPECT_EQ(grid_->tool.levelInUse, 3);
    PointAt(20, 20);
    UpdateToolCursor(*grid_);
    EXPECT_EQ(grid_->tool.levelInUse, 5);
    EXPECT_EQ(grid_->tool.groundLevel, 5);
    (void)CBuildTool::SetLevel(*grid_, 20);
    UpdateToolCursor(*grid_);
    EXPECT_EQ(grid_->tool.levelInUse, 15);
}

TEST_F(BuildToolTest, TheCursorIsTurnedIntoMapCoordinates) {
    view_->direction = 1;
    PointAt(10, 20); // direction 1 shows map cell (255 - 20, 10)
    UpdateToolCursor(*grid_);
    EXPECT_EQ(grid_->tool.cursorX, 235);
    EXPECT_EQ(grid_->tool.cursorY, 10);
}

// A map view that answers only its turn and the view cell under its cursor.
class CursorOnlyView final : public ToolView {
public:
    int direction = 0;
    bool hasCursor = true;
    int viewX = 0, viewY = 0;
    bool Direction(int& d) override {
        d = direction;
        return true;
    }
    void FollowPointer() override {}
    // The coordinates are filled in even when the answer is false, so a caller has to go by the
    // return value and not by x and y.
    bool CursorViewCell(int& x, int& y) override {
        x = viewX;
        y = viewY;
        return hasCursor;
    }
    bool ViewCellAt(int, int, int&, int&) override { return false; }
    bool CutAway(ViewCutAway&) override { return false; }
    bool LevelCut(int&) override { return false; }
    void DrawRunPiece(int, int, int, int, int, bool) override {}
    void DrawPlacement(int, int, int, int, int, int, bool) override {}
    void DrawStationPlacement(int, int, int, int, int, int, int, int, bool) override {}
    void WriteStationColumns(int, int, int, int, int, int, int) override {}
};

// Clamping comes before the turn. View cell (300, 0) at a quarter turn first becomes (255, 0),
// then (255 - 0, 255) = (255, 255). A half turn mirrors both axes, so (10, 20) gives (245, 235).
TEST(ToolCursorCellTest, TheViewCellIsClampedOntoTheMapAndTurnedIntoTheWorldCell) {
    struct Case {
        const char* what;
        int direction, viewX, viewY;
        bool hasCursor;
        std::optional<ToolCell> cell;
    };
    const Case cases[] = {
        {"unturned", 0, 10, 20, true, ToolCell{10, 20}},
        {"a quarter turn", 1, 10, 20, true, ToolCell{235, 10}},
        {"a half turn", 2, 10, 20, true, ToolCell{245, 235}},
        {"past the far edges", 0, 300, 256, true, ToolCell{255, 255}},
        {"past the edge, turned", 1, 300, 0, true, ToolCell{255, 255}},
        {"the cursor off the map", 0, 10, 20, false, std::nullopt},
    };
    CursorOnlyView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.direction = c.direction;
        view.viewX = c.viewX;
        view.viewY = c.viewY;
        view.hasCursor = c.hasCursor;
        const std::optional<ToolCell> cell = CursorCellOf(view);
        ASSERT_EQ(cell.has_value(), c.cell.has_value());
        if (cell) {
            EXPECT_EQ(cell->x, c.cell->x);
            EXPECT_EQ(cell->y, c.cell->y);
        }
        // The click comes through as 1 even when there is no cell, so code using this input must
        // test the cell before it acts on the click.
        const TrackToolInput input = TrackToolInputAt(view, 1);
        EXPECT_EQ(input.cell.has_value(), c.cell.has_value());
        EXPECT_EQ(input.click, 1);
        EXPECT_FALSE(input.stepClick);
    }
}

// A full cycle takes kPulseMax frames up and as many down. Each value is stored after its step, so
// the top is found at index kPulseMax - 1.
TEST_F(BuildToolTest, TheMarkerPulsesUpAndDownOneStepPerTenMilliseconds) {
    ResetToolMarker(0);
    std::vector<int> seen;
    for (int frame = 0; frame < 2 * ToolStateRecord::kPulseMax; ++frame) {
        PulseToolMarker(ToolStateRecord::kPulseStepMs);
        seen.push_back(ToolState.pulse);
    }
    EXPECT_EQ(seen[ToolStateRecord::kPulseMax - 1], ToolStateRecord::kPulseMax);
    EXPECT_EQ(seen.back(), 0);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(std::abs(seen[i] - seen[i - 1]), 1) << i;
    // The time below a step stays for the next frame.
    ResetToolMarker(0);
    // 25 ms make two steps and leave 5 ms over; the next 5 ms complete a third step and empty the
    // accumulator.
    PulseToolMarker(25);
    EXPECT_EQ(ToolState.pulse, 2);
    PulseToolMarker(5);
    EXPECT_EQ(ToolState.pulse, 3);
    EXPECT_EQ(ToolState.pulseAccumulatorMs, 0);
}

TEST_F(BuildToolTest, TheMarkerColourRisesWithThePulse) {
    // After a reset, and as the program starts (nothing resets the marker
    // before the first tool draws its box: black ramps would add nothing to
    // the map).
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "after a reset" : "as the program starts");
        // A freshly built record must already give the dim colour without ResetToolMarker, which
        // the second pass checks.
        ToolState = ToolStateRecord{};
        if (reset) ResetToolMarker(0);
        const std::uint32_t dim = ToolMarkerColour();
        EXPECT_EQ(dim, 0xFF010101u);
        for (int i = 0; i < ToolStateRecord::kPulseMax; ++i) PulseToolMarker(ToolStateRecord::kPulseStepMs);
        EXPECT_EQ(ToolMarkerColour(), 0xFF202010u); // 32, 32 and 16 at the top of the pulse
    }
}

// A click is a fresh press: the left button is down now, was up in the previous mouse state, and
// clickHeld is zero. Each of the two later calls breaks one of these conditions while the button
// stays down.
TEST_F(BuildToolTest, AClickCountsOnlyWhileTheSecondFlagIsClear) {
    CInputDevices input;
    SingletonTable.inputDevices = &input;
    PointAt(30, 31);
    int x = -1, level = -1, y = -1;
    input.mouse.buttons[CInputDevices::kButtonLeft] = 0x80;
    EXPECT_EQ(CBuildTool::GetCursorCell(*grid_, x, level, y), 1);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 31);
    EXPECT_EQ(level, 2);
    input.clickHeld = 1;
    EXPECT_EQ(CBuildTool::GetCursorCell(*grid_, x, level, y), 0);
    input.clickHeld = 0;
    input.previousMouse.buttons[CInputDevices::kButtonLeft] = 0x80; // held, not pressed
    EXPECT_EQ(CBuildTool::GetCursorCell(*grid_, x, level, y), 0);
    // The table points at a local object, so the pointer is cleared before that object goes out of
    // scope.
    SingletonTable.inputDevices = nullptr;
}

// The level given off the map is 2 although the land at corner (0, 0) has been sunk to level 0, so
// it is not read from the ground. The starting value 9 shows that all three outputs are written.
TEST_F(BuildToolTest, AnOffMapPointerGivesTheSeaLevelCorner) {
    SetCorners(0, 0, 5, 5, 0); // under water at the corner: level 0
    PointAt(-1, -1);
    int x = 9, level = 9, y = 9;
    EXPECT_EQ(CBuildTool::GetCursorCell(*grid_, x, level, y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(level, 2);
}

// The inn covers x 8 to 10 and y 9 to 10, reaching west and north of its anchor (10, 10). Pointing
// at its far cell (8, 9) therefore stores the anchor, and any covered cell such as (9, 10) then
// counts as being under the cursor.
TEST_F(BuildToolTest, TheSelectionMarkerNamesTheOwnerOfAnyCell) {
    ASSERT_NE(grid_->PutObject(CategoryHotSpringInns, 1, 0, 10, 10, 2, 0, 0), 0);
    SetCursorCell(*grid_, 8, 9, 2, 7);
    EXPECT_EQ(GridState.x, 10);
    EXPECT_EQ(GridState.y, 10);
    EXPECT_EQ(GridState.level, 2);
    EXPECT_EQ(GridState.kind, 7);
    EXPECT_EQ(IsCursorOnCell(*grid_, 9, 10, 2), 1);
    EXPECT_EQ(IsCursorOnCell(*grid_, 11, 10, 2), 0);
    SetCursorCell(*grid_, 50, 50, 2, 1); // an empty cell stores nothing
    EXPECT_EQ(GridState.x, 10);
    ResetCursorCell();
    EXPECT_EQ(GridState.x, -1);
    EXPECT_EQ(IsCursorOnCell(*grid_, 10, 10, 2), 0);
}

// The fields are first filled with leftovers of an earlier use, so each check fails if Begin skips
// that field.
TEST_F(BuildToolTest, BeginResetsTheToolAndShowsTheCursorBox) {
    grid_->tool.runPhase = 1;
    grid_->tool.runPieceCount = 4;
    grid_->tool.workingLevel = 3;
    grid_->tool.chosenPiece = 32;
    GridState = {1, 2, 3, 4};
    CBuildTool::Begin(*grid_);
    EXPECT_EQ(grid_->tool.runPhase, 0);
    EXPECT_EQ(grid_->tool.runPieceCount, 0);
    EXPECT_EQ(grid_->tool.workingLevel, BuildToolState::kFollowGround);
    EXPECT_EQ(grid_->tool.chosenPiece, -1);
    for (int v : grid_->tool.scratch) EXPECT_EQ(v, -1);
    EXPECT_EQ(GridState.x, -1);
    EXPECT_EQ(ToolState.cursorBoxVisible, 1);
}

TEST_F(BuildToolTest, TheCursorBoxIsDrawnAdditivelyAndLeavesTheBlendAsItWas) {
    gfxtest::EngineDevice device;
    ASSERT_EQ(device.created(), 1);
    CTileRenderer renderer;
    (void)renderer.Init(); // the projections work without the list heads too
    SingletonTable.tileRenderer = &renderer;
    std::vector<ScreenDrawCall> draws;
    SetScreenDrawRecorder([&](const ScreenDrawCall& call) { draws.push_back(call); });

    ResetToolMarker(0);
    PointAt(100, 100);
    (void)CBuildTool::SetLevel(*grid_, 4);
    UpdateToolCursor(*grid_);
    CBuildTool::DrawPreview(*grid_, 2, 2, 0);
    ASSERT_EQ(draws.size(), 3u); // the top face and the two sides facing the viewer
    for (const ScreenDrawCall& d : draws) {
        EXPECT_EQ(d.primitive, gpu::PrimitiveType::TriangleStrip);
        EXPECT_EQ(d.primitiveCount, 2u);
        EXPECT_EQ(d.fvf, kColourVertexFvf);
        EXPECT_EQ(d.srcBlend, gpu::kBlendOne);
        EXPECT_EQ(d.destBlend, gpu::kBlendOne);
    }
    for (const ScreenVertex& v : draws[0].vertices) EXPECT_EQ(v.colour, ToolMarkerColour());
    // The sides rise from the ground (level 2) to the working level (4).
    EXPECT_FLOAT_EQ(draws[1].vertices[0].y - draws[1].vertices[1].y, 2 * 33.0f);
    std::uint32_t value = 0;
    // Drawing sets both blend factors to one. Later drawing relies on the usual state, so source
    // alpha must be back as the source factor and blending off.
    ASSERT_EQ(device.device().GetRenderState(gpu::kRsSrcBlend, value), gpu::kOk);
    EXPECT_EQ(value, gpu::kBlendSrcAlpha);
    ASSERT_EQ(device.device().GetRenderState(gpu::kRsAlphaBlendEnable, value), gpu::kOk);
    EXPECT_EQ(value, 0u);

    draws.clear();
    CBuildTool::DrawPreview(*grid_, 2, 2, 1);
    EXPECT_EQ(draws.size(), 1u); // the top face only
    SetScreenDrawRecorder(nullptr);
    SingletonTable.tileRenderer = nullptr;
}

// Cell (255, 255) is the last of the 256 x 256 values, so a reset that stopped short would leave
// the 7 there.
TEST(FootprintLayerTest, ANewOrResetLayerHoldsOneZeroZeroAndEmptyColumns) {
    CFootprintLayer layer;
    EXPECT_EQ(layer.words[0], 1);
    EXPECT_EQ(layer.words[1], 0);
    EXPECT_EQ(layer.words[2], 0);
    layer.words[1] = 5;
    layer.At(255, 255) = 7;
    layer.At(3, 4) = -2;
    layer.Reset();
    EXPECT_EQ(layer.words[1], 0);
    EXPECT_EQ(layer.At(255, 255), 0);
    EXPECT_EQ(layer.At(3, 4), 0);
    EXPECT_EQ(layer.values.size(), 256u * 256u);
}

} // namespace
