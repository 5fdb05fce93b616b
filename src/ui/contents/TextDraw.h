#pragma once
// UTF-16 text of the windows drawn through the font set, with the font
// chosen per text: font 4 (the bitmap font) for texts of ASCII characters
// only, font 0 (the system font's text images) for texts with wider
// characters, font 1 for large labels. Texts are wrapped into rows by their
// display width (1 unit below 128, 2 for any other character).
//
// Main thread only, inside the frame's scene.
#include <cstdint>
#include <string_view>

// The font selector of DrawTextAt.
enum FontKind : int {
    FontKindPlain = 0,      // font 0 in a rectangle
    FontKindAuto = 1,       // font 0 or 4 by the text
    FontKindAutoNarrow = 2, // the same choice
    FontKindLarge = 36,     // font 1 at a point
};
// Font set slots the kinds draw with.
inline constexpr int kFontSlotText = 0;
inline constexpr int kFontSlotLarge = 1;
inline constexpr int kFontSlotNarrow = 4;
// Texts this long or longer are not drawn by DrawTextBox nor measured.
inline constexpr int kTextBoxLimit = 500;
inline constexpr int kTextBoxMaxLines = 10;
inline constexpr int kTextBoxMaxRows = 10;
inline constexpr int kTextRowHeight = 16;
// The measured width of a display unit of a text that is not all ASCII.
inline constexpr int kWideTextUnitPixels = 6;

// Draws the text at (x + slide, y): the rectangle fonts in the zero-width
// rectangle (x, y, x, y + 10) with the alignment flags (1 centres on x,
// 2 ends at x), font 1 at the point. Colour is 0x00RRGGBB; alpha goes into
// the top byte. Nothing for a null text, a missing font or kinds 3-35.
void DrawTextAt(int kind, const char16_t* text, int x, int y, int flags, int alpha, std::uint32_t colour);
void DrawTextAt(int kind, std::u16string_view text, int x, int y, int flags, int alpha, std::uint32_t colour);
// DrawTextAt at a screen x to which nothing is added (the control drawing
// has added the slide already).
void DrawTextAtPixel(int kind, std::u16string_view text, int x, int y, int flags, int alpha, std::uint32_t colour);
// Draws the head of the text that fits in `limit` display units (the
// ideographic full stop and comma may hang over, as may a final "." or ",")
// and returns the first character not drawn.
const char16_t* DrawTextRow(
    const char16_t* text, int x, int y, int flags, int kind, int alpha, std::uint32_t colour, int limit);
// Draws the text in rows of `limit` units, 16 pixels apart, a line feed
// starting a new line; at most 10 lines of at most 10 rows. Texts of 500
// characters or more are not drawn.
void DrawTextBox(int x, const char16_t* text, int flags, int kind, int alpha, std::uint32_t colour, int y, int limit);
// The widest line in pixels and the number of lines (at most 10); both 0
// for a null text or one of 500 characters or more.
void MeasureTextBlock(const char16_t* text, int& width, int& lines);
// The display width of the whole text.
int StringDisplayWidth(const char16_t* text);
