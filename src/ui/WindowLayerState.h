#pragma once
// The window layer's own values between frames: who has the text entry, the
// map-click guard, the session transition requests, the follow camera, the
// selections of the menus that opening and closing reset, the working level,
// the play list window's rows, the client rectangle and viewport of the frame.
// The notice hold is the play state's (sim/GameClock.h) and the milestone
// event the accounts' banner number (sim/CompanyAccounts.h): the clock and
// the money goals own them. The view rotation copy and the saved view centre
// are saved with the clock and live beside it (sim/GameClock.h).
//
// Main thread, and the loading thread while the main thread only draws the
// loading screen. No locks.
#include "platform/gpu/Gpu.h"
#include "sim/GameClock.h"

#include <array>
#include <cstdint>
#include <string>

// The window whose native text entry is active (0 none), and the window of
// the last entry.
extern int32_t TextEntryOwner;
extern int32_t LastTextEntryWindow;
// 1 after a window closed: the map ignores the mouse until both buttons are up.
extern int32_t SuppressMapClick;
// The title window's transition: requested, for a new game, running.
extern int32_t SessionTransitionRequest;
extern int32_t SessionTransitionNewGame;
extern int32_t SessionTransitionActive;
// The camera follows SelectedTrain while FollowTrain is on.
extern int32_t FollowTrain;
extern int32_t SelectedTrain;
// The follow camera's stored centre; (0, 0) before following begins.
extern int32_t FollowCentreX;
extern int32_t FollowCentreY;
// Set when the train list opens: the map input follows the ground once.
extern int32_t FollowGroundOnce;
// The level the tools work at: the map input, the main bar's level keys
// and the construction palette (ui/windows/PaletteWindows.h, which owns the
// tools' actions) set it; opening that palette starts it here.
extern int32_t WorkingLevel;
inline constexpr int32_t kPaletteStartWorkingLevel = 2;
// Cleared before the drawing pass; the painters of windows that use the
// map's area selection set it.
extern int32_t SelectionKeepAlive;
// The frame time gathered towards the property markers' 200 ms refresh.
extern int32_t PropertyMarkerTimerMs;
inline constexpr int32_t kPropertyMarkerRefreshMs = 200;

// The colour of the options window's rows (RGB, alpha 0), which the
// painter reads; applying the options sets it.
inline constexpr uint32_t kOptionRowTextColour = 0x00101820;
extern uint32_t OptionRowTextColour;
// Option 25's value + 1 when the game was saved (0: none); session start
// sets the option back from it.
extern int32_t SavedTimetableOption;

// The cells the map tool windows show: 80 the inspected cell (the side
// panels' family's, ui/windows/SidePanelWindows.h), 81 the points piece, 82
// the station (the station family's, ui/windows/StationWindow.h). Each
// starts with the cell's x, y and level; the values after them belong to
// the windows' contents and travel with the saved window block as they are.
template<int N>
struct ShownCellRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t level = 0;
    std::array<int32_t, N - 3> values{};
    static constexpr int kValueCount = N;
    friend bool operator==(const ShownCellRecord&, const ShownCellRecord&) = default;
};
// The inspected cell: x, y, level, category, subtype, turned direction, the
// repeat count, then the previous click's x, y, level and repeat count.
using InspectPickRecord = ShownCellRecord<11>;

// The client area in screen coordinates (the hit test adds its left and top).
struct ScreenRectRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
extern ScreenRectRecord ClientScreenRect;
// The viewport the layer sets on the device each frame.
extern gpu::Viewport LayerViewport;

// The play list window (103): rows, visible rows, the current row and the
// selected rows.
inline constexpr int kPlaylistMinRows = 30;
inline constexpr int kPlaylistMaxRows = 99;
struct PlaylistWindowRecord {
    int32_t rowCount = kPlaylistMinRows;
    int32_t visibleRows = 0;
    int32_t currentRow = 0;
    int32_t scrollRow = 0;
    std::array<uint8_t, kPlaylistMaxRows> selected{};
};
extern PlaylistWindowRecord PlaylistWindow;

// What the title window (148) starts: the new-game list's selected entry
// (−1 none) and the saved game to load (emptied once loaded).
extern int32_t ChosenNewGameEntry;
extern std::string SavedGameToLoad;
// Written when the capture and file windows open; a failed load clears it.
extern int32_t DialogModeValue;

// Everything above back to its start values, and every window class's
// state (tests, a new layer).
void ResetWindowLayerState();
