#include "ui/PanelCommands.h"

#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/CalendarMarks.h"
#include "sim/GameClock.h"
#include "ui/ApplyOptions.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MapInputWorld.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "ui/contents/CalendarPanel.h"
#include "world/BuildTool.h"
#include "world/LandMinimap.h"

#include <algorithm>
#include <array>

namespace {

// A panel's close button (0: none), the body a right click closes it by, and
// the option that shows it.
struct PanelCloser {
    int closeButton;
    int firstBody;
    int lastBody;
    OptionId option;
};
constexpr std::array<PanelCloser, 6> kPanelCloses = {{
    {259, 255, 255, OptionId::FirstChartPanel},
    {260, 256, 256, OptionId::SecondChartPanel},
    {266, 261, 263, OptionId::MinimapPanel},
    {276, 273, 273, OptionId::MapWindow},
    {0, 281, 300, OptionId::ZoomPanel},
    {541, 539, 539, OptionId::PerformancePanel},
}};

// The cell inspection window's close button and body.
constexpr int kInspectClose = 544;
constexpr int kInspectBody = 542;

// The minimap panel's picture.
constexpr int kMinimapBody = 261;

// The map window's body and scale buttons.
constexpr int kMapWindowBody = 273;
constexpr int kMapWindowScaleUp = 278;
constexpr int kMapWindowScaleDown = 279;
constexpr float kMapWindowScaleUnit = 0.1f;

// The zoom panel.
constexpr int kZoomBody = 281;
constexpr int kZoomClose = 283;
constexpr int kZoomFirstScroll = 284;
constexpr int kZoomLastScroll = 291;
constexpr int kZoomRotateRight = 292;
constexpr int kZoomRotateLeft = 293;
constexpr int kZoomIn = 294;
constexpr int kZoomOut = 295;

// The view-direction panel's rotate button.
constexpr int kViewDirectionRotate = 352;

// The calendar's buttons and day cells.
constexpr int kCalendarToday = 305;
constexpr int kCalendarClose = 304;
constexpr int kCalendarPrevious = 307;
constexpr int kCalendarNext = 308;
constexpr int kCalendarFirstCell = 310;
constexpr int kCalendarLastCell = kCalendarFirstCell + kMonthGridCells - 1;
constexpr int kCalendarMarkKind = 0;

// The zoom panel's scroll buttons 284 to 291, in order: the way each moves
// the view (screen x and y).
struct ScrollDirection {
    int x;
    int y;
};
constexpr std::array<ScrollDirection, 8> kScrollDirections = {
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};

// +1 for a wheel turn up (away from the player), -1 for down.
int WheelUp() { return PointerState.wheelKey == kWheelForward ? 1 : -1; }

// A panel switched off by its option; the options applied close it.
void ClosePanel(CWindowLayer* layer, OptionId option) {
    Option(option).value = 0;
    ApplyAndSaveOptions(layer);
}

// The panel closed by its close button or a right click on its body; true
// when the command was one of them.
bool ClosePanelByCommand(CWindowLayer* layer, int id) {
    if (id == kInspectClose || id == -kInspectBody) {
        ResetCursorCell();
        if (IsWindowOpen(WindowInspectTool)) (void)OpenWindow(layer, WindowInspectTool, 0);
        return true;
    }
    for (const PanelCloser& panel : kPanelCloses) {
        const bool button = panel.closeButton != 0 && id == panel.closeButton;
        const bool body = id <= -panel.firstBody && id >= -panel.lastBody;
        if (button || body) {
            ClosePanel(layer, panel.option);
            return true;
        }
    }
    return false;
}

void StepMapWindowScale(int e) {
    int32_t& scale = UiControlTable[kControlMapWindowZoom].y;
    scale = std::clamp(scale + e, kMapWindowScaleLowest, kMapWindowScaleHighest);
    if (CMapView* view = SingletonTable.mapView) view->SetScale(float(scale) * kMapWindowScaleUnit);
}

void StepZoom(int e) {
    ZoomStep() += e;
    ApplyZoomStep();
}

void RotateView(bool right) {
    GameStateView* game = CurrentGameState();
    if (!game) return;
    if (right)
        game->RotateViewRight();
    else
        game->RotateViewLeft();
}

// The shown day after a month step: today's day, cut to the month.
void TakeTodaysDay() {
    CalendarWindowStateRecord& shown = CalendarWindowState;
    shown.selectedDay = std::min(GameCalendar.day, GetDaysInMonth(shown.shownMonth, shown.shownYear));
}

void CalendarDayCell(int cell) {
    CalendarWindowStateRecord& shown = CalendarWindowState;
    CalendarMonthGrid grid{};
    BuildCalendarMonthGrid(shown.shownMonth, shown.shownYear, grid);
    const int day = grid[std::size_t(cell)];
    // The painter leaves the neighbouring months' days unhittable; a click
    // that reaches one anyway would mark that day number in the shown month.
    if (CalendarCellDateOf(cell, day, shown.shownYear, shown.shownMonth).neighbour) return;
    shown.selectedDay = day;
    ToggleCalendarMark(shown.shownYear, shown.shownMonth, day, kCalendarMarkKind);
}

void CalendarCommand(CWindowLayer* layer, int id) {
    if (id >= kCalendarFirstCell && id <= kCalendarLastCell) {
        CalendarDayCell(id - kCalendarFirstCell);
        return;
    }
    switch (id) {
    case kCalendarPrevious: CalendarPreviousMonth(); break;
    case kCalendarNext: CalendarNextMonth(); break;
    case kCalendarToday:
        CalendarWindowState.shownYear = GameCalendar.year;
        CalendarWindowState.shownMonth = GameCalendar.month;
        break;
    case kCalendarClose: ClosePanel(layer, OptionId::CalendarPanel); break;
    default: break;
    }
}

} // namespace

void CalendarPreviousMonth() {
    CalendarWindowStateRecord& shown = CalendarWindowState;
    if (--shown.shownMonth < 1) {
        if (shown.shownYear > kCalendarFirstYear) {
            shown.shownMonth = 12;
            --shown.shownYear;
        } else {
            shown.shownMonth = 1;
            shown.shownYear = kCalendarFirstYear;
        }
    }
    TakeTodaysDay();
}

void CalendarNextMonth() {
    CalendarWindowStateRecord& shown = CalendarWindowState;
    if (++shown.shownMonth > 12) {
        shown.shownMonth = 1;
        ++shown.shownYear;
    }
    TakeTodaysDay();
}

void PanelGlobalCommands(CWindowLayer*, int& id) {
    if (id >= kZoomFirstScroll && id <= kZoomLastScroll) {
        const int n = ShortcutLastTest == 1 ? kPanelScrollByKey : kPanelScrollByClick;
        const ScrollDirection way = kScrollDirections[std::size_t(id - kZoomFirstScroll)];
        if (GameStateView* game = CurrentGameState()) game->ScrollMapView(way.x * n, way.y * n);
        return;
    }
    switch (id) {
    case kMinimapBody:
        if (OptionValue(OptionId::MinimapLiveUpdate) == 0) GetMapInputWorld().RefreshWholeMinimap(kMinimapAllLayers);
        break;
    case kMapWindowScaleUp: StepMapWindowScale(1); break;
    case kMapWindowScaleDown: StepMapWindowScale(-1); break;
    case kZoomRotateRight: RotateView(true); break;
    case kZoomRotateLeft: RotateView(false); break;
    case kZoomIn: StepZoom(-1); break;
    case kZoomOut: StepZoom(1); break;
    default: break;
    }
}

void PanelCloseCommands(CWindowLayer* layer, int& id) { (void)ClosePanelByCommand(layer, id); }

void PanelStageCommands(CWindowLayer* layer, int& id) {
    // A right press passes the click stage after the global one by: the
    // right clicks that close panels are taken here.
    if (id < 0 && ClosePanelByCommand(layer, id)) return;
    if (id == kZoomClose && IsWindowOpen(WindowZoom)) {
        ClosePanel(layer, OptionId::ZoomPanel);
        return;
    }
    if (IsWindowOpen(WindowViewDirection) && (id == kViewDirectionRotate || id == -kViewDirectionRotate)) {
        RotateView(id > 0);
        return;
    }
    if (id > 0 && IsWindowOpen(WindowCalendar)) CalendarCommand(layer, id);
}

void PanelWheelCommands(CWindowLayer*, int& id) {
    switch (id) {
    case kMapWindowBody: StepMapWindowScale(WheelUp()); break;
    case kZoomBody:
    case kControlZoomSlider: StepZoom(-WheelUp()); break;
    default: break;
    }
}

void RegisterPanelCommands() {
    AddCommandHandler(CommandStage::Global, &PanelGlobalCommands);
    AddCommandHandler(CommandStage::AfterGlobal, &PanelCloseCommands);
    AddCommandHandler(CommandStage::Panels, &PanelStageCommands);
    AddCommandHandler(CommandStage::Wheel, &PanelWheelCommands);
}
