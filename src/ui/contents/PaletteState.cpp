/*
 * Holds the palettes' global state and resets it by assigning freshly value-initialised records,
 * so in-class defaults return.
 */
#include "ui/contents/PaletteState.h"

#include "ui/contents/PaletteItems.h"

BuildPaletteStateRecord BuildPaletteState{};
StructurePaletteStateRecord StructurePaletteState{};
ToolLevelsRecord ToolLevels{};
EdgeLinkQuoteRecord EdgeLinkQuote{};

void ResetPaletteState() {
    BuildPaletteState = {};
    StructurePaletteState = {};
    ToolLevels = {};
    ToolSelection = {};
    EdgeLinkQuote = {};
    PaletteItemLookup = {};
}
