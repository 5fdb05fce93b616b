#pragma once
// The commands of the capture windows (96 still pictures, 97 movies, 98
// printing), which switch the capture options and start a capture, and the
// play list's skip to the next track, which answers from any window (the
// play list window's own commands are its family's,
// ui/windows/PlaylistWindow.h).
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

// Sets the handlers into the dispatcher's stages (once).
void RegisterCaptureListCommands();

// The handlers, each for its stage.
void PlaylistGlobalCommands(CWindowLayer* layer, int& id);
void CaptureListCommands(CWindowLayer* layer, int& id);
