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
// 96 marker controls' drawn marks in any case. It writes no state: its
// markers' hit records go where ui/ControlHits.h says.
void DrawGuideOverlay(int id);

// While the main bar's guide is on and the windows are not grouped, the
// first open train window's markers show on train window 2's record, which
// is moved to that window's place; the layer does it after the window
// paints (the overlay draws at that place already).
void FollowGuideTrainWindow(int id);
