/*
 * Draws the building blocks of window contents: frames, titled, row and legend panels, square and
 * isometric grids, tick scales and a pulsing label. Panel functions take window-relative places
 * and get screen pixels from PanelOrigin for fills, lines and text, while control pictures keep
 * the relative place because their drawing calls also receive the window. Grids, ticks and the
 * label take their coordinates directly. Later shapes cover earlier ones, so the order of calls
 * inside each function matters. The only state read is the window and control tables, the front
 * dialog and the clock; nothing here writes to them.
 */
#include "ui/contents/Panels.h"

#include "sim/GameClock.h"
#include "text/LanguageText.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::uint32_t kPanelWhite = 0xFFFFFF;
constexpr std::uint32_t kPanelBlack = 0x000000;
constexpr std::uint32_t kPanelTitleText = 0x101820;
constexpr std::uint32_t kPanelLabelText = 0xE8F0FF;
constexpr std::uint32_t kGridLine = 0xD7E4ED;
constexpr std::uint32_t kGridMajorLine = 0xADC0CE;
constexpr std::uint32_t kGridMinorLine = 0xECF3F8;
constexpr std::uint32_t kGridOutline = 0x4B799E;
constexpr std::uint32_t kLegendBorder = 0x48769C;
constexpr std::uint32_t kWindowBody = 0xF3F6EB;
constexpr std::uint32_t kPulseFill = 0xF5D675;
constexpr std::uint32_t kPulseOutline = 0x222222;
constexpr int kCornerSize = 16;
// Border lines stop this many pixels short of a corner that has a corner picture.
constexpr int kCornerCut = 3;
// These three are colour indices handed to FrameStyleColour, not RGB values like the constants
// above.
constexpr int kSeparatorColour = 7;
constexpr int kBorderColour = 8;
constexpr int kBodyColour = 9;
// Counted in tenths of the alpha: 255 becomes 255 * 4 / 10 = 102.
constexpr int kVeilPercentTenths = 4;
constexpr int kFrameDimPercent = 50;
constexpr int kLabelPulsePeriodMs = 1'200;
constexpr std::array<std::uint32_t, 6> kLegendColours = {0x63C30F, 0x7F32B6, 0xCED900, 0x234FC6, 0xEA8F00, 0xDB0E1D};
// Offsets from the panel's top, whatever its height: the six squares start at 201, 218 and so on
// to 286, and the last ends at 297.
constexpr int kLegendFirstSquareY = 201;
constexpr int kLegendSquareStep = 17;
constexpr int kLegendSquareSize = 12;
// Moves that leave the isometric pattern in place to within a pixel. Rising lines depend on x + y
// and their major lines repeat every 57; falling lines depend on y - x / 2 and repeat every 38. A
// move by (38, 20) changes these by 58 and 1, a move by (-25, 25) by 0 and 37.5. Changing the line
// spacing in DrawIsoGrid means changing these too.
constexpr int kIsoPeriodX = 38;
constexpr int kIsoPeriodY = 20;
constexpr int kIsoStep = 25;
constexpr int kIsoMargin = 96;


// The front dialog's family says which windows stay as bright as it.
bool ExceptedBehind(int front, int window) { return WindowObject(front).KeepsBrightBehind(front, window); }

// The window's animated screen corner with the main bar's slide.
void PanelOrigin(int window, int& x, int& y) {
    // Both outputs are set before the check, so an invalid window gives the origin 0, 0 instead of
    // leftover values.
    x = y = 0;
    if (!IsWindowId(window)) return;
    const WindowRecord& w = WindowTable[size_t(window)];
    x = w.x + w.slideX + MainBarSlide();
    y = w.y + w.slideY;
}

// No range check here or in ControlHeight: the id indexes the table directly and must be valid.
int ControlWidth(int id) { return UiControlTable[size_t(id)].width; }
int ControlHeight(int id) { return UiControlTable[size_t(id)].height; }

// A corner control drawn at (x, y) inside the window, mirrored by the
// scales.
void Corner(int control, int window, int x, int y, int alpha, float scaleX, float scaleY) {
    // The control's own table place is subtracted below, so the picture lands on x, y wherever the
    // table puts it.
    if (control < 0 || control >= kControlCount) return;
    const UiControlRecord& c = UiControlTable[size_t(control)];
    DrawControlScaledIn(control, window, x - c.x, y - c.y, alpha, scaleX, scaleY);
}

// One picture serves both sides: right corners are mirrored by a negative x scale, and lower
// corners are flipped by a negative y scale, so the `lower` picture must also be drawn as an upper
// left corner. The caller gives lowerY because panels differ in how they count their bottom edge.
void Corners(int upper, int lower, int window, int corners, int x, int y, int width, int lowerY, int alpha) {
    if (corners & kCornerUpperLeft) Corner(upper, window, x, y, alpha, 1.0f, 1.0f);
    if (corners & kCornerUpperRight) Corner(upper, window, x + width - kCornerSize, y, alpha, -1.0f, 1.0f);
    if (corners & kCornerLowerLeft) Corner(lower, window, x, lowerY, alpha, 1.0f, -1.0f);
    if (corners & kCornerLowerRight) Corner(lower, window, x + width - kCornerSize, lowerY, alpha, -1.0f, -1.0f);
}

int FrameStyle(int window) { return IsWindowId(window) ? WindowTable[size_t(window)].frameStyle : 0; }

// A zero-sized control yields scale 0 instead of a division by zero.
float Ratio(int numerator, int denominator) { return denominator == 0 ? 0.0f : float(numerator) / float(denominator); }

} // namespace

// The alpha is reduced only when the window is of a kind that dims, is not the front dialog itself
// and is not kept bright by it. The division truncates: 255 at 50 percent gives 127.
int DimAlphaBehindFront(int alpha, int window, int percent) {
    if (!DimsBehindFrontDialog(window) || window == FrontDialog || ExceptedBehind(FrontDialog, window)) return alpha;
    return alpha * percent / 100;
}

int DimWindowAlphaBehindFront(int alpha, int window) { return DimAlphaBehindFront(alpha, window, kContentsDimPercent); }

// Unlike DimAlphaBehindFront, this does not ask DimsBehindFrontDialog, so the caller decides which
// windows may get a veil.
void DrawVeilBehindFront(int window, int alpha) {
    if (!IsWindowId(window) || window == FrontDialog || ExceptedBehind(FrontDialog, window)) return;
    int x = 0, y = 0;
    PanelOrigin(window, x, y);
    const WindowRecord& w = WindowTable[size_t(window)];
    DrawFillRect(kPanelWhite, float(x + 7), float(y + 5), float(x + w.width - 8), float(y + w.height - 10),
        alpha * kVeilPercentTenths / 10);
}

// Positions and scales come from the sizes of the style 0 pieces even when another style is drawn,
// so a piece must have the same size in every style.
void DrawWindowFrame(int window, int alpha, int titleStretch) {
    if (!IsWindowId(window)) return;
    const WindowRecord& w = WindowTable[size_t(window)];
    const int s = std::clamp(w.frameStyle, 0, kFrameStyleCount - 1);
    const int W = w.width, H = w.height;
    DrawControlInWindow(window, kControlFrameTitleLefts + s, 0, 0, alpha);
    DrawControlInWindow(window, kControlFrameTitleRights + s, W - ControlWidth(kControlFrameTitleRights), 0, alpha);
    // The middle piece is stretched over the gap between the title ends: a 300 wide window with 20
    // wide ends and a 10 wide middle gives 260 / 10 = 26. A positive titleStretch lengthens only
    // this piece; the right end stays put, and the middle, drawn after it, runs over it.
    DrawControlScaledIn(kControlFrameTitleMiddles + s, window, ControlWidth(kControlFrameTitleLefts), 0, alpha,
        Ratio(W + titleStretch - ControlWidth(kControlFrameTitleLefts) - ControlWidth(kControlFrameTitleRights),
            ControlWidth(kControlFrameTitleMiddles)),
        1.0f);

    // From here on the dimmed alpha is used; the title bar above keeps the full one, even behind a
    // front dialog.
    const int a = DimAlphaBehindFront(alpha, window, kFrameDimPercent);
    int x = 0, y = 0;
    PanelOrigin(window, x, y);
    DrawFillRect(kWindowBody, float(x + ControlWidth(kControlFrameLeftEdge)),
        float(y + ControlHeight(kControlFrameTitleMiddles)), float(x + W - ControlWidth(kControlFrameRightEdge) - 1),
        float(y + H - ControlHeight(kControlFrameBottomEdge) - 1), a);
    // Both side edges share this scale, worked out from the left pieces, so the right edge and
    // right title end must match their heights.
    const float edgeScale =
        Ratio(H - ControlHeight(kControlFrameLowerLeftPiece) - ControlHeight(kControlFrameTitleLefts),
            ControlHeight(kControlFrameLeftEdge));
    DrawControlScaledIn(kControlFrameLeftEdge, window, 0, ControlHeight(kControlFrameTitleLefts), a, 1.0f, edgeScale);
    DrawControlScaledIn(kControlFrameRightEdge, window, W - ControlWidth(kControlFrameRightEdge),
        ControlHeight(kControlFrameTitleRights), a, 1.0f, edgeScale);
    DrawControlInWindow(window, kControlFrameLowerLeftPiece, 0, H - ControlHeight(kControlFrameLowerLeftPiece), a);
    DrawControlScaledIn(kControlFrameBottomEdge, window, ControlWidth(kControlFrameLowerLeftPiece),
        H - ControlHeight(kControlFrameLowerLeftPiece), a,
        Ratio(W - ControlWidth(kControlFrameLowerRight) - ControlWidth(kControlFrameLowerLeftPiece),
            ControlWidth(kControlFrameBottomEdge)),
        1.0f);
    // A nonzero maxWidth selects the resizable corner. It is placed by the size of the plain
    // corner, so the two pictures must be equally large.
    DrawControlInWindow(window, w.maxWidth != 0 ? kControlFrameLowerRightResizable : kControlFrameLowerRight,
        W - ControlWidth(kControlFrameLowerRight), H - ControlHeight(kControlFrameLowerRight), a);
}

// The white fill goes first, then the corner pictures over it, then the border lines, which leave
// room for those pictures.
void DrawTitledPanel(int x, int corners, int window, int y, int width, int height, int titleText, int alpha) {
    int ox = 0, oy = 0;
    PanelOrigin(window, ox, oy);
    const int X = ox + x, Y = oy + y;
    DrawFillRect(kPanelWhite, float(X + 1), float(Y + 1), float(X + width - 2), float(Y + height - 2), alpha);
    // Corners takes the window-relative x and y, not X and Y, since the control drawing is given
    // the window as well; passing X and Y would count the origin twice.
    Corners(kControlFrameUpperCorners, kControlFrameUpperCorners, window, corners, x, y, width,
        y + height - kCornerSize, alpha);
    const std::uint32_t border = FrameStyleColour(window, kBorderColour);
    // With X = 100, width = 200 and both upper corners set, the top line runs from 103 to 297;
    // without the flags it runs the full width.
    const auto cut = [&](int flag) { return (corners & flag) ? kCornerCut : 0; };
    DrawLine(border, alpha, X + cut(kCornerUpperLeft), Y, X + width - cut(kCornerUpperRight), Y);
    DrawLine(
        border, alpha, X + cut(kCornerLowerLeft), Y + height - 1, X + width - cut(kCornerLowerRight), Y + height - 1);
    DrawLine(border, alpha, X, Y + cut(kCornerUpperLeft), X, Y + height - cut(kCornerLowerLeft));
    DrawLine(
        border, alpha, X + width - 1, Y + cut(kCornerUpperRight), X + width - 1, Y + height - cut(kCornerLowerRight));
    DrawLine(border, alpha, X, Y + kPanelRowHeight, X + width, Y + kPanelRowHeight);
    DrawTextAtPixel(FontKindAuto, GetWindowText(window, titleText), X + 7, Y + 4, 0, alpha, kPanelTitleText);
}

// `rows` includes the header row. extraHeader makes the header taller and pushes all that follows
// down; extraBody only lengthens the body at the bottom.
void DrawRowPanel(int window, int x, int y, int width, int rows, int firstText, int alpha, int corners, int extraHeader,
    int extraBody, int separatorLimit) {
    int ox = 0, oy = 0;
    PanelOrigin(window, ox, oy);
    const int X = ox + x, Y = oy + y;
    const int style = std::clamp(FrameStyle(window), 0, kFrameStyleCount - 1);
    DrawFillRect(FrameStyleColour(window, kBorderColour), float(X), float(Y), float(X + width - 1),
        float(Y + kPanelRowHeight + extraHeader), alpha);
    if (rows >= 2)
        DrawFillRect(FrameStyleColour(window, kBodyColour), float(X), float(Y + extraHeader + kPanelRowHeight + 1),
            float(X + width - 1), float(Y + extraHeader + kPanelRowHeight * rows + extraBody), alpha);
    // Lines lie between body rows, so 5 rows give three lines, at rows 2, 3 and 4. A
    // separatorLimit of 0 or more caps their number (0 draws none); a negative one means no cap.
    for (int row = 2; row < rows; ++row) {
        if (separatorLimit >= 0 && row >= separatorLimit + 2) break;
        const int lineY = Y + extraHeader + kPanelRowHeight * row;
        DrawLine(FrameStyleColour(window, kSeparatorColour), alpha, X, lineY, X + width, lineY);
    }
    // With a single row the header is also the panel's bottom, so the lower corners use the
    // header's picture.
    const int lower = (rows == 1 ? kControlFrameUpperCorners : kControlFrameLowerCorners) + style;
    // Subtracting 15 rather than 16 makes the corner's 16 pixel rows end on the bottom coordinate
    // used by the body fill.
    Corners(kControlFrameUpperCorners + style, lower, window, corners, x, y, width,
        y + extraHeader + kPanelRowHeight * rows + extraBody - (kCornerSize - 1), alpha);
    // A negative firstText means no labels. Otherwise the rows use consecutive text numbers,
    // starting with the header.
    if (firstText < 0) return;
    for (int row = 0; row < rows; ++row)
        DrawTextAtPixel(FontKindAuto, GetWindowText(window, firstText + row), X + 8,
            Y + extraHeader + 4 + kPanelRowHeight * row, 0, alpha, kPanelLabelText);
}

void DrawRowPanelSimple(int window, int x, int y, int width, int rows, int firstText, int alpha, int corners) {
    DrawRowPanel(window, x, y, width, rows, firstText, alpha, corners, 0, 0, -1);
}

// The border lines stop short of the corners, and the corner pictures come after the fill because
// it would otherwise cover them.
void DrawLegendPanel(int window, int x, int y, int width, int height, int alpha, int corners) {
    int ox = 0, oy = 0;
    PanelOrigin(window, ox, oy);
    const int X = ox + x, Y = oy + y;
    DrawLine(kLegendBorder, alpha, X + 2, Y, X + width - 3, Y);
    DrawLine(kLegendBorder, alpha, X + 2, Y + height - 1, X + width - 3, Y + height - 1);
    DrawLine(kLegendBorder, alpha, X, Y + 2, X, Y + height - 2);
    DrawLine(kLegendBorder, alpha, X + width - 1, Y + 2, X + width - 1, Y + height - 2);
    DrawFillRect(kPanelWhite, float(X + 1), float(Y + 1), float(X + width - 2), float(Y + height - 1), alpha);
    Corners(kControlFrameUpperCorners, kControlFrameLowerCorners, window, corners, x, y, width,
        y + height - kCornerSize, alpha);
    for (size_t i = 0; i < kLegendColours.size(); ++i) {
        const int top = Y + kLegendFirstSquareY + kLegendSquareStep * int(i);
        DrawFillRect(kLegendColours[i], float(X + 9), float(top), float(X + 9 + kLegendSquareSize - 1),
            float(top + kLegendSquareSize - 1), alpha);
    }
}

// A cell of 0 or less must be turned away first, as the code below divides by it. The inner block
// limits the clipping to the grid, so the outline is drawn after it ends, and is drawn even when
// the clipped viewport could not be set.
void DrawGrid(int cell, int width, int x, int y, int height, int majorPeriod, int alpha, int scrollOffset) {
    if (cell <= 0) return;
    {
        const SavedViewport kept;
        if (SetViewportClipped(x + MainBarSlide(), y, width, height)) {
            DrawFillRectScreen(kPanelWhite, alpha, x, y, x + width, y + height);
            // Only the part within one cell matters, and the remainder keeps its sign: with 16
            // pixel cells a scroll of 20 shifts the rows by 4, one of -20 by -4.
            const int offset = scrollOffset % cell;
            for (int k = 1; k <= width / cell; ++k)
                DrawLineScreen(kGridLine, alpha, x + k * cell, y + offset, x + k * cell, y + height + cell + offset);
            for (int i = 0; i <= height / cell; ++i) {
                std::uint32_t colour = kGridLine;
                // Major lines are counted from the first line drawn, not from the scrolled
                // content, so they would not travel with a scroll. The wrappers below therefore
                // use either a scroll or a major period, not both. The check also avoids a
                // remainder by zero.
                if (majorPeriod > 0) colour = i % majorPeriod == 0 ? kGridMajorLine : kGridMinorLine;
                const int lineY = y + offset + i * cell;
                DrawLineScreen(colour, alpha, x, lineY, x + width + cell, lineY);
            }
        }
    }
    DrawFrameRect(kGridOutline, alpha, x, y, x + width, y + height);
}

// The wrappers order their arguments differently from DrawGrid, and as all are int the compiler
// will not notice a swap.
void DrawGrid16(int scrollOffset, int alpha, int height, int x, int y, int width) {
    DrawGrid(16, width, x, y, height, 0, alpha, scrollOffset);
}

void DrawGrid16Plain(int alpha, int height, int x, int y, int width) { DrawGrid(16, width, x, y, height, 0, alpha, 0); }

void DrawGridMajor(int alpha, int majorPeriod, int height, int x, int y, int width, int cell) {
    DrawGrid(cell, width, x, y, height, majorPeriod, alpha, 0);
}

void NormaliseIsoGridOffset(int& offsetX, int& offsetY) {
    // Wide arithmetic and whole periods at once: far offsets neither
    // overflow nor loop for long.
    std::int64_t ox = offsetX, oy = offsetY;
    if (ox < 0 || oy < 0) {
        // The number of periods is rounded up and the larger need wins, so both offsets end at 0
        // or more: (-50, -5) needs 2 and 1, takes 2 and becomes (26, 35).
        const std::int64_t k = std::max(
            ox < 0 ? (-ox + kIsoPeriodX - 1) / kIsoPeriodX : 0, oy < 0 ? (-oy + kIsoPeriodY - 1) / kIsoPeriodY : 0);
        ox += k * kIsoPeriodX;
        oy += k * kIsoPeriodY;
    }
    // Walks along the rising lines until the offset is near the period's direction: (60, 0)
    // becomes (35, 25) and stops. Requiring a full step of 25 keeps the reduced side from going
    // negative. The next loop does the same the other way, turning (26, 35) into (51, 10).
    while (ox > kIsoPeriodX * oy / kIsoPeriodY + 12 && ox >= kIsoStep) {
        ox -= kIsoStep;
        oy += kIsoStep;
    }
    while (oy > kIsoPeriodY * ox / kIsoPeriodX + 12 && oy >= kIsoStep) {
        oy -= kIsoStep;
        ox += kIsoStep;
    }
    if (ox >= kIsoPeriodX && oy >= kIsoPeriodY) {
        // The smaller quotient is taken so that neither offset drops below 0: (80, 50) loses two
        // periods and becomes (4, 10).
        const std::int64_t k = std::min(ox / kIsoPeriodX, oy / kIsoPeriodY);
        ox -= k * kIsoPeriodX;
        oy -= k * kIsoPeriodY;
    }
    offsetX = int(ox);
    offsetY = int(oy);
}

void DrawIsoGrid(int offsetX, int width, int x, int y, int height, int offsetY, int alpha) {
    NormaliseIsoGridOffset(offsetX, offsetY);
    // This lives to the end of the function, so the outline is clipped too and must stay inside,
    // hence the -1 on its far edges. If the viewport cannot be set, nothing is drawn.
    const SavedViewport kept;
    if (!SetViewportClipped(x + MainBarSlide(), y, width, height)) return;
    DrawFillRectScreen(kPanelWhite, alpha, x, y, x + width - 1, y + height - 1);
    const int x0 = x + offsetX - kIsoMargin, y0 = y + offsetY - kIsoMargin;
    // Lines end at x0 + w, which is x + offsetX + width. They reach the right edge only because
    // the normalised offsetX is never negative.
    const int w = width + kIsoMargin;
    const int k0 = int(std::trunc(float(w / 2) * 2.0f / 19.0f + 1.0f));
    const float count = float(width + height + 2 * kIsoMargin) * 2.0f / 19.0f;
    for (int i = 0; float(i) < count; ++i) {
        const std::uint32_t colour = i % 4 == 0 ? kGridMajorLine : kGridLine;
        const int a = int(std::trunc(14.25f * float(i)));
        const int b = int(std::trunc(9.5f * float(i - k0)));
        // The first family rises one pixel per pixel, the second falls one for every two.
        DrawLineScreen(colour, alpha, x0, y0 + a, x0 + w, y0 + a - w);
        DrawLineScreen(colour, alpha, x0, y0 + b, x0 + w, y0 + b + w / 2);
    }
    DrawFrameRect(kGridOutline, alpha, x, y, x + width - 1, y + height - 1);
}

// Seven faint lines each way split a fixed 256 pixel square into 32 pixel cells; at alpha 255 they
// get 42 and the outline 63.
void DrawSquareGrid256(int x, int y, int alpha) {
    for (int k = 32; k <= 224; k += 32) {
        DrawLineScreen(kPanelWhite, alpha / 6, x, y + k, x + 256, y + k);
        DrawLineScreen(kPanelWhite, alpha / 6, x + k, y, x + k, y + 256);
    }
    DrawFrameRect(kPanelWhite, alpha / 4, x, y, x + 255, y + 255);
}

void DrawTickColumn(int count, int x, int y, int height, int alpha) {
    if (count > 0) {
        // The whole-number step can leave the last tick short of the end: height 100 with 3 parts
        // gives steps of 33 and a last tick at 99. The axis line still runs the full height, and
        // is drawn even when count is 0.
        const int step = height / count;
        for (int i = 0; i <= count; ++i) DrawLineScreen(kPanelBlack, alpha, x, y + i * step, x + 2, y + i * step);
    }
    DrawLineScreen(kPanelBlack, alpha, x + 5, y, x + 5, y + height);
}

// The same scale laid on its side, with the same rounding; note that y comes before x here.
void DrawTickRow(int count, int y, int x, int width, int alpha) {
    if (count > 0) {
        const int step = width / count;
        for (int i = 0; i <= count; ++i) DrawLineScreen(kPanelBlack, alpha, x + i * step, y, x + i * step, y + 2);
    }
    DrawLineScreen(kPanelBlack, alpha, x, y + 5, x + width, y + 5);
}

void PulsingLabelAlphas(std::int64_t timeMs, int& outlineAlpha, int& fillAlpha) {
    // p runs from -600 to 599, so the outline is strongest at the ends of the period and weakest
    // in the middle: at 0 ms 330 is clamped to 255, at 300 ms it is 180, at 600 ms 30. The fill is
    // 100 stronger up to 255, so the text drawn with it never falls below 130.
    const std::int64_t p = timeMs % kLabelPulsePeriodMs - kLabelPulsePeriodMs / 2;
    outlineAlpha = int(std::clamp<std::int64_t>(std::llabs(p) / 2 + 30, 0, 255));
    fillAlpha = std::min(outlineAlpha + 100, 255);
}

void DrawPulsingLabel(int left, int top, int right, int bottom, const char16_t* text) {
    int a = 0, b = 0;
    // Every label reads the same clock, so all of them pulse in step.
    PulsingLabelAlphas(PlayState.totalRealMs, a, b);
    DrawFillRectScreen(kPulseFill, b, left + 3, top + 3, right - 3, top + 20);
    DrawFrameRect(kPulseOutline, a, left + 3, top + 3, right - 3, top + 20);
    DrawTextAt(FontKindAuto, text, (left + right) / 2, top + 6, 1, b, kPanelTitleText);
    // Three nested frames, light, dark and light, one pixel apart, surround the whole area; the
    // filled strip with the text takes only its top.
    DrawFrameRect(kPulseFill, a, left + 2, top + 2, right - 2, bottom - 2);
    DrawFrameRect(kPulseOutline, a, left + 3, top + 3, right - 3, bottom - 3);
    DrawFrameRect(kPulseFill, a, left + 4, top + 4, right - 4, bottom - 4);
}
