#pragma once
// The markers of the company's properties of one business group that the
// finance window lists and the map shows: a scan over the property grid,
// either a spiral out from the screen's centre cell limited to the visible
// area (option 68) or a row scan of the whole map, spread over calls by a
// budget of cells.
#include <array>
#include <cstdint>

inline constexpr int kPropertyMarkerCapacity = 200;
inline constexpr int kPropertyMarkersShownAtLeast = 13;
// The business groups the finance window chooses the markers by.
inline constexpr int kPropertyGroupCount = 10;

struct PropertyMarker {
    int8_t used = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t level = 0;
};
static_assert(sizeof(PropertyMarker) == 4);

struct PropertyMarkerListRecord {
    std::array<PropertyMarker, kPropertyMarkerCapacity> entries{};
    int32_t shownCount = kPropertyMarkersShownAtLeast;
    int32_t group = 0; // the selected business group
    // The scan: position, spiral direction (0 +x, 1 +y, 2 -x, 3 -y), leg
    // length, steps left in the leg, legs walked at this length, marks of
    // the pass, and cells a call may visit.
    int32_t x = 0;
    int32_t y = 0;
    int32_t direction = 0;
    int32_t legLength = 1;
    int32_t legStepsLeft = 1;
    int32_t legsAtLength = 0;
    int32_t marks = 0;
    int32_t budget = 64;
    int32_t spiral = 0; // 1: the spiral of option 68
    // The visible area: the map cells of the screen's corners and centre.
    std::array<int32_t, 4> cornerX{};
    std::array<int32_t, 4> cornerY{};
    int32_t centreX = 128;
    int32_t centreY = 128;
};
extern PropertyMarkerListRecord PropertyMarkerList;

// The map cells of the four screen corners (top-left, top-right,
// bottom-left, bottom-right) and of the screen's centre, turned from view
// cells by the view rotation. Without a map view: the map's corners and
// centre.
// The view rotation 0..3 of the game state (0 without one).
[[nodiscard]] int CurrentViewRotation();
void GetViewCornerCells(std::array<int32_t, 4>& xs, std::array<int32_t, 4>& ys);
void GetViewCentreCell(int32_t& x, int32_t& y);

// Recomputes the visible area and scans anew: all at once, then 512 cells a
// call.
void RefreshPropertyMarkers();
// One call of the scan (after the business step, and by every refresh).
void ScanPropertyMarkers();
// Every 200 real ms from the window layer: while the finance window shows
// its property page with the markers around the view, refreshes when the
// screen's centre moved.
void TrackPropertyMarkersView();
// Selects the category's business group, refreshes and answers the first
// marker at the cell, or -1.
[[nodiscard]] int FindPropertyMarkerAt(int category, int x, int y);
// The structure category of a marked property (0 for an unused marker).
[[nodiscard]] int GetMarkedPropertyKind(int marker);
// The appraised value of a marker's property, and 80 % of it cut to a
// multiple of 100 (the finance window's sale price).
[[nodiscard]] int64_t GetMarkedPropertyValue(int marker);
[[nodiscard]] int64_t GetMarkedPropertyEightPercent(int marker);

void ResetPropertyMarkers();
