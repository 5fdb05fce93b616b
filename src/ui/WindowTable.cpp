#include "ui/WindowTable.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/GameInfo.h"
#include "core/MoneyMath.h"
#include "ui/ControlHits.h"
#include "ui/ControlTable.h"

namespace {

// Positions beyond the client area (pulled to the edges by
// ClampWindowToScreen on the first frame the window is drawn).
constexpr int kOffRight = 1920;
constexpr int kOffBottom = 1200;

struct WindowSpec {
    int first, last;
    std::uint32_t flags;
    int frameStyle, width, height;
    // A dialog that may reach over the main bar (it is kept inside the
    // client area, but not below the bar), and one that dims while another
    // dialog is in front.
    bool coversMainBar = false;
    bool dimsBehind = false;
};

// Roles and defaults: flags, frame style and size by id range, and the
// dialog rules.
constexpr WindowSpec kWindowSpecs[] = {
    {1, 1, 0, 0, 1920, 0},             // main bar
    {2, 61, 0, 0, 208, 34},            // train windows
    {62, 63, 0, 0, 208, 67},           // chart panels
    {64, 65, 0, 0, 258, 275},          // minimap, map window
    {66, 67, 0, 0, 111, 124},          // zoom panel, calendar
    {68, 68, 0, 0, 45, 45},            // view direction
    {69, 69, 0x01, 0, 523, 607, true}, // reserved from here to 78
    {70, 70, 0x01, 0, 523, 507, true}, {71, 71, 0x01, 0, 256, 256}, {72, 72, 0x01, 0, 256, 256, true},
    {73, 73, 0x01, 0, 256, 256}, {74, 78, 0, 0, 512, 125}, {81, 81, 0x01, 0, 0, 0}, // points tool
    {82, 82, 0x01, 0, 0, 246},                                                      // station tool
    {83, 83, 0x01, 1, 223, 224, true, true},                                        // game menu
    {84, 84, 0x01, 1, 441, 396, true, true},                                        // reserved
    {85, 85, 0x01, 1, 507, 314, true, true}, {86, 86, 0x01, 1, 279, 694, true, true},
    {87, 87, 0x01, 9, 277, 404, true, true}, {88, 88, 0x01, 2, 800, 365, true, true}, // company
    {89, 89, 0x01, 3, 277, 404, true, true},                                          // train list
    {90, 90, 0x01, 4, 464, 415, true, true},                                          // construction palette
    {91, 91, 0x01, 5, 495, 479, true, true},                                          // structure palette
    {92, 92, 0x01, 6, 755, 317, true, true},                                          // finance
    {93, 93, 0x01, 7, 564, 355, true, true},                                          // options
    {94, 94, 0x01, 8, 223, 258, true, true},                                          // system menu
    {95, 95, 0x01, 3, 560, 404, true, true},                                          // vehicle catalogue
    {96, 96, 0x02, 1, 278, 290},                                                      // still capture
    {97, 97, 0x02, 1, 278, 370},                                                      // movie capture
    {98, 98, 0x02, 1, 278, 310},                                                      // print
    {99, 99, 0x02, 1, 490, 462},                                                      // new-game file list
    {100, 100, 0x02, 8, 460, 345},                                                    // shortcut editor
    {101, 101, 0x02, 1, 490, 481},                                                    // reserved
    {102, 102, 0x02, 10, 452, 175},                                                   // message box
    {103, 103, 0, 8, 360, 231, true, true},                                           // playlist
    {104, 107, 0x02, 1, 0, 0, false, true},                                           // reserved from here to 121
    {108, 110, 0x08, 0, 0, 0}, {111, 113, 0x02, 1, 0, 0}, {114, 114, 0x02, 0, 112, 103}, {115, 115, 0x02, 0, 80, 103},
    {116, 116, 0x02, 0, 40, 103}, {117, 118, 0x02, 9, 442, 169}, {119, 121, 0x01, 0, 256, 256},
    {122, 122, 0x01, 8, 256, 256},                          // language
    {123, 123, 0x02, 0, 64, 57},                            // reserved
    {124, 124, 0x02, 0, 40, 219},                           // level pop-ups
    {125, 125, 0x02, 0, 66, 57}, {126, 127, 0x02, 0, 0, 0}, // timetable value and route pop-ups
    {128, 129, 0x02, 0, 40, 103},                           // car-count pop-ups
    {130, 130, 0x02, 0, 40, 103},                           // reserved
    {131, 131, 0x02, 1, 471, 432}, {132, 137, 0x02, 0, 40, 103}, {138, 138, 0x02, 0, 76, 203}, // share-count pop-up
    {139, 139, 0x02, 0, 108, 203},                                                             // loan-amount pop-up
    {141, 141, 0, 10, 452, 175},                                                               // message window
    {142, 142, 0, 11, 452, 175},                                                               // notice window
    {143, 143, 0x08, 0, 256, 256},                                                             // reserved
    {144, 144, 0x16, 0, 1107, 284},                                                            // cash-milestone banner
    {145, 145, 0x08, 0, 553, 131},                                                             // label panel
    {146, 146, 0x08, 0, 1107, 284},                                                            // reserved
    {147, 148, 0x16, 0, 1107, 284}, // final banner, title window
};

struct WindowPlace {
    int id, x, y;
};
constexpr WindowPlace kWindowPlaces[] = {{62, 0, kOffBottom}, {63, 0, kOffBottom}, {64, -258, 105}, {65, -258, 380},
    {66, kOffRight, 48}, {67, kOffRight, 172}, {68, 5, 52}, {74, kOffRight, kOffBottom}, {75, kOffRight, kOffBottom},
    {76, kOffRight, kOffBottom}, {77, kOffRight, kOffBottom}, {78, kOffRight, kOffBottom}, {79, kOffRight, kOffBottom},
    {80, kOffRight, kOffBottom}, {81, kOffRight, kOffBottom}, {82, kOffRight, kOffBottom}, {86, -267, 48}, {87, 0, 48},
    {102, kOffRight, kOffBottom}, {117, kOffRight, kOffBottom}, {118, kOffRight, kOffBottom},
    {141, kOffRight, kOffBottom}, {142, 0, kOffBottom}};

struct WindowLimits {
    int id, minWidth, minHeight, maxWidth, maxHeight;
};
constexpr WindowLimits kResizable[] = {{65, 258, 200, 516, 554}, {95, 530, 404, 650, 404}, {96, 0, 0, 406, 386},
    {97, 0, 0, 406, 466}, {98, 0, 0, 406, 406}, {103, 300, 231, 560, 573}};

// The label panel and its reserved twin grow from a tenth.
constexpr int kGrowFromAlpha = 10;
constexpr float kGrowFromScale = 0.1f;
constexpr int kNoticeDisplayMs = 7'000;

constexpr WindowRecordTable BuildDefaults() {
    WindowRecordTable t{};
    for (const WindowSpec& s : kWindowSpecs)
        for (int id = s.first; id <= s.last; ++id) {
            WindowRecord& r = t[std::size_t(id)];
            r.flags = s.flags;
            r.frameStyle = s.frameStyle;
            r.width = s.width;
            r.height = s.height;
        }
    for (const WindowPlace& p : kWindowPlaces) {
        t[std::size_t(p.id)].x = p.x;
        t[std::size_t(p.id)].y = p.y;
    }
    for (const WindowLimits& m : kResizable) {
        WindowRecord& r = t[std::size_t(m.id)];
        r.minWidth = m.minWidth;
        r.minHeight = m.minHeight;
        r.maxWidth = m.maxWidth;
        r.maxHeight = m.maxHeight;
    }
    t[WindowScreen].open = 1;
    t[WindowScreen].alpha = 0;           // fades in
    t[WindowMainBar].slideX = kOffRight; // slides in from the right
    t[WindowMainBar].alpha = 0;
    t[WindowNotice].autoCloseMs = kNoticeDisplayMs;
    for (int id : {int(WindowLabelPanel), 146}) {
        t[std::size_t(id)].alpha = kGrowFromAlpha;
        t[std::size_t(id)].scale = kGrowFromScale;
    }
    return t;
}

// The live table at program start differs from the defaults in a few
// records; the layer's start resets the animation subset at once, so only
// the frame styles and sizes last until the first session start.
constexpr WindowRecordTable BuildLiveTable() {
    WindowRecordTable t = BuildDefaults();
    t[WindowScreen].alpha = 255;
    t[WindowMainBar].slideX = 0;
    t[WindowMainBar].alpha = 255;
    t[WindowCalendar].width = 0;
    t[WindowCalendar].height = 0;
    t[WindowStationTool].height = 0;
    t[87].frameStyle = 1;
    for (int id : {117, 118}) {
        t[std::size_t(id)].frameStyle = 10;
        t[std::size_t(id)].width = 452;
        t[std::size_t(id)].height = 175;
    }
    t[WindowMessage].flags = kWindowPausesGame;
    t[WindowNotice].autoCloseMs = 0;
    for (int id : {int(WindowLabelPanel), 146}) {
        t[std::size_t(id)].alpha = 255;
        t[std::size_t(id)].scale = 1.0f;
    }
    return t;
}

constexpr WindowOrder BuildInitialZOrder() {
    WindowOrder z{};
    z.fill(kFreePosition);
    z[0] = WindowScreen;
    z[1] = WindowMainBar;
    for (int p = kDialogGroupLast + 1; p < kWindowCount; ++p) z[std::size_t(p)] = p;
    return z;
}

constexpr WindowRecordTable kInitialDefaults = BuildDefaults();
constexpr WindowRecordTable kInitialLiveTable = BuildLiveTable();

std::int32_t Narrow(std::int64_t v) { return money::ClampToInt32(v); }

// The swap copy of SwapWindowState.
WindowOrder SwapZOrder = BuildInitialZOrder();

} // namespace

WindowRecordTable WindowDefaults = kInitialDefaults;
WindowRecordTable WindowTable = kInitialLiveTable;
const WindowOrder InitialZOrder = BuildInitialZOrder();
WindowOrder WindowZOrder = BuildInitialZOrder();
std::int32_t FrontDialog = 0;
std::int32_t ModalFront = 0;
std::int32_t TopMainBarDialog = 0;
std::int32_t GuideWindow = 0;
std::int32_t MainBarLayoutRequest = 0;
ClientAreaRecord ClientArea;
WindowStateBackupRecord WindowStateBackup;

const WindowRecordTable& InitialWindowDefaults() { return kInitialDefaults; }
const WindowRecordTable& InitialWindowTable() { return kInitialLiveTable; }

int IsWindowOpen(int id) { return IsWindowId(id) ? WindowTable[std::size_t(id)].open : 0; }

void GetWindowSize(int id, int& width, int& height) {
    if (!IsWindowId(id)) {
        width = height = 0;
        return;
    }
    width = WindowTable[std::size_t(id)].width;
    height = WindowTable[std::size_t(id)].height;
}

void SetWindowSize(int id, int width, int height) {
    if (!IsWindowId(id)) return;
    for (WindowRecordTable* t : {&WindowTable, &WindowDefaults}) {
        (*t)[std::size_t(id)].width = width;
        (*t)[std::size_t(id)].height = height;
    }
}

void GetWindowPosition(int id, int& x, int& y) {
    if (!IsWindowId(id)) {
        x = y = 0;
        return;
    }
    x = WindowTable[std::size_t(id)].x;
    y = WindowTable[std::size_t(id)].y;
}

void SetWindowPosition(int id, int x, int y) {
    if (!IsWindowId(id)) return;
    WindowTable[std::size_t(id)].x = x;
    WindowTable[std::size_t(id)].y = y;
}

int BringWindowToFront(int id) {
    int first = 0, last = -1;
    if (id >= kPanelGroupFirst && id <= kPanelGroupLast) {
        first = kPanelGroupFirst;
        last = kPanelGroupLast;
    } else if (id >= kDialogGroupFirst && id <= kDialogGroupLast) {
        first = kDialogGroupFirst;
        last = kDialogGroupLast;
    }
    if (last >= first) {
        // One pass closes the one gap that taking the window out leaves.
        for (int p = first; p <= last; ++p) {
            std::int32_t& entry = WindowZOrder[std::size_t(p)];
            if (entry == id) entry = kFreePosition;
            if (entry == kFreePosition && p != last) {
                entry = WindowZOrder[std::size_t(p + 1)];
                WindowZOrder[std::size_t(p + 1)] = kFreePosition;
            }
        }
        if (WindowTable[std::size_t(id)].open == 1)
            for (int p = first; p <= last; ++p)
                if (WindowZOrder[std::size_t(p)] == kFreePosition) {
                    WindowZOrder[std::size_t(p)] = id;
                    break;
                }
        if (first == kDialogGroupFirst) {
            TopMainBarDialog = 0;
            for (int p = last; p >= first; --p) {
                const std::int32_t w = WindowZOrder[std::size_t(p)];
                if (w != kFreePosition && w < kFirstDialogAfterMainBarMenus) {
                    TopMainBarDialog = w;
                    break;
                }
            }
        }
    }
    int p = kDialogGroupLast;
    while (p >= kDialogGroupFirst && WindowZOrder[std::size_t(p)] == kFreePosition) --p;
    FrontDialog = p >= kDialogGroupFirst ? WindowZOrder[std::size_t(p)] : 0;
    ModalFront = (WindowTable[std::size_t(FrontDialog)].flags & kWindowModal) != 0 ? 1 : 0;
    return p;
}

void FindWindowControlRange(int id) {
    if (!IsWindowId(id)) return;
    WindowRecord& r = WindowTable[std::size_t(id)];
    r.firstControl = 0;
    r.lastControl = 0;
    // The first scan stops short of the last ranged id: a window that owns
    // only that one (the title window) keeps first 0.
    for (int c = 0; c < kLastRangedControl; ++c)
        if (UiControlTable[std::size_t(c)].owner == id) {
            r.firstControl = c;
            break;
        }
    for (int c = kLastRangedControl; c >= 0; --c)
        if (UiControlTable[std::size_t(c)].owner == id) {
            r.lastControl = c;
            break;
        }
}

// The same ranges as FindWindowControlRange gives each window, in one pass
// over the controls rather than two per window.
void FindAllWindowControlRanges() {
    std::array<bool, kWindowCount> hasFirst{};
    for (WindowRecord& r : WindowTable) {
        r.firstControl = 0;
        r.lastControl = 0;
    }
    for (int c = 0; c <= kLastRangedControl; ++c) {
        const int id = UiControlTable[std::size_t(c)].owner;
        if (!IsWindowId(id)) continue;
        WindowRecord& r = WindowTable[std::size_t(id)];
        if (c < kLastRangedControl && !hasFirst[std::size_t(id)]) {
            r.firstControl = c;
            hasFirst[std::size_t(id)] = true;
        }
        r.lastControl = c;
    }
}

void ClearWindowControlsDrawn(int id) {
    if (!IsWindowId(id)) return;
    const WindowRecord& r = WindowTable[std::size_t(id)];
    RecordControlsNotDrawn(r.firstControl, r.lastControl);
}

void ResetWindowRecord(int id) {
    if (!IsWindowId(id)) return;
    WindowRecord& r = WindowTable[std::size_t(id)];
    const WindowRecord& d = WindowDefaults[std::size_t(id)];
    r.flags = d.flags;
    r.open = d.open;
    r.slideX = d.slideX;
    r.slideY = d.slideY;
    r.alpha = d.alpha;
    r.scale = d.scale;
    r.autoCloseMs = d.autoCloseMs;
    r.closing = d.closing;
}

void ResetWindowAnimationState() {
    for (int id = 0; id < kWindowCount; ++id) ResetWindowRecord(id);
}

void ResetAllWindows() {
    WindowTable = WindowDefaults;
    WindowZOrder = InitialZOrder;
    MainBarLayoutRequest = 1;
    FindAllWindowControlRanges();
}

void ResetWindowLayout() {
    const bool placeFromDefaults = GameInfo.newGameFlag == 1;
    for (int id = 0; id < kWindowCount; ++id) {
        WindowRecord& r = WindowTable[std::size_t(id)];
        const WindowRecord& d = WindowDefaults[std::size_t(id)];
        r.flags = d.flags;
        r.frameStyle = d.frameStyle;
        r.minWidth = d.minWidth;
        r.minHeight = d.minHeight;
        r.maxWidth = d.maxWidth;
        r.maxHeight = d.maxHeight;
        if (d.minWidth == 0) { // a fixed-size window keeps no user size
            r.width = d.width;
            r.height = d.height;
        }
        // A saved game comes back with its windows' places and pages as it
        // was left (the window block keeps both); a new game starts from
        // the defaults.
        if (placeFromDefaults) {
            r.x = d.x;
            r.y = d.y;
            r.page = d.page;
        }
    }
}

namespace {

// The table's row for a window id; nullptr for an id no row covers.
constexpr const WindowSpec* SpecOf(int id) {
    for (const WindowSpec& s : kWindowSpecs)
        if (id >= s.first && id <= s.last) return &s;
    return nullptr;
}

} // namespace

bool MayCoverMainBar(int id) {
    const WindowSpec* s = SpecOf(id);
    return s != nullptr && s->coversMainBar;
}

bool DimsBehindFrontDialog(int id) {
    const WindowSpec* s = SpecOf(id);
    return s != nullptr && s->dimsBehind;
}

void ClampWindowToScreen(int id) {
    if (id < kPanelGroupFirst || id > WindowLabelPanel) return;
    const ClientAreaRecord& c = ClientArea;
    if (c.width == 0 && c.height == 0) return;
    WindowRecord& r = WindowTable[std::size_t(id)];
    // Wide arithmetic: positions and sizes of a damaged record cannot
    // overflow here.
    std::int64_t x = r.x, y = r.y;
    // Every window stays whole on the client area: a window cut by an edge
    // hides its own controls. A dialog may lie over the main bar (the bar's
    // menus drop their dialogs over its lower edge); the others stay below
    // it. A window larger than the client area keeps its top-left corner.
    if (x + r.width >= c.width) x = std::int64_t(c.width) - r.width;
    if (y + r.height >= c.height) y = std::int64_t(c.height) - r.height;
    y = std::max<std::int64_t>(y, MayCoverMainBar(id) ? 0 : c.mainBarHeight);
    x = std::max<std::int64_t>(x, c.left);
    r.x = Narrow(x);
    r.y = Narrow(y);
}

void SaveWindowState() {
    WindowStateBackup.modalFront = ModalFront;
    WindowStateBackup.frontDialog = FrontDialog;
    WindowStateBackup.topMainBarDialog = TopMainBarDialog;
    WindowStateBackup.zOrder = WindowZOrder;
    WindowStateBackup.records = WindowTable;
}

void RestoreWindowState() {
    ModalFront = WindowStateBackup.modalFront;
    FrontDialog = WindowStateBackup.frontDialog;
    TopMainBarDialog = WindowStateBackup.topMainBarDialog;
    WindowZOrder = WindowStateBackup.zOrder;
    WindowTable = WindowStateBackup.records;
}

void SwapWindowState() {
    std::swap(WindowZOrder, SwapZOrder);
    std::swap(WindowTable, WindowDefaults);
}

void ResetWindowTablesToInitial() {
    WindowDefaults = kInitialDefaults;
    WindowTable = kInitialLiveTable;
    WindowZOrder = InitialZOrder;
    SwapZOrder = InitialZOrder;
    FrontDialog = ModalFront = TopMainBarDialog = GuideWindow = 0;
    MainBarLayoutRequest = 0;
    ClientArea = ClientAreaRecord{};
    WindowStateBackup = WindowStateBackupRecord{};
}
