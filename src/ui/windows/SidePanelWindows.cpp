#include "ui/windows/SidePanelWindows.h"

#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/CalendarMarks.h"
#include "sim/GameClock.h"
#include "ui/ApplyOptions.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MapInputWorld.h"
#include "ui/MapSelection.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowOpen.h"
#include "ui/ZoomSteps.h"
#include "ui/contents/BarCharts.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/SidePanelWindowsPaint.h"
#include "ui/WindowClassTable.h"
#include "world/BuildTool.h"
#include "world/Land.h"
#include "world/LandMinimap.h"

#include <algorithm>
#include <array>

namespace kv_side_panels {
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
    {ChartAClose, ChartABody, ChartABody, OptionId::FirstChartPanel},
    {ChartBClose, ChartBBody, ChartBBody, OptionId::SecondChartPanel},
    {MinimapClose, MinimapBody, MinimapTitleStrip, OptionId::MinimapPanel},
    {MapWindowClose, MapWindowBody, MapWindowBody, OptionId::MapWindow},
    {0, ZoomBody, ZoomSlider, OptionId::ZoomPanel},
    {PerformanceClose, PerformanceBody, PerformanceBody, OptionId::PerformancePanel},
}};

constexpr int kCalendarMarkKind = 0;

constexpr float kMapWindowScaleUnit = 0.1f;

// The zoom pad's scroll arrows, in order: the way each moves the view
// (screen x and y).
struct ScrollDirection {
    int x;
    int y;
};
constexpr std::array<ScrollDirection, side_panel_layout::kZoomArrows> kScrollDirections = {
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
    if (id == InspectClose || id == -InspectBody) {
        ResetCursorCell();
        if (IsWindowOpen(WindowInspectTool)) (void)CloseWindow(layer, WindowInspectTool);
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
    int32_t& scale = UiControlTable[MapWindowScaleUp].y;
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
    if (id >= CalendarFirstCell && id <= CalendarLastCell) {
        CalendarDayCell(id - CalendarFirstCell);
        return;
    }
    switch (id) {
    case CalendarPrevious: CalendarPreviousMonth(); break;
    case CalendarNext: CalendarNextMonth(); break;
    case CalendarToday:
        CalendarWindowState.shownYear = GameCalendar.year;
        CalendarWindowState.shownMonth = GameCalendar.month;
        break;
    case CalendarClose: ClosePanel(layer, OptionId::CalendarPanel); break;
    default: break;
    }
}

// The minimap's cells, refreshed whole when it opens without live updates.
constexpr int kMapCells = 256;

// The frame controls that raise their window; the title strip, bodies and
// pad that move it when dragged, and the calendar and tool panels' bodies,
// which move it as soon as they are dragged; the map window's grip.
constexpr int kRaisesOwner[] = {ChartABody, ChartBBody, MinimapBody, MinimapViewBox, MinimapTitleStrip, MapWindowBody,
    ZoomBody, ZoomSlider, CalendarBody, CompassBody, PerformanceBody, InspectBody};
constexpr ControlRange kMoveParts[] = {
    {MinimapTitleStrip, MinimapTitleStrip}, {MapWindowBody, MapWindowBody}, {ZoomBody, ZoomBody}};
constexpr int kMoveAtOnce[] = {CalendarBody, PerformanceBody, InspectBody};
constexpr int kResizeGrips[] = {MapWindowGrip};
// The minimap's view box and title strip and the map window's grip go on
// being dragged under a modal dialog.
constexpr ControlRange kHeldUnderModal[] = {{MinimapViewBox, MinimapTitleStrip}, {MapWindowGrip, MapWindowGrip}};

// Each window's painter.
struct PanelPainter {
    int window;
    void (*draw)(int id, int x, int y, int alpha);
};
constexpr PanelPainter kPainters[] = {
    {WindowChartA, DrawMiniChartWindow},
    {WindowChartB, DrawMiniChartWindow},
    {WindowMinimap, [](int, int x, int y, int alpha) { DrawMinimapWindow(x, y, alpha); }},
    {WindowMap, [](int, int x, int y, int alpha) { DrawMapWindow(x, y, alpha); }},
    {WindowZoom, [](int, int x, int y, int alpha) { DrawControlPad(x, y, alpha); }},
    {WindowCalendar, [](int, int x, int y, int alpha) { DrawCalendarPanel(x, y, alpha); }},
    {WindowViewDirection, [](int, int x, int y, int alpha) { DrawCompassWindow(x, y, alpha); }},
    {WindowPerformance, [](int, int x, int y, int alpha) { DrawPerformancePanel(x, y, alpha); }},
    {WindowInspectTool, [](int, int x, int y, int alpha) { DrawCellInfo(x, y, alpha); }},
};

} // namespace
} // namespace kv_side_panels

void CalendarPreviousMonth() {
    using namespace kv_side_panels;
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
    using namespace kv_side_panels;
    CalendarWindowStateRecord& shown = CalendarWindowState;
    if (++shown.shownMonth > 12) {
        shown.shownMonth = 1;
        ++shown.shownYear;
    }
    TakeTodaysDay();
}

namespace kv_side_panels {
namespace {

void GlobalCommand(int id) {
    if (id >= ZoomFirstScroll && id <= ZoomLastScroll) {
        const int n = ShortcutLastTest == 1 ? kPanelScrollByKey : kPanelScrollByClick;
        const ScrollDirection way = kScrollDirections[std::size_t(id - ZoomFirstScroll)];
        if (GameStateView* game = CurrentGameState()) game->ScrollMapView(way.x * n, way.y * n);
        return;
    }
    switch (id) {
    case MinimapBody:
        if (OptionValue(OptionId::MinimapLiveUpdate) == 0) GetMapInputWorld().RefreshWholeMinimap(kMinimapAllLayers);
        break;
    case MapWindowScaleUp: StepMapWindowScale(1); break;
    case MapWindowScaleDown: StepMapWindowScale(-1); break;
    case ZoomRotateRight: RotateView(true); break;
    case ZoomRotateLeft: RotateView(false); break;
    case ZoomIn: StepZoom(-1); break;
    case ZoomOut: StepZoom(1); break;
    default: break;
    }
}

void PanelStageCommand(CWindowLayer* layer, int id) {
    // A right press passes the click stage after the global one by: the
    // right clicks that close panels are taken here.
    if (id < 0 && ClosePanelByCommand(layer, id)) return;
    if (id == ZoomClose && IsWindowOpen(WindowZoom)) {
        ClosePanel(layer, OptionId::ZoomPanel);
        return;
    }
    if (IsWindowOpen(WindowViewDirection) && (id == CompassBody || id == -CompassBody)) {
        RotateView(id > 0);
        return;
    }
    if (id > 0 && IsWindowOpen(WindowCalendar)) CalendarCommand(layer, id);
}

void WheelCommand(int id) {
    switch (id) {
    case MapWindowBody: StepMapWindowScale(WheelUp()); break;
    case ZoomBody:
    case ZoomSlider: StepZoom(-WheelUp()); break;
    default: break;
    }
}

} // namespace
} // namespace kv_side_panels

void CSidePanelWindows::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& id) {
    using namespace kv_side_panels;
    switch (stage) {
    case CommandStage::Global: GlobalCommand(id); break;
    case CommandStage::AfterGlobal: (void)ClosePanelByCommand(layer, id); break;
    case CommandStage::Panels: PanelStageCommand(layer, id); break;
    case CommandStage::Wheel: WheelCommand(id); break;
    default: break;
    }
}

void CSidePanelWindows::BeforePaint(int id, int, int) { PrepareSidePanel(id); }

int CSidePanelWindows::Paint(int id, int x, int y, int alpha, float) {
    using namespace kv_side_panels;
    for (const PanelPainter& p : kPainters)
        if (p.window == id) p.draw(id, x, y, alpha);
    DrawGuideOverlay(id);
    return 1;
}

bool CSidePanelWindows::AfterPaint(int id) {
    if (id == WindowMinimap) PlaceMinimapViewBox();
    return true;
}

void CSidePanelWindows::OnOpen(CWindowLayer* layer, int id) {
    using namespace kv_side_panels;
    if (id == WindowMinimap) {
        if (OptionValue(OptionId::MinimapLiveUpdate) == 0)
            if (CLand* land = SingletonTable.land)
                land->UpdateMinimapRect(0, 0, kMapCells, kMapCells, kMinimapAllLayers);
    } else if (id == WindowCalendar) {
        CalendarWindowState.shownYear = GameCalendar.year;
        CalendarWindowState.shownMonth = GameCalendar.month;
        CalendarWindowState.selectedDay = GameCalendar.day;
    } else if (id == WindowInspectTool) {
        // The three map tool windows show one cell at a time.
        for (const int other : {WindowStationTool, WindowPointsTool})
            if (IsWindowOpen(other)) CloseWindow(layer, other);
    } else if (id == WindowChartA || id == WindowChartB) {
        ResetWindowChartRanges(id);
    }
}

bool CSidePanelWindows::OpensBehindModal(int id) const {
    return id == WindowMinimap || id == WindowMap || id == WindowZoom || id == WindowCalendar;
}

namespace kv_side_panels {
// The family's guide buttons.
constexpr std::array<int, 4> kGuideButtons = {MinimapHelp, MapWindowHelp, ZoomHelp, CalendarHelp};
// The two chart panels' bodies make a dragged group; the minimap's parts
// and the map window's body raise the minimap's picture and view box.
constexpr WindowGroup kWindowGroups[] = {{{ChartABody, ChartBBody}, {ChartABody, ChartBBody}, true},
    {{MinimapBody, MinimapTitleStrip}, {MinimapBody, MinimapViewBox}, false},
    {{MapWindowBody, MapWindowBody}, {MinimapBody, MinimapViewBox}, false}};
// The map window's grip places its panel's help and close buttons.
constexpr PanelGrip kPanelGrips[] = {{MapWindowGrip, MapWindowHelp, MapWindowClose}};
} // namespace kv_side_panels

WindowHitRules CSidePanelWindows::HitRules() const {
    using namespace kv_side_panels;
    return {.raisesOwner = kRaisesOwner,
        .moveFrames = {},
        .thumbs = {},
        .moveParts = kMoveParts,
        .resizeGrips = kResizeGrips,
        .moveAtOnce = kMoveAtOnce,
        .heldUnderModal = kHeldUnderModal,
        .guideButtons = kGuideButtons,
        .windowGroups = kWindowGroups,
        .panelGrips = kPanelGrips};
}

void CSidePanelWindows::ResetState() { inspectPick = InspectPickRecord{}; }

InspectPickRecord& InspectPick() { return TheSidePanels().inspectPick; }

bool CSidePanelWindows::IsSound(const InspectPickRecord& s) { return IsInspectPickInRange(s) != 0; }

CSidePanelWindows& TheSidePanels() { return ServedFamily<CSidePanelWindows>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kSidePanelWindowsLine = {.make = &MakeFamily<CSidePanelWindows>,
    .ids = {WindowPerformance, WindowInspectTool},
    .run = {WindowChartA, WindowViewDirection},
    .controls = {kSidePanelControls, kToolPanelControls}};
