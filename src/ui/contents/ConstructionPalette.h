#pragma once
// The construction palette (window 90): page 0 the track pieces (lay or
// remove), page 1 the stations and the structures along the track (place
// or remove) in two tabs; a preview, a cost box and the level gauge. While
// it paints it writes the chosen item into ToolSelection; its prices never
// book anything.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

void DrawConstructionPalette(int x, int y, int alpha);

// The cost box's amounts in the lay and place modes, each what a click
// would book: the build cost, the price of the cells the tool has priced
// (what stands there, the land and the part of it given back), and their
// sum.
struct CostBoxAmounts {
    std::int64_t build = 0;
    std::int64_t cells = 0;
    std::int64_t total = 0;
    friend bool operator==(const CostBoxAmounts&, const CostBoxAmounts&) = default;
};
// Page 0: the track run (the palette's plain-track entry) or a track
// structure of (category, subtype) at the tool cell.
[[nodiscard]] CostBoxAmounts TrackCostBox(bool trackRun, int category, int subtype);
// Page 1: a station of the tab-0 entry or a facility of tab 1.
[[nodiscard]] CostBoxAmounts StationCostBox(int tab, int entry, int category, int subtype);
