#pragma once
// The structure palette (window 91): page 0 the structures that are not
// track in six tabs (build or remove, preview, cost box, the area-tool
// buttons); page 1 the two links at the map edge on the minimap. While it
// paints it writes the chosen item into ToolSelection and each link's
// can-build flag; its prices never book anything.
//
// Main thread only, inside the frame's scene.
#include "ui/contents/PaletteState.h"

#include <array>
#include <cstdint>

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

void DrawStructurePalette(int x, int y, int alpha);
