// The construction tools' state: starting a tool, the working level, the
// cursor cell (the map view's, through ToolView), the selection marker, the
// pulsing cursor box and the area box.
#include "world/BuildTool.h"

#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "gfx/ScreenPrimitives.h"
#include "gfx/ScreenVertex.h"
#include "world/CellRules.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/ToolView.h"

#include <algorithm>

ToolStateRecord ToolState;
// The marked cell is held as its owner's coordinates, never as the cell that was pointed at; a
// negative x stands for no marker.
GridStateRecord GridState;

namespace {

constexpr int kLastCellIndex = kMapSide - 1;
// The cursor reports at least this level.
constexpr int kLowestCursorLevel = kSeaLevel;
// Pixels a level rises at zoom 1.
constexpr float kLevelPixels = 33.0f;
// A box vertex at or above the top of the screen is lifted this much more,
// so that its face leaves the screen cleanly.
constexpr float kOffScreenLift = 100.0f;

// The tile corners of the cursor box, in pixels from the tile box's corner
// at zoom 1: toward the viewer, left, far, right.
constexpr float kNearCornerX = 38, kNearCornerY = 45;
// Opposite edges match: left to near and far to right both step (38, 19), far to left and right to
// near both step (-26, 26). Moving one corner alone would skew the box.
constexpr float kLeftCornerX = 0, kLeftCornerY = 26;
constexpr float kFarCornerX = 26, kFarCornerY = 0;
constexpr float kRightCornerX = 64, kRightCornerY = 19;

// The colours of the box's two visible sides, from the ground up.
constexpr std::uint32_t kLeftSideBottom = 0xFF040400;
// These are added to the picture, not painted over it, so small values only brighten: 0x30 adds 48
// to the red beneath.
constexpr std::uint32_t kLeftSideTopOuter = 0xFF303010;
constexpr std::uint32_t kLeftSideTopNear = 0xFF202008;
constexpr std::uint32_t kRightSideBottom = 0xFF020200;
constexpr std::uint32_t kRightSideTopNear = 0xFF101004;
constexpr std::uint32_t kRightSideTopOuter = 0xFF080802;

int ClampCell(int v) { return std::clamp(v, 0, kLastCellIndex); }

// The world cell a view cell shows, both clamped onto the map.
ToolCell WorldCellOf(int direction, int viewX, int viewY) {
    ToolCell cell;
    // Clamping comes before the turn, in view cells, so a view cell of -3 becomes 0 and the result
    // is the map's edge in that view. The mask keeps the table index in 0..3.
    ViewTransformTable[std::size_t(direction & 3)](ClampCell(viewX), ClampCell(viewY), cell.x, cell.y);
    return cell;
}

// The view's turn, 0 without a map view.
int ViewDirectionOf(ToolView& view) {
    int direction = 0;
    return view.Direction(direction) ? direction & 3 : 0;
}

// Resolves a cell to its owner (continuation, then secondary part); false
// for an empty cell.
bool ResolveOwner(CWorldGrid& grid, int& x, int& y, int& level) {
    // The grid is indexed by these three values, so they are checked before the first lookup.
    if (x < 0 || x >= kMapSide || y < 0 || y >= kMapSide || level < 0 || level >= CWorldGrid::kLevels) return false;
    const CellRecord* c = grid.ResolveCell(x, y, level);
    // ResolveCell rewrites x, y and level through its references and reports an empty cell by a
    // negative x.
    if (x < 0) return false;
    // A continuation needs a second lookup. The first one has changed the coordinates, so they are
    // held against the far map edges again before they index the grid.
    if (c->category == CategoryContinuation) {
        if (x >= kMapSide || y >= kMapSide) return false;
        (void)grid.ResolveCell(x, y, level); // the cell itself is not needed
        if (x < 0) return false;
    }
    return true;
}

// Draws one strip of the box additively (ONE/ONE) and puts the usual blend
// back afterwards.
void DrawAdditiveStrip(const LineVertex* v, int count) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    // The device refuses only state, stage and slot numbers out of range;
    // these are fixed ones in range.
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendOne);
    (void)device->SetTexture(0, nullptr);
    (void)device->SetFVF(kColourVertexFvf);
    // A strip of n vertices makes n - 2 triangles, 2 for the box's four. The count must be at
    // least 3, since a smaller one would wrap when made unsigned.
    gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::TriangleStrip, std::uint32_t(count - 2), v,
        std::uint32_t(count), sizeof(LineVertex), nullptr, 0);
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
}

// The box over the map rectangle x0..x1, y0..y1 from the bottom level up to
// the top level; mode 1 draws the top face only.
void DrawBox(int x0, int y0, int x1, int y1, int top, int bottom, int mode) {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    int direction = 0;
    if (!renderer || !GameToolView().Direction(direction)) return;
    direction &= 3;
    // The rectangle in view cells: its corner nearest the viewer has the
    // largest view coordinates.
    int vx[4], vy[4];
    const int mx[4] = {x0, x1, x0, x1};
    const int my[4] = {y0, y0, y1, y1};
    // A turn of the view can swap or mirror the axes, so the smallest and largest view cells may
    // come from different map corners. Hence all four are turned before the minimum and maximum
    // are taken.
    for (int k = 0; k < 4; ++k) InverseViewTransformTable[std::size_t(direction)](mx[k], my[k], vx[k], vy[k]);
    const int minX = *std::min_element(vx, vx + 4), maxX = *std::max_element(vx, vx + 4);
    const int minY = *std::min_element(vy, vy + 4), maxY = *std::max_element(vy, vy + 4);
    const float zoom = renderer->zoom;
    const auto corner = [&](int cx, int cy, float ox, float oy, int level) {
        LineVertex v;
        // The tile is projected without its level; the rise is subtracted from y here. Level 3 at
        // zoom 0.5 lifts the vertex by 3 * 0.5 * 33 = 49.5 pixels.
        v.x = float(ProjectTileScreenX(*renderer, 0, cx, cy) - renderer->viewOriginX) + ox * zoom;
        v.y = float(ProjectTileScreenY(*renderer, 0, cx, cy) - renderer->viewOriginY) + oy * zoom -
            float(level) * zoom * kLevelPixels;
        if (v.y <= 0.0f) v.y -= kOffScreenLift;
        return v;
    };
    const auto near = [&](int level) { return corner(maxX, maxY, kNearCornerX, kNearCornerY, level); };
    const auto left = [&](int level) { return corner(minX, maxY, kLeftCornerX, kLeftCornerY, level); };
    const auto far = [&](int level) { return corner(minX, minY, kFarCornerX, kFarCornerY, level); };
    const auto right = [&](int level) { return corner(maxX, minY, kRightCornerX, kRightCornerY, level); };

    const std::uint32_t topColour = ToolMarkerColour();
    // The order zigzags, so the strip's two triangles meet along the right-left diagonal and fill
    // the face. Going round the corners instead would leave part of it open.
    LineVertex face[4] = {far(top), right(top), left(top), near(top)};
    for (LineVertex& v : face) v.colour = topColour;
    DrawAdditiveStrip(face, 4);
    if (mode == 1) return;
    // Bottom and top alternate, so even entries take the ground colour and odd ones the upper
    // colours. When top equals bottom both sides shrink to no area and only the top face shows.
    LineVertex leftSide[4] = {left(bottom), left(top), near(bottom), near(top)};
    leftSide[0].colour = leftSide[2].colour = kLeftSideBottom;
    leftSide[1].colour = kLeftSideTopOuter;
    leftSide[3].colour = kLeftSideTopNear;
    DrawAdditiveStrip(leftSide, 4);
    LineVertex rightSide[4] = {near(bottom), near(top), right(bottom), right(top)};
    rightSide[0].colour = rightSide[2].colour = kRightSideBottom;
    rightSide[1].colour = kRightSideTopNear;
    rightSide[3].colour = kRightSideTopOuter;
    DrawAdditiveStrip(rightSide, 4);
}

} // namespace

// --- the selection marker ---

void ResetCursorCell() { GridState = GridStateRecord{}; }

// An empty or off-map cell leaves the earlier marker in place. Otherwise the owner's coordinates
// are stored, so marking one cell of a building marks the building.
void SetCursorCell(CWorldGrid& grid, int x, int y, int level, int kind) {
    if (!ResolveOwner(grid, x, y, level)) return;
    GridState = {x, y, level, kind};
}

// The asked cell is resolved in the same way as the marked one, so the cells of one building all
// answer 1 once it is marked.
int IsCursorOnCell(CWorldGrid& grid, int x, int y, int level) {
    if (GridState.x < 0 || !ResolveOwner(grid, x, y, level)) return 0;
    return (x == GridState.x && y == GridState.y && level == GridState.level) ? 1 : 0;
}

// --- the marker pulse ---

void PulseToolMarker(int realMs) {
    // Negative times count as 0. What is left below one step stays in the accumulator, so the
    // pulse keeps its pace at uneven frame times.
    ToolState.pulseAccumulatorMs += std::max(0, realMs);
    while (ToolState.pulseAccumulatorMs >= ToolStateRecord::kPulseStepMs) {
        ToolState.pulseAccumulatorMs -= ToolStateRecord::kPulseStepMs;
        ToolState.pulse += ToolState.pulseDirection;
        // The pulse swings between 0 and the maximum: at either end it is pinned and the direction
        // turned, so the next step already moves back.
        if (ToolState.pulse >= ToolStateRecord::kPulseMax) {
            ToolState.pulse = ToolStateRecord::kPulseMax;
            ToolState.pulseDirection = -1;
        } else if (ToolState.pulse <= 0) {
            ToolState.pulse = 0;
            ToolState.pulseDirection = 1;
        }
    }
}

// Restarts the pulse from 0, rising. The flag is kept for DrawPreview, which then ends the box at
// the ground level instead of the level in use.
void ResetToolMarker(int groundFlag) {
    ToolState.redRamp = EvenColourRamp<ToolStateRecord::kWarmRampSize>();
    ToolState.greenRamp = EvenColourRamp<ToolStateRecord::kWarmRampSize>();
    ToolState.blueRamp = EvenColourRamp<ToolStateRecord::kBlueRampSize>();
    ToolState.pulse = 0;
    ToolState.pulseAccumulatorMs = 0;
    ToolState.pulseDirection = 1;
    ToolState.groundBox = groundFlag;
}

std::uint32_t ToolMarkerColour() {
    // The clamp keeps the index inside the ramps. Blue moves at half the rate of red and green:
    // pulses 6 and 7 both read blue entry 3, so its ramp must reach kPulseMax / 2.
    const std::size_t p = std::size_t(std::clamp(ToolState.pulse, 0, ToolStateRecord::kPulseMax));
    return 0xFF000000u | std::uint32_t(ToolState.redRamp[p]) << 16 | std::uint32_t(ToolState.greenRamp[p]) << 8 |
        std::uint32_t(ToolState.blueRamp[p / 2]);
}

// --- the cursor ---

std::optional<ToolCell> CursorCellOf(ToolView& view) {
    int x = 0, y = 0;
    // No cell is passed on as an empty optional, which SetToolCursor takes as leave the cursor
    // where it is.
    if (!view.CursorViewCell(x, y)) return std::nullopt;
    return WorldCellOf(ViewDirectionOf(view), x, y);
}

// Without a cell the cursor stays, but both levels are still worked out afresh, so a change of
// ground or of working level under a resting cursor is picked up.
void SetToolCursor(CWorldGrid& grid, std::optional<ToolCell> cell) {
    BuildToolState& tool = grid.tool;
    if (cell) {
        tool.cursorX = cell->x;
        tool.cursorY = cell->y;
    }
    tool.groundLevel = GroundLevelAt(tool.cursorX, tool.cursorY);
    tool.levelInUse = tool.workingLevel == BuildToolState::kFollowGround ? tool.groundLevel : tool.workingLevel;
}

void UpdateToolCursor(CWorldGrid& grid) { SetToolCursor(grid, CursorCellOf(GameToolView())); }

TrackToolInput TrackToolInputAt(ToolView& view, int click) { return {CursorCellOf(view), click, false}; }

// The cursor is brought up to date before the caller asks for an anchor, because
// CursorFootprintAnchor reads it from the tool state.
PlacementTurn StartPlacementFrame(CWorldGrid& grid, int direction) {
    grid.tool.structureDirection = direction;
    UpdateToolCursor(grid);
    PlacementTurn turn;
    turn.viewDirection = ViewDirectionOf(GameToolView());
    // The structure's direction is relative to the view, and the sum wraps at four: view 3 with
    // direction 2 gives 5 & 3 = 1.
    turn.rotation = (turn.viewDirection + direction) & 3;
    return turn;
}

// The anchor is the footprint cell with the highest x and y, while the cursor marks the corner
// nearest the viewer. In view 2 a 3 x 2 footprint with the cursor on (10, 20) is anchored at (12,
// 21); in view 0 the two coincide. The view direction must already be in 0..3.
void CursorFootprintAnchor(const CWorldGrid& grid, int viewDirection, int width, int depth, int& ax, int& ay) {
    ax = grid.tool.cursorX;
    ay = grid.tool.cursorY;
    if (viewDirection == 1 || viewDirection == 2) ax += width - 1;
    if (viewDirection == 2 || viewDirection == 3) ay += depth - 1;
}

void CBuildTool::Begin(CWorldGrid& grid) {
    BuildToolState& tool = grid.tool;
    tool.runPhase = 0;
    tool.runPieceCount = 0;
    tool.workingLevel = BuildToolState::kFollowGround;
    tool.chosenPiece = -1;
    tool.startHeading = 0;
    tool.candidateFlag = 0;
    tool.scratch.fill(-1);
    // Called after the working level is set to follow the ground, which agrees with the level
    // PickCell puts in use. It also drops the selection marker.
    PickCell(grid);
    ToolState.cursorBoxVisible = 1;
}

// Ignored while a run is under way, so the answer may differ from the level asked for. The level
// in use changes only when SetToolCursor next runs.
int CBuildTool::SetLevel(CWorldGrid& grid, int level) {
    BuildToolState& tool = grid.tool;
    if (tool.runPhase == 0) tool.workingLevel = std::clamp(level, 0, kTopLevel);
    return tool.workingLevel;
}

void CBuildTool::PickCell(CWorldGrid& grid) {
    BuildToolState& tool = grid.tool;
    const CInputDevices* input = SingletonTable.inputDevices;
    ToolView& view = GameToolView();
    int vx = 0, vy = 0;
    // Looks up the pointer's own position instead of the view's cursor cell. With no input devices
    // or no cell under the pointer, the former cursor stays.
    if (input && view.ViewCellAt(input->cursorClient.x, input->cursorClient.y, vx, vy)) {
        const ToolCell cell = WorldCellOf(ViewDirectionOf(view), vx, vy);
        tool.cursorX = cell.x;
        tool.cursorY = cell.y;
    }
    tool.groundLevel = GroundLevelAt(tool.cursorX, tool.cursorY);
    tool.levelInUse = tool.groundLevel;
    ResetCursorCell();
}

// Mind the order of the outputs: x, level, y. The click is reported even when there is no cell.
int CBuildTool::GetCursorCell(CWorldGrid& grid, int& x, int& level, int& y) {
    const CInputDevices* input = SingletonTable.inputDevices;
    const int click = input && input->ButtonClicked(CInputDevices::kButtonLeft) && input->clickHeld == 0 ? 1 : 0;
    ToolView& view = GameToolView();
    // The view must follow the pointer before its cursor cell is read, or the cell would belong to
    // the earlier position.
    view.FollowPointer();
    const std::optional<ToolCell> cell = CursorCellOf(view);
    if (!cell) {
        x = 0;
        y = 0;
        level = kLowestCursorLevel;
        return click;
    }
    SetToolCursor(grid, cell);
    x = grid.tool.cursorX;
    y = grid.tool.cursorY;
    // Only the reported level is raised to sea level; the tool state keeps the real ground level.
    level = std::max(grid.tool.groundLevel, kLowestCursorLevel);
    return click;
}

// --- previews ---

void CBuildTool::DrawPreview(CWorldGrid& grid, int width, int depth, int mode) {
    const BuildToolState& tool = grid.tool;
    int top = ToolState.groundBox ? tool.groundLevel : tool.levelInUse;
    int bottom = tool.groundLevel;
    ToolView& view = GameToolView();
    // A level cut below the ground flattens the box onto the cut: with cut 2 and ground 4 both
    // ends become 2. A cut at or above the ground changes nothing.
    if (int cut = 0; view.LevelCut(cut) && cut < tool.groundLevel) top = bottom = cut;
    const int direction = ViewDirectionOf(view);
    const int x = tool.cursorX, y = tool.cursorY;
    // Cells beyond the cursor's own; a size of 0 or less counts as one cell.
    const int w = std::max(width, 1) - 1, d = std::max(depth, 1) - 1;
    // The cursor is the footprint's corner nearest the viewer.
    const int x0 = (direction == 0 || direction == 3) ? x - w : x;
    // In view 0 a 2 x 3 footprint with the cursor on (10, 10) covers x 9..10 and y 8..10. This
    // must agree with CursorFootprintAnchor, or the box would show other cells than the anchor
    // implies.
    const int y0 = (direction == 0 || direction == 1) ? y - d : y;
    DrawBox(x0, y0, x0 + w, y0 + d, top, bottom, mode);
}

void CBuildTool::DrawAreaPreview(CWorldGrid& grid, int mode) {
    if (!ToolState.dragging) return;
    // A drag may run in either direction along each axis, so its ends are sorted first.
    const int x0 = std::min(ToolState.dragStartX, ToolState.dragEndX);
    const int x1 = std::max(ToolState.dragStartX, ToolState.dragEndX);
    const int y0 = std::min(ToolState.dragStartY, ToolState.dragEndY);
    const int y1 = std::max(ToolState.dragStartY, ToolState.dragEndY);
    int top = grid.tool.levelInUse;
    int bottom = grid.tool.groundLevel;
    // One level, read at the corner of lowest x and y, serves the whole area, so the box is a flat
    // sheet even over slopes.
    if (ToolState.areaFollowsGround) top = bottom = SurfaceLevelAt(x0, y0);
    DrawBox(ClampCell(x0), ClampCell(y0), ClampCell(x1), ClampCell(y1), top, bottom, mode);
}

void ProjectCellToScreen(
    int& sx, int& sy, int viewDirection, int x, int y, int level, int width, int depth, int spriteHeight, float scale) {
    // Without a renderer there is nothing to project with, and the outputs are set to 0 rather
    // than left unset.
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    if (!renderer) {
        sx = sy = 0;
        return;
    }
    ProjectSpriteAnchor(
        *renderer, viewDirection & 3, x, y, level, width, depth, spriteHeight, sx, sy, scale, scale > 0.0f ? 1 : 0);
    // The projection is in the scrolled picture's coordinates; taking off the view origin makes it
    // relative to the screen, as DrawBox does for its corners.
    sx -= renderer->viewOriginX;
    sy -= renderer->viewOriginY;
}
