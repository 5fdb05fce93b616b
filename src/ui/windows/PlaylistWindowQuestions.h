#pragma once
// What other parts of the window layer ask of the play list family, without
// reaching its object.
//
// Main thread only.
#include <cstdint>

// The most slots the window has.
inline constexpr int kPlaylistMaxRows = 99;
// The window's slots (30 to 99) and the rows it shows.
int PlaylistRowCount();
int PlaylistVisibleRows();
// The anchor of the rows' Shift ranges (the play list moves it as it plays
// on), and moving it.
int PlaylistAnchorRow();
void SetPlaylistAnchorRow(int row);
// Whether a slot is selected, and selecting it or not.
bool PlaylistSlotSelected(int slot);
void SetPlaylistSlotSelected(int slot, bool selected);
// The list's playing row as the window last scrolled to it (-1 none).
void SetPlaylistPlayingRow(std::int32_t row);
