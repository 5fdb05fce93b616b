#pragma once
// The capture family: the still-picture window (96), the movie window (97)
// and the print window (98). Each shows a 4:3 preview of the screen, a
// field row with the target's caption and the client area's size (the
// movie's rounded down to even numbers), option rows with check marks and
// the start button, all placed from the window's width. A row switches its
// capture option; the start button takes the picture, starts the movie or
// prints the window. The class owns the three windows' controls, their
// descriptors, the painter's entry, the commands and the hit rules.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>

// The family's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers). Each window has a
// frame of five (body, resize grip, help, close, title), its option boxes,
// the tick drawn over the boxes that are on, and the start button.
enum CaptureControl : int {
    StillCaptureBody = 1275,
    StillCaptureGrip = 1276,
    StillCaptureHelp = 1277,
    StillCaptureClose = 1278,
    StillCaptureTitle = 1279,
    StillCaptureMainBar = 1280,
    StillCaptureTick = 1281,
    StillCaptureTake = 1282,
    MovieCaptureBody = 1283,
    MovieCaptureGrip = 1284,
    MovieCaptureHelp = 1285,
    MovieCaptureClose = 1286,
    MovieCaptureTitle = 1287,
    MovieCaptureFirstOption = 1288, // 1288 to 1292
    MovieCaptureTick = 1293,
    MovieCaptureStart = 1294,
    PrintBody = 1295,
    PrintGrip = 1296,
    PrintHelp = 1297,
    PrintClose = 1298,
    PrintTitle = 1299,
    PrintFirstOption = 1300, // 1300, 1301
    PrintTick = 1302,
    PrintStart = 1303,
};
inline constexpr int kCaptureFrameControls = StillCaptureMainBar - StillCaptureBody;
inline constexpr int kMovieCaptureOptionCount = MovieCaptureTick - MovieCaptureFirstOption;
inline constexpr int kPrintOptionCount = PrintTick - PrintFirstOption;

class CCaptureWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
};

// The layer's capture object.
CCaptureWindow& TheCaptureWindow();

// The preview's height for a window width: three quarters of W − 22.
constexpr int CapturePreviewHeight(int width) { return (3 * width - 66) / 4; }

// The client size a capture window shows: the movie window's rounded down
// to even numbers (its frames have even sides).
void CaptureShownSize(int window, int& width, int& height);

// The family's control descriptors, in the control table's order (laid out
// after the vehicle catalogue's): per window the frame, a page of check
// boxes, the tick and the start button.
namespace capture_layout {
using enum ControlShape;
struct Window {
    int owner, first, height, boxes, label;
};
inline constexpr Window kWindows[] = {
    {WindowStillCapture, StillCaptureBody, 290, StillCaptureTick - StillCaptureMainBar, 2},
    {WindowMovieCapture, MovieCaptureBody, 370, kMovieCaptureOptionCount, 6},
    {WindowPrint, PrintBody, 310, kPrintOptionCount, 3},
};
inline constexpr int kWidth = 278;
inline constexpr int kButtonWidth = 154;

constexpr std::size_t ControlCount() {
    std::size_t n = 0;
    for (const Window& w : kWindows) n += 1 + std::size_t(w.boxes) + 2;
    return n;
}

constexpr std::array<ControlDescriptor, ControlCount()> BuildControls() {
    std::array<ControlDescriptor, ControlCount()> d{};
    std::size_t n = 0;
    for (const Window& w : kWindows) {
        d[n++] = {.shape = Dialog, .id = w.first, .owner = w.owner, .width = kWidth, .height = w.height, .grip = true};
        int id = w.first + kCaptureFrameControls;
        for (int k = 0; k < w.boxes; ++k) d[n++] = {.shape = CheckBox, .id = id++, .owner = w.owner, .page = 1};
        d[n++] = {.shape = Tick, .id = id++, .owner = w.owner};
        d[n++] = {.shape = Button, .id = id, .owner = w.owner, .width = kButtonWidth, .label = w.label};
    }
    if (n != d.size()) throw "the capture windows' descriptor count is off";
    return d;
}
} // namespace capture_layout

inline constexpr auto kCaptureWindowControls = capture_layout::BuildControls();
