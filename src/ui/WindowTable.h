#pragma once
// The window table: one fixed record per in-game window (nothing is
// allocated when a window opens or closes), the default copy that every
// reset reads, the z-order list with the front-dialog values derived from
// it, the windows' control ranges, and keeping windows on the screen.
//
// Ids and z-order values are trusted here: they come from the tables below
// and from BringWindowToFront. A saved block is checked before it reaches
// them.
#include <array>
#include <cstdint>

#include "core/WindowIds.h"

// The z-order's two groups that change; every other position holds its own
// id (0, 1, 140 to 148).
inline constexpr int kPanelGroupFirst = 2;
inline constexpr int kPanelGroupLast = 82;
inline constexpr int kDialogGroupFirst = 83;
inline constexpr int kDialogGroupLast = 139;
// A dialog below this id is one of the main bar's own (game menu to system
// menu): TopMainBarDialog follows them.
inline constexpr int kFirstDialogAfterMainBarMenus = WindowVehicleCatalogue;

// WindowRecord.flags bits.
inline constexpr std::uint32_t kWindowPausesGame = 0x01;
inline constexpr std::uint32_t kWindowModal = 0x02;
inline constexpr std::uint32_t kWindowGrowsOnClose = 0x08;

// One window, 22 consecutive 32-bit fields (the saved block's layout).
struct WindowRecord {
    std::uint32_t flags = 0;     // kWindow* bits
    std::int32_t open = 0;       // 1 open
    std::int32_t page = 0;       // current page of a paged window
    std::int32_t frameStyle = 0; // 0-11: 10 message box, 11 notice
    std::int32_t x = 0;          // client pixels
    std::int32_t y = 0;
    std::int32_t slideX = 0; // added to x while drawing, eased to 0
    std::int32_t slideY = 0;
    std::int32_t alpha = 255; // 0-255
    float scale = 1.0f;       // drawing scale
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t minWidth = 0; // 0: fixed size
    std::int32_t minHeight = 0;
    std::int32_t maxWidth = 0; // not 0: resizable by the user
    std::int32_t maxHeight = 0;
    std::int32_t spare = 0;
    std::int32_t openDelayMs = 0; // opens the window when it runs out
    std::int32_t autoCloseMs = 0; // starts the close fade when it runs out
    std::int32_t closing = 0;     // 1 while the close fade runs
    std::int32_t firstControl = 0;
    std::int32_t lastControl = 0;

    friend bool operator==(const WindowRecord&, const WindowRecord&) = default;
};
static_assert(sizeof(WindowRecord) == 88, "a window record is 22 words");

using WindowRecordTable = std::array<WindowRecord, kWindowCount>;
using WindowOrder = std::array<std::int32_t, kWindowCount>;
inline constexpr std::int32_t kFreePosition = -1;

// The records every reset reads. SetWindowSize is the only operation that
// writes them.
extern WindowRecordTable WindowDefaults;
// The live records.
extern WindowRecordTable WindowTable;
// Drawing order: a window id or kFreePosition per position; within a group
// the used positions are contiguous from its first, the front one last.
extern WindowOrder WindowZOrder;
// The z-order of a fresh layer: 0, 1, free positions, 140 to 148.
extern const WindowOrder InitialZOrder;

// The values the program starts with, before any reset.
const WindowRecordTable& InitialWindowDefaults();
const WindowRecordTable& InitialWindowTable();

// Derived from the z-order by BringWindowToFront.
extern std::int32_t FrontDialog;      // the front dialog, 0 for none
extern std::int32_t ModalFront;       // 1 when the front dialog is modal
extern std::int32_t TopMainBarDialog; // the frontmost of the main bar's dialogs (83-94), 0 for none
extern std::int32_t GuideWindow;      // whose guide markers are shown, 0 for none
// Set by ResetAllWindows: the main bar lays itself out again when drawn.
extern std::int32_t MainBarLayoutRequest;

// The client area, recomputed each frame by the layer.
struct ClientAreaRecord {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t mainBarHeight = 0; // the height of window 1
    std::int32_t left = 0;
};
extern ClientAreaRecord ClientArea;

// The whole window state, for SaveWindowState and RestoreWindowState.
struct WindowStateBackupRecord {
    std::int32_t modalFront = 0;
    std::int32_t frontDialog = 0;
    std::int32_t topMainBarDialog = 0;
    WindowOrder zOrder{};
    WindowRecordTable records{};
};
extern WindowStateBackupRecord WindowStateBackup;

// Accessors of the record fields. Ids outside 0 to 148 read 0 and change
// nothing.
[[nodiscard]] int IsWindowOpen(int id);
void GetWindowSize(int id, int& width, int& height);
void SetWindowSize(int id, int width, int height); // the live and the default record
void GetWindowPosition(int id, int& x, int& y);
void SetWindowPosition(int id, int x, int y);

// Brings the z-order up to date after a change of the window's `open`: the
// window leaves its group and, when open, comes back at the front; then the
// front-dialog values follow. Returns the z-order position where the front
// dialog was found (82 with no dialog open).
int BringWindowToFront(int id);

// The first and last control ids the window owns below 1749 (0 and 0 for
// none; see the control table for the ranges' quirks).
void FindWindowControlRange(int id);
void FindAllWindowControlRanges();
// Clears the drawn mark of the window's control range.
void ClearWindowControlsDrawn(int id);

// Resets: the animation and state subset of one window; everything; the
// layout fields of every window (run at session start).
void ResetWindowRecord(int id);
void ResetWindowAnimationState(); // ResetWindowRecord for every window
void ResetAllWindows();
void ResetWindowLayout();

// The dialog rules of a window's row in the window table: a dialog that may
// lie over the main bar, and one that dims while another dialog is in front
// (false for an id no row covers).
bool MayCoverMainBar(int id);
bool DimsBehindFrontDialog(int id);
// Keeps windows 2 to 145 inside ClientArea.
void ClampWindowToScreen(int id);

void SaveWindowState();
void RestoreWindowState();
// Exchanges each live record with its default, and the live z-order with a
// swap copy that starts as InitialZOrder (InitialZOrder itself never
// changes: a fresh layer and an older saved block start from it).
void SwapWindowState();

// Back to the program-start tables (for tests).
void ResetWindowTablesToInitial();
