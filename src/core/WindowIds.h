#pragma once
// The window ids, in core so that the floors below the windows name the
// windows they ask about (through core/WindowEvents.h or their own seams)
// without reaching up into the window layer.

// The window ids, each named once: here every id that code outside its own
// family names (the floors below, the layer's tables, other families), and
// the reserved windows whose layout or rules the code still names. Ids 2 to
// 61 are the train windows (train slot = id − 2; the two ends are named,
// the slots between them are reached by offset); the dialog group is 83 to
// 139; 140 to 148 are the fixed top layer. A reserved id has a record and
// sometimes controls, but nothing opens it; the windows served by no line
// of the class table (ui/WindowClassTable.cpp) are the reserved ones. An id
// that neither this file nor a family's header names (the gaps below) still
// has its record in the window table and the saved block: a new window
// takes one and names it in its own family's header, and the family's line
// claims it.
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
    WindowReserved72 = 72,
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
    WindowMessageBox = 102,
    WindowPlaylist = 103,
    WindowReserved104 = 104,
    WindowReserved111 = 111,
    WindowReserved112 = 112,
    WindowReserved113 = 113,
    WindowReserved117 = 117,
    WindowReserved118 = 118,
    WindowLanguage = 122,
    WindowReserved123 = 123,
    WindowHeightLevelList = 124,
    WindowCutAwayList = 125,
    WindowTimetableDropDown = 126,
    WindowPointsDirectionList = 127,
    WindowTrainFormationList = 128,
    WindowTypeFormationList = 129,
    WindowReserved132 = 132,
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

inline constexpr bool IsWindowId(int id) { return id >= 0 && id < kWindowCount; }
