#pragma once
// The small windows beside the game view: the minimap (64) with the view's
// outline, the needle and the weather icons, the map window (65), a second
// map view following the selected train or property, the control pad (66)
// and the compass (68).
//
// Main thread only, inside the frame's scene.
#include <array>

void DrawMinimapWindow(int x, int y, int alpha);
void DrawMapWindow(int x, int y, int alpha);
void DrawControlPad(int x, int y, int alpha);
void DrawCompassWindow(int x, int y, int alpha);

// The needles' targets per view direction 0-3 (radians).
extern const std::array<float, 4> MinimapNeedleTargets;
extern const std::array<float, 4> CompassNeedleTargets;
// One frame of a needle: the eased angle first moved by a whole turn when
// the target lies more than half a turn away (so it turns the short way),
// then eased toward it.
float StepNeedleAngle(float eased, float target);
// The needles' eased angles (for tests; they persist for the process).
float& MinimapNeedleAngle();
float& CompassNeedleAngle();

// The view's outline on the minimap: the visible rectangle (minimap pixels,
// right and bottom exclusive) and the four edges through the adjusted
// corner cells.
struct MinimapEdge {
    float cx = 0.0f;
    float cy = 0.0f;
    float slope = 0.0f;
};
struct MinimapOutline {
    int left = 0, right = 0, top = 0, bottom = 0;
    std::array<MinimapEdge, 4> edges{};
};
inline constexpr float kSteepSlope = 1.4142135f;
inline constexpr float kShallowSlope = -0.70710677f;
// From the view cells at the screen's corners (top-left, top-right,
// bottom-left, bottom-right).
MinimapOutline ComputeMinimapOutline(const std::array<int, 4>& xs, const std::array<int, 4>& ys);
// An edge as a line across the minimap, ends truncated to whole pixels:
// from (0, cy - cx s) to (255, cy + (256 - cx) s).
struct MinimapLine {
    int u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
MinimapLine MinimapEdgeLine(float cx, float cy, float slope);
// The rows of the cross's pieces around (px, py): the piece above ends at
// upperLast, the piece below starts at lowerFirst (rows 0-254).
struct CrossRows {
    int upperLast = 0;
    int lowerFirst = 0;
};
CrossRows MinimapCrossRows(int py, bool steep);

// The map window's caption: the structure name of the selected property
// marker while the stocks window is in front on its property page, else the
// selected train's label and number; empty for neither.
struct MapWindowTarget {
    bool followsMarker = false;
    bool followsTrain = false;
    int slot = -1;
};
MapWindowTarget CurrentMapWindowTarget();
