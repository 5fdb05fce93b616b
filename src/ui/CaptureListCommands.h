#pragma once
// The commands of the capture windows (96 still pictures, 97 movies, 98
// printing) and of the play list (103). The capture windows switch the
// capture options and start a capture; the play list switches tracks on and
// off (a selected row carries the whole selection with it), selects rows,
// stops the music and skips to the next track from any window.
class CWindowLayer;

// The capture windows' controls.
inline constexpr int kStillCaptureClose = 1278;
inline constexpr int kStillCaptureMainBar = 1280;
inline constexpr int kStillCaptureTake = 1282;
inline constexpr int kMovieCaptureClose = 1286;
inline constexpr int kMovieCaptureFirstOption = 1288; // 1288 to 1292
inline constexpr int kMovieCaptureStart = 1294;
inline constexpr int kPrintClose = 1298;
inline constexpr int kPrintFirstOption = 1300; // 1300, 1301
inline constexpr int kPrintStart = 1303;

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
