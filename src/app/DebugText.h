#pragma once
// A development aid: one line of text drawn on the screen with the device's
// diagnostic font. Nothing in the program calls it; it is there to be called
// by hand while looking into a problem.
#include <cstdint>
#include <string_view>

// The area the debug text is kept inside: from (x, y) to this corner.
inline constexpr int kDebugTextRight = 1920;
inline constexpr int kDebugTextBottom = 1200;
// A tab moves the pen to the next multiple of this many average character
// widths, counted from x.
inline constexpr int kDebugTextTabColumns = 8;

// Draws the whole UTF-8 text with its top-left corner at (x, y) in the colour
// (ARGB) with the diagnostic font of the engine's device. Tabs are expanded;
// '&' is a character like any other. A piece of the text that starts at or
// past the right or bottom edge of the area is not drawn. Nothing is drawn
// without a device or its font; 1 when anything was drawn, else 0.
int DrawDebugText(int x, int y, std::string_view text, uint32_t colour);
