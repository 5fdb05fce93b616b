#pragma once
// Window 0, the screen itself (its background controls, the loading screen
// at the title, the pulsing frame of the two display modes), and the eased
// layout of the main bar's strip, which the bar's painter eases and the
// windows it drops read.
//
// Main thread only, inside the frame's scene.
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

// The eased layout of the strip; persists between frames.
struct MainBarLayoutRecord {
    float normalWidth = 256.0f;
    float wideWidth = 256.0f;
    std::array<float, kStripReserved> easedX{};
    std::array<int32_t, kStripEasedRows> targetX{};
    std::array<int32_t, kStripEasedRows> highlight{};
    int32_t normalTarget = 0;
    int32_t wideTarget = 0;
    int32_t shownCount = 0;
};
extern MainBarLayoutRecord MainBarLayout;

// Both eased widths 256 and the eased x of button i at 256 × (i + 1): the
// buttons slide in from the right when the bar is next drawn.
void ResetMainBarLayout();

// The pulsing frame's alpha at a total real time (ms): 30 to 255 over 1.2 s.
int ModeFramePulseAlpha(int64_t totalRealMs);

void DrawScreenWindow(int x, int y, int alpha);
