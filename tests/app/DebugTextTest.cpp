// The debug text: one line in the device's diagnostic font, drawn where and in
// the colour asked, tabs expanded and '&' drawn as itself.
#include "gfx/GfxTestSupport.h"

#include "app/DebugText.h"
#include "gfx/ScreenBatch.h"
#include "gfx/TextRenderer.h"
#include "platform/font/Font.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

KV_THREADED_SUITE(DebugText);

namespace {

using gfxtest::DrawLog;
using gfxtest::EngineDevice;

// The size given to every EngineDevice here. DebugTextFrame checks the presented frame against it,
// and the pixel loops index with it, so both must change together.
constexpr int kDebugScreenWidth = 320;
constexpr int kDebugScreenHeight = 120;

// The frame presented after the draws on black.
std::vector<uint32_t> DebugTextFrame(EngineDevice& engine, const std::function<void()>& draw) {
    // The draw callback has to run between BeginScene and EndScene, and the frame is read back
    // only after Present, because the readback returns the last presented picture rather than the
    // one being drawn.
    gpu::Device& d = engine.device();
    EXPECT_EQ(d.BeginScene(), gpu::kOk);
    // Clearing to opaque black gives the helpers below their meaning: any colour left in a pixel
    // came from the callback.
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
    draw();
    EXPECT_EQ(d.EndScene(), gpu::kOk);
    EXPECT_EQ(d.Present(nullptr, nullptr), gpu::kOk);
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    d.GetLastPresentedFrame(frame, w, h);
    EXPECT_EQ(w, kDebugScreenWidth);
    EXPECT_EQ(h, kDebugScreenHeight);
    return frame;
}

// The alpha byte is masked off because the cleared background is 0xFF000000, which is not zero as
// a whole. It gives 0 here and counts as unlit, while 0xFF00C000 gives 0x00C000 and counts as lit.
bool DebugTextLit(uint32_t pixel) { return (pixel & 0xFFFFFF) != 0; }

int DebugTextLitCount(const std::vector<uint32_t>& frame) {
    int n = 0;
    for (uint32_t p : frame) n += DebugTextLit(p);
    return n;
}

// The width of an average character of the diagnostic font (that of 'x'),
// from the font itself.
int DebugTextAverageWidth(EngineDevice& engine) {
    const DiagnosticFont& d = *engine.d3d().GetDiagnosticFont();
    // The font is built from the device's own description, so the expected tab stops follow
    // whatever face is in use. A font that cannot be made gives 0, which the caller's check on the
    // stop width turns into a failure.
    auto f = font::Font::Create(font::FontDesc{d.height, d.width, d.weight, d.italic, d.charSet, d.face});
    return f ? f->Extent(std::string_view("x")).width : 0;
}

TEST(DebugText, DrawsInTheColourFromThePoint) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    EngineDevice engine(kDebugScreenWidth, kDebugScreenHeight);
    ASSERT_EQ(engine.created(), 1);
    int drawn = 0;
    const std::vector<uint32_t> frame =
        DebugTextFrame(engine, [&] { drawn = DrawDebugText(40, 30, "HIH", 0xFF00C000u); });
    EXPECT_EQ(drawn, 1);
    int lit = 0, exact = 0;
    for (int y = 0; y < kDebugScreenHeight; ++y)
        for (int x = 0; x < kDebugScreenWidth; ++x) {
            // Rows are stored one after another, so the text's start point (40, 30) is element 30
            // * 320 + 40 = 9640.
            const uint32_t p = frame[size_t(y) * kDebugScreenWidth + size_t(x)];
            if (!DebugTextLit(p)) continue;
            ++lit;
            EXPECT_GE(x, 40) << y;
            EXPECT_GE(y, 30) << x;
            EXPECT_LT(y, 30 + 24 + 2) << x;
            // Only the green of the colour, full where the stems cover a pixel.
            EXPECT_EQ(p & 0xFF00FF, 0u) << x << "," << y;
            // Pixels at the edge of a stem may be only partly covered and hold a darker green.
            // They count as lit but not as exact, which is why the two counts have separate limits
            // below.
            exact += (p & 0xFFFFFF) == 0x00C000;
        }
    EXPECT_GT(lit, 60);
    EXPECT_GT(exact, 20);
}

TEST(DebugText, ATabMovesTheRestToTheNextStop) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    EngineDevice engine(kDebugScreenWidth, kDebugScreenHeight);
    ASSERT_EQ(engine.created(), 1);
    // A stop is eight average characters, measured from the text's x and not from the screen edge.
    // With an average width of 7 the stop is 56, so text drawn at 10 continues at 66 and then at
    // 122.
    const int stop = 8 * DebugTextAverageWidth(engine);
    ASSERT_GT(stop, 0);
    // The furthest piece starts two stops after x = 10. It must start on the screen, or its pixels
    // would be missing from both frames and the comparison would prove nothing about it.
    ASSERT_LT(10 + 2 * stop, kDebugScreenWidth);
    const uint32_t colour = 0xFFFFFFFFu;
    // Each text draws as its pieces drawn one by one at the tab stops from x.
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, int>> pieces;
    };
    const Case cases[] = {
        {"\tH", {{"H", stop}}},
        {"H\tH", {{"H", 0}, {"H", stop}}},
        {"H\t\tH", {{"H", 0}, {"H", 2 * stop}}},
        {"HI\tI\tH", {{"HI", 0}, {"I", stop}, {"H", 2 * stop}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint32_t> tabbed = DebugTextFrame(engine, [&] { DrawDebugText(10, 20, c.text, colour); });
        const std::vector<uint32_t> pieces = DebugTextFrame(engine, [&] {
            for (const auto& [piece, offset] : c.pieces) DrawDebugText(10 + offset, 20, piece, colour);
        });
        // Two black frames would also compare equal, so the tabbed text must first be shown to
        // have drawn something.
        EXPECT_GT(DebugTextLitCount(tabbed), 0);
        EXPECT_TRUE(tabbed == pieces);
    }
}

TEST(DebugText, AnAmpersandIsDrawnAsItself) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    EngineDevice engine(kDebugScreenWidth, kDebugScreenHeight);
    ASSERT_EQ(engine.created(), 1);
    const int one = DebugTextLitCount(DebugTextFrame(engine, [] { DrawDebugText(10, 20, "&", 0xFFFFFFFFu); }));
    const int two = DebugTextLitCount(DebugTextFrame(engine, [] { DrawDebugText(10, 20, "&&", 0xFFFFFFFFu); }));
    EXPECT_GT(one, 10);
    // Two ampersands are two characters, not one escaped.
    EXPECT_GT(two, one * 3 / 2);
    // Together with the line above this brackets the ratio around two. With 40 lit pixels for one
    // ampersand, the pair must light 61 to 99; an escaped pair would light about 40 and fail.
    EXPECT_LT(two, one * 5 / 2);
}

TEST(DebugText, NothingIsDrawnWithoutADeviceOrFontOrOutsideTheArea) {
    // This part has to come before the EngineDevice below is made, since it needs the device slot
    // to be empty.
    EXPECT_EQ(SingletonTable.d3dDevice, nullptr);
    EXPECT_EQ(DrawDebugText(0, 0, "H", 0xFFFFFFFFu), 0);

    EngineDevice engine(kDebugScreenWidth, kDebugScreenHeight);
    ASSERT_EQ(engine.created(), 1);
    DrawLog log;
    EXPECT_EQ(DrawDebugText(0, 0, "", 0xFFFFFFFFu), 0);
    // Tabs only move the position, so a text made of nothing else has no glyph to draw and reports
    // 0, like the empty text.
    EXPECT_EQ(DrawDebugText(0, 0, "\t\t", 0xFFFFFFFFu), 0);
    // The right and bottom limits are exclusive: a start point exactly on either one already draws
    // nothing.
    EXPECT_EQ(DrawDebugText(kDebugTextRight, 0, "H", 0xFFFFFFFFu), 0);
    EXPECT_EQ(DrawDebugText(0, kDebugTextBottom, "H", 0xFFFFFFFFu), 0);
    // The same text at the same point is tried with only the font removed, so the 0 comes from the
    // missing font and not from the position.
    engine.d3d().diagnosticFont.reset();
    EXPECT_EQ(DrawDebugText(0, 0, "H", 0xFFFFFFFFu), 0);
    // Flushing pushes out anything still waiting in the batch. Without it an empty log could
    // merely mean that the draws had not been sent yet.
    gfx_detail::FlushScreenBatch();
    EXPECT_TRUE(log.calls.empty());
}

} // namespace
