#pragma once
// The bar chart of the windows: a series of signed 64-bit values drawn as
// vertical bars on both sides of a zero line, on a value scale chosen from a
// fixed list of steps, with grid lines every 10 pixels and their tick marks,
// and an optional highlighted bar. Value 0 is the newest and is drawn at the
// right end.
//
// The scale of a shown chart never shrinks: each chart keeps its running
// maximum and minimum. The game's saved series use every one of their
// entries for past days, so the windows keep each chart's pair themselves
// (a ChartRange, reset when the window opens) and a paint never writes the
// series it shows.
//
// Main thread only, inside the frame's scene.
#include <array>
#include <cstdint>

// The candidates for the value per pixel, increasing: 1 and 5 times each
// power of ten up to 10^15.
inline constexpr int kChartStepCount = 31;
extern const std::array<std::int64_t, kChartStepCount> ChartStepTable;

// The colour of a chart's grid lines, which the small chart windows' inner
// frame takes too.
inline constexpr std::uint32_t kChartGridLineColour = 0xD2D2D2;
// Chart styles: 0 the company window's panels, 1 the small chart windows.
enum ChartStyle : int { ChartStylePanel = 0, ChartStyleMini = 1 };

// A chart's running maximum and minimum (both 0 at the start, so the zero
// line is always inside the range).
struct ChartRange {
    std::int64_t maximum = 0;
    std::int64_t minimum = 0;
};

// m = the largest of 0 and values[0 .. count - 1]; stored in `slot` when it
// is greater; returns the slot. The minimum the same way downwards.
std::int64_t RaiseSeriesMax(const std::int64_t* values, int count, std::int64_t& slot);
std::int64_t LowerSeriesMin(const std::int64_t* values, int count, std::int64_t& slot);
// The same with the slots behind the values: values[count] holds the
// running maximum, values[count + 1] the running minimum.
std::int64_t SeriesMax(std::int64_t* values, int count);
std::int64_t SeriesMin(std::int64_t* values, int count);
// Both of a range at once; returns it.
const ChartRange& UpdateChartRange(ChartRange& range, const std::int64_t* values, int count);

// The value per pixel of a chart H pixels high over the range: the first
// step greater than (maximum - minimum) / H and the least value per pixel,
// capped by the greatest when that is positive (0 means none).
std::int64_t ChartValuePerPixel(
    std::int64_t minimum, std::int64_t maximum, int height, std::int64_t leastPerPixel, std::int64_t greatestPerPixel);
// The zero line's y relative to the window for a chart whose top is at top.
int ChartZeroLine(int top, int height, std::int64_t minimum, std::int64_t maximum);
// The bar's alpha: full when nothing is highlighted or the bar is the
// highlighted value, else dimmed by the style's factor.
int ChartBarAlpha(int alpha, int style, int highlight, int valueIndex);

// Draws the bars of values[0 .. count - 1] (chart and clip positions
// relative to the base, which is the window's animated position).
void DrawChart(int width, int height, int baseX, int baseY, int chartLeft, int chartTop, int clipLeft, int clipTop,
    int clipExtentX, int clipExtentY, int count, int highlight, std::int64_t minimum, std::int64_t maximum,
    std::int64_t leastPerPixel, std::int64_t greatestPerPixel, const std::int64_t* values, int alpha, int style);

// A titled panel of the window at (x, y) (inside the window) with the chart
// of the values in style 0; the running range grows with the values.
void DrawChartPanel(const std::int64_t* values, ChartRange& range, int window, int x, int y, int width, int height,
    int count, int highlight, std::int64_t leastPerPixel, std::int64_t greatestPerPixel, int titleText, int alpha,
    int corners);
// The same over a range the caller passes (the range is not updated).
void DrawChartPanelB(const std::int64_t* values, int window, int x, int y, int width, int height, int count,
    int highlight, std::int64_t leastPerPixel, std::int64_t greatestPerPixel, int titleText, int alpha, int corners,
    std::int64_t minimum, std::int64_t maximum);

// The running ranges of the charts the windows keep; ResetWindowChartRanges
// clears those of a window (called when it opens; every window for -1).
ChartRange& WindowChartRange(int window, int chart);
void ResetWindowChartRanges(int window);
