#pragma once
// What other parts of the window layer ask of the main bar family, without
// reaching its object: the eased layout of the bar's strip, which the
// bar's painter eases and the windows it drops read.
//
// Main thread only.
#include <array>
#include <cstdint>

// The strip: one row per window 83 to 94, button control 165 + row; row 12
// is control 177 (the cash field), which always takes part.
inline constexpr int kStripRows = 12;
inline constexpr int kStripEasedRows = 13;
inline constexpr int kStripReserved = 20;
inline constexpr int kFirstStripButton = 165;
inline constexpr int kStripWindowOffset = 82; // window = button − 82
// Rows shown in the strip (the game menu and windows 88 to 94).
extern const std::array<int32_t, kStripRows> StripRowShown;

// The width every strip button eases from when the bar is next drawn.
inline constexpr float kStripResetWidth = 256.0f;
// The eased layout of the strip; persists between frames.
struct MainBarLayoutRecord {
    float normalWidth = kStripResetWidth;
    float wideWidth = kStripResetWidth;
    std::array<float, kStripReserved> easedX{};
    std::array<int32_t, kStripEasedRows> targetX{};
    std::array<int32_t, kStripEasedRows> highlight{};
    int32_t normalTarget = 0;
    int32_t wideTarget = 0;
    int32_t shownCount = 0;
    // The first button's x as the bar was last drawn, before this frame
    // eased it.
    int32_t drawnFirstX = 0;
};
extern MainBarLayoutRecord MainBarLayout;

// Both eased widths 256 and the eased x of button i at 256 × (i + 1): the
// buttons slide in from the right when the bar is next drawn.
void ResetMainBarLayout();

// Places control id, a surface as large as the client area (the screen's
// and the bar's own map surface): below the bar's row (its guide button's
// height) while the bar rests, from the top and moved by the slide while it
// slides.
void PlaceSurfaceBelowMainBar(int id, int slide);
