#pragma once
// What the rest of the window layer asks of the guide family: whether a
// control is a guide button ("?"), which shows or hides its window's guide.
//
// Main thread only.

// True for a guide button of any family (the hit rules of its owner).
[[nodiscard]] bool IsGuideButton(int control);
