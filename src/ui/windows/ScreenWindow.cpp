/*
 * Paints the window at the back of all others: its body and surface, then either the loading
 * screen or, in a running game, a pulsing frame with a label for the height and cut-away displays.
 * BeforePaint places the surface by the main bar's slide, so it has to run ahead of Paint in a
 * frame. The pulse is worked out from the total real time alone, so no state is kept between
 * frames.
 */
#include "ui/windows/ScreenWindow.h"

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "platform/os/LocalTime.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/GameSpeed.h"
#include "text/LanguageText.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Easing.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/MainBarWindowQuestions.h"
#include "ui/windows/ScreenWindowQuestions.h"
#include "ui/WindowClassTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::uint32_t kBarDarkText = 0x101820;
constexpr std::uint32_t kModeColour = 0xF5D675;
constexpr std::uint32_t kBarBlack = 0x000000;

constexpr int64_t kPulsePeriodMs = 1'200;
// Half of kPulsePeriodMs; the two must change together, or the fade and the rise become unequal.
constexpr int kPulseHalf = 600;
constexpr int kPulseFloor = 30;
constexpr int kLabelAlphaLift = 80;


void DrawModeFrame() {
    const bool height = OptionValue(OptionId::HeightDisplay) != 0;
    const bool cutAway = OptionValue(OptionId::CutAwayView) != 0;
    if (!height && !cutAway) return;
    const int a = ModeFramePulseAlpha(PlayState.totalRealMs);
    const int L = ClientArea.left, W = ClientArea.width, H = ClientArea.height, B = ClientArea.mainBarHeight;
    DrawFillRect(kModeColour, float(W - 178), float(B + 6), float(W - 6), float(B + 23), a);
    DrawFrameRectNoSlide(kBarBlack, a, W - 178, B + 6, W - 6, B + 23);
    // Text 3 names both modes together, 1 the height display alone, 2 the cut-away view alone.
    const int label = height && cutAway ? 3 : (height ? 1 : 2);
    // W - 92 is the middle of the band from W - 178 to W - 6. The lift keeps the text readable at
    // the dimmest point: 30 becomes 110, and from 175 up it is fully opaque.
    DrawTextAt(FontKindAuto, GetWindowText(WindowScreen, label), W - 92, B + 9, AlignCentre,
        std::min(a + kLabelAlphaLift, 255), kBarDarkText);
    DrawFrameRectNoSlide(kModeColour, a, L + 4, B + 4, W - 4, H - 5);
    DrawFrameRectNoSlide(kModeColour, a, L + 5, B + 5, W - 5, H - 6);
    DrawFrameRectNoSlide(kBarBlack, a, L + 6, B + 6, W - 6, H - 7);
}

} // namespace

int ModeFramePulseAlpha(int64_t totalRealMs) {
    const int32_t t = int32_t(uint32_t(uint64_t(totalRealMs)));
    const int phase = int(t % int32_t(kPulsePeriodMs));
    // Phase 600 gives the low of 30 and phase 300 gives 180. Phase 0 would give 330, so the clamp
    // holds full brightness for about 150 ms on either side of the wrap.
    return std::clamp(std::abs(phase - kPulseHalf) / 2 + kPulseFloor, 0, 255);
}

// Relies on the digits' ids being consecutive: 7 gives 1822. The digit is not checked, so 10 would
// name an id past the digits.
int DigitPictureControl(int digit) { return ScreenFirstDigit + digit; }

// The surface follows the main bar's slide this frame.
void CScreenWindow::BeforePaint(int, int, int) { PlaceSurfaceBelowMainBar(ScreenSurface, MainBarSlide()); }

int CScreenWindow::Paint(int, int, int, int alpha, float) {
    ClearWindowControlsDrawn(WindowScreen);
    const int slide = MainBarSlide();
    DrawControlOffset(ScreenBody, -slide, 0, alpha);
    DrawControl(ScreenSurface, alpha);
    // Without a running game the mode frame is skipped, whatever the options say.
    if (GameInfo.gameRunning == 0) {
        if (PlayState.suspended == 0)
            if (GameStateView* gs = CurrentGameState()) gs->DrawLoadingScreen(0);
        return 1;
    }
    DrawModeFrame();
    return 1;
}

CScreenWindow& TheScreenWindow() { return ServedFamily<CScreenWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kScreenWindowLine = {
    .make = &MakeFamily<CScreenWindow>, .run = {WindowScreen, WindowScreen}, .controls = {kScreenWindowControls}};
