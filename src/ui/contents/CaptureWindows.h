#pragma once
// The capture settings windows (96 still picture, 97 movie, 98 print): a
// 4:3 preview of the screen, a field row with the target's caption and the
// client area's size (the movie's rounded down to even numbers), option
// rows with check marks and the start button, all placed from the
// window's width.
//
// Main thread only, inside the frame's scene.

// The preview's height for a window width: three quarters of W − 22.
int CapturePreviewHeight(int width);

// The client size a capture window shows: the movie window's rounded down
// to even numbers (its frames have even sides).
void CaptureShownSize(int window, int& width, int& height);

void DrawCaptureWindow(int id, int x, int y, int alpha);
