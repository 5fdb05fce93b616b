// The banner windows: scale and alpha over time on clients wider and
// narrower than the banner, the animation option off, early skips ignored
// and later ones ending the banner with the speed put back, and the staff
// roll's scale and rise.
#include "ContentsTestSupport.h"

#include "core/GameInfo.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/GameSpeed.h"
#include "support/ThreadedSuites.h"
#include "ui/ControlLayout.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/BannerWindows.h"
#include "ui/contents/WindowContents.h"
#include "ui/FamiliesFixture.h"

KV_THREADED_SUITE(BannersTest);

namespace kvtest {
namespace {

using BannersTest = ContentsTest;

TEST_F(BannersTest, ScaleAndAlphaFollowTheTimingOnWideAndNarrowClients) {
    EXPECT_FLOAT_EQ(BannerBaseScale(1'280), 1.0f);
    EXPECT_FLOAT_EQ(BannerBaseScale(1'100), 1.0f);
    EXPECT_NEAR(BannerBaseScale(880), 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(BannerBaseScale(500), 0.5f);
    struct Case {
        std::int64_t t;
        int width;
        float scale;
        int alpha;
    };
    const Case cases[] = {
        {5'199, 1'280, 0.0f, 0},    // not yet
        {5'200, 1'280, 3.4f, 0},    // zooming in from s + 2.4
        {5'400, 1'280, 2.2f, 127},  //
        {5'400, 880, 2.0f, 127},    // the same over the narrower base
        {5'600, 1'280, 1.0f, 255},  // staying
        {12'000, 880, 0.8f, 255},   //
        {12'175, 1'280, 2.2f, 127}, // zooming out
        {12'350, 1'280, 3.4f, 0},   //
        {12'351, 1'280, 0.0f, 0},   // gone
    };
    for (const Case& c : cases) {
        const BannerLook look = BannerLookAt(kAchievementTiming, c.t, c.width, true);
        EXPECT_NEAR(look.scale, c.scale, 1e-3f) << c.t << " on " << c.width;
        EXPECT_EQ(look.alpha, c.alpha) << c.t << " on " << c.width;
    }
    for (std::int64_t t : {0, 5'300, 12'200, 20'000}) {
        const BannerLook still = BannerLookAt(kAchievementTiming, t, 880, false);
        EXPECT_NEAR(still.scale, 0.8f, 1e-5f);
        EXPECT_EQ(still.alpha, 255);
    }
}

TEST_F(BannersTest, StaffRollRisesFromTheBottomOverTheWholeRoll) {
    const StaffRollLayout start = StaffRollAt(kStaffRollStartMs, 1'600, 900);
    EXPECT_FLOAT_EQ(start.scale, 1.0f);
    EXPECT_FLOAT_EQ(start.top, 900.0f);
    EXPECT_FLOAT_EQ(start.rightX, 640.0f);
    EXPECT_FLOAT_EQ(start.leftX, 128.0f);
    const StaffRollLayout end = StaffRollAt(kStaffRollEndMs, 1'600, 900);
    EXPECT_NEAR(end.top, 900.0f - (900.0f + 3'681.0f), 1.0f); // the roll's end has left the top
    const StaffRollLayout narrow = StaffRollAt(kStaffRollStartMs, 775, 600);
    EXPECT_FLOAT_EQ(narrow.scale, 0.5f);
    EXPECT_FLOAT_EQ(StaffRollRows[3].shiftLeft, 140.0f);
    EXPECT_FLOAT_EQ(StaffRollRows[4].offset, 3'311.0f);
}

TEST_F(BannersTest, EarlySkipsAreIgnoredAndTheEndPutsTheSpeedBack) {
    WindowTable[WindowCashBanner].open = 1;
    BannerNumber = 6;
    SetGameSpeedSetting(37);
    PlayState.speedFactor = 7'777;
    BannerSequence = BannerSequenceRecord{};
    (void)DrawWindowContents(WindowCashBanner, 0, 0, 255, 1.0f); // the start: speed reset
    EXPECT_EQ(BannerSequence.state, 1);
    EXPECT_NE(PlayState.speedFactor, 7'777);
    PlayState.realFrameMs = 1'000;
    kvtest::Family<CBannerWindows>().skipRequest = 1;
    (void)DrawWindowContents(WindowCashBanner, 0, 0, 255, 1.0f); // at 0 ms: ignored
    EXPECT_EQ(BannerSequence.state, 1);
    EXPECT_EQ(kvtest::Family<CBannerWindows>().skipRequest, 0);
    BannerSequence.timerMs = 5'600;
    kvtest::Family<CBannerWindows>().skipRequest = 1;
    (void)DrawWindowContents(WindowCashBanner, 0, 0, 255, 1.0f); // later: ends at once
    EXPECT_EQ(BannerSequence.state, 0);
    EXPECT_EQ(BannerNumber, 0);
    EXPECT_EQ(kvtest::Family<CBannerWindows>().skipRequest, 0);
    EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 37);
    EXPECT_EQ(PlayState.speedFactor, 7'777);
    EXPECT_EQ(WindowTable[WindowCashBanner].open, 0);
    PlayState = PlayStateRecord{};
    BannerSequence = BannerSequenceRecord{};
    ResetCompanyAccounts();
}

} // namespace
} // namespace kvtest
