#pragma once
// The in-game guide: while guide mode is on, the window whose guide is
// chosen shows up to 96 numbered markers, each a button with a pointer line
// and a balloon of text. The markers are controls 1638 + k, so a click on a
// balloon is a click on its marker.
#include <cstdint>

// The guide page on show. A family that has pages names its page in its
// BeforePaint; a window without pages shows the page last named, by
// whichever window named it.
extern int32_t GuidePage;

// The anchor point of a guide marker (kinds 0-3 the window's corners, 4
// and above a control of the window drawn this frame): false when the
// control was not drawn.
bool GuideAnchorPoint(int window, int anchor, int& ax, int& ay);

// The window's guide markers of GuidePage after its contents; clears the
// 96 marker controls' drawn marks in any case.
void DrawGuideOverlay(int id);
