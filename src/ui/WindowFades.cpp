#include "ui/WindowFades.h"

#include "core/OptionTable.h"
#include "sim/GameClock.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/Easing.h"
#include "ui/windows/MainBarWindowQuestions.h"

#include <cmath>

namespace {

constexpr int kOpaque = 255;

int EaseInt(int value, int factor) { return int(std::trunc(EaseStep(float(value), factor))); }

// Counts a timer down by the frame time; true when it ran out.
bool RunDown(std::int32_t& timerMs) {
    timerMs -= PlayState.realFrameMs;
    if (timerMs > 0) return false;
    timerMs = 0;
    return true;
}

// Draws a window's contents where it stands. While the main bar is closed
// its strip is kept reset, so that its buttons slide in from the right when
// it opens again.
int DrawContents(WindowLayerNeighbours& n, int id, const WindowRecord& w) {
    if (!IsWindowOpen(WindowMainBar)) ResetMainBarLayout();
    return n.DrawWindowContents(id, w.x + w.slideX, w.y + w.slideY, w.alpha, w.scale);
}

} // namespace

int DrawWindowAnimated(CWindowLayer* layer, int id) {
    if (!IsWindowId(id)) return 1;
    WindowLayerNeighbours& n = GetWindowLayerNeighbours();
    WindowRecord& w = WindowTable[std::size_t(id)];
    if (w.open == 1 && w.closing == 0) {
        if (OptionValue(OptionId::CaptureMainBar) == 1 && id >= WindowStillCapture && id <= WindowPrint)
            n.RefreshBackBufferCopy();
        if (id > WindowMainBar) ClampWindowToScreen(id);
        w.slideX = EaseInt(w.slideX, kOpenEase);
        w.slideY = EaseInt(w.slideY, kOpenEase);
        w.alpha = kOpaque - EaseInt(kOpaque - w.alpha, kOpenEase);
        if (w.scale >= 1.0f) {
            w.scale = EaseStep(w.scale, kShrinkScaleEase);
            if (w.scale < 1.0f) w.scale = 1.0f;
        } else {
            w.scale = EaseStep(w.scale, kGrowScaleEase);
            if (w.scale > 1.0f) w.scale = 1.0f;
        }
        if (DrawContents(n, id, w) == 0) return 0;
        if (w.autoCloseMs > 0 && RunDown(w.autoCloseMs)) w.closing = 1;
        return 1;
    }
    if (w.openDelayMs > 0 && RunDown(w.openDelayMs)) {
        OpenWindow(layer, id, 1);
        return 1;
    }
    if (w.closing == 1) {
        if ((w.flags & kWindowGrowsOnClose) != 0) w.scale = EaseStep(w.scale, kCloseGrowEase);
        w.alpha = EaseInt(w.alpha, kCloseAlphaEase);
        if (w.alpha > 0) (void)DrawContents(n, id, w);
    }
    if (w.alpha != 0) return 1;
    w.closing = 0;
    if (w.open == 1) CloseWindow(layer, id);
    return 1;
}
