/*
 * Sets the palettes' selections and tool state back to their start values, and turns a list and
 * entry number into the item that the layout registered for that entry's control.
 */
#include "ui/windows/PaletteWindowsState.h"

#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindows.h"

void ResetPaletteState() {
    TrackPaletteGroup = {};
    StationPaletteList = {};
    ThePaletteWindows().toolLevels = {};
    ToolSelection = {};
    ThePaletteWindows().edgeLinkPage = {};
    PaletteItemLookup = {};
}

namespace {

PaletteEntry EntryOf(int mode, int row, int control) {
    const PaletteItemSlot slot = FindPaletteItem(mode, row, control);
    if (slot.group < 0) return {};
    return PaletteEntry{slot.group, slot.item};
}

} // namespace

PaletteEntry TrackPaletteLists(int group, int entry) {
    // Past the bound the control number would leave this list's entries, so such an entry gives
    // the same default as a control without an item.
    if (entry < 0 || entry >= kTrackPaletteEntries) return {};
    return EntryOf(0, group, kFirstItemControl + entry);
}

PaletteEntry StationPaletteLists(int list, int entry) {
    if (entry < 0 || entry >= kStationPaletteEntries) return {};
    return EntryOf(1, list, kFirstItemControl + entry);
}

PaletteEntry StructurePaletteLists(int list, int entry) {
    if (entry < 0 || entry >= kStructurePaletteEntries) return {};
    return EntryOf(0, list, kSecondItemControl + entry);
}
