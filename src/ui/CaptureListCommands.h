#pragma once
// The commands of the play list (103): it switches tracks on and off (a
// selected row carries the whole selection with it), selects rows, stops
// the music and skips to the next track from any window.
class CWindowLayer;

// The play list's controls.
inline constexpr int kPlaylistFirstControl = 1433;
inline constexpr int kPlaylistClose = 1436;
inline constexpr int kPlaylistFirstFlag = 1442; // + visible row
inline constexpr int kPlaylistFirstRow = 1467;  // + visible row
inline constexpr int kPlaylistVisibleRowCount = 25;
inline constexpr int kPlaylistSkip = 1492; // a right click goes back
inline constexpr int kPlaylistStop = 1494;
inline constexpr int kPlaylistRepeat = 1496;
inline constexpr int kPlaylistOn = 1498;
inline constexpr int kPlaylistLastControl = 1499;

// The play flag of list row r flipped; when r is selected, every selected
// row takes r's new flag and r stays selected alone.
void TogglePlaylistFlag(int row);
// The skip command: on to the next track (back for `back`) while the anchor
// row plays and the list may play, else the anchor row played; the list
// started when it was not playing.
void SkipPlaylistTrack(bool back);

// Sets the handlers into the dispatcher's stages (once).
void RegisterCaptureListCommands();

// The handlers, each for its stage.
void PlaylistGlobalCommands(CWindowLayer* layer, int& id);
void CaptureListCommands(CWindowLayer* layer, int& id);
void CaptureListWheelCommands(CWindowLayer* layer, int& id);
