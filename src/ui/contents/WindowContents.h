#pragma once
// The painter of the windows' contents, as the window layer calls it: one
// entry for every window, a common start (the language and digit grouping
// from the options), then the family's BeforePaint, which brings its state
// up to the frame, its painter (ui/WindowClassTable.h), which reads it and
// ends with the family's guide markers where it has them, and its
// AfterPaint, the steps that follow the picture.
//
// Main thread only, inside the frame's scene, after the map view.
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/UiTextures.h"

#include <array>
#include <cstdint>

// Paints window id at (x, y) (its animated place) with alpha 0-255 and
// scale, through the window's object (ui/WindowClassTable.h). 1, except on
// the title window's frame whose load failed (0): the frame ends there.
int DrawWindowContents(int id, int x, int y, int alpha, float scale);

// The main bar's height, as its painter lays it out.
inline constexpr int kMainBarHeight = 48;
