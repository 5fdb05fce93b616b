/*
 * Draws a series of values as bars around a zero line, inside a viewport cut to the chart's panel.
 * DrawChart takes a minimum and maximum, picks the value one pixel stands for, places the zero
 * line by the same range, then paints the grid and last the bars. DrawChartPanel first widens the
 * caller's running range by the values and hands it on to DrawChartPanelB, which uses a range as
 * given. The ranges in g_ranges only widen until ResetWindowChartRanges clears them, so a window
 * has to reset its own before showing a fresh series.
 */
#include "ui/contents/BarCharts.h"

#include "sim/CompanyAccounts.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Panels.h"
#include "ui/contents/ValueFormats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Even entries are a power of ten and odd ones five times it; the power moves on after each odd
// entry. Entries 0 to 5 are 1, 5, 10, 50, 100, 500, and entry 30 is 10^15.
constexpr std::array<std::int64_t, kChartStepCount> BuildStepTable() {
    std::array<std::int64_t, kChartStepCount> t{};
    std::int64_t power = 1;
    for (int i = 0; i < kChartStepCount; ++i) {
        t[std::size_t(i)] = i % 2 == 0 ? power : power * 5;
        if (i % 2 == 1) power *= 10;
    }
    return t;
}

// Equal to the last entry of ChartStepTable. ChartValuePerPixel relies on that to keep its search
// inside the table, so the two must change together.
constexpr std::int64_t kLargestStep = 1'000'000'000'000'000;
constexpr std::uint32_t kNegativeBar = 0xC11D1D;
constexpr std::uint32_t kTickColour = 0x9D9D9D;
constexpr int kGridPitch = 10;
constexpr int kGridLeftReach = 3;
constexpr int kTickGap = 2;
constexpr int kTickLength = 3;
// A bar is never drawn taller than this: the viewport cuts it long before,
// and pixel coordinates stay far from the int and float limits.
constexpr std::int64_t kBarHeightLimit = 1 << 16;

// Where the styles differ: the colour of gains, the pixels left free at a bar's right, the divisor
// of the grid's alpha, and the tenths of alpha a bar keeps while another one is highlighted.
struct ChartStyleRecord {
    std::uint32_t positive;
    int gap;
    int gridAlphaDivisor;
    int dimTenths;
};
constexpr std::array<ChartStyleRecord, 2> kChartStyles = {{
    {0x4B799E, 3, 1, 6},
    {0xC1D98C, 2, 4, 8},
}};

// Any style other than ChartStyleMini gets the panel look, so an unknown number cannot index past
// the table.
const ChartStyleRecord& StyleOf(int style) { return kChartStyles[style == ChartStyleMini ? 1 : 0]; }

// max - min, saturating: a restored series may hold any values.
std::int64_t RangeOf(std::int64_t minimum, std::int64_t maximum) {
    std::int64_t range = 0;
    if (__builtin_sub_overflow(maximum, minimum, &range)) return std::numeric_limits<std::int64_t>::max();
    return range;
}

// Per window the running ranges of its charts: windows 62 and 63 one each,
// the company window five (three on page 0, the profile chart, page 2's
// common range is formed anew each frame).
constexpr int kChartsPerWindow = 4;
std::array<std::array<ChartRange, kChartsPerWindow>, kWindowCount> g_ranges{};

} // namespace

const std::array<std::int64_t, kChartStepCount> ChartStepTable = BuildStepTable();

std::int64_t RaiseSeriesMax(const std::int64_t* values, int count, std::int64_t& slot) {
    std::int64_t m = 0;
    for (int i = 0; i < count; ++i) m = std::max(m, values[i]);
    if (m > slot) slot = m;
    return slot;
}

std::int64_t LowerSeriesMin(const std::int64_t* values, int count, std::int64_t& slot) {
    std::int64_t m = 0;
    for (int i = 0; i < count; ++i) m = std::min(m, values[i]);
    if (m < slot) slot = m;
    return slot;
}

// The array must have count + 2 entries, since the two slots behind the values are read and may be
// written.
std::int64_t SeriesMax(std::int64_t* values, int count) { return RaiseSeriesMax(values, count, values[count]); }
std::int64_t SeriesMin(std::int64_t* values, int count) { return LowerSeriesMin(values, count, values[count + 1]); }

const ChartRange& UpdateChartRange(ChartRange& range, const std::int64_t* values, int count) {
    RaiseSeriesMax(values, count, range.maximum);
    LowerSeriesMin(values, count, range.minimum);
    return range;
}

// With a range of 0 to 12,000 and a height of 100, v is 120 and the step 500, so the tallest bar
// is 24 pixels. The step is strictly greater than the rounded-down quotient, which keeps the bars
// within the height unless the cap lowers it.
std::int64_t ChartValuePerPixel(
    std::int64_t minimum, std::int64_t maximum, int height, std::int64_t leastPerPixel, std::int64_t greatestPerPixel) {
    const std::int64_t v = std::max(RangeOf(minimum, maximum) / std::max(height, 1), leastPerPixel);
    std::int64_t s = v;
    // From the largest step upwards the search would return the table's end, which must not be
    // read; v then serves as the step itself.
    if (v < kLargestStep) s = *std::upper_bound(ChartStepTable.begin(), ChartStepTable.end(), v);
    if (greatestPerPixel > 0 && s > greatestPerPixel) s = greatestPerPixel;
    // DrawChart divides by this result, so it must not be 0.
    return std::max<std::int64_t>(s, 1);
}

// The minimum is 0 or negative, so the line rises from the chart's bottom by the negative share of
// the range. With top 23, height 100 and a range of -50 to 150, below is -25 and the line lies at
// 98.
int ChartZeroLine(int top, int height, std::int64_t minimum, std::int64_t maximum) {
    std::int64_t range = RangeOf(minimum, maximum);
    // An empty range would divide by zero; with 1 and a minimum of 0 the line lies on the bottom.
    if (range == 0) range = 1;
    std::int64_t product = 0;
    std::int64_t below = 0;
    if (!__builtin_mul_overflow(std::int64_t(height), minimum, &product))
        below = product / range;
    else
        below = std::int64_t(std::trunc(double(height) * double(minimum) / double(range)));
    return int(std::int64_t(top) + height + std::clamp<std::int64_t>(below, -kBarHeightLimit, kBarHeightLimit));
}

int ChartBarAlpha(int alpha, int style, int highlight, int valueIndex) {
    if (highlight < 0 || highlight == valueIndex) return alpha;
    return alpha * StyleOf(style).dimTenths / 10;
}

void DrawChart(int width, int height, int baseX, int baseY, int chartLeft, int chartTop, int clipLeft, int clipTop,
    int clipExtentX, int clipExtentY, int count, int highlight, std::int64_t minimum, std::int64_t maximum,
    std::int64_t leastPerPixel, std::int64_t greatestPerPixel, const std::int64_t* values, int alpha, int style) {
    if (count <= 0 || !values) return;
    const ChartStyleRecord& look = StyleOf(style);
    const std::int64_t step = ChartValuePerPixel(minimum, maximum, height, leastPerPixel, greatestPerPixel);
    const SavedViewport kept;
    // The slide is added by hand here, while the 2D drawers below add it themselves. The extents
    // are offsets of the last pixel, hence the + 1.
    if (!SetViewportClipped(baseX + clipLeft + MainBarSlide(), baseY + clipTop, clipExtentX + 1, clipExtentY + 1))
        return;

    const int z = ChartZeroLine(chartTop, height, minimum, maximum);
    const int bottom = chartTop + height;
    const int gridAlpha = alpha / look.gridAlphaDivisor;
    const int left = baseX + chartLeft;
    // For a left edge of 100 and a width of 200 the line runs from 97 to 299 and its tick from 302
    // to 304.
    const auto gridLine = [&](int y) {
        DrawLineScreen(kChartGridLineColour, gridAlpha, left - kGridLeftReach, baseY + y, left + width - 1, baseY + y);
        DrawFillRectScreen(kTickColour, gridAlpha, left + width + kTickGap, baseY + y,
            left + width + kTickGap + kTickLength - 1, baseY + y);
    };
    // The zero line once, then the lines below it and above it.
    if (z <= bottom || z >= chartTop) gridLine(z);
    if (z <= bottom)
        for (int k = 1; k <= (bottom - z) / kGridPitch; ++k) gridLine(z + kGridPitch * k);
    if (z >= chartTop)
        for (int k = 1; k <= (z - chartTop) / kGridPitch; ++k) gridLine(z - kGridPitch * k);

    const float pitch = float(width) / float(count);
    const int zeroY = baseY + z;
    for (int i = 0; i < count; ++i) {
        // Bars are laid from left to right, so the index runs backwards to bring value 0 to the
        // right end.
        const int index = count - 1 - i;
        // The division drops the fraction towards zero: at a step of 500, 499 gives no bar and
        // -1,200 gives two pixels downwards.
        const std::int64_t h = std::clamp(values[index] / step, -kBarHeightLimit, kBarHeightLimit);
        if (h == 0) continue;
        const float x0 = float(left) + float(i) * pitch;
        const float x1 = float(left) + float(i + 1) * pitch - float(look.gap);
        // With so many values that the pitch is no wider than the gap, nothing is left of a bar.
        if (x1 <= x0) continue;
        const int a = ChartBarAlpha(alpha, style, highlight, index);
        // h pixels above the zero line for a gain, |h| from it down for a loss.
        if (h > 0)
            DrawFillRectScreenF(look.positive, a, x0, float(zeroY - h), x1 - 1.0f, float(zeroY - 1));
        else
            DrawFillRectScreenF(kNegativeBar, a, x0, float(zeroY), x1 - 1.0f, float(zeroY - h - 1));
    }
}

// A panel of 200 × 130 holds a chart of 182 × 100 in a clip area of 191 × 111, which leaves room
// at the right for the tick marks.
void DrawChartPanelB(const std::int64_t* values, int window, int x, int y, int width, int height, int count,
    int highlight, std::int64_t leastPerPixel, std::int64_t greatestPerPixel, int titleText, int alpha, int corners,
    std::int64_t minimum, std::int64_t maximum) {
    if (!IsWindowId(window)) return;
    DrawTitledPanel(x, corners, window, y, width, height, titleText, alpha);
    const WindowRecord& w = WindowTable[std::size_t(window)];
    DrawChart(width - 18, height - 30, w.x + w.slideX, w.y + w.slideY, x + 8, y + 23, x + 8, y + 18, width - 10,
        height - 20, count, highlight, minimum, maximum, leastPerPixel, greatestPerPixel, values, alpha,
        ChartStylePanel);
}

void DrawChartPanel(const std::int64_t* values, ChartRange& range, int window, int x, int y, int width, int height,
    int count, int highlight, std::int64_t leastPerPixel, std::int64_t greatestPerPixel, int titleText, int alpha,
    int corners) {
    // The range grows before the drawing, so the scale already covers the values of this paint.
    UpdateChartRange(range, values, count);
    DrawChartPanelB(values, window, x, y, width, height, count, highlight, leastPerPixel, greatestPerPixel, titleText,
        alpha, corners, range.minimum, range.maximum);
}

// Numbers out of range are clamped, so they share the first or last entry instead of reading
// outside the array.
ChartRange& WindowChartRange(int window, int chart) {
    return g_ranges[std::size_t(std::clamp(window, 0, kWindowCount - 1))]
                   [std::size_t(std::clamp(chart, 0, kChartsPerWindow - 1))];
}

void ResetWindowChartRanges(int window) {
    if (window < 0) {
        for (auto& ranges : g_ranges) ranges.fill(ChartRange{});
        return;
    }
    if (IsWindowId(window)) g_ranges[std::size_t(window)].fill(ChartRange{});
}
