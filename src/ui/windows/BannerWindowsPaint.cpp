/*
 * Runs and draws the two full-screen banners and the corner label panel. BeforePaint steps a
 * banner: the first call starts the run and leaves the frame empty, later calls turn the timer
 * into frame_ and move it on. Paint draws from frame_, and AfterPaint ends the run when the step
 * found its end, so a frame must call the three in that order. Both banners share frame_, the skip
 * request and the one BannerSequence record, and EndBanner brings back the main bar and the speed
 * that StartBanner changed.
 */
#include "ui/windows/BannerWindows.h"

#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "gfx/D3DDevice.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"
#include "sound/GameSound.h"
#include "text/LanguageText.h"
#include "ui/ApplyOptions.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "sim/GameSpeed.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "gfx/UiPictures.h"
#include "ui/windows/BannerWindowsQuestions.h"

#include <algorithm>

// One record serves both banners, so one runs at a time: a second banner stepped while state is 1
// would carry on from the first one's timer instead of starting.
BannerSequenceRecord BannerSequence;

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_banner_paint {
namespace {

constexpr int kAnimationOptionRow = 95;
constexpr int kAchievementFunds4 = 4;
constexpr int kFirstAchievement = 1;
constexpr int kLastAchievement = 17;
// 1847 + 4 = 1851: achievement k's picture lies k ids after the backdrop, and the ending borrows
// that of achievement 4.
constexpr int kEndingAchievementPicture = BannerBackdrop + kAchievementFunds4;
// Over the 400 ms of the zoom in this makes 2.4, the extra scale the banner starts from; the rate
// below makes the same 2.4 over the 350 ms of the zoom out.
constexpr float kZoomInPerMs = 0.006f;
constexpr float kZoomOutPerMs = 0.006857143f;
constexpr float kWideClient = 1'100.0f;
constexpr float kStaffRollWide = 1'550.0f;
// 1 / 127,050, the roll's length in milliseconds (135,050 − 8,000), so the roll covers its whole
// height exactly once. It must follow any change of those two times.
constexpr float kStaffRollRisePerMs = 0.000007870917f;
constexpr int kLanguageWithPictures = 0;
constexpr std::uint32_t kTextColour = 0xFFFFFC;
constexpr int kTextCharWidth = 18;
constexpr int kTextDrop = 60;

bool Animated() { return GetOptionValue(kAnimationOptionRow) != 0; }

CWindowLayer* Layer() { return SingletonTable.windowLayer; }

// Linear filtering on sampler 0 for the scope; the layer's own filtering
// back at its end.
class LinearFiltering {
public:
    // Without a device, or with on false, device_ stays null and the destructor has nothing to
    // restore.
    explicit LinearFiltering(bool on) {
        CD3DDevice* d3d = on ? SingletonTable.d3dDevice : nullptr;
        device_ = d3d ? d3d->GetDevice() : nullptr;
        if (!device_) return;
        // Sampler 0 and these two states are in range: the device cannot refuse them.
        (void)device_->GetSamplerState(0, gpu::kSampMagFilter, mag_);
        (void)device_->GetSamplerState(0, gpu::kSampMinFilter, min_);
        (void)device_->SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfLinear);
        (void)device_->SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfLinear);
    }
    ~LinearFiltering() {
        if (!device_) return;
        (void)device_->SetSamplerState(0, gpu::kSampMagFilter, mag_);
        (void)device_->SetSamplerState(0, gpu::kSampMinFilter, min_);
    }
    // A copy would restore the filters a second time, at the end of its own scope.
    LinearFiltering(const LinearFiltering&) = delete;
    LinearFiltering& operator=(const LinearFiltering&) = delete;

private:
    gpu::Device* device_ = nullptr;
    std::uint32_t mag_ = 0, min_ = 0;
};

void PlayJingle(int track) {
    if (CGameSound* sound = SingletonTable.gameSound) (void)sound->musicPlayer.Play(track, 1.0f, -1, 0, 1, 1, 1, 1);
}

// The common start: nothing drawn in this frame.
void StartBanner(bool ending) {
    BannerSequenceRecord& q = BannerSequence;
    q.timerMs = 0;
    q.jinglePlayed = 0;
    q.state = 1;
    if (Animated()) SetScreenPrecipitation(1);
    CloseWindow(Layer(), WindowMainBar);
    if (ending) LoadStaffRollPictures();
    // The speed has to be read before ResetGameSpeed, or EndBanner would put back the reset value.
    q.savedSpeedSetting = GameSpeedSetting();
    q.savedSpeedFactor = PlayState.speedFactor;
    ResetGameSpeed();
}

void EndBanner(int window, int achievementPicture, bool ending) {
    BannerSequenceRecord& q = BannerSequence;
    // Clearing the number, the state and the skip request together lets the next banner begin from
    // its start frame, with no old click to end it.
    BannerNumber = 0;
    q.timerMs = 0;
    q.state = 0;
    ClearBannerSkipRequest();
    SetScreenPrecipitation(0);
    CloseWindow(Layer(), window);
    OpenWindow(Layer(), WindowMainBar, 1);
    ApplyOptions(Layer());
    ReleaseUiPicture(BannerBackdrop);
    ReleaseUiPicture(achievementPicture);
    if (ending) ReleaseStaffPictures();
    SetGameSpeedSetting(q.savedSpeedSetting);
    PlayState.speedFactor = q.savedSpeedFactor;
}

// The banner picture and one more picture at the banner's place.
void DrawBannerPictures(int picture, const BannerLook& look) {
    // Negative on a client narrower than the banner: at 1,000 pixels left is −53, and the picture
    // overhangs on both sides.
    const float left = float((ClientArea.width - kBannerWidth) / 2);
    const float top = float((ClientArea.height - kBannerHeight) / 2);
    // At scale 1 the layer's own filtering stays. The object needs its name: a temporary would put
    // the filters back before the pictures are drawn.
    const LinearFiltering linear(look.scale != 1.0f);
    DrawControlPictureZoomed(
        BannerBackdrop, left, top, float(kBannerWidth), float(kBannerHeight), look.alpha, look.scale);
    if (picture >= 0)
        DrawControlPictureZoomed(picture, left, top, float(kBannerWidth), float(kBannerHeight), look.alpha, look.scale);
}

void DrawAchievementText(int k, int alpha) {
    const char16_t* text = GetAchievementText(k);
    const int w = ClientArea.width, h = ClientArea.height;
    // Half the text's width, at 18 pixels a character, is taken off the middle: 20 characters on a
    // 1,920 client give 960 − 180 + 18 = 798. The slide is subtracted as it is for the signature
    // frames.
    const int x0 = w / 2 - kTextCharWidth * StringDisplayWidth(text) / 2 + kTextCharWidth - MainBarSlide();
    const int y0 = h / 2 + kTextDrop;
    // Four passes make the lettering: a black shadow one pixel down and right, the body, then two
    // faint copies to the left and above. At alpha 255 they get 102, 178, 76 and 76. The text
    // fades with the banner but does not zoom.
    DrawTextAt(FontKindLarge, text, x0 + 1, y0 + 1, 0, alpha * 4 / 10, 0x000000);
    DrawTextAt(FontKindLarge, text, x0, y0, 0, alpha * 7 / 10, kTextColour);
    DrawTextAt(FontKindLarge, text, x0 - 1, y0, 0, alpha * 3 / 10, kTextColour);
    DrawTextAt(FontKindLarge, text, x0, y0 - 1, 0, alpha * 3 / 10, kTextColour);
}

void DrawStaffRoll(std::int64_t t) {
    const StaffRollLayout roll = StaffRollAt(t, ClientArea.width, ClientArea.height);
    const LinearFiltering linear(true);
    const float f = roll.scale;
    for (const StaffRollRow& row : StaffRollRows) {
        const float y = roll.top + row.offset * f;
        const float shift = row.shiftLeft * f;
        // Rows wholly below or above the client are skipped. The height is scaled here by hand,
        // while the draw calls take the unscaled size and f.
        if (y > float(ClientArea.height) || y + row.height * f < 0.0f) continue;
        DrawControlPictureRotated(
            row.picture, 255, roll.leftX - shift, y, kStaffPictureWidth, row.height, 0xFFFFFF, f, 0.0f);
        DrawControlPictureRotated(
            row.picture + 1, 255, roll.rightX - shift, y, kStaffPictureWidth, row.height, 0xFFFFFF, f, 0.0f);
    }
}

} // namespace
} // namespace kv_banner_paint

// Pictures go in pairs, left then right, hence the steps of two. The last row starts 1,007 below
// the fourth, not 1,024, so the two overlap by 16.5 units. StaffRollAt adds up the same distances
// and must change with them.
const std::array<StaffRollRow, kStaffRollRows> StaffRollRows = {{
    {StaffFirstPicture, 0.0f, 0.0f, 1023.5f},
    {StaffFirstPicture + 2, 1024.0f, 0.0f, 1023.5f},
    {StaffFirstPicture + 4, 2048.0f, 0.0f, 255.5f},
    {StaffFirstPicture + 6, 2304.0f, 140.0f, 1023.5f},
    {StaffFirstPicture + 8, 3311.0f, 140.0f, 511.5f},
}};

// A row out of range gives a default area instead of reading past the table.
StaffPictureArea StaffRollPictureArea(int row) {
    if (row < 0 || row >= kStaffRollRows) return {};
    return {kStaffPictureWidth, StaffRollRows[std::size_t(row)].height};
}

float BannerBaseScale(int clientWidth) {
    using namespace kv_banner_paint;
    // A client 880 wide gives 0.8; one 500 wide would give 0.45 and is held at 0.5.
    if (float(clientWidth) >= kWideClient) return 1.0f;
    return std::max(float(clientWidth) * 0.0009090909f, 0.5f);
}

BannerLook BannerLookAt(const BannerTiming& timing, std::int64_t t, int clientWidth, bool animated) {
    using namespace kv_banner_paint;
    const float s = BannerBaseScale(clientWidth);
    if (!animated) return {s, 255};
    // Outside the run the look is empty, which keeps the picture unseen while the jingle already
    // plays.
    if (t < timing.a || t > timing.d) return {0.0f, 0};
    // The divisors 400 and 350 are the lengths b − a and d − c of both timings; a timing with
    // other lengths would push alpha out of 0 to 255 or make it jump. At 5,400 ms of the
    // achievement banner the scale is s + 1.2 and alpha 127.
    if (t < timing.b) return {s + float(timing.b - t) * kZoomInPerMs, int((t - timing.a) * 255 / 400)};
    if (t <= timing.c) return {s, 255};
    return {s + float(t - timing.c) * kZoomOutPerMs, int((timing.d - t) * 255 / 350)};
}

StaffRollLayout StaffRollAt(std::int64_t t, int clientWidth, int clientHeight) {
    using namespace kv_banner_paint;
    StaffRollLayout r;
    const float w = float(clientWidth), h = float(clientHeight);
    r.scale = std::min(w / kStaffRollWide, 1.0f);
    const float f = r.scale;
    // The left column ends where the right one begins, at 40% of the width: on a 1,240 client f is
    // 0.8, leftX 86.4 and rightX 496.
    r.leftX = 0.4f * w - kStaffPictureWidth * f;
    r.rightX = 0.4f * w;
    const float rollHeight = h + (1024.0f + 1024.0f + 256.0f + 1007.0f + 370.0f) * f;
    // The top starts at the client's lower edge and reaches −3,681 f when the roll ends.
    r.top = h - rollHeight * float(t - kStaffRollStartMs) * kStaffRollRisePerMs;
    return r;
}

// The achievement banner's step: the start frame, or this frame's look,
// the jingle once, the particles' end, the skip request ignored while it
// zooms in, and its end or its timer.
void CBannerWindows::StepAchievementBanner() {
    using namespace kv_banner_paint;
    BannerSequenceRecord& q = BannerSequence;
    frame_ = BannerFrame{};
    if (q.state == 0) {
        StartBanner(false);
        return;
    }
    const std::int64_t t = q.timerMs;
    const BannerLook look = BannerLookAt(kAchievementTiming, t, ClientArea.width, Animated());
    // The clamp keeps the picture id within 1848 to 1864; an achievement of 18 would reach the
    // first staff picture.
    frame_ = {.shown = true,
        .t = t,
        .achievement = std::clamp(BannerNumber, kFirstAchievement, kLastAchievement),
        .pictureShown = true,
        .pictureScale = look.scale,
        .pictureAlpha = look.alpha,
        .frameAlpha = look.alpha};
    if (t >= 0 && q.jinglePlayed == 0) {
        q.jinglePlayed = 1;
        PlayJingle(WaveFanfare);
    }
    if (t >= kParticlesEndMs) SetScreenPrecipitation(0);
    // This must come before the end test: a click at 3,000 ms is dropped here, while one at 6,000
    // ms ends the banner in that frame, without the zoom out.
    if (t < kAchievementTiming.b) skipRequest = 0;
    frame_.ends = t >= kAchievementTiming.d || skipRequest != 0;
    // The timer moves after the look is taken, so the first frame drawn is at time 0.
    if (!frame_.ends) q.timerMs += PlayState.realFrameMs;
}

// The ending's step: as the achievement banner's, its picture shown until
// it has zoomed out and the staff roll's frame at full alpha.
void CBannerWindows::StepEndingBanner() {
    using namespace kv_banner_paint;
    BannerSequenceRecord& q = BannerSequence;
    frame_ = BannerFrame{};
    if (q.state == 0) {
        StartBanner(true);
        return;
    }
    const std::int64_t t = q.timerMs;
    // Stands in once the picture has gone: BannerLookAt would give alpha 0 there, and the
    // signature frame would vanish with it.
    BannerLook look{1.0f, 255};
    if (t <= kEndingTiming.d) look = BannerLookAt(kEndingTiming, t, ClientArea.width, Animated());
    const bool roll = t >= kStaffRollStartMs && t <= kStaffRollEndMs;
    frame_ = {.shown = true,
        .t = t,
        .achievement = kAchievementFunds4,
        .pictureShown = t <= kEndingTiming.d,
        .pictureScale = look.scale,
        .pictureAlpha = look.alpha,
        .frameAlpha = roll ? 255 : look.alpha};
    if (t >= 0 && q.jinglePlayed == 0) {
        q.jinglePlayed = 1;
        PlayJingle(WaveBigFanfare);
    }
    if (t >= kParticlesEndMs) SetScreenPrecipitation(0);
    if (t < kEndingTiming.b) skipRequest = 0;
    // The roll stops a second before this end, and in between just the signature frame is drawn.
    frame_.ends = t >= kEndingEndMs || skipRequest != 0;
    if (!frame_.ends) q.timerMs += PlayState.realFrameMs;
}

void CBannerWindows::PaintAchievementBanner() const {
    using namespace kv_banner_paint;
    if (!frame_.shown) return;
    const int k = frame_.achievement;
    const BannerLook look{frame_.pictureScale, frame_.pictureAlpha};
    // In language 0 the achievement's name is a picture; in the others −1 leaves the backdrop
    // alone and the name is written as text.
    DrawBannerPictures(CurrentLanguage == kLanguageWithPictures ? BannerBackdrop + k : -1, look);
    if (CurrentLanguage != kLanguageWithPictures) DrawAchievementText(k, look.alpha);
    if (!frame_.ends) DrawControlAt(CashBannerFrame, -MainBarSlide(), 0, 0, 0, frame_.frameAlpha);
}

void CBannerWindows::PaintEndingBanner() const {
    using namespace kv_banner_paint;
    if (!frame_.shown) return;
    if (frame_.pictureShown)
        DrawBannerPictures(kEndingAchievementPicture, BannerLook{frame_.pictureScale, frame_.pictureAlpha});
    if (frame_.t >= kStaffRollStartMs && frame_.t <= kStaffRollEndMs) DrawStaffRoll(frame_.t);
    if (!frame_.ends) DrawControlAt(FinalBannerFrame, -MainBarSlide(), 0, 0, 0, frame_.frameAlpha);
}

void CBannerWindows::PaintLabelPanel(int alpha, float scale) const {
    if (GameInfo.gameRunning == 0) return;
    const WindowRecord& w = WindowTable[WindowLabelPanel];
    const float left = 20.0f;
    const float top = float(ClientArea.height - w.height - 10);
    // The three pieces get the same panel rectangle; their own places come from
    // PlaceLabelPanelPieces, which has to run first.
    for (int id : {LabelPanelTop, LabelPanelBottomLeft, LabelPanelBottomRight})
        DrawControlPictureZoomed(id, left, top, float(w.width), float(w.height), alpha, scale);
}

namespace kv_banner_paint {
namespace {
// The label panel's pieces at their places in the panel while a game runs.
void PlaceLabelPanelPieces() {
    if (GameInfo.gameRunning == 0) return;
    struct Piece {
        int id, x, y;
    };
    // The top piece is 102 high, so the lower two, at 101, overlap it by one pixel; the left one
    // is 512 wide and the right one starts at its edge.
    for (const Piece& p :
        {Piece{LabelPanelTop, 153, 0}, Piece{LabelPanelBottomLeft, 0, 101}, Piece{LabelPanelBottomRight, 512, 101}}) {
        UiControlRecord& c = UiControlTable[std::size_t(p.id)];
        c.x = p.x;
        c.y = p.y;
    }
}
} // namespace
} // namespace kv_banner_paint

void CBannerWindows::BeforePaint(int id, int, int) {
    using namespace kv_banner_paint;
    if (id == WindowCashBanner)
        StepAchievementBanner();
    else if (id == WindowFinalBanner)
        StepEndingBanner();
    else
        PlaceLabelPanelPieces();
}

// A banner whose end this frame's step found ends after its picture: its
// window closes, the main bar comes back and its pictures are released.
bool CBannerWindows::AfterPaint(int id) {
    using namespace kv_banner_paint;
    if ((id != WindowCashBanner && id != WindowFinalBanner) || !frame_.ends) return true;
    const bool ending = id == WindowFinalBanner;
    frame_.ends = false;
    // The achievement comes from frame_, so the picture released is the one this frame was stepped
    // with.
    EndBanner(id, ending ? kEndingAchievementPicture : BannerBackdrop + frame_.achievement, ending);
    return true;
}

int CBannerWindows::Paint(int id, int, int, int alpha, float scale) {
    if (id == WindowCashBanner)
        PaintAchievementBanner();
    else if (id == WindowFinalBanner)
        PaintEndingBanner();
    else
        PaintLabelPanel(alpha, scale);
    return 1;
}
