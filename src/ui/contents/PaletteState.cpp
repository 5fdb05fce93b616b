#include "ui/contents/PaletteState.h"

#include "ui/contents/PaletteItems.h"

BuildPaletteStateRecord BuildPaletteState{};
StructurePaletteStateRecord StructurePaletteState{};
ToolLevelsRecord ToolLevels{};
ToolSelectionRecord ToolSelection{};
EdgeLinkQuoteRecord EdgeLinkQuote{};

void ResetPaletteState() {
    BuildPaletteState = {};
    StructurePaletteState = {};
    ToolLevels = {};
    ToolSelection = {};
    EdgeLinkQuote = {};
    PaletteItemLookup = {};
}
