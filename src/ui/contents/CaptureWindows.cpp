/*
 * Paints the capture windows from one table of layouts, which names each window's controls, texts
 * and option entries. DrawCaptureWindow looks up the layout and Draw places everything below the
 * preview by the preview's height, which follows from the window's width. Positions and sizes are
 * written into UiControlTable before the controls are drawn, because the control drawing reads
 * them from there.
 */
#include "ui/contents/CaptureWindows.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/ScreenBatch.h"
#include "text/LanguageText.h"
#include "ui/BackBufferCopy.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"

#include <array>

// This is 3 × (width - 22) / 4 in whole numbers: a window 342 wide gives 240 for a preview 320
// wide.
int CapturePreviewHeight(int width) { return (3 * width - 66) / 4; }

namespace capture_windows {

// One option line: its control, the index of its text among the window's texts, and the option
// entry whose value 1 shows the check mark.
struct OptionRow {
    int control = 0;
    int text = 0;
    int entry = 0;
};

// The frame controls must have consecutive ids from first on, as Draw reaches them by adding to
// it. fieldsFirst only swaps the painting order of the field row and the preview.
struct CaptureLayout {
    int window = 0;
    int first = 0; // the background; then grip, two title-bar buttons, a fifth frame control
    int caption = 0;
    int rowCount = 0;
    std::array<OptionRow, 5> rows{};
    int check = 0;
    int start = 0;
    bool fieldsFirst = false;
};

// The first row of each layout uses the same option entry, 36, so that setting is shared by the
// windows.
constexpr std::array<CaptureLayout, 3> kLayouts = {{
    {96, 1275, 3, 1, {{{1280, 1, 36}}}, 1281, 1282, false},
    {97, 1283, 7, 5, {{{1288, 1, 36}, {1289, 2, 38}, {1290, 3, 39}, {1291, 4, 40}, {1292, 5, 41}}}, 1293, 1294, true},
    {98, 1295, 4, 2, {{{1300, 1, 36}, {1301, 2, 37}}}, 1302, 1303, false},
}};

constexpr int kFrameControls = 5;
constexpr int kGuidePageOfCapture = 1;
constexpr int kPreviewX = 11, kPreviewY = 36, kRowStep = 20;
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kBoxFrame = 0xADC0CE, kTextColour = 0x101820;

// The id is not checked; it must come from kLayouts.
static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// The screen copy fitted and centred in the box. The black box under it is
// a held 2D draw: it goes out first, so the copy lands on top. Before the
// first copy, without one, or when the copy cannot be drawn, the box stays
// black. The copy moves with the main bar's slide as the 2D drawers do, so
// it stays in its window while the windows slide off the screen for a
// capture and back.
static void DrawScreenCopy(int x, int y, int width, int height) {
    CBackBufferCopy* copy = SingletonTable.backBufferCopy;
    if (!copy) return;
    gfx_detail::FlushScreenBatch();
    (void)copy->Draw(CopySize{width, height}, x + MainBarSlide(), y);
}

// The rectangle's corners are both inside it, so the box is width - 22 by p + 1 pixels, the size
// the copy is given.
static void DrawPreview(int x, int y, int width, int p, int alpha) {
    DrawFillRectScreen(kBlack, alpha, x + kPreviewX, y + kPreviewY, x + width - 12, y + kPreviewY + p);
    DrawScreenCopy(x + kPreviewX, y + kPreviewY, width - 22, p + 1);
}

// Three boxes in a row, for the caption, the width and the height; neighbours share their border
// column. At alpha 255 the texts and the caption's frame get 170.
static void DrawFields(const CaptureLayout& l, int x, int y, int width, int p, int alpha) {
    const int top = y + 39 + p, bottom = y + 55 + p;
    const int two = 2 * alpha / 3;
    DrawFillRectScreen(kWhite, alpha, x + 11, top, x + width - 12, bottom);
    DrawFrameRect(kBoxFrame, two, x + 11, top, x + width - 92, bottom);
    DrawFrameRect(kBoxFrame, alpha, x + width - 92, top, x + width - 52, bottom);
    DrawFrameRect(kBoxFrame, alpha, x + width - 52, top, x + width - 12, bottom);
    DrawTextAt(FontKindAuto, GetWindowText(l.window, l.caption), x + 19, y + p + 42, AlignLeft, two, kTextColour);
    int w = 0, h = 0;
    CaptureShownSize(l.window, w, h);
    DrawInt64Text(x + width - 71, y + p + 42, w, 0, AlignCentre, two, kTextColour);
    DrawInt64Text(x + width - 31, y + p + 42, h, 0, AlignCentre, two, kTextColour);
}

static void Draw(const CaptureLayout& l, int x, int y, int alpha) {
    WindowRecord& win = WindowTable[std::size_t(l.window)];
    const int width = win.width, height = win.height;
    const int p = CapturePreviewHeight(width);
    // The background takes the window's size and the next three controls keep their distance from
    // its right edge, the grip also from the bottom. This has to precede the drawing, or a resized
    // window would show its old frame for one paint.
    Control(l.first).width = width;
    Control(l.first).height = height;
    Control(l.first + 1).x = width - 25;
    Control(l.first + 1).y = height - 27;
    Control(l.first + 2).x = width - 57;
    Control(l.first + 3).x = width - 35;
    GuidePage = kGuidePageOfCapture;

    // The drawn marks of the last paint go before the controls are drawn, since drawing sets them
    // anew.
    ClearWindowControlsDrawn(l.window);
    DrawWindowFrame(l.window, alpha);
    for (int id = l.first; id < l.first + kFrameControls; ++id) DrawControl(id, alpha);
    if (l.fieldsFirst) {
        DrawFields(l, x, y, width, p, alpha);
        DrawPreview(x, y, width, p, alpha);
    } else {
        DrawPreview(x, y, width, p, alpha);
        DrawFields(l, x, y, width, p, alpha);
    }
    for (int r = 0; r < l.rowCount; ++r) {
        const OptionRow& row = l.rows[std::size_t(r)];
        // For a window 342 wide the first row lies at 240 + 62 = 302 and the next at 322.
        const int rowY = p + 62 + kRowStep * r;
        UiControlRecord& c = Control(row.control);
        c.x = 11;
        c.y = rowY;
        DrawControl(row.control, alpha);
        DrawTextAt(
            FontKindAuto, GetWindowText(l.window, row.text), x + 40, y + rowY + 3, AlignLeft, alpha, kTextColour);
        if (GetOptionValue(row.entry) == 1) {
            // One check control serves all rows: it is moved to a row and drawn there at once.
            // After the paint its record stays at the last checked row.
            UiControlRecord& check = Control(l.check);
            check.x = 11;
            check.y = rowY;
            DrawControl(l.check, alpha);
        }
    }
    // The offset is added to the button's own table position, unlike the rows, whose positions are
    // overwritten. It moves down by 20 for each option row.
    DrawControlOffset(l.start, 11, p + 62 + kRowStep * l.rowCount, alpha);
}

} // namespace capture_windows

void CaptureShownSize(int window, int& width, int& height) {
    width = ClientArea.width;
    height = ClientArea.height;
    if (window == WindowMovieCapture) {
        // Clearing the lowest bit rounds down to even, so 1,367 becomes 1,366 and 768 stays.
        width &= ~1;
        height &= ~1;
    }
}

void DrawCaptureWindow(int id, int x, int y, int alpha) {
    // An id without a layout draws nothing.
    for (const capture_windows::CaptureLayout& l : capture_windows::kLayouts)
        if (l.window == id) capture_windows::Draw(l, x, y, alpha);
}
