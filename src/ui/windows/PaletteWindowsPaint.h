#pragma once
// The palette family's painters.
//
// The construction palette (window 90): page 0 the track pieces (lay or
// remove), page 1 the stations and the structures along the track (place
// or remove) in two tabs; a preview, a cost box and the level gauge. Before
// it paints, the page's item controls, the track panel and the level
// gauge's boxes are laid out, the controls' hit flags set, the chosen item
// written into ToolSelection and the area tools' selection asked of the map
// (PrepareConstructionPalette); the painter only reads them, and its prices
// never book anything.
//
// The structure palette (window 91): page 0 the structures that are not
// track in six tabs (build or remove, preview, cost box, the area-tool
// buttons); page 1 the two links at the map edge on the minimap. Before it
// paints at (x, y), the controls' hit flags are set; on page 0 the item
// controls are laid out, the chosen item is written into ToolSelection and
// the area tools' selection is asked of the map; on page 1 the shown link's
// item row is laid out and its can-build flag found while the minimap lies
// on the target, where its candidate line is drawn
// (PrepareStructurePalette). Its prices never book anything.
//
// Main thread only, inside the frame's scene.
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsState.h"

#include <array>
#include <cstdint>

void PrepareConstructionPalette();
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

// The groups each tab lists, in order.
struct StructureTabGroups {
    int count = 0;
    std::array<std::int8_t, 9> groups{};
};
extern const std::array<StructureTabGroups, kStructurePaletteTabs> StructureTabGroupTable;
// Page 1 lists the group of each edge link: this group and the next.
inline constexpr int kFirstLinkGroup = 7;

// True for the items the area tools work with.
bool AreaToolsEnabled(int category, int subtype);
// The minimap pixel (0-255 each) of a map cell in a view direction: the
// minimap shows the cell at its view cell.
void CellToMinimapPixel(int direction, int x, int y, int& outX, int& outY);

// The grid reference of a cell: a column letter 'A' + x / 32 and a row
// digit '1' + y / 32 (coordinates clamped to the map).
void CellGridReference(int x, int y, char16_t (&out)[3]);

// The area tools' selection asked of the map for this frame: the request
// set in ToolSelection and the map view's rectangle selection switched on,
// its step cancelled. True when the selection was on already: the palette
// then shows its hint over the preview (DrawAreaSelectionHint).
bool TakeAreaSelection();
// The item a palette's preview shows this frame: in the lay, place or
// build mode the tab's selected item (none picked shows group 0's grid), in
// the remove modes the piece the tool points at while `window` is in front,
// else group 0. The palette places the preview's picture control on it
// before it paints, and its painter draws it.
struct PalettePreviewItem {
    int group = 0;
    int item = 0;
    int rotation = 0;
};
[[nodiscard]] PalettePreviewItem PreviewItemShown(int window, bool removeMode, PaletteItemSlot selected);

// The hint over palette `window`'s preview control, when the frame found the
// selection on (CPaletteWindows::areaSelectionHint).
void DrawAreaSelectionHint(int window, int x, int y, int previewControl);

void PrepareStructurePalette(int x, int y);
void DrawStructurePalette(int x, int y, int alpha);
