#pragma once
// Drawing one control of the control table by its draw style (a picture, a
// framed button, a tab, a check box, a text box ...) and recording, while
// drawing, where it landed: its screen rectangle and its drawn-this-frame
// mark, which the hit test relies on (on the paint's sheet while a window
// paints, ui/ControlHits.h). A drawer writes nothing else. The wrappers
// find the position from the owner window; the scaled, zoomed and rotated
// drawers stretch or turn a control's picture.
//
// Main thread only, inside the frame's scene.
#include <array>
#include <cstdint>
#include <span>

inline constexpr int kFrameStyleCount = 12;
inline constexpr int kFrameStyleColourCount = 11;
// Per frame style (the owner window's), eleven colours 0x00RRGGBB: 1 a
// tab's hover fill, 2 the selected tab, 3 the tab divider, 7 row
// separators, 8 panel borders and row-panel headers, 9 row-panel bodies,
// 10 a text field's frame. Style 0 is all black.
extern const std::array<std::array<std::uint32_t, kFrameStyleColourCount>, kFrameStyleCount> FrameStyleColours;
// The frame style colour of a window (style 0 for a window id or style out
// of range).
std::uint32_t FrameStyleColour(int window, int colour);

// How far a box's, a list row's or a list header's caption starts right of
// its left edge.
inline constexpr int kCaptionLeftInset = 8;

// The thin frame around a framed button and the palettes' list button.
inline constexpr std::uint32_t kButtonFrame = 0xADC0CE;

// The highlight colours; DrawControlAt sets them for the call by its owner
// and puts them back afterwards.
extern std::uint32_t HoverColour;
extern std::uint32_t PressedColour;

void DrawControlAt(int id, int baseX, int baseY, int offsetX, int offsetY, int alpha);
void DrawControl(int id, int alpha);
void DrawControlOffset(int id, int extraX, int extraY, int alpha);
// Draws the control where control `place` stands inside the control's
// window (a tick over its box), leaving both records as they are.
void DrawControlOver(int id, int place, int alpha);

// A control's place inside its window on one page of it, for a control its
// descriptor leaves unplaced: the family places the shown page's controls
// before the window paints, and the painter draws them where they stand.
struct PagePlace {
    int page = 0;
    int id = 0;
    int x = 0, y = 0;
};
// Moves the listed controls of `page` to their places.
void PlaceControlsOfPage(std::span<const PagePlace> places, int page);
void DrawControlInWindow(int window, int id, int extraX, int extraY, int alpha);
// Drawn with the pressed look when pressed is 1 (from a copy of its record).
void DrawControlPressed(int id, int alpha, int extraX, int extraY, int pressed);
// Drawn with the pressed look when pressed is 1 and with the style's hover
// highlight only when highlight is 1 (from a copy of its record).
void DrawControlHighlighted(int id, int alpha, int pressed, int highlight);

// The control's picture stretched by the factors; a negative factor mirrors
// that axis.
void DrawControlPictureScaled(int id, float windowLeft, float windowTop, float windowWidth, float windowHeight,
    float controlX, float controlY, int alpha, float scaleX, float scaleY);
void DrawControlScaled(int id, int alpha, float scaleX, float scaleY);
void DrawControlScaledIn(int id, int window, int extraX, int extraY, int alpha, float scaleX, float scaleY);
void DrawControlScaledOffset(int id, int extraX, int extraY, int alpha, float scaleX, float scaleY);
// The picture with its position and size scaled about the window's centre
// (the windows' zoom animation).
void DrawControlPictureZoomed(
    int id, float windowLeft, float windowTop, float windowWidth, float windowHeight, int alpha, float zoom);
// The picture scaled and turned by the angle (radians) about the centre of
// (x, y, width × scale, height × scale), tinted by the colour's RGB; records
// nothing.
void DrawControlPictureRotated(
    int id, int alpha, float x, float y, float width, float height, std::uint32_t colour, float scale, float angle);
// The same inside a viewport of the box (nothing when it lies off the
// client area).
void DrawControlPictureRotatedClipped(
    int id, int alpha, float x, float y, float width, float height, std::uint32_t colour, float scale, float angle);
