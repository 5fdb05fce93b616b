#pragma once
// The initial values of the control table: which ids each window owns and
// how its controls are laid out, from a few building blocks (the dialog and
// panel skeletons, scroll bars, check boxes, buttons, list rows, pop-up
// menus) and the rows that the rest of the game names by id. The table is
// built at compile time; the ids are design data and keep their numbers.
#include "ui/ControlTable.h"

#include <span>

// The compiled-in initial table.
const UiControlArray& InitialControlTable();
// The same table built at run time (the benchmark measures the build).
UiControlArray BuildInitialControlTable();

// Controls the rest of the game names by id.
inline constexpr int kControlScreenBody = 0;          // placed off the screen each frame
inline constexpr int kControlScreenSurface = 1;       // window 0's full-client area
inline constexpr int kControlMapSurface = 3;          // the main bar's full-client area
inline constexpr int kControlFirstTrainTag = 4;       // + train slot
inline constexpr int kControlSpeedSlider = 179;       // its x is the game-speed setting
inline constexpr int kControlFirstTrainWindow = 195;  // + train slot
inline constexpr int kTrainWindowControlOffset = 193; // train window id + this
inline constexpr int kControlMapWindowZoom = 278;     // its y is the map window's zoom
inline constexpr int kControlZoomSlider = 300;        // its y is the zoom step
inline constexpr int kControlFirstTrainEntry = 767;   // the train list's entries, + slot
inline constexpr int kControlFirstOptionRow = 1118;   // the options window's check boxes, + row
inline constexpr int kOptionRowCount = 100;
inline constexpr int kControlFirstGuideMarker = 1638; // + marker
inline constexpr int kGuideMarkerCount = 96;
inline constexpr int kControlCashBannerFrame = 1746;
inline constexpr int kControlFinalBannerFrame = 1747;
inline constexpr int kControlTitleFrame = 1748;

// The settings two controls hold in a position field at the start (the
// speed control shows the clock's setting, kStartSpeedSetting at the start).
inline constexpr int kStartZoomStep = 28;
inline constexpr int kStartMapWindowZoom = 15;

// The thumbs of the thirteen scroll bars: each is the last of four ids
// (track, up arrow, down arrow, thumb).
inline constexpr std::array<int, 13> kScrollThumbs = {
    552, 585, 766, 951, 985, 1059, 1085, 1094, 1117, 1270, 1311, 1331, 1441};
