#pragma once
// The construction tools. They are not an object of their own: their state
// lives in the world grid (BuildToolState) and in the process-wide ToolState
// and GridState; every tool call of a frame starts by refreshing the cursor
// from the pointer.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "world/WorldGrid.h"

class CInputDevices;
class ToolView;
class CTileRenderer;
class CFootprintLayer;

// A colour ramp of the cursor box's pulse: even integers, each value twice,
// rising from 1 (N entries end at N / 2).
template<std::size_t N>
constexpr std::array<std::uint8_t, N> EvenColourRamp() {
    std::array<std::uint8_t, N> ramp{};
    for (std::size_t i = 0; i < N; ++i) ramp[i] = std::uint8_t(i / 2 + 1);
    return ramp;
}

// Process-wide values of the tools.
struct ToolStateRecord {
    static constexpr int kPulseMax = 63;
    static constexpr int kPulseStepMs = 10;
    static constexpr int kWarmRampSize = 96; // red and green, 1..48
    static constexpr int kBlueRampSize = 32; // blue, 1..16

    int candidateCount = 0;
    int pulseAccumulatorMs = 0;
    int pulse = 0;          // 0..kPulseMax
    int pulseDirection = 1; // +1 or -1
    int groundBox = 0;      // draw the cursor box at the ground level
    int areaFollowsGround = 0;
    int stationRefused = 0; // draw the station preview as refused
    // Built from the start: a box drawn before any reset has its colours.
    std::array<std::uint8_t, kWarmRampSize> redRamp = EvenColourRamp<kWarmRampSize>();
    std::array<std::uint8_t, kWarmRampSize> greenRamp = EvenColourRamp<kWarmRampSize>();
    std::array<std::uint8_t, kBlueRampSize> blueRamp = EvenColourRamp<kBlueRampSize>();
    // The map view draws the cursor box while this is 1.
    int cursorBoxVisible = 0;
    // The area tools' drag on the map (view cells) and the 3-D preview flag
    // that makes PlaceStructure draw the area box.
    int dragging = 0;
    int dragStartX = 0, dragStartY = 0, dragEndX = 0, dragEndY = 0;
    int areaPreview = 0;
    // The last placement preview: its anchor and whether it was refused.
    int previewRefused = 0;
    // The render flags of the structure strips (CStructureSprites): the
    // three tint modes of the light colour and the highlight.
    int tintModeA = 0;
    int tintModeB = 0;
    int highlight = 0;
    int tintModeC = 0;
};
extern ToolStateRecord ToolState;

// The structure the player has picked on the map (all -1 when none).
struct GridStateRecord {
    int x = -1;
    int y = -1;
    int level = -1;
    int kind = -1;
};
extern GridStateRecord GridState;

void ResetCursorCell();
void SetCursorCell(CWorldGrid& grid, int x, int y, int level, int kind);
[[nodiscard]] int IsCursorOnCell(CWorldGrid& grid, int x, int y, int level);

// Adds the frame's real milliseconds to the marker pulse: one step per
// 10 ms, turning at 0 and 63; the remainder stays.
void PulseToolMarker(int realMs);
// Rebuilds the colour ramps and restarts the pulse (value 0, rising).
void ResetToolMarker(int groundFlag);
// The colour of the cursor box's top face at the present pulse (ARGB).
[[nodiscard]] std::uint32_t ToolMarkerColour();

// A world cell a tool is pointed at (map coordinates).
struct ToolCell {
    int x = 0;
    int y = 0;
};
// The world cell under the map view's cursor cell, clamped onto the map;
// none while the cursor is off the map or there is no view.
[[nodiscard]] std::optional<ToolCell> CursorCellOf(ToolView& view);
// The tool cursor put at the cell (kept where it was with none), with its
// ground level and the level in use.
void SetToolCursor(CWorldGrid& grid, std::optional<ToolCell> cell);
// The same at the cell under the map view's cursor.
void UpdateToolCursor(CWorldGrid& grid);

// What the track tool is given each frame: the cell under the pointer (none
// off the map), the left button's click, and the right button's click (not
// held), which steps through the proposals on the start cell.
struct TrackToolInput {
    std::optional<ToolCell> cell;
    int click = 0;
    bool stepClick = false;
};
// A frame pointed at the map view's cursor cell, with the click and no step
// click (the course writer, the benchmarks and the tests drive the tool so).
[[nodiscard]] TrackToolInput TrackToolInputAt(ToolView& view, int click);

// The start of a placement tool's frame: the structure direction noted and
// the cursor refreshed. Answers the view direction and the direction turned
// by it.
struct PlacementTurn {
    int viewDirection = 0;
    int rotation = 0;
};
PlacementTurn StartPlacementFrame(CWorldGrid& grid, int direction);
// The anchor (largest corner) of a width x depth footprint whose corner
// nearest the viewer is the cursor.
void CursorFootprintAnchor(const CWorldGrid& grid, int viewDirection, int width, int depth, int& ax, int& ay);

// The screen position of a structure sprite anchored at a cell.
void ProjectCellToScreen(
    int& sx, int& sy, int viewDirection, int x, int y, int level, int width, int depth, int spriteHeight, float scale);

// The composites (airport, port, factory): checkFlag 1 checks (0, 1 or 2),
// else commit 1 builds (1).
[[nodiscard]] int PlaceAirport(
    int checkFlag, CWorldGrid& grid, int mainSubtype, int direction, int x, int y, int level, int commit);
[[nodiscard]] int PlacePort(int checkFlag, CWorldGrid& grid, int direction, int x, int y, int level, int commit);
[[nodiscard]] int PlaceType36Structure(int factorySize, CFootprintLayer* footprintLayer, int checkFlag,
    CWorldGrid& grid, int direction, int x, int y, int level, int commit);
// The land and column checks of the ski slope and the marina: 1 pass, 0 fail.
[[nodiscard]] int CheckSkiSlope(CWorldGrid& grid, int direction, int x, int y, int level);
[[nodiscard]] int CheckMarina(CWorldGrid& grid, int subtype, int direction, int x, int y, int level);

class CBuildTool {
public:
    // Starts a tool: run idle, following the ground, no chosen piece; picks
    // the cursor cell and shows the cursor box.
    static void Begin(CWorldGrid& grid);
    // The working level, clamped to 0..15; ignored while a run is dragged.
    static int SetLevel(CWorldGrid& grid, int level);
    // The cell under the pointer, clamped to the map; resets the marker.
    static void PickCell(CWorldGrid& grid);
    // 1 when this frame's button press counts as a click; the cursor cell
    // in map coordinates and its ground level (at least 2), or (0, 0, 2)
    // when the pointer is off the map.
    [[nodiscard]] static int GetCursorCell(CWorldGrid& grid, int& x, int& level, int& y);

    // The pulsing cursor box of a width x depth footprint (mode 1: top face
    // only) and the box over the dragged area.
    static void DrawPreview(CWorldGrid& grid, int width, int depth, int mode);
    static void DrawAreaPreview(CWorldGrid& grid, int mode);

    // 0 free, 1 possible after clearing, 2 refused.
    [[nodiscard]] static int CheckPlacement(
        CWorldGrid& grid, int category, int subtype, int direction, int x, int y, int level, int length);
    // Previews the structure at the cursor; with commit builds it. 1 only
    // when built.
    [[nodiscard]] static int PlaceStructure(
        CWorldGrid& grid, int direction, int category, int subtype, int blockLevel, int commit);

    // The track tool, once per frame: a click in idle starts a run at the
    // cursor, later frames lay it out toward the pointer, and a click while
    // the commit is armed builds it. 5 when every piece can be built, else 1.
    [[nodiscard]] static int LayTrack(CWorldGrid& grid, const TrackToolInput& input);
    // The continuations a track end at the cell offers, written to the list:
    // their number; 0 none; -1 a station without its record or whose end
    // leaves the map, or a half piece (one record naming it); -2 a diagonal
    // crossing (two records).
    [[nodiscard]] static int FindTrackContinuations(
        std::span<TrackCandidate, kTrackCandidates> list, int x, int y, int level);
    // With click, removes the track at the cursor (up to the three pieces of
    // a cell, each while no train stands on it) with the pillars below and
    // above it. 1 when something was removed.
    static int RemoveAtCursor(CWorldGrid& grid, int click);

    // The station tool: previews the station at the cursor; with commit,
    // creates it. 1 only when a station was created.
    [[nodiscard]] static int PlaceStation(
        int level, CWorldGrid& grid, int style, int tracks, int length, int direction, int commit);
    // The train tool: with commit, the train fleet's result of putting the
    // selected train on the track at the cursor (0 placed, else its error
    // code); without commit 0.
    [[nodiscard]] static int PlaceTrain(CWorldGrid& grid, int commit);
};
