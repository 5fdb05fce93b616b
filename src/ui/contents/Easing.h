#pragma once
// Frame-rate independent easing of the windows' offsets, alpha and scale,
// and the map view's centre as the window layer reads and sets it.
//
// Main thread only.

// One easing step of a value with a factor in thousandths, over the frame
// time of the play state: a factor below 1000 shrinks the value towards 0,
// one above 1000 grows it, each in proportion to the frame's milliseconds.
// A frame longer than 66 ms, or window animation (option 72) off, makes the
// step jump: to 0 for a shrinking factor, to 30 times the value for a
// growing one.
float EaseStep(float value, int factor);

// The active map view's centre in map pixels at zoom 1; (0, 0) without a
// map view or zoom.
void GetMapViewCentre(int& x, int& y);
// Scrolls the active map view so that (x, y), map pixels at zoom 1, is its
// centre, clamped to the map; nothing without a map view or zoom.
void SetMapViewCentre(int x, int y);
