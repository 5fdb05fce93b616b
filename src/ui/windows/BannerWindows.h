#pragma once
// The banner family: the achievement banner (144), the label panel in the
// lower-left corner (145) and the final banner with its staff roll (147).
// The two banners are one kind of window: each takes the whole client,
// starts and ends the same way (BannerWindowsPaint.cpp draws them and runs
// their sequence), opens and closes behind a modal dialog and ends early on
// a click on its full-client frame. The label panel shares their top layer
// and their painter file. The class owns their control ids and
// descriptors, the painters, their modal rule, the frame clicks (at the
// dispatcher's global stage, whichever window is in front) and the skip request
// the clicks leave for the running banner or the title's opening. A
// banner's sequence steps before it paints (BeforePaint: the start, the
// timer, the jingle, the skip request) and ends after the frame's picture
// (AfterPaint), since its end releases the pictures the picture drew.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/BannerWindowsQuestions.h"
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
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    bool AfterPaint(int id) override;
    // A click on a banner's frame, left or right (global stage).
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    [[nodiscard]] bool OpensBehindModal(int id) const override;
    void ResetState() override;

    // 1 after a click on a banner's or the title's frame: the banner that
    // runs, or the title's opening, ends at its next frame (each ignores and
    // clears it while it zooms in).
    std::int32_t skipRequest = 0;

private:
    // What a banner shows this frame, as its step found it: nothing on the
    // start frame; else the time, the achievement, the picture's scale and
    // alpha (drawn when pictureShown) and the signature frame's alpha, which
    // is not drawn on the frame the banner ends.
    struct BannerFrame {
        bool shown = false;
        std::int64_t t = 0;
        int achievement = 0;
        bool pictureShown = false;
        float pictureScale = 0.0f;
        int pictureAlpha = 0;
        int frameAlpha = 0;
        bool ends = false;
    };

    // The steps, before the banners paint, and the painters, which only
    // read frame_ (BannerWindowsPaint.cpp).
    void StepAchievementBanner();
    void StepEndingBanner();
    void PaintAchievementBanner() const;
    void PaintEndingBanner() const;
    void PaintLabelPanel(int alpha, float scale) const;

    BannerFrame frame_;
};

// The layer's banner object.
CBannerWindows& TheBannerWindows();

// The achievement banner zooms in, stays and zooms out with a jingle; the
// ending is the same kind of banner followed by a staff roll rising up the
// screen for about two minutes; the label panel sits in the lower-left
// corner while a game runs. The banners close themselves, hand the screen
// back to the main bar and put the game speed back as it was.
// A banner's run: 0 start, 1 running; its timer in real milliseconds; the
// jingle's once flag; the speed kept while it runs.
struct BannerSequenceRecord {
    std::int32_t state = 0;
    std::int64_t timerMs = 0;
    std::int32_t jinglePlayed = 0;
    std::int32_t savedSpeedSetting = 0;
    std::int32_t savedSpeedFactor = 0;

    friend bool operator==(const BannerSequenceRecord&, const BannerSequenceRecord&) = default;
};
extern BannerSequenceRecord BannerSequence;

// The zoom in (A to B), the stay (B to C) and the zoom out (C to D).
struct BannerTiming {
    std::int64_t a, b, c, d;
};
inline constexpr BannerTiming kAchievementTiming{5'200, 5'600, 12'000, 12'350};
inline constexpr BannerTiming kEndingTiming{4'200, 4'600, 7'600, 7'950};
inline constexpr std::int64_t kParticlesEndMs = 3'500;
inline constexpr std::int64_t kStaffRollStartMs = 8'000;
inline constexpr std::int64_t kStaffRollEndMs = 135'050;
inline constexpr std::int64_t kEndingEndMs = 136'050;
inline constexpr int kBannerWidth = 1107;
inline constexpr int kBannerHeight = 284;

// The banner's base scale on a client w wide: 1.0, or w / 1,100 below it,
// at least 0.5.
float BannerBaseScale(int clientWidth);
// Scale and alpha at time t; with the animation option off, the base scale
// and full alpha throughout.
struct BannerLook {
    float scale = 0.0f;
    int alpha = 0;
};
BannerLook BannerLookAt(const BannerTiming& timing, std::int64_t t, int clientWidth, bool animated);

// The staff roll at time t on a client w × h: the scale, the two columns and
// the roll's top.
struct StaffRollLayout {
    float scale = 1.0f;
    float leftX = 0.0f;
    float rightX = 0.0f;
    float top = 0.0f;
};
StaffRollLayout StaffRollAt(std::int64_t t, int clientWidth, int clientHeight);
// The rows of the roll: left picture, y offset and x shift in units of the
// scale, height of the pictures.
struct StaffRollRow {
    int picture;
    float offset;
    float shiftLeft;
    float height;
};
// The width each staff picture is drawn over (at the roll's scale 1).
inline constexpr float kStaffPictureWidth = 512.0f;
extern const std::array<StaffRollRow, kStaffRollRows> StaffRollRows;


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
