#pragma once
// The map view as the window layer drives it: the zoom in steps (the wheel,
// the zoom buttons and the zoom slider move a step counter that turns into
// the zoom factor), the displayed level, the ground level under the
// cursor, the minimap after construction, the material supply of a
// structure, and the speed slider's range.
//
// The zoom step lives in the table of controls as the vertical position of
// the zoom slider's thumb (control 300).
#include <cstdint>

// The zoom slider's step, read and written in place.
int32_t& ZoomStep();
// The factor of the current step; also the game state's zoom.
extern float ZoomFactor;

inline constexpr int kZoomStepNearest = 0;  // with option 28
inline constexpr int kZoomStepDefault = 28; // factor 1.0
inline constexpr int kZoomStepFarthest = 56;
inline constexpr int kZoomStepFarthestWide = 84; // with option 29

// The factor of a step: 1.5 at 0, 1.0 at 28, 0.5 at 56, 0.25 at 84, worked
// in single precision; 1.0 outside 0 to 84.
float ZoomForStep(int step);
// Keeps the step within the range options 28 and 29 allow.
void ClampZoomSlider();
// Sets the step, clamps it, takes its factor as the zoom (clamped by the
// game state) and applies it to the map view.
void SetZoomStep(int step);
void ApplyZoomStep();
// As SetZoomStep without the map view; the map window's zoom back at 15.
void SetZoomStepQuiet(int step);
// The displayed level, 0 to 11.
void SetDisplayedLevel(int level);

// The map view's display switches as the window layer sets them (0 or 1).
// Each compares with the view's value first and does nothing when it is
// unchanged; the view's palette, draw flags and tile buffer follow as each
// switch needs. Nothing happens without a map view.
//   level display: the terrain cut at the displayed level;
//   grid: grid lines and cut outline; outline: the cut-face outline colours;
//   tint: the highlight tint; ground texture: the land textures (turned off,
//   the land lets its textures go); view limits A and B: the water shown and
//   the water translucent; tile mask: the level-cut walls.
void SetLevelDisplay(int on);
void SetGridSwitch(int on);
void SetOutlineSwitch(int on);
void SetTintSwitch(int on);
void SetGroundTextureSwitch(int on);
void SetViewLimitSwitchA(int on);
void SetViewLimitSwitchB(int on);
void SetTileMaskSwitch(int on);

// The ground level at view cell (x, y) when the cell is flat, else the
// given level; at most 11.
int GetGroundLevelCapped(int x, int y, int level);
// The larger of the level and the ground level when the cell is flat, else
// the level; at most 11.
int RaiseToGroundLevel(int level, int x, int y);
// The level the cursor sits on at view cell (x, y).
int GetCursorCellLevel(int x, int y);

// A rectangle of map cells; width or height 0 when nothing of it is on the
// map.
struct MapCellRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const MapCellRect&, const MapCellRect&) = default;
};
// The cells x0..x1 by y0..y1 clamped to the map.
MapCellRect ClampCellsToMap(int x0, int y0, int x1, int y1);
// A structure's footprint (reaching from its anchor towards the lower
// cells) widened by a margin on each side, clamped to the map.
MapCellRect StructureCellsAround(int category, int subtype, int direction, int x, int y, int margin);

// The minimap recomputed around a structure: its footprint widened by 2
// cells (structures layer) or 3 cells (track layer), clamped to the map.
void RefreshMinimapAroundA(int category, int subtype, int direction, int x, int y);
void RefreshMinimapAroundB(int category, int subtype, int direction, int x, int y);
// The track layer of the minimap over a rectangle clamped to the map.
void RefreshMinimapRect(int x, int width, int y, int height);

// 1 when the structure needs no material, or the stocks within 16 cells
// reach the need (the given one, else the cost table's).
[[nodiscard]] int HasMaterialSupply(int category, int subtype, int x, int y, int level, int required);
// Takes the structure's material (the given need, else the cost table's)
// from the material yards within 16 cells at once; 1 when the need is 0 or
// fewer than 8 units of what was found remain to take.
[[nodiscard]] int DrawMaterialSupply(int category, int subtype, int required, int x, int y, int level);

// Scrolls the finance window's property list so that the selected property
// marker is among its visible rows.
void ScrollPropertyListToMarker();

// Keeps the speed slider within 0 to 90, makes its position the clock's
// speed setting, and clears the window pause when no open window pauses the
// game; returns whether one does.
int ApplySpeedSlider();
// The painter's textures released.
void ReleaseUiTextures();
