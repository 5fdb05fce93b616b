#pragma once
// The in-game guide: while guide mode is on, the window whose guide is
// chosen shows up to 96 numbered markers, each a button with a pointer line
// and a balloon of text. The markers are controls 1638 + k, so a click on a
// balloon is a click on its marker.
#include <cstdint>

// The guide page on show; the windows set it to their page.
extern int32_t GuidePage;

// The anchor point of a guide marker (kinds 0-3 the window's corners, 4
// and above a control of the window drawn this frame): false when the
// control was not drawn.
bool GuideAnchorPoint(int window, int anchor, int& ax, int& ay);

// The window's guide markers after its contents; clears the 96 marker
// controls' drawn marks in any case. Without a page, the markers of the
// page last named are shown.
void DrawGuideOverlay(int id);
void DrawGuideOverlay(int id, int page);
