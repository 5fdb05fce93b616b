#pragma once
// The lists of the windows: scrolling and row selection.
//
// PLACEHOLDER(U22) until the list operations are built: the selections exist and
// stay empty; the operations do nothing.
#include <array>
#include <cstdint>

inline constexpr int kTrainListRows = 60;
// The train list's selected rows, one per train slot (1 selected).
struct ListSelectionRecord {
    std::array<uint8_t, kTrainListRows> trainRows{};
};
extern ListSelectionRecord ListSelectionArrays;

// The catalogue list's selection follows the selected vehicle.
void SelectVehicleInCatalogList();
// The play list window's rows: none selected; scrolled to the current track.
void ClearPlaylistSelection();
void ScrollPlaylistToCurrentTrack();
