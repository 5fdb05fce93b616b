/*
 * Turns the frame time and a memory status record into six lines of text, works out how wide a
 * panel they need, and paints them beside their labels. The work is split in two: the prepare step
 * reads the values, measures labels and values, and writes the resulting size into the window and
 * control tables. The draw step then paints from that stored result, so it must follow a prepare
 * step. The row number ties everything together: values, labels, tops and insets are all looked up
 * by it and must keep the same order.
 */
#include "ui/windows/SidePanelWindowsPaint.h"

#include "core/GameStateView.h"
#include "sim/GameClock.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/SidePanelWindows.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

std::array<std::string, kPerformanceRows> PerformanceValueTexts(std::int32_t frameMs, const MemoryStatus& s) {
    std::array<std::string, kPerformanceRows> out;
    char text[96];
    // Both figures come from the same byte count by shifting, so fractions are dropped: 1572864
    // bytes print as 1536 KB (1 MB). The KB figure is padded with spaces to nine characters. The
    // buffer is shared with the other formatter, so each result is copied out before the next call
    // overwrites it.
    auto sized = [&](std::uint64_t bytes) {
        std::snprintf(text, sizeof text, "%9" PRIu64 " KB (%" PRIu64 " MB)", bytes >> 10, bytes >> 20);
        return std::string(text);
    };
    auto pair = [&](std::uint64_t available, std::uint64_t total) {
        std::snprintf(text, sizeof text, "%" PRIu64 " MB / %" PRIu64 " MB", available >> 20, total >> 20);
        return std::string(text);
    };
    // The division runs only for a positive time, so a negative one also gives the dash. 16 ms
    // prints as 62.50 fps.
    if (frameMs > 0) {
        std::snprintf(text, sizeof text, "%.2f fps", double(1000.0f / float(frameMs)));
        out[0] = text;
    } else {
        out[0] = "-";
    }
    out[1] = sized(s[MemoryStatus::kPageFileInUse]);
    out[2] = sized(s[MemoryStatus::kWorkingSet]);
    out[3] = pair(s[MemoryStatus::kAvailPhysical], s[MemoryStatus::kTotalPhysical]);
    out[4] = pair(s[MemoryStatus::kAvailPageFile], s[MemoryStatus::kTotalPageFile]);
    out[5] = sized(s[MemoryStatus::kAvailTextureMemory]);
    return out;
}

namespace performance_panel {

constexpr int kWidth = 258, kHeight = 105;
// Kept as a distance from the right edge, here 23 pixels, so that the button stays in its corner
// when the panel widens.
constexpr int kCloseFromRight = kWidth - 235;
constexpr int kDividerFromRight = kWidth - 234;
constexpr float kBandStretch = 16.0f;
constexpr int kTitleWindow = 77, kTitleText = 84;
constexpr int kLabelLeft = 4;
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kTitleColour = 0x101820, kTextColour = 0xE8F0FF;
constexpr std::array<int, kPerformanceRows> kLabelTops = {22, 37, 50, 63, 76, 89};
// How far each value ends left of the panel's right edge (251, 255, 255,
// 250, 250 and 255 in a panel of 258).
constexpr std::array<int, kPerformanceRows> kValueInsets = {7, 3, 3, 8, 8, 3};

// Widens unit by unit, which is enough for the plain ASCII that the formatters produce. The cast
// through unsigned char keeps a negative char from being sign-extended.
static std::u16string Widened(const std::string& text) {
    std::u16string out;
    for (char c : text) out.push_back(char16_t(static_cast<unsigned char>(c)));
    return out;
}

static int MeasuredWidth(const char16_t* text) {
    int width = 0, lines = 0;
    MeasureTextBlock(text, width, lines);
    return width;
}

// What the panel shows this frame: the values read once before it paints
// and the width they need.
struct ShownValues {
    std::array<std::u16string, kPerformanceRows> texts;
    PerformanceLayout layout;
};
// Written by Prepare and read by Draw. Until the first Prepare the texts are empty and the width
// is 0.
static ShownValues g_shown;

static void Prepare() {
    MemoryStatus status;
    // With no current game the record keeps its initial state and the rows are still built from
    // it.
    if (const GameStateView* game = CurrentGameState()) (void)game->ReadMemoryStatus(&status);
    const std::array<std::string, kPerformanceRows> values = PerformanceValueTexts(PlayState.realFrameMs, status);
    std::array<int, kPerformanceRows> labelWidths{}, valueWidths{};
    for (std::size_t row = 0; row < g_shown.texts.size(); ++row) {
        g_shown.texts[row] = Widened(values[row]);
        labelWidths[row] = MeasuredWidth(GetPerformanceLabel(int(row)));
        valueWidths[row] = MeasuredWidth(g_shown.texts[row].c_str());
    }
    g_shown.layout = LayOutPerformancePanel(labelWidths, valueWidths);
    const int width = g_shown.layout.width;

    // The window and its body control get the same size, so both must change together.
    WindowRecord& w = WindowTable[std::size_t(WindowPerformance)];
    w.width = width;
    w.height = kHeight;
    UiControlTable[PerformanceBody].width = width;
    UiControlTable[PerformanceBody].height = kHeight;
    UiControlTable[PerformanceClose].x = width - kCloseFromRight;
}

static void Draw(int x, int y, int alpha) {
    const std::array<std::u16string, kPerformanceRows>& valueTexts = g_shown.texts;
    const PerformanceLayout& layout = g_shown.layout;
    const int width = layout.width;

    DrawFillRectScreen(kBlack, alpha / 2, x, y, x + width - 1, y + kHeight - 1);
    DrawFrameRect(kBlack, alpha, x, y, x + width - 1, y + kHeight - 1);
    DrawFillRectScreen(kWhite, alpha, x + 1, y + 1, x + width - 2, y + 17);
    // The stretch grows in proportion to the panel: 16 at 258 pixels, 24 at 387.
    DrawControlScaled(PerformanceTitleIcon, alpha / 2, kBandStretch * float(width) / float(kWidth), 1.0f);
    const char16_t* title = GetWindowText(kTitleWindow, kTitleText);
    // The faint copy, one pixel to the right, goes first so that the full-strength title covers
    // it.
    DrawTextAt(FontKindAuto, title, x + 9, y + 4, AlignLeft, alpha / 3, kTitleColour);
    DrawTextAt(FontKindAuto, title, x + 8, y + 4, AlignLeft, alpha, kTitleColour);
    DrawControl(PerformanceClose, alpha);
    const int divider = x + width - kDividerFromRight;
    // Two overlapping lines, the second a pixel shorter at both ends, make the divider fade at its
    // tips. Multiplying before dividing keeps the integer fraction: alpha 255 gives 51 and 102.
    DrawLineScreen(kBlack, alpha * 2 / 10, divider, y + 1, divider, y + 17);
    DrawLineScreen(kBlack, alpha * 4 / 10, divider, y + 2, divider, y + 16);

    for (int row = 0; row < kPerformanceRows; ++row) {
        const int top = y + kLabelTops[std::size_t(row)];
        DrawTextAt(FontKindAuto, GetPerformanceLabel(row), x + kLabelLeft, top, AlignLeft, alpha, kTextColour);
        DrawTextAt(FontKindAuto, valueTexts[std::size_t(row)], x + layout.valueRights[std::size_t(row)], top + 1,
            AlignRight, alpha, kTextColour);
    }
}

} // namespace performance_panel

PerformanceLayout LayOutPerformancePanel(
    const std::array<int, kPerformanceRows>& labelWidths, const std::array<int, kPerformanceRows>& valueWidths) {
    using namespace performance_panel;
    PerformanceLayout layout;
    layout.width = kWidth;
    for (std::size_t row = 0; row < labelWidths.size(); ++row) {
        // A label of 150 and a value of 120 in a row with inset 8 need 4 + 150 + 8 + 120 + 8 = 290
        // pixels, which widens the panel from 258. Negative widths count as 0.
        const int needed = kLabelLeft + std::max(labelWidths[row], 0) + kPerformanceLabelGap +
            std::max(valueWidths[row], 0) + kValueInsets[row];
        layout.width = std::max(layout.width, needed);
    }
    // A second pass, because the width is final only once each row has been measured. At 290 the
    // first value ends at 283.
    for (std::size_t row = 0; row < labelWidths.size(); ++row)
        layout.valueRights[row] = layout.width - kValueInsets[row];
    return layout;
}

void PreparePerformancePanel() { performance_panel::Prepare(); }
void DrawPerformancePanel(int x, int y, int alpha) { performance_panel::Draw(x, y, alpha); }
