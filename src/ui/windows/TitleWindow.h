#pragma once
// The title family: the title window (148) that loads a new or saved game
// and plays the opening over it (ui/contents/TitleWindow.h draws it and runs
// its sequence). The class owns its pictures' control ids and descriptors,
// the painter's entry, its modal rule (it opens and closes behind a modal
// dialog) and its state: the sequence and what it starts, which the game
// menu and the file list choose. A click on its full-client frame asks the
// opening to end, as a click on a banner does (the banners' skip request,
// ui/windows/BannerWindows.h): a global-stage handler the family registers
// (RegisterTitleCommands), whichever window is in front.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/contents/TitleWindow.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The window's controls, at their ids in the control table. The weather's
// drops (1825 to 1830) are the title's too; the weather names them.
enum TitleControl : int {
    TitleLogoMark = 1834,
    TitleLogoName = 1835,
    TitleFirstCredit = 1836,
    TitleLastCredit = 1842,
    TitleLogoBandLeft = 1843,
    TitleLogoBandRight = 1844,
    TitleBackdropNear = 1845,
    TitleBackdropFar = 1846,
    TitleFrame = kControlTitleFrame,
};

class CTitleWindow final : public CWindowClass {
public:
    int Paint(int id, int x, int y, int alpha, float scale) override;
    [[nodiscard]] bool OpensBehindModal(int id) const override;
    void ResetState() override;

    TitleSequenceRecord sequence;
    // What the window starts: the new-game list's entry the file list chose
    // (-1 none), or the saved game the game menu chose (emptied once loaded).
    std::int32_t chosenNewGameEntry = -1;
    std::string savedGameToLoad;
    // The dialog mode the capture and file windows set; a failed load
    // clears it.
    std::int32_t dialogMode = 0;
};

// The layer's title object.
CTitleWindow& TheTitleWindow();

// The frame click, in the dispatcher's global stage.
void RegisterTitleCommands();

namespace title_layout {
inline constexpr int kFirstPicture = 189;
inline constexpr int kMarks = TitleLogoBandLeft - TitleLogoMark; // the mark, the name and the credits
inline constexpr int kMarkSide = 256;

constexpr std::array<ControlDescriptor, kMarks + 4> BuildControls() {
    constexpr int t = WindowTitle;
    std::array<ControlDescriptor, kMarks + 4> d{};
    std::size_t n = 0;
    for (int k = 0; k < kMarks; ++k)
        d[n++] = {.shape = ControlShape::Image,
            .id = TitleLogoMark + k,
            .owner = t,
            .x = k == 0  ? 310
                : k == 1 ? 442
                         : 555,
            .width = kMarkSide,
            .height = kMarkSide,
            .image = kFirstPicture + k};
    d[n++] = {.shape = ControlShape::Image,
        .id = TitleLogoBandLeft,
        .owner = t,
        .x = -6,
        .y = 211,
        .width = 1024,
        .height = 64,
        .image = kFirstPicture + kMarks};
    d[n++] = {.shape = ControlShape::Image,
        .id = TitleLogoBandRight,
        .owner = t,
        .x = 1018,
        .y = 211,
        .width = 105,
        .height = 64,
        .image = kFirstPicture + kMarks + 1};
    for (int k = 0; k < 2; ++k)
        d[n++] = {.shape = ControlShape::Image,
            .id = TitleBackdropNear + k,
            .owner = t,
            .width = 812,
            .height = 490,
            .image = kFirstPicture + kMarks + 2 + k};
    if (n != d.size()) throw "the title window's descriptor count is off";
    return d;
}
} // namespace title_layout

// The full-client click area (laid with the banners' frames, closed by the
// close key) and the pictures.
inline constexpr std::array<ControlDescriptor, 1> kTitleFrameControls = {{
    {.shape = ControlShape::Body, .id = TitleFrame, .owner = WindowTitle, .shortcut = kCloseKeyCommand},
}};
inline constexpr auto kTitleWindowControls = title_layout::BuildControls();
