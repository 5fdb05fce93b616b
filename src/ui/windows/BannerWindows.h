#pragma once
// The banner family: the achievement banner (144), the label panel in the
// lower-left corner (145) and the final banner with its staff roll (147).
// The two banners are one kind of window: each takes the whole client,
// starts and ends the same way (ui/contents/Banners.h draws them and runs
// their sequence), opens and closes behind a modal dialog and ends early on
// a click on its full-client frame. The label panel shares their top layer
// and their painter file. The class owns their control ids and
// descriptors, the painter's entry, their modal rule, the frame clicks (a
// global-stage handler, whichever window is in front) and the skip request
// the clicks leave for the running banner or the title's opening.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The family's controls, at their ids in the control table.
enum BannerControl : int {
    CashBannerFrame = kControlCashBannerFrame,   // also drawn as the banner's signature
    FinalBannerFrame = kControlFinalBannerFrame, // also drawn as the banner's signature
    LabelPanelTop = 1831,
    LabelPanelBottomLeft = 1832,
    LabelPanelBottomRight = 1833,
    BannerBackdrop = 1847,
    BannerFirstAchievement = 1848, // + achievement − 1
    BannerLastAchievement = 1864,
    StaffFirstPicture = 1865, // five rows of a left and a right picture
    StaffLastPicture = 1874,
};

class CBannerWindows final : public CWindowClass {
public:
    int Paint(int id, int x, int y, int alpha, float scale) override;
    [[nodiscard]] bool OpensBehindModal(int id) const override;
    void ResetState() override;

    // 1 after a click on a banner's or the title's frame: the banner that
    // runs, or the title's opening, ends at its next frame (each ignores and
    // clears it while it zooms in).
    std::int32_t skipRequest = 0;
};

// The layer's banner object.
CBannerWindows& TheBannerWindows();

// The frame clicks, in the dispatcher's global stage.
void RegisterBannerCommands();

namespace banner_layout {
inline constexpr int kLabelPieces = LabelPanelBottomRight - LabelPanelTop + 1;
inline constexpr int kAchievements = BannerLastAchievement - BannerFirstAchievement + 1;
inline constexpr int kStaffPictures = StaffLastPicture - StaffFirstPicture + 1;
inline constexpr int kFirstLabelImage = 186;
inline constexpr int kBackdropImage = 202;
inline constexpr int kFirstAchievementImage = 203;
inline constexpr int kFirstStaffImage = 220;
inline constexpr int kBannerPictureX = 40;
inline constexpr int kPictureWidth = 1024;

// The full-client click areas of the two banners, closed by the close key.
inline constexpr std::array<ControlDescriptor, 2> kFrames = {{
    {.shape = ControlShape::Body, .id = CashBannerFrame, .owner = WindowCashBanner, .shortcut = kCloseKeyCommand},
    {.shape = ControlShape::Body, .id = FinalBannerFrame, .owner = WindowFinalBanner, .shortcut = kCloseKeyCommand},
}};

constexpr std::array<ControlDescriptor, kLabelPieces> BuildLabelPanel() {
    constexpr int sizes[kLabelPieces][2] = {{246, 102}, {512, 29}, {41, 29}};
    std::array<ControlDescriptor, kLabelPieces> d{};
    for (int k = 0; k < kLabelPieces; ++k)
        d[std::size_t(k)] = {.shape = ControlShape::Image,
            .id = LabelPanelTop + k,
            .owner = WindowLabelPanel,
            .width = sizes[k][0],
            .height = sizes[k][1],
            .image = kFirstLabelImage + k};
    return d;
}

// The backdrop, the achievements' pictures over it and the staff roll's
// pictures (sized by their images).
constexpr std::array<ControlDescriptor, 1 + kAchievements + kStaffPictures> BuildPictures() {
    std::array<ControlDescriptor, 1 + kAchievements + kStaffPictures> d{};
    std::size_t n = 0;
    d[n++] = {.shape = ControlShape::Image,
        .id = BannerBackdrop,
        .owner = WindowCashBanner,
        .x = kBannerPictureX,
        .y = 20,
        .width = kPictureWidth,
        .height = 128,
        .image = kBackdropImage};
    for (int k = 0; k < kAchievements; ++k)
        d[n++] = {.shape = ControlShape::Image,
            .id = BannerFirstAchievement + k,
            .owner = WindowCashBanner,
            .x = kBannerPictureX,
            .y = 190,
            .width = kPictureWidth,
            .height = 64,
            .image = kFirstAchievementImage + k,
            .frame = true};
    for (int k = 0; k < kStaffPictures; ++k)
        d[n++] = {.shape = ControlShape::Image,
            .id = StaffFirstPicture + k,
            .owner = WindowFinalBanner,
            .image = kFirstStaffImage + k,
            .frame = true};
    if (n != d.size()) throw "the banners' descriptor count is off";
    return d;
}
} // namespace banner_layout

// The banners' frames (laid before the title's), the label panel (before
// the title's pictures) and the banners' pictures (after them).
inline constexpr auto kBannerFrameControls = banner_layout::kFrames;
inline constexpr auto kLabelPanelControls = banner_layout::BuildLabelPanel();
inline constexpr auto kBannerPictureControls = banner_layout::BuildPictures();
