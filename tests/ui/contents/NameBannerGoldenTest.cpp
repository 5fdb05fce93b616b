// Golden pictures of the opening's name banner: the game's name and its
// start date at the banner's full strength, in Japanese and in US English
// (the Japanese texts name April "Apl", as the built-in month table does;
// US English "Apr"). The shipped plain's name is its card's title in the
// chosen language ("Plain Map" in US English), not the file's Japanese one. Rewrite them on purpose with
// KV_UPDATE_GOLDEN=1.
#include "ContentsTestSupport.h"
#include "GoldenImage.h"
#include "UsEnglishText.h"

#include "core/GameInfo.h"
#include "platform/font/Font.h"
#include "sim/Calendar.h"
#include "sim/PlayState.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerState.h"
#include "support/QuietTitleWorld.h"
#include "ui/windows/TitleWindow.h"
#include "ui/contents/WindowContents.h"
#include "ui/FamiliesFixture.h"

#include <string>

KV_THREADED_SUITE(NameBannerGoldenTest);

namespace kvtest {
namespace {

// The opening at the banner's full strength, after every once-only step.
constexpr int64_t kBannerShownMs = 30'000;

class NameBannerGoldenTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 160;

    void SetUp() override {
        Reset();
        ResetLanguageText();
        ClientArea = ClientAreaRecord{kWidth, kHeight, 0, 0};
        SetTitleWorld(&world_);
        GameInfo.gameName = "平野マップ";
        GameCalendar.year = 2005;
        GameCalendar.month = 4;
        GameCalendar.day = 1;
    }
    void TearDown() override {
        SetTitleWorld(nullptr);
        Reset();
        ResetLanguageText();
    }
    static void Reset() {
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        ResetOptionTable();
        ClearClipRect();
        ReleaseAllPictures();
        CurrentLanguage = 0;
        PlayState = PlayStateRecord{};
        GameCalendar = GameCalendarRecord{};
        GameInfo = GameInfoRecord{};
        kvtest::Family<CTitleWindow>().sequence = TitleSequenceRecord{};
        SessionTransitionNewGame = 0;
    }

    void ExpectBanner(const std::string& name) {
        WindowTable[WindowTitle].open = 1;
        SessionTransitionNewGame = 1;
        kvtest::Family<CTitleWindow>().sequence =
            TitleSequenceRecord{TitleOpening, kBannerShownMs, 2, 1, 1, 1, 1, 1, 1};
        gpu::Device& d = engine_.device();
        ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
        ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF203040u, 1.0f, 0), gpu::kOk);
        EXPECT_EQ(DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f), 1);
        ExpectPresentedFrameMatchesGolden(d, name, kWidth, kHeight);
    }

    gfxtest::EngineDevice engine_{kWidth, kHeight};
    GameFolder folder_{"banner-golden"};
    QuietTitleWorld world_;
};

TEST_F(NameBannerGoldenTest, InJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    ExpectBanner("name_banner_ja.bmp");
}

TEST_F(NameBannerGoldenTest, InEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    ExpectBanner("name_banner_en.bmp");
}

} // namespace
} // namespace kvtest
