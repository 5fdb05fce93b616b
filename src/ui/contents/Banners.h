#pragma once
// The banner windows: the achievement banner (144) that zooms in, stays and
// zooms out with a jingle; the ending (147), the same kind of banner
// followed by a staff roll rising up the screen for about two minutes; and
// the small logo (145) in the lower-left corner while a game runs. The
// banners close themselves, hand the screen back to the main bar and put
// the game speed back as it was.
//
// Main thread only, inside the frame's scene.
#include "ui/windows/BannerWindows.h"

#include <array>
#include <cstdint>

// A banner's run: 0 start, 1 running; its timer in real milliseconds; the
// jingle's once flag; the speed kept while it runs.
struct BannerSequenceRecord {
    std::int32_t state = 0;
    std::int64_t timerMs = 0;
    std::int32_t jinglePlayed = 0;
    std::int32_t savedSpeedSetting = 0;
    std::int32_t savedSpeedFactor = 0;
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
inline constexpr int kStaffRollRows = 5;
// The width each staff picture is drawn over (at the roll's scale 1).
inline constexpr float kStaffPictureWidth = 512.0f;
extern const std::array<StaffRollRow, kStaffRollRows> StaffRollRows;

void DrawAchievementBanner(int x, int y, int alpha);
void DrawEndingBanner(int x, int y, int alpha);
void DrawLogoWindow(int x, int y, int alpha, float scale);
