// Golden pictures of text drawn through the headless device: a Japanese line
// on the text-image path and Latin lines on the glyph and text-image paths.
// Rewrite them on purpose with KV_UPDATE_GOLDEN=1.
#include "GoldenImage.h"
#include "GfxTestSupport.h"

#include "gfx/TextRenderer.h"
#include "platform/font/Font.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

KV_THREADED_SUITE(TextGolden);

namespace {

using gfxtest::EngineDevice;

constexpr int kTextWidth = 200;
constexpr int kTextHeight = 48;

// Draws one frame with the function and compares its colour channels with
// the golden BMP.
void CheckGolden(const char* name, const std::function<void()>& draw) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    EngineDevice engine(kTextWidth, kTextHeight);
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();
    ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF203040u, 1.0f, 0), gpu::kOk);
    draw();
    kvtest::ExpectPresentedFrameMatchesGolden(d, name, kTextWidth, kTextHeight);
}

TEST(TextGolden, JapaneseLine) {
    CheckGolden("text_japanese.bmp", [] {
        const LogicalFont small{12, 6, 400, 0, 128, "ＭＳ ゴシック"};
        const LogicalFont large{32, 0, 700, 0, 128, "ＭＳ ゴシック"};
        CTextRenderer r12(&small, true);
        CTextRenderer r32(&large, false);
        r12.DrawTextImage("日本語の文字、ひらがなとカタカナ", 2, 2, 0xFFFFFFFFu, 1.0f);
        r32.DrawTextImage("鉄道と街", 2, 14, 0xFFFFD040u, 1.0f);
    });
}

TEST(TextGolden, LatinLine) {
    CheckGolden("text_latin.bmp", [] {
        const LogicalFont small{12, 6, 400, 0, 128, "Arial"};
        const LogicalFont large{32, 0, 700, 0, 128, "Arial"};
        CTextRenderer r12(&small, true);
        CTextRenderer r32(&large, false);
        r12.DrawTextAt(0xFFFFFFFFu, "Card name: 0123 Wxyz!", 2.0f, 2.0f, 1.0f);
        r32.DrawTextImage("Kelvoria", 2, 14, 0xFF80FF80u, 1.0f);
    });
}

} // namespace
