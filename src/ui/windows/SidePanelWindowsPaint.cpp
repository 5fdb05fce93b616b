/*
 * Prepares and paints the side windows: minimap, map window, control pad, compass and the two
 * small charts. PrepareSidePanel does the work needed before a window is drawn, writing sizes and
 * positions into the shared tables, turning the needles and updating chart ranges, and it passes
 * the calendar, performance and cell windows to their own functions. The draw functions then read
 * those tables. The minimap's cross and the map window choose between property marker and train
 * through the same helper tests. The needle angles and the zoom flag are kept between calls in
 * file-level variables.
 */
#include "ui/windows/SidePanelWindowsPaint.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/CompanyAccounts.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "sim/Weather.h"
#include "text/LanguageText.h"
#include "transport/TrainFleet.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/BarCharts.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Easing.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/FinanceWindowQuestions.h"
#include "ui/windows/SidePanelWindows.h"
#include "world/Land.h"
#include "core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv_side_panels_paint {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kNeedleRate = 1.004f;

constexpr int kMinimapSize = 256;
constexpr int kMinimapLast = kMinimapSize - 1;
constexpr int kMinimapLeft = 1;
constexpr int kTitleHeight = 18;
constexpr int kTranslucentMinimapAlpha = 180;
constexpr int kMinimapTitleControls[] = {MinimapTitleStrip, MinimapHelp, MinimapClose};
// Valid codes are 0 to 3, and a code is added to MinimapFirstWeatherIcon to pick the icon, so the
// icon controls must stay consecutive and in code order.
constexpr int kWeatherCodes = 4;
// Where the wind arrow stands in the minimap's title.
constexpr int kWindArrowX = 176;
constexpr int kWindArrowY = 2;
constexpr int kMinimapNeedleSize = 27;
constexpr int kMinimapNeedleX = 228;
constexpr int kMinimapNeedleY = 246;
constexpr int kTitleBandWidth = 16;
constexpr std::uint32_t kTitleText = 0x101820;
constexpr std::uint32_t kOutlineColour = 0xFFFFFF;
constexpr int kOutlineAlpha = 229;
constexpr int kOutlineShadowAlpha = 153;
constexpr std::uint32_t kCrossColour = 0xFFFFCC;
constexpr int kCrossAlpha = 153;
constexpr int kViewPairOffset = 2;

constexpr float kZoomUnit = 0.1f;
// Passed to FollowTarget in place of a train slot when the map window should follow nothing.
constexpr int kNoTrainSlot = 60;

constexpr int kPadFrame[] = {ZoomBody, ZoomHelp, ZoomClose};

constexpr int kCompassX = 5;
constexpr int kCompassY = 52;
constexpr int kCompassNeedleSize = 39;

// Needle angles in radians. They hold the eased position, not the target, so a turn can continue
// over several preparations.
float g_minimapNeedle = 0.0f;
float g_compassNeedle = 0.0f;
// Set after the first preparation that finds a map view. From then on PrepareMapWindow no longer
// takes the scale from the zoom control.
bool g_mapWindowZoomApplied = false;

// The mask keeps the result within 0 to 3, the index range of the needle target arrays.
int ViewDirection() { return CurrentViewRotation() & 3; }

// The stocks window in front on its property page with the selected marker
// in use.
bool StocksShowMarker() {
    if (FrontDialog != WindowFinance || !FinancePageShowsProperties()) return false;
    const int m = SelectedPropertyMarker();
    // The range test has to come before the list access, because the selected index may lie
    // outside the list.
    return m >= 0 && m < kPropertyMarkerCapacity && PropertyMarkerList.entries[std::size_t(m)].used != 0;
}
// Weaker than StocksShowMarker: true on the property page even if no usable marker is selected.
// Callers need both tests to tell "page open without a marker" from "page not open".
bool StocksInFrontOnProperties() { return FrontDialog == WindowFinance && FinancePageShowsProperties(); }

// True for a selected train whose slot is in range, used and active. The slot is written even when
// the answer is false, so it may then be out of range and must not index the fleet.
bool SelectedTrainRuns(int& slot) {
    slot = SelectedTrain;
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    return fleet && slot >= 0 && slot < CTrainFleet::kTrainSlots && fleet->IsSlotUsed(slot) && fleet->IsActive(slot);
}

// The title band of the minimap and the map window: white fill, black
// outline, the band picture scaled over the width, the title with its
// shadow and two separator lines before the buttons.
void DrawTitleBar(int window, int band, int x, int y, int w, int a) {
    DrawFillRectScreen(0xFFFFFF, 255, x, y, x + w - 1, y + kTitleHeight);
    DrawFrameRect(0x000000, 255, x, y, x + w - 1, y + kTitleHeight);
    // Stretches the 16 pixel picture over the inside of the outline: a window 258 wide gives 256 /
    // 16 = 16.
    DrawControlScaled(band, a / 2, float(w - 2) / float(kTitleBandWidth), 1.0f);
    DrawTextAt(FontKindAuto, GetWindowText(window, 0), x + 9, y + 4, AlignLeft, a / 3, kTitleText);
    DrawTextAt(FontKindAuto, GetWindowText(window, 0), x + 8, y + 4, AlignLeft, a, kTitleText);
}

// The separator stands 46 pixels from the right edge, the same place PrepareMapWindow gives the
// help button, so the two values have to move together.
void DrawSeparators(int x, int y, int w, int a) {
    DrawLineScreen(0x000000, a / 5, x + w - 46, y + 1, x + w - 46, y + 17);
    DrawLineScreen(0x000000, 2 * a / 5, x + w - 46, y + 2, x + w - 46, y + 16);
}

// One edge of the outline: the line and its two shadows shifted a pixel.
void DrawOutlineEdge(const MinimapEdge& e, int originX, int originY) {
    const MinimapLine l = MinimapEdgeLine(e.cx, e.cy, e.slope);
    // The shadows are displaced by one pixel both ways: (1, 1) and (-1, -1) for a positive slope,
    // (1, -1) and (-1, 1) otherwise.
    const int shift = e.slope > 0.0f ? 1 : -1;
    const auto line = [&](int alpha, int dx, int dy) {
        DrawLineScreen(
            kOutlineColour, alpha, originX + l.u0 + dx, originY + l.v0 + dy, originX + l.u1 + dx, originY + l.v1 + dy);
    };
    line(kOutlineAlpha, 0, 0);
    line(kOutlineShadowAlpha, 1, shift);
    line(kOutlineShadowAlpha, -1, -shift);
}

// The cross's point in minimap pixels.
void CrossPoint(int& px, int& py) {
    const CMapView* view = SingletonTable.mapView;
    // The fallback point. Without a map view it is the middle of the minimap plus the offset, 128
    // + 2 = 130 on both axes.
    const auto viewPair = [&] {
        px = py = kMinimapSize / 2;
        if (view) view->GetViewPair(px, py);
        px += kViewPairOffset;
        py += kViewPairOffset;
    };
    // The property page takes precedence over a selected train. If it has no marker to show, the
    // cross goes to the view's own point and not to the train.
    if (StocksInFrontOnProperties()) {
        if (StocksShowMarker() && GetSelectedObjectScreenRect(px, py)) {
            // Whatever the name of the call that filled them, px and py are treated as a map cell
            // here and turned by the view rotation, just like a train's cell below.
            RotateCellByView(px, py);
            return;
        }
        viewPair();
        return;
    }
    int slot = 0;
    if (SelectedTrainRuns(slot)) {
        const CTrainFleet& fleet = *SingletonTable.trainFleet;
        const std::size_t s = std::size_t(slot);
        // Holds the lead index to the last car: index 5 in a train of 3 cars reads car 2.
        const std::size_t lead = std::min<std::size_t>(fleet.leadCar[s], fleet.cars[s].size() - 1);
        px = fleet.cars[s][lead].cellX;
        py = fleet.cars[s][lead].cellY;
        RotateCellByView(px, py);
        return;
    }
    viewPair();
}

// Draws one slanted line over the width of the minimap but leaves a gap around the point. The same
// full line is drawn twice, each time through a viewport that admits only the rows above or below
// the gap, so both parts stay exactly in line.
void DrawCrossLine(int originX, int originY, int px, int py, bool steep) {
    const float s = steep ? kSteepSlope : kShallowSlope;
    const MinimapLine l = MinimapEdgeLine(float(px), float(py), s);
    const CrossRows rows = MinimapCrossRows(py, steep);
    const auto piece = [&](int first, int last) {
        // Near the top or bottom edge a part can have no rows. For a steep line at py 2 the upper
        // part ends at row -1, which makes 0 rows, and it is skipped.
        if (last - first + 1 <= 0) return;
        const SavedViewport kept;
        if (!SetViewportClipped(originX, originY + first, kMinimapLast, last - first + 1)) return;
        DrawLineScreen(kCrossColour, kCrossAlpha, originX + l.u0, originY + l.v0, originX + l.u1, originY + l.v1);
    };
    piece(0, rows.upperLast);
    piece(rows.lowerFirst, kMinimapLast - 1);
}

// The small chart windows' layout.
constexpr int kMiniWidth = 208;
constexpr int kMiniCloseX = 185;
// Used for both the range calculation and the chart itself, so the scale is worked out from the
// same points that are drawn.
constexpr int kMiniPoints = 30;
constexpr std::uint32_t kMiniValueColour = 0x101820;
constexpr int kMiniValueX = 177;
constexpr int kMiniValueY = 4;

} // namespace
} // namespace kv_side_panels_paint

// One angle for each view direction: 0, three quarters, half and one quarter of a full turn. Each
// step of the direction therefore turns the needle back by a quarter.
const std::array<float, 4> MinimapNeedleTargets = {0.0f, 4.712389f, kPi, 1.5707964f};
// Entries 1 and 3 are not plain quarter turns: atan2(0.5, 1) - 0.7853982 is about -0.322, which
// gives roughly 4.391 and 1.249 radians.
const std::array<float, 4> CompassNeedleTargets = {
    0.0f, float(std::atan2(0.5, 1.0) + 4.712389 - 0.7853982), kPi, float(std::atan2(0.5, 1.0) + 1.5707964 - 0.7853982)};

// The accessors return references, so a caller can also set the angle, and the next step eases on
// from there.
float& MinimapNeedleAngle() { return kv_side_panels_paint::g_minimapNeedle; }
float& CompassNeedleAngle() { return kv_side_panels_paint::g_compassNeedle; }

// Moves the angle toward the target by the shorter way round. From 0 to 4.712 the gap exceeds half
// a turn, so the angle first becomes 6.283 and then eases down by 1.571 instead of up by 4.712.
// The stored angle may therefore lie outside 0 to one full turn for a while.
float StepNeedleAngle(float eased, float target) {
    using namespace kv_side_panels_paint;
    if (target - eased > kPi)
        eased += kTwoPi;
    else if (eased - target > kPi)
        eased -= kTwoPi;
    return EaseTowardDefault(eased, target, kNeedleRate);
}

// Turns the view's four corner cells into a bounding box and four edge lines in minimap pixels.
// Corner 0 gives the left side, 1 the top, 2 the bottom and 3 the right. The box is limited to 0
// to 255, but the edges keep their real points: with xs[0] at -10, left is 0 while the edge still
// passes through -9, so its slant stays correct when the viewport cuts it.
MinimapOutline ComputeMinimapOutline(const std::array<int, 4>& xs, const std::array<int, 4>& ys) {
    using namespace kv_side_panels_paint;
    MinimapOutline o;
    o.left = std::max(xs[0] + 1, 0);
    o.right = std::min(xs[3] + 3, kMinimapLast);
    o.top = std::max(ys[1] + 2, 0);
    o.bottom = std::min(ys[2] + 2, kMinimapLast);
    o.edges[0] = {float(xs[0] + 1), float(ys[0] + 2), kSteepSlope};
    o.edges[1] = {float(xs[1] + 2), float(ys[1] + 2), kShallowSlope};
    o.edges[2] = {float(xs[2] + 2), float(ys[2] + 2), kShallowSlope};
    o.edges[3] = {float(xs[3] + 3), float(ys[3] + 2), kSteepSlope};
    return o;
}

// Extends an edge through its point to both sides of the minimap, leaving the viewport to cut off
// the surplus. A point at (100, 50) with slope 0.5 gives a line from row 0 at the left to row 128
// at the right.
MinimapLine MinimapEdgeLine(float cx, float cy, float slope) {
    using namespace kv_side_panels_paint;
    return {0, int(cy - cx * slope), kMinimapLast, int(cy + (float(kMinimapSize) - cx) * slope)};
}

// Gives the last row above the gap and the first row below it. At py 100 a steep line stops at 97
// and resumes at 102; a shallow one stops at 98 and resumes at 101. The steep line needs the
// taller gap because it crosses more rows for the same width.
CrossRows MinimapCrossRows(int py, bool steep) {
    using namespace kv_side_panels_paint;
    if (steep) return {py - 3, int(float(py) + 2.828427f)};
    return {py - 2, int(float(py) + 1.4142135f)};
}

// Decides what the map window follows. An open property page rules out the train even without a
// marker, in which case both flags stay false. The slot is a valid train only when followsTrain is
// set.
MapWindowTarget CurrentMapWindowTarget() {
    using namespace kv_side_panels_paint;
    MapWindowTarget t;
    if (StocksInFrontOnProperties()) {
        t.followsMarker = StocksShowMarker();
        return t;
    }
    t.followsTrain = SelectedTrainRuns(t.slot);
    if (!t.followsTrain) t.slot = SelectedTrain;
    return t;
}

void DrawMinimapWindow(int x, int y, int alpha) {
    using namespace kv_side_panels_paint;
    const WindowRecord& win = WindowTable[WindowMinimap];
    const int w = win.width, h = win.height;
    // The slide is added by hand for the land picture, the needle and the outline's viewport. The
    // rectangle, line and control calls receive plain window coordinates, so the two kinds must
    // not be mixed when editing.
    const int slide = MainBarSlide();
    const int mapX = x + kMinimapLeft, mapY = y + kTitleHeight;
    // With the option on, 180 replaces the window's alpha for the land picture instead of being
    // combined with it.
    if (CLand* land = SingletonTable.land)
        land->DrawMinimapWithMarkers(OptionValue(OptionId::MinimapTranslucent) != 0 ? kTranslucentMinimapAlpha : alpha,
            mapX + slide, mapY, kMinimapSize, kMinimapSize);
    DrawFrameRect(0x000000, alpha, x, y, x + w - 1, y + h - 1);
    DrawControl(MinimapBody, alpha);
    DrawControl(MinimapViewBox, alpha);
    DrawSquareGrid256(mapX, mapY, alpha);

    DrawTitleBar(WindowMinimap, MinimapTitleIcon, x, y, w, alpha);
    for (int id : kMinimapTitleControls) DrawControl(id, alpha);
    DrawSeparators(x, y, w, alpha);

    if (OptionValue(OptionId::MinimapWeatherIcons) != 0) {
        // No part of the game announces the next weather: the third icon
        // repeats the current one.
        const int weather = GetShownPrecipitation();
        // A code outside the table would select an unrelated control, so neither the icons nor the
        // wind arrow are drawn for it.
        if (weather >= 0 && weather < kWeatherCodes) {
            DrawControlOffset(MinimapFirstWeatherIcon + weather,
                157 - UiControlTable[std::size_t(MinimapFirstWeatherIcon + weather)].x,
                2 - UiControlTable[std::size_t(MinimapFirstWeatherIcon + weather)].y, 255);
            DrawControl(MinimapWindArrow, 255);
            DrawControlOffset(MinimapFirstWeatherIcon + weather,
                189 - UiControlTable[std::size_t(MinimapFirstWeatherIcon + weather)].x,
                2 - UiControlTable[std::size_t(MinimapFirstWeatherIcon + weather)].y, 255);
        }
    }

    // Only shows the current angle; the needle is moved by PrepareSidePanel.
    DrawControlPictureRotated(MinimapNeedle, alpha, float(x + slide + kMinimapNeedleX), float(y + kMinimapNeedleY),
        float(kMinimapNeedleSize), float(kMinimapNeedleSize), 0xFFFFFF, 1.0f, g_minimapNeedle);

    // Saved before the outline narrows the viewport, and in scope until the function ends.
    const SavedViewport kept;
    if (const CMapView* view = SingletonTable.mapView) {
        std::array<int, 4> xs{}, ys{};
        view->GetScreenCornerCells(xs, ys);
        const MinimapOutline o = ComputeMinimapOutline(xs, ys);
        // Clipping to the bounding box cuts the four full-width lines down to the sides of the
        // viewed area. Nothing is drawn if the viewport is refused.
        if (SetViewportClipped(mapX + slide + o.left, mapY + o.top, o.right - o.left, o.bottom - o.top))
            for (const MinimapEdge& e : o.edges) DrawOutlineEdge(e, mapX, mapY);
    }
    // The cross marks the place the map window shows, so it appears only while that window is
    // switched on.
    if (OptionValue(OptionId::MapWindow) != 0) {
        int px = 0, py = 0;
        CrossPoint(px, py);
        DrawCrossLine(mapX, mapY, px, py, true);
        DrawCrossLine(mapX, mapY, px, py, false);
    }
}

namespace kv_side_panels_paint {
namespace {
// The map window's controls placed from its size, the map view's zoom
// taken once from the window's zoom control, and what the view follows:
// the chosen property's marker, nothing, or the selected train.
void PrepareMapWindow() {
    const WindowRecord& win = WindowTable[WindowMap];
    const int w = win.width, h = win.height;
    UiControlTable[MapWindowHelp].x = w - 46;
    UiControlTable[MapWindowGrip].x = w - 25;
    UiControlTable[MapWindowGrip].y = h - 27;
    UiControlTable[MapWindowClose].x = w - 23;
    UiControlTable[MapWindowGripImage].x = w - 18;
    UiControlTable[MapWindowGripImage].y = h - 18;
    UiControlTable[MapWindowBody].width = w;
    UiControlTable[MapWindowBody].height = h;

    CMapView* view = SingletonTable.mapView;
    // The controls above are placed even when no map view exists; the zoom and the follow target
    // need one.
    if (!view) return;
    if (!g_mapWindowZoomApplied) {
        // The zoom control's y position serves as the stored zoom in tenths: 12 becomes a scale of
        // 1.2.
        view->SetScale(float(UiControlTable[kControlMapWindowZoom].y) * kZoomUnit);
        g_mapWindowZoomApplied = true;
    }
    const MapWindowTarget target = CurrentMapWindowTarget();
    int px = 0, py = 0;
    // followsMarker implies the property page is in front, so if the pixel lookup fails the next
    // branch follows nothing rather than falling through to the train.
    if (target.followsMarker && GetSelectedStructureMapPixel(px, py))
        view->FollowPoint(px, py);
    else if (StocksInFrontOnProperties())
        view->FollowTarget(kNoTrainSlot);
    else
        view->FollowTarget(SelectedTrain);
}
} // namespace
} // namespace kv_side_panels_paint

// The map view draws the window's map, easing toward what it follows as it
// draws (its own frame, as the main view's is).
void DrawMapWindow(int x, int y, int alpha) {
    using namespace kv_side_panels_paint;
    const WindowRecord& win = WindowTable[WindowMap];
    const int w = win.width, h = win.height;
    const MapWindowTarget target = CurrentMapWindowTarget();
    // The map is drawn first and starts below the title, so the title bar, the grip and the frame
    // lie over it.
    if (CMapView* view = SingletonTable.mapView)
        view->Update(x + MainBarSlide(), y + kTitleHeight, w, h - kTitleHeight);

    DrawTitleBar(WindowMap, MapWindowTitleIcon, x, y, w, alpha);
    DrawControl(MapWindowHelp, alpha);
    DrawControl(MapWindowClose, alpha);
    DrawSeparators(x, y, w, alpha);
    DrawControl(MapWindowGrip, alpha);
    DrawControl(MapWindowGripImage, alpha);
    DrawFrameRect(0x000000, alpha, x, y, x + w - 1, y + h - 1);
    DrawControl(MapWindowBody, alpha);

    if (target.followsMarker) {
        // followsMarker has already proved that the selected index is in range and its entry used,
        // which is what allows the direct access here.
        const PropertyMarker& m = PropertyMarkerList.entries[std::size_t(SelectedPropertyMarker())];
        const PropertyCell& cell = PropertyCellAt(m.x, m.y);
        // Same numbering as the cell info window: 32 subtypes to a category, two messages to a
        // subtype. The index is checked against the string table before use.
        const int entry = 2 * (int(cell.category) * 32 + int(cell.subtype));
        if (entry >= 0 && std::size_t(entry) < GetStringTableA().size())
            DrawTextAt(FontKindAuto, GetMsgText(entry), x + w - 56, y + 4, AlignRight, alpha, kTitleText);
    } else if (target.followsTrain) {
        DrawTextAt(FontKindAuto, GetWindowText(WindowMap, 1), x + w - 72, y + 4, AlignRight, alpha, kTitleText);
        // Slots count from 0 but the number shown counts from 1. The word ends at w - 72 and the
        // number begins at w - 70, so they stay together whatever the length of either.
        DrawInt64Text(x + w - 70, y + 4, target.slot + 1, 2, AlignLeft, alpha, kTitleText);
    }
}

// The position arguments are unused; everything is placed through the control and window records.
void DrawControlPad(int, int, int alpha) {
    using namespace kv_side_panels_paint;
    for (int id : kPadFrame) DrawControl(id, alpha);
    for (int id = ZoomFirstScroll; id <= ZoomRotateLeft; ++id) {
        // The button's state is put back after drawing, so anything the draw call does to it
        // leaves no trace. The loop relies on the ids from ZoomFirstScroll to ZoomRotateLeft being
        // consecutive.
        const std::uint8_t state = UiControlTable[std::size_t(id)].state;
        DrawControlOffset(id, 0, 0, alpha);
        UiControlTable[std::size_t(id)].state = state;
    }
    struct Arrow {
        int image, x, y;
        float sx, sy;
    };
    // Ten arrows from four pictures: a scale of -1 in sx mirrors a picture sideways, in sy upside
    // down. The positions are relative to the window.
    static constexpr Arrow kArrows[] = {{ZoomUpArrowImage, 34, 27, 1, 1}, {ZoomUpArrowImage, 34, 73, 1, -1},
        {ZoomSideArrowImage, 3, 51, -1, 1}, {ZoomSideArrowImage, 61, 51, 1, 1}, {ZoomDiagonalArrowImage, 4, 26, -1, 1},
        {ZoomDiagonalArrowImage, 4, 74, -1, -1}, {ZoomDiagonalArrowImage, 60, 26, 1, 1},
        {ZoomDiagonalArrowImage, 60, 74, 1, -1}, {ZoomTurnArrowImage, 9, 102, -1, 1},
        {ZoomTurnArrowImage, 54, 102, 1, 1}};
    for (const Arrow& arrow : kArrows) {
        const UiControlRecord& c = UiControlTable[std::size_t(arrow.image)];
        DrawControlScaledIn(arrow.image, WindowZoom, arrow.x - c.x, arrow.y - c.y, alpha, arrow.sx, arrow.sy);
    }
    DrawControlOffset(ZoomSlider, 87, 22, alpha);
}

// Ignores the passed position and works from the window record, adding the window's own slide and
// the main bar's to the needle, which stands 3 pixels inside the corner.
void DrawCompassWindow(int, int, int alpha) {
    using namespace kv_side_panels_paint;
    const WindowRecord& win = WindowTable[WindowViewDirection];
    DrawControl(CompassBody, alpha);
    DrawControlPictureRotated(CompassNeedle, alpha, float(win.x + win.slideX + MainBarSlide() + 3),
        float(win.y + win.slideY + 3), float(kCompassNeedleSize), float(kCompassNeedleSize), 0xFFFFFF, 1.0f,
        g_compassNeedle);
}

// Runs the preparation that belongs to one window; an id not listed here is left alone. The needle
// branches advance the animation by one step per call, so calling this more often turns the
// needles faster.
void PrepareSidePanel(int window) {
    using namespace kv_side_panels_paint;
    if (window == WindowMinimap) {
        g_minimapNeedle = StepNeedleAngle(g_minimapNeedle, MinimapNeedleTargets[std::size_t(ViewDirection())]);
        // The wind arrow between the two weather icons.
        if (OptionValue(OptionId::MinimapWeatherIcons) != 0) {
            const int weather = GetShownPrecipitation();
            if (weather >= 0 && weather < kWeatherCodes) {
                UiControlTable[MinimapWindArrow].x = kWindArrowX;
                UiControlTable[MinimapWindArrow].y = kWindArrowY;
            }
        }
    } else if (window == WindowViewDirection) {
        WindowRecord& win = WindowTable[WindowViewDirection];
        // The position is rewritten at every preparation, so a compass window moved elsewhere
        // returns here.
        win.x = kCompassX;
        win.y = kCompassY;
        g_compassNeedle = StepNeedleAngle(g_compassNeedle, CompassNeedleTargets[std::size_t(ViewDirection())]);
    } else if (window == WindowMap) {
        PrepareMapWindow();
    } else if (window == WindowCalendar) {
        PrepareCalendarPanel();
    } else if (window == WindowPerformance) {
        PreparePerformancePanel();
    } else if (window == WindowInspectTool) {
        PrepareCellInfo();
    } else if (window == WindowChartA || window == WindowChartB) {
        // Either chart sets the body width and close button of both, but only its own window
        // width.
        WindowTable[std::size_t(window)].width = kMiniWidth;
        UiControlTable[ChartABody].width = kMiniWidth;
        UiControlTable[ChartBBody].width = kMiniWidth;
        UiControlTable[ChartAClose].x = kMiniCloseX;
        UiControlTable[ChartBClose].x = kMiniCloseX;
        // The choice of series must match the one in DrawMiniChartWindow, or the curve would be
        // drawn against another series' range.
        const std::int64_t* values = AccountHistory[window == WindowChartA ? kSeriesCash : kSeriesRailwayProfit].data();
        (void)UpdateChartRange(WindowChartRange(window, 0), values, kMiniPoints);
    }
}

// Paints one of the two small charts and ignores any other window id. It reads the range that
// PrepareSidePanel last stored, so that step has to come first for the scale to fit the values.
void DrawMiniChartWindow(int window, int x, int y, int alpha) {
    using namespace kv_side_panels_paint;
    if (window != WindowChartA && window != WindowChartB) return;
    const bool cash = window == WindowChartA;
    const WindowRecord& w = WindowTable[std::size_t(window)];
    const int width = w.width, height = w.height;
    // The half-strength background begins at y + 17, right below the title strip that ends at y +
    // 16, so the two do not blend.
    DrawFillRectScreen(0x000000, alpha / 2, x, y + 17, x + width - 1, y + height - 1);
    DrawFrameRect(kChartGridLineColour, alpha / 4, x + 1, y + 1, x + width - 2, y + height - 2);
    DrawFillRectScreen(0xFFFFFF, alpha, x + 1, y, x + width - 2, y + 16);
    DrawFrameRect(0x000000, alpha, x, y, x + width - 1, y + height - 1);

    const std::int64_t* values = AccountHistory[cash ? kSeriesCash : kSeriesRailwayProfit].data();
    const ChartRange& range = WindowChartRange(window, 0);
    DrawChart(width - 11, height - 21, x, y, 6, 18, 6, 18, width - 11, height - 21, kMiniPoints, -1, range.minimum,
        range.maximum, 0, 0, values, alpha, ChartStyleMini);
    DrawLineScreen(0x000000, alpha / 5, x + width - 24, y + 1, x + width - 24, y + 17);
    DrawLineScreen(0x000000, alpha * 4 / 10, x + width - 24, y + 2, x + width - 24, y + 16);
    DrawControl(cash ? ChartAClose : ChartBClose, alpha);
    DrawControl(cash ? ChartATitle : ChartBTitle, alpha);
    // The cash window shows the account's present balance, while the other shows the first entry
    // of its history series.
    const std::int64_t shown = cash ? CompanyAccounts[0][kCash] : values[0];
    DrawMoneyText(x + kMiniValueX, y + kMiniValueY, shown, DigitGroupSize, alpha, kMiniValueColour);
}

// Fits the view box control to the viewed area, using the same outline calculation as the minimap
// drawing so that the two coincide. PrepareSidePanel does not do this, so it needs its own call
// whenever the view has moved. Without a map view the old rectangle stays.
void PlaceMinimapViewBox() {
    using namespace kv_side_panels_paint;
    const CMapView* view = SingletonTable.mapView;
    if (!view) return;
    std::array<int, 4> xs{}, ys{};
    view->GetScreenCornerCells(xs, ys);
    const MinimapOutline o = ComputeMinimapOutline(xs, ys);
    UiControlRecord& frame = UiControlTable[MinimapViewBox];
    // Control positions are relative to the window, so the map's inset is added: an outline
    // starting at (40, 20) puts the box at (41, 38).
    frame.x = o.left + kMinimapLeft;
    frame.y = o.top + kTitleHeight;
    frame.width = o.right - o.left;
    frame.height = o.bottom - o.top;
}
