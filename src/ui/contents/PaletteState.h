#pragma once
// What the construction palettes (windows 90 and 91) keep between frames
// beside the tool actions of the window layer (TrackToolAction,
// StationToolAction, StructureToolMode, WorkingLevel): the tab of each
// page, the selected item and list scroll of each tab, the tool's levels
// and per-subtype size and variant values, and ToolSelection, the item the
// palettes offer to the input on the map. The item tables of each tab are
// PaletteItemLookup (the layout fills them by page and tab).
//
// Main thread only.
#include "ui/MapInput.h"

#include <array>
#include <cstdint>

// The construction palette's pages: 0 track, 1 structures along it.
inline constexpr int kBuildPalettePages = 2;
inline constexpr int kBuildPaletteTabs = 2;
inline constexpr int kStructurePaletteTabs = 6;

struct PaletteTabState {
    std::int32_t selected = 0; // the item (the index of its control in the range)
    std::int32_t scroll = 0;   // the list's first visible row
};

struct BuildPaletteStateRecord {
    std::array<std::int32_t, kBuildPalettePages> tab{};
    std::array<std::array<PaletteTabState, kBuildPaletteTabs>, kBuildPalettePages> tabs{};
};
extern BuildPaletteStateRecord BuildPaletteState;

struct StructurePaletteStateRecord {
    std::int32_t tab = 0;
    std::array<PaletteTabState, kStructurePaletteTabs> tabs{};
};
extern StructurePaletteStateRecord StructurePaletteState;

// The tool's levels: the base level and, beside WorkingLevel (the current
// level), per subtype a size value and a variant value.
inline constexpr std::int32_t kToolBaseLevel = 2;
inline constexpr std::int32_t kToolSizeDefault = 1;
inline constexpr std::int32_t kToolVariantDefault = 5;
inline constexpr int kToolSubtypes = 32;
struct ToolLevelsRecord {
    std::int32_t baseLevel = kToolBaseLevel;
    std::array<std::int32_t, kToolSubtypes> size{};
    std::array<std::int32_t, kToolSubtypes> variant{};
    ToolLevelsRecord() {
        size.fill(kToolSizeDefault);
        variant.fill(kToolVariantDefault);
    }
};
extern ToolLevelsRecord ToolLevels;

// ToolSelection, the item to build and the object picked under the
// cursor, is the map input's (ui/MapInput.h).

// The edge-link editor of the structure palette's page 1: the selected
// link and the two link records (a column at x when the orientation is 0,
// a row at y otherwise, two cells wide). The painter writes the can-build
// flag; the amounts are the link's quote.
inline constexpr int kEdgeLinks = 2;
inline constexpr int kEdgeLinkAmounts = 5;
inline constexpr std::int32_t kEdgeLinkDated = 2;
struct EdgeLinkEditRecord {
    std::uint8_t used = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t orientation = 0;
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t mode = 0;
    std::int32_t count = 0;
    std::array<std::int64_t, kEdgeLinkAmounts> amounts{};
    std::int32_t canBuild = 0;
    // The row or column the link runs along.
    std::int32_t Position() const { return orientation == 0 ? x : y; }
};
struct EdgeLinkQuoteRecord {
    std::int32_t selected = 0;
    std::array<EdgeLinkEditRecord, kEdgeLinks> links{};
};
extern EdgeLinkQuoteRecord EdgeLinkQuote;

// Everything above back to its start values.
void ResetPaletteState();
