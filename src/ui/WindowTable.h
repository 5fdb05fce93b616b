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

// Every window id, named once. Ids 2 to 61 are the train windows (train
// slot = id − 2; the two ends are named, the slots between them are
// reached by offset); the dialog group is 83 to 139; 140 to 148 are the
// fixed top layer. A reserved id has a record and sometimes controls, but
// nothing opens it.
enum WindowId : int {
    WindowScreen = 0,
    WindowMainBar = 1,
    WindowFirstTrain = 2,
    WindowLastTrain = 61,
    WindowChartA = 62,
    WindowChartB = 63,
    WindowMinimap = 64,
    WindowMap = 65,
    WindowZoom = 66,
    WindowCalendar = 67,
    WindowViewDirection = 68,
    WindowStationInfo = 69,
    WindowReserved70 = 70,
    WindowReserved71 = 71,
    WindowReserved72 = 72,
    WindowReserved73 = 73,
    WindowReserved74 = 74,
    WindowReserved75 = 75,
    WindowReserved76 = 76,
    WindowReserved77 = 77,
    WindowReserved78 = 78,
    WindowPerformance = 79,
    WindowInspectTool = 80,
    WindowPointsTool = 81,
    WindowStationTool = 82,
    WindowGameMenu = 83,
    WindowReserved84 = 84,
    WindowReserved85 = 85,
    WindowReserved86 = 86,
    WindowTimetableTemplate = 87,
    WindowCompany = 88,
    WindowTrainList = 89,
    WindowBuildPalette = 90,
    WindowStructurePalette = 91,
    WindowFinance = 92,
    WindowOptions = 93,
    WindowSystemMenu = 94,
    WindowVehicleCatalogue = 95,
    WindowStillCapture = 96,
    WindowMovieCapture = 97,
    WindowPrint = 98,
    WindowFileList = 99,
    WindowShortcutEditor = 100,
    WindowReserved101 = 101,
    WindowMessageBox = 102,
    WindowPlaylist = 103,
    WindowReserved104 = 104,
    WindowReserved105 = 105,
    WindowReserved106 = 106,
    WindowReserved107 = 107,
    WindowReserved108 = 108,
    WindowReserved109 = 109,
    WindowReserved110 = 110,
    WindowReserved111 = 111,
    WindowReserved112 = 112,
    WindowReserved113 = 113,
    WindowReserved114 = 114,
    WindowReserved115 = 115,
    WindowReserved116 = 116,
    WindowReserved117 = 117,
    WindowReserved118 = 118,
    WindowReserved119 = 119,
    WindowReserved120 = 120,
    WindowReserved121 = 121,
    WindowLanguage = 122,
    WindowReserved123 = 123,
    WindowHeightLevelList = 124,
    WindowCutAwayList = 125,
    WindowTimetableDropDown = 126,
    WindowPointsDirectionList = 127,
    WindowTrainFormationList = 128,
    WindowTypeFormationList = 129,
    WindowReserved130 = 130,
    WindowReserved131 = 131,
    WindowReserved132 = 132,
    WindowReserved133 = 133,
    WindowReserved134 = 134,
    WindowReserved135 = 135,
    WindowReserved136 = 136,
    WindowReserved137 = 137,
    WindowShareQuantityList = 138,
    WindowLoanAmountList = 139,
    WindowGuide = 140,
    WindowMessage = 141,
    WindowNotice = 142,
    WindowReserved143 = 143,
    WindowCashBanner = 144,
    WindowLabelPanel = 145,
    WindowReserved146 = 146,
    WindowFinalBanner = 147,
    WindowTitle = 148,
};

inline constexpr int kWindowCount = 149;
// The z-order's two groups that change; every other position holds its own
// id (0, 1, 140 to 148).
inline constexpr int kPanelGroupFirst = 2;
inline constexpr int kPanelGroupLast = 82;
inline constexpr int kDialogGroupFirst = 83;
inline constexpr int kDialogGroupLast = 139;
// A dialog below this id is one of the main bar's own (game menu to system
// menu): TopDialogBelow95 follows them.
inline constexpr int kFirstDialogAfterMainBarMenus = 95;

inline constexpr bool IsWindowId(int id) { return id >= 0 && id < kWindowCount; }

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
extern std::int32_t TopDialogBelow95; // the frontmost dialog 83-94, 0 for none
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
    std::int32_t topDialogBelow95 = 0;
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
