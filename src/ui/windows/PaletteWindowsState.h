#pragma once
// What the construction palettes (windows 90 and 91) keep between frames
// beside their family's state (ui/windows/PaletteWindows.h: the tools'
// actions, the structure list and its selected entries) and the layer's
// WorkingLevel: the tool's levels and per-subtype size and variant values,
// and the edge-link page. ToolSelection, the item the
// palettes offer to the input on the map, and the track and station
// selections are the map input's. The lists' entries are PaletteItemLookup
// (the layout fills them by page and list).
//
// Main thread only.
#include "ui/MapInput.h"

#include <array>
#include <cstdint>

// The construction palette's pages: 0 track, 1 stations and facilities.
inline constexpr int kBuildPalettePages = 2;
inline constexpr int kBuildPaletteTabs = kStationPaletteLists;

// The structure palette's page 0: the list shown (0 to 5) with the selected
// entry of each list (the palette family's record). The lists' entries are
// the palettes' item lookup, laid out by the painter
// (StructurePaletteLists). The track group and the station list with their
// selected entries are the map input's (TrackPaletteGroup,
// StationPaletteList); the lists' scroll is their thumb's (ui/ListRows.h).
inline constexpr int kStructurePaletteTabs = 6;
inline constexpr int kStructurePaletteEntries = 50;
struct StructurePaletteListRecord {
    std::int32_t list = 0;
    std::array<std::int32_t, kStructurePaletteTabs> selectedEntry{};
    friend bool operator==(const StructurePaletteListRecord&, const StructurePaletteListRecord&) = default;
};
[[nodiscard]] PaletteEntry StructurePaletteLists(int list, int entry);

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

// ToolSelection, the item to build and the object picked under the
// cursor, is the map input's (ui/MapInput.h).

// The edge-link page of the structure palette: the kind shown
// (EdgeLinkKind) and, per kind, the position chosen on the page (a column
// at x while the side is 0, a row at y otherwise, two cells wide) with the
// painter's two flags: purchase possible and quote valid. The quote of each
// kind is the world's record (world/MapEdgeLinks.h: ReadEdgeLinkQuote).
inline constexpr int kEdgeLinks = 2;
inline constexpr int kEdgeLinkAmounts = 5;
struct EdgeLinkPageLink {
    std::int32_t x = 0;           // position A
    std::int32_t y = 0;           // position B
    std::int32_t orientation = 0; // the side: 0 uses x, 1 uses y
    std::int32_t canBuild = 0;    // purchase possible
    std::int32_t quoteValid = 0;
    // The row or column the link runs along.
    std::int32_t Position() const { return orientation == 0 ? x : y; }
};
struct EdgeLinkPageRecord {
    std::int32_t kind = 0; // EdgeLinkKind
    std::array<EdgeLinkPageLink, kEdgeLinks> links{};
};
// The tool's levels and the edge-link page are the palette family's
// (ThePaletteWindows(), ui/windows/PaletteWindows.h).

// The map input's palette selections, the item lookup and the family's
// tool levels and edge-link page back to their start values.
void ResetPaletteState();
