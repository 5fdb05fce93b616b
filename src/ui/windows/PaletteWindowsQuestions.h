#pragma once
// What the rest of the window layer asks of the palette family (the
// construction palette 90 and the structure palette 91): the tools'
// actions the map input chooses its tool by, and the heights of the lists
// their thumbs scroll over. The family's state itself stays in its class.
//
// Main thread only.
#include <cstdint>

// The tools' actions: 0 lay (or place, or build), 1 remove (or demolish).
[[nodiscard]] std::int32_t PaletteTrackAction();
[[nodiscard]] std::int32_t PaletteStationAction();
[[nodiscard]] std::int32_t PaletteStructureMode();
// The height of the construction palette's list 0 or 1, and of the
// structure palette's list.
[[nodiscard]] std::int32_t PaletteBuildListHeight(int list);
[[nodiscard]] std::int32_t PaletteStructureListHeight();

// The track tool started afresh at the working level (which it may move).
void RestartTrackTool();

// The state the saved-window block keeps: a copy of it, and a copy the block
// has checked put back.
struct PaletteStoredState;
[[nodiscard]] PaletteStoredState SavedPaletteState();
void RestoreSavedPaletteState(const PaletteStoredState& state);
