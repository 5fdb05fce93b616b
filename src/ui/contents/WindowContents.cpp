#include "ui/contents/WindowContents.h"

#include "gfx/ScreenPrimitives.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/UiPictures.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t kPanelColour = 0x283040;
constexpr std::uint32_t kFrameColour = 0xD0D8E8;
constexpr std::uint32_t kNoticeColour = 0x604828;
constexpr int kPanelOpacity = 220; // of 255, at full window alpha
constexpr int kNoticeFrameStyle = 11;
constexpr float kPanelDepth = 0.0f;

std::uint32_t WithAlpha(std::uint32_t rgb, int alpha) {
    return (std::uint32_t(std::clamp(alpha, 0, 255)) << 24) | (rgb & 0xFFFFFF);
}

// Each window's controls drawn at their table positions: only those the
// window owns and that its current page shows.
void DrawControls(int id, int alpha) {
    const WindowRecord& w = WindowTable[std::size_t(id)];
    const int first = std::max(w.firstControl, 0);
    const int last = std::min(w.lastControl, kControlCount - 1);
    for (int c = first; c <= last; ++c) {
        const UiControlRecord& control = UiControlTable[std::size_t(c)];
        if (control.owner != id) continue;
        if (control.page != 0 && control.page != w.page + 1) continue;
        DrawControl(c, alpha);
    }
}

} // namespace

bool PainterClearsDrawnMarks(int id) {
    return id == WindowScreen || id == WindowStationTool || (id >= WindowCompany && id <= WindowShortcutEditor) ||
        id == WindowMessageBox || id == WindowPlaylist || id == WindowLanguage || (id >= 124 && id <= 129);
}

int DrawWindowContents(int id, int x, int y, int alpha, float scale) {
    if (!IsWindowId(id)) return 0;
    WindowRecord& w = WindowTable[std::size_t(id)];
    if (id == WindowMainBar) {
        w.width = ClientArea.width;
        w.height = kMainBarHeight;
    }
    if (PainterClearsDrawnMarks(id)) ClearWindowControlsDrawn(id);
    const float width = float(w.width) * scale;
    const float height = float(w.height) * scale;
    if (width > 0.0f && height > 0.0f) {
        const std::uint32_t rgb = w.frameStyle == kNoticeFrameStyle ? kNoticeColour : kPanelColour;
        DrawScreenQuadFilled(
            float(x), float(y), kPanelDepth, width, height, WithAlpha(rgb, alpha * kPanelOpacity / 255));
        DrawScreenRectOutline(float(x), float(y), width - 1.0f, height - 1.0f, WithAlpha(kFrameColour, alpha));
    }
    DrawControls(id, alpha);
    return 1;
}

void DrawGuideOverlay(int) {}
void DrawTrainWindow(int, int, int, int) {}
void ResetUiCaches() { ReleaseAllPictures(); }
void UpdateFileListRowCount() {}
