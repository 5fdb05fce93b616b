#pragma once
// The main bar's painter (window 1): the strip of menu buttons whose widths
// ease as the pointer moves, the cash field with six option toggles, and
// the date, clock and speed panel, placed by the client area. While no game
// runs the bar sets the calendar from the computer's local time.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

// The width targets of a client width and button count (before easing).
struct StripWidthTargets {
    int32_t normal = 0;
    int32_t wide = 0;
};
StripWidthTargets ComputeStripWidthTargets(int clientWidth, int buttonCount);

// The game calendar and the calendar window's shown date from the local
// time (the year at least 2000), then the game time from the calendar.
void SetCalendarFromLocalTime();

// Before the bar is drawn: eases the strip and places the windows it
// drops, lays out the cash field, toggles and clock panel for the client
// width, and while no game runs sets the calendar from the local time and
// the game speed to its start.
void PrepareMainBar();
// Draws the bar as PrepareMainBar left it; writes no state.
void DrawMainBar(int x, int y, int alpha);
// After the bar is drawn: finishes the strip buttons' and toggles' hit
// rectangles the drawers recorded and sets their hit flags, which the draw
// reads (so the toggles' draw reads the previous frame's).
void FinishMainBarHits();
