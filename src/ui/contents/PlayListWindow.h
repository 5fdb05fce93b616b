#pragma once
// The play list window (window 103): the music play list as numbered slots
// (number, track title, the slot's mark, the play marker on the slot being
// played), as many rows as the window's height gives, faded, veiled and not
// clickable while the play list option is off.
//
// Main thread only, inside the frame's scene.
class CPlaylist;

// A row per 19 pixels of height above 231, from 7 rows; never more rows
// than the window has row controls (25), nor fewer than 7, whatever height
// a saved window block brings.
inline constexpr int kPlaylistBaseHeightPx = 231;
inline constexpr int kPlaylistRowStep = 19;
inline constexpr int kPlaylistFewestRows = 7;
inline constexpr int kPlaylistMostRows = 25;
int PlaylistRowsForHeight(int height);
// The slots shown: the list's count clamped to 30-99, or 30 for an empty
// or missing list.
int PlaylistSlotCount(const CPlaylist* list);
// Each frame the painter stores the rows shown and its layout in the
// family's object (ThePlaylistWindow(), ui/windows/PlaylistWindow.h).

void DrawPlayListWindow(int x, int y, int alpha);
