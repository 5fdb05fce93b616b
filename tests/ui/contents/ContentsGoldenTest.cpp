// Golden pictures of the 2D layer: a window frame with a control of every
// draw style (normal, under the mouse, pressed) and their captions, and the
// value formats in the Japanese and English languages (dates in their
// orders, money in their units). Rewrite them on purpose with
// KV_UPDATE_GOLDEN=1.
#include "ContentsTestSupport.h"
#include "GoldenImage.h"
#include "UsEnglishText.h"

#include "platform/font/Font.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Panels.h"
#include "ui/contents/ValueFormats.h"
#include "core/GameInfo.h"
#include "platform/os/LocalTime.h"
#include "text/SaveLoadMessages.h"
#include "text/TextTables.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/MainBarWindowQuestions.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/windows/GameMenuWindow.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

#include <fstream>
#include <set>
#include <sstream>

// Draws scenes of the 2D layer onto the 320 × 240 target and compares each presented frame with a
// stored bitmap. A fixture first resets the tables and writes solid picture files. The test then
// sets up its fonts, sets the language, clears a frame, draws and compares. The second fixture
// builds on the first and also pins the clock and the main bar's easing, because the picture must
// not depend on when the test runs or what ran before it. Without an installed font the tests
// skip.
KV_THREADED_SUITE(ContentsGoldenTest);
KV_THREADED_SUITE(MainRoadGoldenTest);

namespace kvtest {
namespace {

class ContentsGoldenTest : public ContentsTest {
protected:
    // The base SetUp runs first: it puts the control table back to its initial values, and the
    // image numbers and sizes read below come from that table.
    void SetUp() override {
        ContentsTest::SetUp();
        ResetLanguageText();
        // Every picture the frame and the controls show: plain tiles of
        // distinct colours.
        for (int id : {1773, 1774, 1785, 1786, 1797, 1798, 1809, 1810, 1811, 1812, 1813, 1814}) {
            const UiControlRecord& c = UiControlTable[size_t(id)];
            // A control of zero width or height still gets a picture of one pixel. The colours
            // step from 0xFF2050A0 for 1773 to 0xFF2B5BA0 for 1774. From 1797 on the red sum
            // passes 0xFF and carries into the alpha byte, which the OR holds at 0xFF.
            WritePicture(c.image, std::max(c.width, 1), std::max(c.height, 1),
                0xFF000000u | (0x2050A0u + 0x0B0B00u * std::uint32_t(id - 1773)));
        }
        // The picture that EveryControlStyleInAFrame gives to its image, check box and button
        // styles.
        WritePicture(63, 16, 16, 0xFFE04040u);
    }
    // The language texts are shared by all tests, so English read by one test must not stay for
    // the next.
    void TearDown() override {
        ResetLanguageText();
        ContentsTest::TearDown();
    }
};

TEST_F(ContentsGoldenTest, EveryControlStyleInAFrame) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    WindowRecord& w = WindowTable[93];
    w.x = 4;
    w.y = 4;
    w.width = 312;
    w.height = 232;
    w.frameStyle = 1;
    // The tab style below has label 1, so with page 1 showing it is drawn as the open tab.
    w.page = 1;
    BeginFrame(0xFF405060u);
    DrawWindowFrame(93, 255);
    constexpr int kId = 1140;
    UiControlRecord& c = UiControlTable[kId];
    // One record serves every cell of the grid. Each pass starts again from this copy, so nothing
    // a draw wrote into the record reaches the next cell.
    const UiControlRecord kept = c;
    for (int style = 0; style < kControlStyleCount; ++style)
        for (int state = 0; state < 3; ++state) {
            c = kept;
            c.owner = 93;
            c.flags = kControlHittable | kControlImageAlways;
            c.style = std::uint8_t(style);
            c.state = std::uint8_t(state);
            c.label = std::int8_t(style == StyleTab || style == StyleTitle ? 1 : 0);
            c.image = style == StyleImage || style == StyleCheckBox || style == StyleButton ? 63 : 0;
            c.hoverImage = c.pressImage = 1;
            c.width = 80;
            c.height = 16;
            c.imageX = c.imageY = 0;
            // Styles run down and states across: style 3 in state 2 lands at (12 + 196, 32 + 51) =
            // (208, 83). With controls of 80 × 16 the steps of 98 and 17 leave gaps of 18 and 1
            // pixels.
            DrawControlAt(kId, 12 + 98 * state, 32 + 17 * style, 0, 0, 255);
        }
    c = kept;
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_controls.bmp", kTargetWidth, kTargetHeight);
}

// Both language tests draw this same set, so their two pictures differ only through the language.
void DrawFormats() {
    DrawDateText(2010, 3, 5, 10, 10, AlignLeft, 255, 0xFFFFFF);
    DrawDateText(2010, 3, 5, 200, 30, AlignCentre, 255, 0xFFFFFF);
    DrawDateText(2010, 3, 5, 310, 50, AlignRight, 255, 0xFFFFFF);
    DrawDateText(0, 3, 5, 160, 70, AlignCentre, 255, 0xFFFFFF);
    DrawMoneyText(300, 90, 1'234'567'890, 4, 255, 0x77BBFF);
    DrawMoneyText(300, 110, -1'234'567'890, 3, 255, 0x77BBFF);
    // The smallest 64-bit value has no positive counterpart, so a formatter that simply negates it
    // would overflow.
    DrawMoneyText(300, 130, std::numeric_limits<std::int64_t>::min(), 4, 255, 0xE8F0FF);
    DrawRatioText(300, 150, 250, 10'000, 255, 0xEEEEEE, 1);
    // The second number is 0 here, and an integer division by it would be undefined.
    DrawRatioText(300, 170, -7, 0, 255, 0xEEEEEE, 1);
    DrawInt64Text(10, 190, 5, 2, AlignLeft, 255, 0xFFFFFF);
    DrawInt64Text(60, 190, -5, 0, AlignLeft, 255, 0xFFFFFF);
    DrawDecimalText(300, 190, -12.5f, 255, 0x77BBFF);
}

TEST_F(ContentsGoldenTest, ValueFormatsInJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    // The formats are tested with CurrentLanguage set directly, while the main bar tests below set
    // the language option's level. The table reset in TearDown puts both back.
    CurrentLanguage = 0;
    BeginFrame(0xFF203040u);
    DrawFormats();
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_formats_ja.bmp", kTargetWidth, kTargetHeight);
}

TEST_F(ContentsGoldenTest, ValueFormatsInEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    CurrentLanguage = 1;
    BeginFrame(0xFF203040u);
    DrawFormats();
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_formats_en.bmp", kTargetWidth, kTargetHeight);
}

// The main bar and the game menu at the title (a fixed local time), with
// plain pictures, in the built-in Japanese texts and in US English read from
// the language source.
class MainRoadGoldenTest : public ContentsGoldenTest {
protected:
    void SetUp() override {
        ContentsGoldenTest::SetUp();
        // Controls may share a picture, so the set writes each file once. It also runs in
        // ascending order, which ties a colour to the picture's rank: another control in the list
        // can shift the colours of the pictures after it.
        std::set<int> images;
        for (int id : {2, 3, 164, 165, 170, 171, 172, 173, 174, 175, 176, 178, 179, 180, 181, 724, 725, 726, 727})
            images.insert(UiControlTable[size_t(id)].image);
        for (int id = 728; id <= 738; ++id) images.insert(UiControlTable[size_t(id)].image);
        std::uint32_t colour = 0xFF305070u;
        for (int image : images) {
            if (image <= 1) continue;
            WritePicture(image, 32, 32, colour);
            // The second picture gets 0xFF375B75. The 30 controls listed give at most 30 pictures,
            // and the last would have red 0xFC; a 31st would carry into the alpha byte.
            colour += 0x00070B05u;
        }
        os::SetLocalTimeOverride(&kNow);
        GameInfo.gameRunning = 0;
        // The easing starts from the same place in each test, so the frames drawn in
        // DrawBarAndMenu bring the buttons to the same positions.
        ResetMainBarLayout();
        MainBarLayout.easedX = {};
    }
    void TearDown() override {
        // The clock override is global and has to be lifted, or later tests would read the fixed
        // time.
        os::SetLocalTimeOverride(nullptr);
        ContentsGoldenTest::TearDown();
    }
    void DrawBarAndMenu() {
        WindowTable[WindowMainBar].open = 1;
        WindowRecord& menu = WindowTable[WindowGameMenu];
        menu.open = 1;
        menu.x = 40;
        menu.y = 50;
        menu.frameStyle = 1;
        kvtest::Family<CGameMenuWindow>().selection = 4; // "Open..."
        // The buttons ease into place over frames drawn outside the scene.
        for (int frame = 0; frame < 400; ++frame) (void)DrawWindowContents(WindowMainBar, 0, 0, 255, 1.0f);
        // The frame is cleared only after the easing passes, so the picture holds just the two
        // draws that follow.
        BeginFrame(0xFF203040u);
        (void)DrawWindowContents(WindowMainBar, 0, 0, 255, 1.0f);
        (void)DrawWindowContents(WindowGameMenu, 40, 50, 255, 1.0f);
        // The selection is put back by hand, as the table resets shown for this fixture do not
        // touch it.
        kvtest::Family<CGameMenuWindow>().selection = 0;
    }

    static constexpr os::LocalDateTime kNow{2026, 12, 14, 9, 41, 0, 1};
};

TEST_F(MainRoadGoldenTest, MainBarAndGameMenuInJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    DrawBarAndMenu();
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_mainbar_menu_ja.bmp", kTargetWidth, kTargetHeight);
}

TEST_F(MainRoadGoldenTest, MainBarAndGameMenuInEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    // The texts must be in place before anything is drawn; a failed read ends the test with its
    // message instead of a picture mismatch. TearDown drops them again.
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    DrawBarAndMenu();
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_mainbar_menu_en.bmp", kTargetWidth, kTargetHeight);
}

} // namespace
} // namespace kvtest
