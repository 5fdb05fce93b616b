#pragma once
// The performance panel (window 79): the frame rate and the memory figures
// of the machine and of the game on a dark plate, six labelled rows in the
// language's labels.
//
// Main thread only, inside the frame's scene.
#include "core/MemoryStatus.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kPerformanceRows = 6;
// The six values as the panel prints them: the frame rate from the real
// frame time ("-" for a time of 0), then the memory figures of the status
// record, 64 bits wide.
std::array<std::string, kPerformanceRows> PerformanceValueTexts(std::int32_t frameMs, const MemoryStatus& status);

// Where the panel puts its rows: its width and the right end of each value
// (from the panel's left). The panel is 258 pixels wide while every label
// ends at least a gap left of its value; a longer label (or value) widens
// it so that the two never run into each other.
struct PerformanceLayout {
    int width = 0;
    std::array<int, kPerformanceRows> valueRights{};
};
inline constexpr int kPerformanceLabelGap = 8;
PerformanceLayout LayOutPerformancePanel(
    const std::array<int, kPerformanceRows>& labelWidths, const std::array<int, kPerformanceRows>& valueWidths);

void DrawPerformancePanel(int x, int y, int alpha);
