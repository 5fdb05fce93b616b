/*
 * Draws the guide markers of one window over its contents: a small square, a pointer line and a
 * text balloon for each. DrawGuideOverlay first settles whose markers apply and where that window
 * stands, since the main bar's guide also covers some other windows. It then finds each marker's
 * anchor through AnchorPointAt and records the balloon as the marker's hit area. GuideWindow and
 * GuidePage steer the choice, and GuidePage must be set before the overlay is drawn.
 */
#include "ui/contents/GuideOverlay.h"

#include "core/OptionTable.h"
#include "text/LanguageText.h"
#include "ui/ControlHits.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/GuideData.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"

int32_t GuidePage = 0;

namespace {

constexpr int kUpperLeft = 0;
constexpr int kUpperRight = 1;
constexpr int kLowerLeft = 2;
constexpr int kFirstControlAnchor = 4;
constexpr int kBalloonPad = 16;
constexpr int kLeftSideSlack = 4;
constexpr int kTextLimit = 100;
constexpr int kTextTop = 3;
constexpr int kTextIndent = 9;
constexpr int kGuideAlpha = 255;

constexpr std::uint32_t kLineShade = 0x777777;
constexpr std::uint32_t kLineLight = 0xEEEEEE;
constexpr std::uint32_t kGuideBlack = 0x000000;
constexpr std::uint32_t kGuideWhite = 0xFFFFFF;
constexpr std::uint32_t kMarkerColour = 0xFF4444;
constexpr std::uint32_t kBalloonBlue = 0x3D5DC7;
constexpr std::uint32_t kBalloonRed = 0xBF3A47;
constexpr std::uint32_t kSeparatorBlue = 0x3333BB;
constexpr std::uint32_t kSeparatorRed = 0xBB3333;

bool IsFirstOpenTrainWindow(int id) {
    if (id < WindowFirstTrain || id > WindowLastTrain) return false;
    // A lower-numbered open train window rules this one out, so at most one window passes at a
    // time.
    for (int w = WindowFirstTrain; w < id; ++w)
        if (WindowTable[std::size_t(w)].open != 0) return false;
    return WindowTable[std::size_t(id)].open != 0;
}

// A marker shown on this page with a text.
bool MarkerShown(const GuideTextRecord& t) {
    // Zero flags mean no restriction; otherwise bit 0 decides, so 3 shows the marker and 2 hides
    // it. Page 0 likewise stands for every page.
    const bool flagged = t.showFlags == 0 || (t.showFlags & 1) != 0;
    const bool onPage = t.page == 0 || t.page == GuidePage;
    return flagged && onPage && t.text && t.text[0] != 0;
}

// Whether the main bar's guide shows window id's markers on the first
// train window, which takes id's place when the windows are not grouped.
bool TrainWindowTakesGuide(int id) {
    return GuideWindow == WindowMainBar && IsFirstOpenTrainWindow(id) && OptionValue(OptionId::WindowGroups) == 0;
}

// The anchor point as GuideAnchorPoint finds it, with the window standing
// at (wx, wy).
bool AnchorPointAt(int window, int wx, int wy, int anchor, int& ax, int& ay) {
    const WindowRecord& w = WindowTable[std::size_t(window)];
    const int s = MainBarSlide(), t = WindowTable[WindowMainBar].slideY;
    if (anchor < kFirstControlAnchor) {
        // Anchor 3, the lower right corner, satisfies both tests; 1 is just right and 2 just
        // lower. A negative anchor still fills in a point, but the function returns false for it.
        const bool right = anchor == kUpperRight || anchor > kLowerLeft;
        const bool lower = anchor >= kLowerLeft;
        ax = wx + (right ? w.width : 0) + s;
        ay = wy + (lower ? w.height : 0) + t;
        return anchor >= kUpperLeft;
    }
    if (anchor >= kControlCount) return false;
    const UiControlRecord& c = UiControlTable[std::size_t(anchor)];
    // A control that was not drawn has no place to point at, so its marker is left out together
    // with its balloon.
    if (ControlHit(anchor).drawn == 0) return false;
    // Control positions are relative to the window. Both slides are included here, so users of the
    // anchor must not add them again.
    ax = wx + c.x + s;
    ay = wy + c.y + t;
    return true;
}

} // namespace

bool GuideAnchorPoint(int window, int anchor, int& ax, int& ay) {
    const WindowRecord& w = WindowTable[std::size_t(window)];
    return AnchorPointAt(window, w.x, w.y, anchor, ax, ay);
}

void FollowGuideTrainWindow(int id) {
    if (!TrainWindowTakesGuide(id)) return;
    // The record copied to may belong to a closed window: it merely lends its place. When id is
    // itself the first train window, the copy changes nothing.
    WindowTable[WindowFirstTrain].x = WindowTable[std::size_t(id)].x;
    WindowTable[WindowFirstTrain].y = WindowTable[std::size_t(id)].y;
}

void DrawGuideOverlay(int id) {
    // Here a is the window whose markers are read and m the one whose guide is on; drawing goes
    // ahead when the two agree after the adjustments below.
    int a = id;
    int m = GuideWindow;
    // Where the window whose markers show stands: the first train window
    // is drawn at the place FollowGuideTrainWindow gives it after the paint.
    int wx = IsWindowId(id) ? WindowTable[std::size_t(id)].x : 0;
    int wy = IsWindowId(id) ? WindowTable[std::size_t(id)].y : 0;
    if (m == WindowMainBar) {
        if (IsFirstOpenTrainWindow(a)) {
            // With grouped windows the markers stand at the first train record's own place;
            // otherwise wx and wy keep the place of the window being drawn.
            if (!TrainWindowTakesGuide(a)) {
                wx = WindowTable[WindowFirstTrain].x;
                wy = WindowTable[WindowFirstTrain].y;
            }
            m = a = WindowFirstTrain;
        } else if (a == WindowChartA || a == WindowChartB || a == WindowViewDirection) {
            // The main bar's guide lets these windows show their own markers.
            m = a;
        }
    }
    // This comes before the early return so that the marks are cleared even when no marker is
    // drawn.
    RecordControlsNotDrawn(kControlFirstGuideMarker, kControlFirstGuideMarker + kGuideMarkerCount - 1);
    if (m == 0 || m != a || !IsWindowId(a)) return;

    // Pointers and squares are drawn for all markers first and balloons in a second pass, so that
    // no line crosses a balloon's text. Both passes use the same test and therefore treat the same
    // markers.
    for (int k = 0; k < kGuideMarkerCount; ++k) {
        const GuideTextRecord& t = GetGuideText(a, k);
        int ax = 0, ay = 0;
        if (!MarkerShown(t) || !AnchorPointAt(a, wx, wy, t.anchor, ax, ay)) continue;
        const GuideRecord& r = GetGuideRecord(a, k);
        DrawControl(kControlFirstGuideMarker + k, kGuideAlpha);
        // The line ends 2 pixels inside the balloon, whose near edge is r.right. With left 60 and
        // right 20 the balloon lies to the left and the line ends at 18; with left 23 it lies to
        // the right and the line ends at 22.
        const int xe = r.left > r.right + kLeftSideSlack ? r.right - 2 : r.right + 2;
        const int px = ax + r.left, py = ay + r.top;
        // Three parallel lines, one pixel apart in height, form the pointer, with the light one
        // drawn last between shade and black.
        DrawLine(kLineShade, kGuideAlpha, px + 1, py, ax + xe + 1, ay + r.bottom + 1);
        DrawLine(kGuideBlack, kGuideAlpha, px, py + 2, ax + xe, ay + r.bottom + 3);
        DrawLine(kLineLight, kGuideAlpha, px, py + 1, ax + xe, ay + r.bottom + 2);
        // The square reaches from 2 below to 3 above the point on each axis and covers the start
        // of the lines.
        DrawFillRect(kMarkerColour, float(px - 2), float(py - 2), float(px + 3), float(py + 3), kGuideAlpha);
        DrawFrameRectNoSlide(kGuideBlack, kGuideAlpha, px - 2, py - 2, px + 3, py + 3);
    }
    for (int k = 0; k < kGuideMarkerCount; ++k) {
        const GuideTextRecord& t = GetGuideText(a, k);
        int ax = 0, ay = 0;
        if (!MarkerShown(t) || !AnchorPointAt(a, wx, wy, t.anchor, ax, ay)) continue;
        const GuideRecord& r = GetGuideRecord(a, k);
        int width = 0, lines = 0;
        MeasureTextBlock(t.text, width, lines);
        const bool leftSide = r.left > r.right + kLeftSideSlack;
        // For a text 100 wide and r.right 20, the balloon spans ax - 96 to ax + 20 on the left
        // side, or ax + 20 to ax + 136 on the right; both are 116 wide.
        const int left = ax + (leftSide ? r.right - width - kBalloonPad : r.right);
        const int right = ax + (leftSide ? r.right : r.right + width + kBalloonPad);
        const int top = ay + r.bottom, bottom = ay + r.bottom + kTextRowHeight * lines;
        // The balloon answers a click on the marker.
        RecordControlHitRect(kControlFirstGuideMarker + k, left, top, right, bottom);
        const bool red = r.colourFlag == 1;
        DrawFillRect(
            red ? kBalloonRed : kBalloonBlue, float(left), float(top), float(right), float(bottom), kGuideAlpha);
        DrawFrameRectNoSlide(kGuideBlack, kGuideAlpha, left, top, right, bottom);
        for (int line = 1; line < lines; ++line)
            DrawLine(red ? kSeparatorRed : kSeparatorBlue, kGuideAlpha, left + 1, top + kTextRowHeight * line,
                right - 1, top + kTextRowHeight * line);
        // The text drawing adds the slide, which the anchor holds already.
        const int slide = MainBarSlide();
        // A single line is centred on the balloon's middle; longer texts start 9 pixels in from
        // its left edge.
        if (lines <= 1)
            DrawTextBox(left + (right - left) / 2 + 1 - slide, t.text, AlignCentre, FontKindAuto, kGuideAlpha,
                kGuideWhite, top + kTextTop, kTextLimit);
        else
            DrawTextBox(left + kTextIndent - slide, t.text, AlignLeft, FontKindAuto, kGuideAlpha, kGuideWhite,
                top + kTextTop, kTextLimit);
    }
}
