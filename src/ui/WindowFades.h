#pragma once
// One window of the layer's drawing pass with its fades and timers: the
// open fade (slide, alpha and scale towards rest), the close fade (alpha
// towards 0, growing for windows that grow as they close), the delayed
// open and the auto-close timer, all on the frame time, then the window
// painter at the animated place.
class CWindowLayer;

// Draws window id as its record says; 0 only when the painter failed for a
// shown window (its timers then do not advance), else 1.
[[nodiscard]] int DrawWindowAnimated(CWindowLayer* layer, int id);

// The easing factors, in thousandths per millisecond of frame time.
inline constexpr int kOpenEase = 985;       // slide offsets and the alpha gap
inline constexpr int kCloseAlphaEase = 975; // alpha while closing
inline constexpr int kShrinkScaleEase = 993;
inline constexpr int kGrowScaleEase = 1007;
inline constexpr int kCloseGrowEase = 1004; // scale while a growing window closes
