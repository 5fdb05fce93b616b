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

// Eases current toward target by rate per millisecond of the frame, moving
// at least `minimumStep` and never past the target; a long frame or window
// animation off jumps to the target.
float EaseToward(float current, float target, float rate, float minimumStep);
inline constexpr float kDefaultEaseMinimumStep = 0.002f;
float EaseTowardDefault(float current, float target, float rate);

// A timed item that fades in over `fadeIn` ms from `start`, holds until
// start + hold and fades out over `fadeOut` ms: 1 inside the span, with the
// offset (100 to 0 fading in, 0 to −20 fading out) and the alpha (0-255)
// set; 0 outside, the outputs untouched.
int FadeInHoldOut(int fadeIn, int start, int hold, int fadeOut, int time, int& offset, int& alpha);

// Mirrors a point in a square of the size: kind 1 about the anti-diagonal,
// 2 through the centre, 3 about the diagonal; other kinds leave it.
void MirrorInSquare(int size, int& x, int& y, int kind);
// Turns a map cell by the view direction (1 a quarter, 2 a half, 3 three
// quarters; 0 leaves it).
void RotateCellByView(int& x, int& y);

// The active map view's centre in map pixels at zoom 1; (0, 0) without a
// map view or zoom.
void GetMapViewCentre(int& x, int& y);
// Scrolls the active map view so that (x, y), map pixels at zoom 1, is its
// centre, clamped to the map; nothing without a map view or zoom.
void SetMapViewCentre(int x, int y);
