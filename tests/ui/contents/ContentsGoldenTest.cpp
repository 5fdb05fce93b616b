// Golden pictures of the 2D layer: a window frame with a control of every
// draw style (normal, under the mouse, pressed) and their captions, and the
// value formats in the Japanese and English languages (dates in their
// orders, money in their units). Rewrite them on purpose with
// KV_UPDATE_GOLDEN=1.
#include "ContentsTestSupport.h"
#include "GoldenImage.h"

#include "platform/font/Font.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Panels.h"
#include "ui/contents/ValueFormats.h"
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(ContentsGoldenTest);

namespace kvtest {
namespace {

class ContentsGoldenTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        ResetLanguageText();
        // Every picture the frame and the controls show: plain tiles of
        // distinct colours.
        for (int id : {1773, 1774, 1785, 1786, 1797, 1798, 1809, 1810, 1811, 1812, 1813, 1814}) {
            const UiControlRecord& c = UiControlTable[size_t(id)];
            WritePicture(c.image, std::max(c.width, 1), std::max(c.height, 1),
                0xFF000000u | (0x2050A0u + 0x0B0B00u * std::uint32_t(id - 1773)));
        }
        WritePicture(63, 16, 16, 0xFFE04040u);
    }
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
    w.page = 1;
    BeginFrame(0xFF405060u);
    DrawWindowFrame(93, 255);
    constexpr int kId = 1140;
    UiControlRecord& c = UiControlTable[kId];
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
            DrawControlAt(kId, 12 + 98 * state, 32 + 17 * style, 0, 0, 255);
        }
    c = kept;
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_controls.bmp", kTargetWidth, kTargetHeight);
}

void DrawFormats() {
    DrawDateText(2010, 3, 5, 10, 10, AlignLeft, 255, 0xFFFFFF);
    DrawDateText(2010, 3, 5, 200, 30, AlignCentre, 255, 0xFFFFFF);
    DrawDateText(2010, 3, 5, 310, 50, AlignRight, 255, 0xFFFFFF);
    DrawDateText(0, 3, 5, 160, 70, AlignCentre, 255, 0xFFFFFF);
    DrawMoneyText(300, 90, 1'234'567'890, 4, 255, 0x77BBFF);
    DrawMoneyText(300, 110, -1'234'567'890, 3, 255, 0x77BBFF);
    DrawMoneyText(300, 130, std::numeric_limits<std::int64_t>::min(), 4, 255, 0xE8F0FF);
    DrawRatioText(300, 150, 250, 10'000, 255, 0xEEEEEE, 1);
    DrawRatioText(300, 170, -7, 0, 255, 0xEEEEEE, 1);
    DrawInt64Text(10, 190, 5, 2, AlignLeft, 255, 0xFFFFFF);
    DrawInt64Text(60, 190, -5, 0, AlignLeft, 255, 0xFFFFFF);
    DrawDecimalText(300, 190, -12.5f, 255, 0x77BBFF);
}

TEST_F(ContentsGoldenTest, ValueFormatsInJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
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

} // namespace
} // namespace kvtest
