#pragma once
// The window layer's own values between frames: those that no window family
// owns, because the layer's frame step, the map input, the hit test or the
// dispatcher read and set them as well as windows of more than one family.
// Who has the text entry (the dispatcher, the hit test and the name fields),
// the map-click guard (the opener sets it, the map input reads it), the
// session transition (the frame step runs it for the title and game menus),
// the follow camera and the selected train (the frame step moves the camera;
// the map input, the hit test, the timetable editor and the train windows
// read and set the train), the working level (the map input, the main bar's
// keys and the palettes), the frame's selection guard and marker timer, the
// client rectangle and the viewport of the frame. What a window family owns
// is a member of its class (ui/windows/). The notice hold is the play
// state's (sim/GameClock.h) and the milestone event the accounts' banner
// number (sim/CompanyAccounts.h): the clock and the money goals own them.
// The view rotation copy and the saved view centre are saved with the clock
// and live beside it (sim/GameClock.h).
//
// Main thread, and the loading thread while the main thread only draws the
// loading screen. No locks.
#include "platform/gpu/Gpu.h"
#include "sim/GameClock.h"

#include <array>
#include <cstdint>
#include <string>

// The window whose native text entry is active (0 none), and the window of
// the last entry: the name fields of several families set them, the
// dispatcher and the hit test read them.
extern int32_t TextEntryOwner;
extern int32_t LastTextEntryWindow;
// 1 after a window closed: the map ignores the mouse until both buttons are
// up. The opener sets it for every window; the map input reads it.
extern int32_t SuppressMapClick;
// The title window's transition: requested, for a new game, running. The
// game menu asks for it, the frame step runs it, the title window reads it.
extern int32_t SessionTransitionRequest;
extern int32_t SessionTransitionNewGame;
extern int32_t SessionTransitionActive;
// The camera follows SelectedTrain while FollowTrain is on: the frame step
// moves the camera; the map input, the hit test, the timetable editor, the
// train windows and the train list read and set them.
extern int32_t FollowTrain;
extern int32_t SelectedTrain;
// The follow camera's stored centre; (0, 0) before following begins.
extern int32_t FollowCentreX;
extern int32_t FollowCentreY;
// Set when the train list opens: the map input follows the ground once
// (set by one family, read by the map input).
extern int32_t FollowGroundOnce;
// The level the tools work at: the map input, the main bar's level keys
// and the construction palette (ui/windows/PaletteWindows.h, which owns the
// tools' actions) set it; opening that palette starts it here.
extern int32_t WorkingLevel;
inline constexpr int32_t kPaletteStartWorkingLevel = 2;
// The frame step's own: cleared before the drawing pass; the painters of
// windows that use the map's area selection set it.
extern int32_t SelectionKeepAlive;
// The frame step's own: the frame time gathered towards the property
// markers' 200 ms refresh.
extern int32_t PropertyMarkerTimerMs;
inline constexpr int32_t kPropertyMarkerRefreshMs = 200;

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

// The client area in screen coordinates (the hit test adds its left and
// top): the frame step sets it, the hit test and the lists read it.
struct ScreenRectRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
extern ScreenRectRecord ClientScreenRect;
// The viewport the frame step sets on the device each frame.
extern gpu::Viewport LayerViewport;


// Everything above back to its start values, and every window class's
// state (tests, a new layer).
void ResetWindowLayerState();
