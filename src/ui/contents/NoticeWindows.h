#pragma once
// The advisers' windows: the message box (102) with its three answer
// buttons, the event notice (142) and the message of the message queue
// (141). Each shows the adviser's title in its title bar, the adviser's face
// with the notice's expression and the notice's text.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

// The notice the message box shows: its group (the adviser), the
// expression of its face, taken from the notice table each frame, and its
// index in the group.
struct MessageBoxNoticeRecord {
    std::int32_t group = 0;
    std::int32_t expression = 0;
    std::int32_t index = 0;
};
extern MessageBoxNoticeRecord MessageBoxNotice;

inline constexpr int kMessageBoxWidth = 452;
inline constexpr int kMessageBoxHeight = 188;
inline constexpr int kMessageBoxFrameStyle = 9;

void DrawMessageBox(int x, int y, int alpha);
void DrawEventNoticeWindow(int x, int y, int alpha);
void DrawMessageWindow(int x, int y, int alpha);
