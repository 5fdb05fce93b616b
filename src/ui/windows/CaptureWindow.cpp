#include "ui/windows/CaptureWindow.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/MovieCapture.h"
#include "gfx/ScreenBatch.h"
#include "gfx/ScreenPrinter.h"
#include "gfx/StillCapture.h"
#include "text/LanguageText.h"
#include "ui/BackBufferCopy.h"
#include "ui/ControlTable.h"
#include "ui/MenuCommands.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/WindowClassTable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

void CaptureShownSize(int window, int& width, int& height) {
    width = ClientArea.width;
    height = ClientArea.height;
    if (window == WindowMovieCapture) {
        width &= ~1;
        height &= ~1;
    }
}

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_capture_window {
namespace {

// The options-window rows the capture windows switch.
constexpr int kRowCaptureMainBar = 36;
constexpr int kRowPrintInformation = 37;
constexpr std::array<int, kMovieCaptureOptionCount> kMovieOptionRows = {kRowCaptureMainBar, 38, 39, 40, 41};
constexpr std::array<int, kPrintOptionCount> kPrintOptionRows = {kRowCaptureMainBar, kRowPrintInformation};

// ------------------------------------------------------------ painter

struct OptionRow {
    int control = 0;
    int text = 0; // the window's text line of the row's caption
};

struct CaptureLayout {
    int window = 0;
    int first = 0; // the body; then grip, help, close and title
    int caption = 0;
    int rowCount = 0;
    std::array<OptionRow, kMovieCaptureOptionCount> rows{};
    const int* entries = nullptr; // the option rows shown checked, one a row
    int check = 0;
    int start = 0;
    bool fieldsFirst = false;
};

constexpr std::array<int, 1> kStillOptionRows = {kRowCaptureMainBar};

constexpr std::array<CaptureLayout, 3> kLayouts = {{
    {WindowStillCapture, StillCaptureBody, 3, 1, {{{StillCaptureMainBar, 1}}}, kStillOptionRows.data(),
        StillCaptureTick, StillCaptureTake, false},
    {WindowMovieCapture, MovieCaptureBody, 7, kMovieCaptureOptionCount,
        {{{MovieCaptureFirstOption, 1}, {MovieCaptureFirstOption + 1, 2}, {MovieCaptureFirstOption + 2, 3},
            {MovieCaptureFirstOption + 3, 4}, {MovieCaptureFirstOption + 4, 5}}},
        kMovieOptionRows.data(), MovieCaptureTick, MovieCaptureStart, true},
    {WindowPrint, PrintBody, 4, kPrintOptionCount, {{{PrintFirstOption, 1}, {PrintFirstOption + 1, 2}}},
        kPrintOptionRows.data(), PrintTick, PrintStart, false},
}};

constexpr int kGuidePageOfCapture = 1;
constexpr int kPreviewX = 11, kPreviewY = 36, kRowStep = 20;
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kBoxFrame = 0xADC0CE, kTextColour = 0x101820;

UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// The screen copy fitted and centred in the box. The black box under it is
// a held 2D draw: it goes out first, so the copy lands on top. Before the
// first copy, without one, or when the copy cannot be drawn, the box stays
// black. The copy moves with the main bar's slide as the 2D drawers do, so
// it stays in its window while the windows slide off the screen for a
// capture and back.
void DrawScreenCopy(int x, int y, int width, int height) {
    CBackBufferCopy* copy = SingletonTable.backBufferCopy;
    if (!copy) return;
    gfx_detail::FlushScreenBatch();
    (void)copy->Draw(CopySize{width, height}, x + MainBarSlide(), y);
}

void DrawPreview(int x, int y, int width, int p, int alpha) {
    DrawFillRectScreen(kBlack, alpha, x + kPreviewX, y + kPreviewY, x + width - 12, y + kPreviewY + p);
    DrawScreenCopy(x + kPreviewX, y + kPreviewY, width - 22, p + 1);
}

void DrawFields(const CaptureLayout& l, int x, int y, int width, int p, int alpha) {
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

int RowY(int preview, int row) { return preview + 62 + kRowStep * row; }

// The frame's controls fitted to the window's size and the option rows'
// boxes placed under the preview, whose height follows the width.
void Place(const CaptureLayout& l) {
    const WindowRecord& win = WindowTable[std::size_t(l.window)];
    const int width = win.width, height = win.height;
    const int p = CapturePreviewHeight(width);
    Control(l.first).width = width;
    Control(l.first).height = height;
    Control(l.first + 1).x = width - 25;
    Control(l.first + 1).y = height - 27;
    Control(l.first + 2).x = width - 57;
    Control(l.first + 3).x = width - 35;
    for (int r = 0; r < l.rowCount; ++r) {
        UiControlRecord& c = Control(l.rows[std::size_t(r)].control);
        c.x = 11;
        c.y = RowY(p, r);
    }
}

void Draw(const CaptureLayout& l, int x, int y, int alpha) {
    const int width = WindowTable[std::size_t(l.window)].width;
    const int p = CapturePreviewHeight(width);
    ClearWindowControlsDrawn(l.window);
    DrawWindowFrame(l.window, alpha);
    for (int id = l.first; id < l.first + kCaptureFrameControls; ++id) DrawControl(id, alpha);
    if (l.fieldsFirst) {
        DrawFields(l, x, y, width, p, alpha);
        DrawPreview(x, y, width, p, alpha);
    } else {
        DrawPreview(x, y, width, p, alpha);
        DrawFields(l, x, y, width, p, alpha);
    }
    for (int r = 0; r < l.rowCount; ++r) {
        const OptionRow& row = l.rows[std::size_t(r)];
        DrawControl(row.control, alpha);
        DrawTextAt(
            FontKindAuto, GetWindowText(l.window, row.text), x + 40, y + RowY(p, r) + 3, AlignLeft, alpha, kTextColour);
        if (GetOptionValue(l.entries[r]) == 1) DrawControlOver(l.check, row.control, alpha);
    }
    DrawControlOffset(l.start, 11, RowY(p, l.rowCount), alpha);
}

// ------------------------------------------------------------ commands

// The movie takes the client area's size as its limits, then starts.
void StartMovieCapture() {
    int width = 0, height = 0;
    GetWindowLayerNeighbours().GetClientSize(width, height);
    SetMovieCaptureSizeLimits(width, height);
    if (CMovieCapture* capture = SingletonTable.movieCapture) (void)capture->Start();
}

void StillCaptureCommand(CWindowLayer* layer, int id) {
    switch (id) {
    case StillCaptureMainBar: ToggleOptionRow(layer, kRowCaptureMainBar); break;
    case StillCaptureTake:
        if (CStillCapture* capture = SingletonTable.stillCapture) (void)capture->Capture();
        break;
    case StillCaptureClose: CloseWindowIfOpen(layer, WindowStillCapture); break;
    default: break;
    }
}

void MovieCaptureCommand(CWindowLayer* layer, int id) {
    const int option = id - MovieCaptureFirstOption;
    if (option >= 0 && option < int(kMovieOptionRows.size())) {
        ToggleOptionRow(layer, kMovieOptionRows[std::size_t(option)]);
        return;
    }
    if (id == MovieCaptureStart)
        StartMovieCapture();
    else if (id == MovieCaptureClose)
        CloseWindowIfOpen(layer, WindowMovieCapture);
}

void PrintCommand(CWindowLayer* layer, int id) {
    const int option = id - PrintFirstOption;
    if (option >= 0 && option < int(kPrintOptionRows.size())) {
        ToggleOptionRow(layer, kPrintOptionRows[std::size_t(option)]);
        return;
    }
    if (id == PrintStart) {
        if (CScreenPrinter* printer = SingletonTable.screenPrinter) (void)printer->CaptureWindow();
    } else if (id == PrintClose) {
        CloseWindowIfOpen(layer, WindowPrint);
    }
}

// The frames that move their window when dragged, and the grips that keep
// the preview's aspect (the window's height below the preview is its
// first height less the preview's at the first width).
constexpr int kMoveFrames[] = {StillCaptureBody, MovieCaptureBody, PrintBody};
constexpr int ExtraBelowPreview(int window) {
    for (const capture_layout::Window& w : capture_layout::kWindows)
        if (w.owner == window) return w.height - CapturePreviewHeight(capture_layout::kWidth);
    return 0;
}
constexpr AspectGrip kAspectGrips[] = {
    {StillCaptureGrip, ExtraBelowPreview(WindowStillCapture)},
    {MovieCaptureGrip, ExtraBelowPreview(WindowMovieCapture)},
    {PrintGrip, ExtraBelowPreview(WindowPrint)},
};

} // namespace
} // namespace kv_capture_window

// A window with a layout names the capture's guide page and is laid out.
void CCaptureWindow::BeforePaint(int id, int, int) {
    using namespace kv_capture_window;
    for (const CaptureLayout& l : kLayouts)
        if (l.window == id) {
            GuidePage = kGuidePageOfCapture;
            Place(l);
        }
}

int CCaptureWindow::Paint(int id, int x, int y, int alpha, float) {
    using namespace kv_capture_window;
    for (const CaptureLayout& l : kLayouts)
        if (l.window == id) Draw(l, x, y, alpha);
    DrawGuideOverlay(id);
    return 1;
}

void CCaptureWindow::OnCommand(CWindowLayer* layer, int id, int& command) {
    using namespace kv_capture_window;
    if (command <= 0) return;
    if (id == WindowStillCapture)
        StillCaptureCommand(layer, command);
    else if (id == WindowMovieCapture)
        MovieCaptureCommand(layer, command);
    else if (id == WindowPrint)
        PrintCommand(layer, command);
}

namespace kv_capture_window {
// The family's guide buttons.
constexpr std::array<int, 3> kGuideButtons = {StillCaptureHelp, MovieCaptureHelp, PrintHelp};
} // namespace kv_capture_window

WindowHitRules CCaptureWindow::HitRules() const {
    using namespace kv_capture_window;
    return {.raisesOwner = {},
        .moveFrames = kMoveFrames,
        .thumbs = {},
        .aspectGrips = kAspectGrips,
        .guideButtons = kGuideButtons};
}

CCaptureWindow& TheCaptureWindow() { return ServedFamily<CCaptureWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kCaptureWindowLine = {.make = &MakeFamily<CCaptureWindow>,
    .ids = {WindowStillCapture, WindowMovieCapture, WindowPrint},
    .controls = {kCaptureWindowControls}};
