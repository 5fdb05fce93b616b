#pragma once
// The side panels: the two mini charts (62, 63), the minimap (64), the map
// window (65), the zoom pad (66), the calendar (67), the compass (68), the
// performance panel (79) and the cell inspection window (80). They are one
// family because they work as one: none is ever the front dialog, each is
// switched on and off by its option (the inspection window by the map's
// inspection tool) and closed by one rule (its close button or a right
// click on its body switches its option off), their commands answer
// whatever dialog is in front in the same four dispatcher stages, the
// charts and the minimap with the map window are raised and dragged as
// window groups, and the zoom pad and the compass turn the same view.
//
// The class owns the family's controls, their descriptors, the painter's
// entry, the open effects (the minimap refreshed, the calendar showing
// today's month, the chart ranges started again, the inspection window
// closing the other map tool windows), the hit rules and its state: the
// inspected cell, which the window block saves.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/SidePanelWindowsQuestions.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The family's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum SidePanelControl : int {
    // The charts interleave their ids: bodies, titles, close buttons.
    ChartABody = 255,
    ChartBBody = 256,
    ChartATitle = 257,
    ChartBTitle = 258,
    ChartAClose = 259,
    ChartBClose = 260,
    // Window 64: its body, the view's box on the minimap (placed by the
    // painter), the title strip, the weather icons (four codes and the
    // wind arrow) and the needle.
    MinimapBody = kMinimapPictureControl,
    MinimapViewBox = kMinimapViewBoxControl,
    MinimapTitleStrip = 263,
    MinimapTitleIcon = 264,
    MinimapHelp = 265,
    MinimapClose = 266,
    MinimapFirstWeatherIcon = 267,
    MinimapWindArrow = 271,
    MinimapNeedle = 272,
    // Window 65: the scale keys hold the scale in the first one's y.
    MapWindowBody = 273,
    MapWindowGrip = 274,
    MapWindowHelp = 275,
    MapWindowClose = 276,
    MapWindowGripImage = 277,
    MapWindowScaleUp = kControlMapWindowZoom,
    MapWindowScaleDown = 279,
    MapWindowTitleIcon = 280,
    // Window 66: eight scroll arrows, the two rotations, the zoom keys, the
    // arrows' images and the zoom slider.
    ZoomBody = 281,
    ZoomHelp = 282,
    ZoomClose = 283,
    ZoomFirstScroll = 284,
    ZoomLastScroll = 291,
    ZoomRotateRight = 292,
    ZoomRotateLeft = 293,
    ZoomIn = 294,
    ZoomOut = 295,
    ZoomUpArrowImage = 296, // the arrows drawn over the pad, turned and mirrored
    ZoomDiagonalArrowImage = 297,
    ZoomSideArrowImage = 298,
    ZoomTurnArrowImage = 299,
    ZoomSlider = kControlZoomSlider,
    // Window 67: the month's caption (today), its ornament, the month
    // steps, the weekday row and the 42 day cells.
    CalendarBody = 301,
    CalendarTitleIcon = 302,
    CalendarHelp = 303,
    CalendarClose = 304,
    CalendarToday = 305,
    CalendarOrnament = 306,
    CalendarPrevious = 307,
    CalendarNext = 308,
    CalendarWeekdays = 309,
    CalendarFirstCell = 310,
    CalendarLastCell = 351,
    // Window 68.
    CompassBody = 352,
    CompassNeedle = 353,
    // Windows 79 and 80: panel frames without help.
    PerformanceBody = 539,
    PerformanceTitleIcon = 540,
    PerformanceClose = 541,
    InspectBody = 542,
    InspectTitleIcon = 543,
    InspectClose = 544,
};

// The map window's scale as the vertical position of its scale key, in tenths.
inline constexpr std::int32_t kMapWindowScaleLowest = 10;
inline constexpr std::int32_t kMapWindowScaleHighest = 15;
// The map view's scroll per zoom-pad command: a key held moves less.
inline constexpr int kPanelScrollByKey = 8;
inline constexpr int kPanelScrollByClick = 64;

class CSidePanelWindows final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    bool AfterPaint(int id) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    // The panels' buttons answer whatever window is in front: the map
    // scrolls, zoom and rotation at the global stage, the close buttons at
    // the click stage after it, the right clicks that close a panel (which
    // that stage never sees), the compass and the calendar at the panel
    // stage, and the wheel over the map window and the zoom pad.
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    [[nodiscard]] bool OpensBehindModal(int id) const override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override;

    // The inspected cell the window block saves and loads: Store copies it
    // out; IsSound says whether a parsed copy lies on the map (or is none);
    // Restore takes a checked copy.
    [[nodiscard]] InspectPickRecord Store() const { return inspectPick; }
    [[nodiscard]] static bool IsSound(const InspectPickRecord& s);
    void Restore(const InspectPickRecord& s) { inspectPick = s; }

    // The cell the inspection window (80) shows and the previous click.
    InspectPickRecord inspectPick;
};

// The layer's side-panel object.
CSidePanelWindows& TheSidePanels();

// The calendar's shown month one back (never before January of the first
// year) or one on; the shown day becomes today's day, cut to the month.
void CalendarPreviousMonth();
void CalendarNextMonth();

// The family's control descriptors, in the control table's order: the
// charts, minimap, map window, zoom pad, calendar and compass after the
// train windows; the performance and inspection panels after the reserved
// panels 74 to 78.
namespace side_panel_layout {
using enum ControlShape;
inline constexpr int kCommandClose = 14;
inline constexpr int kIconSize = 16;
inline constexpr int kWeatherIcons = 5;
inline constexpr int kZoomArrows = 8;
inline constexpr int kZoomArrowImages = 4;
inline constexpr int kCalendarCells = CalendarLastCell - CalendarFirstCell + 1;
inline constexpr std::uint8_t kImageAndHit = kControlImageAlways | kControlHittable;
inline constexpr std::uint8_t kHeldKey = kKeyGlobal | kKeyWhileHeld;

inline constexpr std::size_t kPanelControlCount = 58;

constexpr std::array<ControlDescriptor, kPanelControlCount> BuildPanelControls() {
    constexpr int mm = WindowMinimap;
    constexpr int mw = WindowMap;
    constexpr int zp = WindowZoom;
    constexpr int cal = WindowCalendar;
    std::array<ControlDescriptor, kPanelControlCount> d{};
    std::size_t n = 0;
    for (int k = 0; k < 2; ++k) {
        const int owner = WindowChartA + k;
        d[n++] = {.shape = Body, .id = ChartABody + k, .owner = owner, .width = 208, .height = 67};
        d[n++] = {.shape = Image,
            .id = ChartATitle + k,
            .owner = owner,
            .x = 1,
            .width = 30,
            .height = kIconSize,
            .image = 71 + k};
        d[n++] = {.shape = PanelClose, .id = ChartAClose + k, .owner = owner, .x = 185, .height = 18};
    }

    d[n++] = {.shape = Body, .id = MinimapBody, .owner = mm, .width = 258, .height = 275, .onRelease = true};
    d[n++] = {.shape = Hit, .id = MinimapViewBox, .owner = mm, .frame = true};
    d[n++] = {.shape = Hit, .id = MinimapTitleStrip, .owner = mm, .width = 258, .height = 20, .frame = true};
    d[n++] = {.shape = PanelIcon, .id = MinimapTitleIcon, .owner = mm, .y = 1};
    d[n++] = {.shape = PanelHelp, .id = MinimapHelp, .owner = mm, .x = 212};
    d[n++] = {.shape = PanelClose, .id = MinimapClose, .owner = mm, .x = 235};
    for (int k = 0; k < kWeatherIcons; ++k)
        d[n++] = {.shape = Image,
            .id = MinimapFirstWeatherIcon + k,
            .owner = mm,
            .x = 8 + 18 * k,
            .y = 252,
            .width = kIconSize,
            .height = kIconSize,
            .image = 75 + k};
    d[n++] = {
        .shape = Image, .id = MinimapNeedle, .owner = mm, .x = 228, .y = 246, .width = 27, .height = 27, .image = 73};

    d[n++] = {.shape = Body, .id = MapWindowBody, .owner = mw, .width = 258, .height = 277};
    d[n++] = {.shape = Hit, .id = MapWindowGrip, .owner = mw, .x = 233, .y = 250, .width = 25, .height = 27};
    d[n++] = {.shape = PanelHelp, .id = MapWindowHelp, .owner = mw, .x = 212};
    d[n++] = {.shape = PanelClose, .id = MapWindowClose, .owner = mw, .x = 235};
    d[n++] = {.shape = Image,
        .id = MapWindowGripImage,
        .owner = mw,
        .x = 240,
        .y = 259,
        .width = 18,
        .height = 18,
        .image = 80};
    d[n++] = {.shape = Hit,
        .id = MapWindowScaleUp,
        .owner = mw,
        .y = kStartMapWindowZoom,
        .shortcut = 42,
        .keyFlags = kKeyGlobal};
    d[n++] = {.shape = Hit, .id = MapWindowScaleDown, .owner = mw, .shortcut = 43, .keyFlags = kKeyGlobal};
    d[n++] = {.shape = PanelIcon, .id = MapWindowTitleIcon, .owner = mw, .y = 2};

    // The zoom pad is drawn from its body's image.
    d[n++] = {.shape = Image,
        .id = ZoomBody,
        .owner = zp,
        .width = 111,
        .height = 124,
        .image = 81,
        .flags = kImageAndHit,
        .frame = true};
    d[n++] = {.shape = Hit, .id = ZoomHelp, .owner = zp, .x = 76, .width = 17, .height = 19, .shortcut = kCommandHelp};
    d[n++] = {
        .shape = Hit, .id = ZoomClose, .owner = zp, .x = 92, .width = 19, .height = 19, .shortcut = kCommandClose};
    constexpr int arrows[kZoomArrows][3] = {
        {27, 18, 28}, {27, 70, 29}, {1, 44, 30}, {53, 44, 31}, {1, 18, 32}, {1, 70, 34}, {53, 18, 33}, {53, 70, 35}};
    for (int k = 0; k < kZoomArrows; ++k)
        d[n++] = {.shape = Hit,
            .id = ZoomFirstScroll + k,
            .owner = zp,
            .x = arrows[k][0],
            .y = arrows[k][1],
            .width = 26,
            .height = 26,
            .shortcut = arrows[k][2],
            .keyFlags = kHeldKey | kKeyMouseRepeat};
    d[n++] = {.shape = Hit,
        .id = ZoomRotateRight,
        .owner = zp,
        .x = 40,
        .y = 96,
        .width = 39,
        .height = 27,
        .shortcut = 39,
        .keyFlags = kKeyGlobal};
    d[n++] = {.shape = Hit,
        .id = ZoomRotateLeft,
        .owner = zp,
        .x = 1,
        .y = 96,
        .width = 39,
        .height = 27,
        .shortcut = 38,
        .keyFlags = kKeyGlobal};
    d[n++] = {.shape = Hit, .id = ZoomIn, .owner = zp, .shortcut = 36, .keyFlags = kHeldKey};
    d[n++] = {.shape = Hit, .id = ZoomOut, .owner = zp, .shortcut = 37, .keyFlags = kHeldKey};
    for (int k = 0; k < kZoomArrowImages; ++k)
        d[n++] = {.shape = Image,
            .id = ZoomUpArrowImage + k,
            .owner = zp,
            .width = kIconSize,
            .height = kIconSize,
            .image = 82 + k};
    d[n++] = {.shape = Image,
        .id = ZoomSlider,
        .owner = zp,
        .y = kStartZoomStep,
        .width = 20,
        .height = 12,
        .image = 25,
        .flags = kImageAndHit,
        .frame = true};

    d[n++] = {.shape = Body, .id = CalendarBody, .owner = cal, .width = 111, .height = 124};
    d[n++] = {.shape = PanelIcon, .id = CalendarTitleIcon, .owner = cal, .y = 1};
    d[n++] = {.shape = PanelHelp, .id = CalendarHelp, .owner = cal, .x = 111 - 46};
    d[n++] = {.shape = PanelClose, .id = CalendarClose, .owner = cal, .x = 111 - 23};
    d[n++] = {.shape = ListRow, .id = CalendarToday, .owner = cal, .height = 18};
    d[n++] = {.shape = Image, .id = CalendarOrnament, .owner = cal, .width = 10, .height = 8, .image = 97};
    d[n++] = {.shape = ListRow, .id = CalendarPrevious, .owner = cal, .height = 18};
    d[n++] = {.shape = ListRow, .id = CalendarNext, .owner = cal, .height = 18};
    d[n++] = {.shape = ListRow, .id = CalendarWeekdays, .owner = cal, .height = 16, .flags = kControlRecorded};
    d[n++] = {.shape = CellGroup, .id = CalendarFirstCell, .owner = cal, .height = 18, .count = kCalendarCells};

    d[n++] = {.shape = Body, .id = CompassBody, .owner = WindowViewDirection, .width = 45, .height = 45};
    d[n++] = {.shape = Image,
        .id = CompassNeedle,
        .owner = WindowViewDirection,
        .x = 3,
        .y = 3,
        .width = 39,
        .height = 39,
        .image = 74};
    if (n != d.size()) throw "the side panels' descriptor count is off";
    return d;
}
} // namespace side_panel_layout

inline constexpr std::array<ControlDescriptor, side_panel_layout::kPanelControlCount> kSidePanelControls =
    side_panel_layout::BuildPanelControls();
// The performance panel's body also answers its shortcut (26).
inline constexpr std::array<ControlDescriptor, 2> kToolPanelControls = {{
    {.shape = ControlShape::PanelFrame, .id = PerformanceBody, .owner = WindowPerformance, .shortcut = 26},
    {.shape = ControlShape::PanelFrame, .id = InspectBody, .owner = WindowInspectTool},
}};
