#pragma once
// The screen family: window 0, open from the start and always at the back,
// whose full-client surface takes the clicks and drags that reach no other
// window and closes on the close key, and whose controls are the pieces
// the painters draw every window's frame from, and the digits. Its painter
// draws the loading screen at the title and, in a game, the pulsing frame
// of the two display modes.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The window's controls, at their ids in the control table. The frame
// pieces come in five sets of twelve, one piece a frame style.
enum ScreenControl : int {
    ScreenBody = kControlScreenBody,
    ScreenSurface = kControlScreenSurface,
    ScreenUpperCorners = kControlFrameUpperCorners,
    ScreenLowerCorners = kControlFrameLowerCorners,
    ScreenTitleLefts = kControlFrameTitleLefts,
    ScreenTitleMiddles = kControlFrameTitleMiddles,
    ScreenTitleRights = kControlFrameTitleRights,
    // Further pieces of frame style 1.
    ScreenLeftEdge = kControlFrameLeftEdge,
    ScreenRightEdge = kControlFrameRightEdge,
    ScreenLowerLeftPiece = kControlFrameLowerLeftPiece,
    ScreenBottomEdge = kControlFrameBottomEdge,
    ScreenLowerRight = kControlFrameLowerRight,
    ScreenLowerRightResizable = kControlFrameLowerRightResizable,
    ScreenFirstDigit = 1815, // + digit
};

class CScreenWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
};

// The layer's screen object.
CScreenWindow& TheScreenWindow();

// The pulsing frame's alpha at a total real time (ms): 30 to 255 over 1.2 s.
int ModeFramePulseAlpha(int64_t totalRealMs);

namespace screen_layout {
inline constexpr int kFrameStyles = 12;
inline constexpr int kPieceSets = 5;
inline constexpr int kStyleOnePieces = ScreenFirstDigit - ScreenLeftEdge;
inline constexpr int kDigits = 10;
inline constexpr int kFirstDigitImage = 53;
inline constexpr int kFirstStyleOneImage = 161;

constexpr std::array<ControlDescriptor, 2 + kPieceSets * kFrameStyles + kStyleOnePieces + kDigits> BuildControls() {
    constexpr int w = WindowScreen;
    std::array<ControlDescriptor, 2 + kPieceSets * kFrameStyles + kStyleOnePieces + kDigits> d{};
    std::size_t n = 0;
    d[n++] = {.shape = ControlShape::Body, .id = ScreenBody, .owner = w};
    d[n++] = {.shape = ControlShape::Body, .id = ScreenSurface, .owner = w, .shortcut = kCloseKeyCommand};
    struct PieceSet {
        int first, firstImage, width, height;
    };
    constexpr PieceSet sets[kPieceSets] = {{ScreenUpperCorners, 101, 16, 16}, {ScreenLowerCorners, 113, 16, 16},
        {ScreenTitleLefts, 125, 32, 28}, {ScreenTitleMiddles, 137, 32, 28}, {ScreenTitleRights, 149, 64, 28}};
    for (const PieceSet& s : sets)
        for (int k = 0; k < kFrameStyles; ++k)
            d[n++] = {.shape = ControlShape::Image,
                .id = s.first + k,
                .owner = w,
                .width = s.width,
                .height = s.height,
                // Frame style 0 uses the same piece in both corner sets.
                .image = s.first == ScreenLowerCorners && k == 0 ? sets[0].firstImage : s.firstImage + k};
    constexpr int pieceSizes[kStyleOnePieces][2] = {{16, 16}, {16, 16}, {16, 32}, {16, 32}, {32, 32}, {32, 32}};
    for (int k = 0; k < kStyleOnePieces; ++k)
        d[n++] = {.shape = ControlShape::Image,
            .id = ScreenLeftEdge + k,
            .owner = w,
            .width = pieceSizes[k][0],
            .height = pieceSizes[k][1],
            .image = kFirstStyleOneImage + k};
    // The digits, sized by their images.
    for (int k = 0; k < kDigits; ++k)
        d[n++] = {.shape = ControlShape::Image, .id = ScreenFirstDigit + k, .owner = w, .image = kFirstDigitImage + k};
    if (n != d.size()) throw "the screen's descriptor count is off";
    return d;
}
} // namespace screen_layout

inline constexpr auto kScreenWindowControls = screen_layout::BuildControls();
