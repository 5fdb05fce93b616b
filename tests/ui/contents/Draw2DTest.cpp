// The windows' 2D primitives: filled rectangles and outlines to the pixel,
// the main bar's slide on the drawers that add it, the clock hands, the
// panel clip of the stored rectangles and the viewport helper that cuts a
// box to the target.
#include "ContentsTestSupport.h"

#include "gfx/ScreenPrimitives.h"

#include <cmath>
#include "support/ThreadedSuites.h"

// Exercises the drawing helpers and checks them at two levels. Some tests present the frame and
// read pixels back, while others read the vertices that log_ kept for each draw call. The log
// grows with each draw, so loops clear it before the call they measure. The clip and viewport
// tests draw nothing and read the control record or the device's viewport instead. The main bar's
// slide, the clip rectangle, the control table and the viewport are shared state, which each test
// sets before it relies on it.
KV_THREADED_SUITE(Draw2DTest);

namespace kvtest {
namespace {

using Draw2DTest = ContentsTest;

TEST_F(Draw2DTest, AFillOfOnePixelCoversExactlyThatPixel) {
    BeginFrame();
    // Both corners are inclusive: left equals right and top equals bottom, and one pixel is still
    // lit. This drawer takes alpha last, unlike the Screen variants, which take it second.
    DrawFillRect(0xFFFFFF, 10.0f, 20.0f, 10.0f, 20.0f, 255);
    const std::vector<std::uint32_t> frame = Present();
    int lit = 0;
    // The mask drops the top byte, so only a pixel with some red, green or blue counts as lit.
    for (std::uint32_t p : frame) lit += (p & 0xFFFFFFu) != 0;
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(Pixel(frame, 10, 20), 0xFFFFFFu);
    // The colour's alpha is added, the blend states put back.
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(log_.calls[0].alphaBlend, 1u);
    // Starts at 1 so that the 0 expected below can only have come from the device.
    std::uint32_t blend = 1;
    ASSERT_TRUE(gpu::Succeeded(engine_.device().GetRenderState(gpu::kRsAlphaBlendEnable, blend)));
    EXPECT_EQ(blend, 0u);
}

TEST_F(Draw2DTest, AnOutlineCoversEachBorderPixelOnce) {
    BeginFrame();
    // At half alpha a pixel drawn twice comes out brighter than one drawn once.
    DrawFrameRect(0xFFFFFF, 128, 10, 10, 20, 15);
    const std::vector<std::uint32_t> frame = Present();
    // The reference is a corner, the pixel two sides share. Were corners blended twice, this value
    // would be brighter than the plain side pixels and the loop would fail on those.
    const std::uint32_t once = Pixel(frame, 10, 10);
    ASSERT_NE(once, 0u);
    int border = 0;
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x) {
            const bool onBorder =
                x >= 10 && x <= 20 && y >= 10 && y <= 15 && (x == 10 || x == 20 || y == 10 || y == 15);
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            // Checking the whole target, not just the border, also catches a filled interior or a
            // side that runs too far.
            EXPECT_EQ(Pixel(frame, x, y), onBorder ? once : 0u);
            border += onBorder;
        }
    // Columns 10 to 20 give 11 pixels in each of two rows; rows 11 to 14 give 4 more in each of
    // two columns, 30 in all.
    EXPECT_EQ(border, 2 * 11 + 2 * 4);
}

TEST_F(Draw2DTest, TheMainBarSlideMovesOnlyTheDrawersThatAddIt) {
    // A drawer that adds the slide puts x = 100 at 100 - 40 = 60; the others keep 100. A negative
    // value also shows that the slide is signed.
    WindowTable[WindowMainBar].slideX = -40;
    struct Case {
        const char* what;
        void (*draw)();
        float x;
    };
    const Case cases[] = {
        {"DrawFillRect", [] { DrawFillRect(0xFF, 100.0f, 5.0f, 110.0f, 8.0f, 255); }, 100.0f},
        {"DrawFillRectScreen", [] { DrawFillRectScreen(0xFF, 255, 100, 5, 110, 8); }, 60.0f},
        {"DrawFillRectScreenF", [] { DrawFillRectScreenF(0xFF, 255, 100.0f, 5.0f, 110.0f, 8.0f); }, 60.0f},
        {"DrawLine", [] { DrawLine(0xFF, 255, 100, 5, 110, 8); }, 100.0f},
        {"DrawLineScreen", [] { DrawLineScreen(0xFF, 255, 100, 5, 110, 8); }, 60.0f},
        {"DrawFrameRect", [] { DrawFrameRect(0xFF, 255, 100, 5, 110, 8); }, 60.0f},
        {"DrawFrameRectNoSlide", [] { DrawFrameRectNoSlide(0xFF, 255, 100, 5, 110, 8); }, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that calls[0] is the first call of this drawer, not one left by the case
        // before.
        log_.calls.clear();
        c.draw();
        ASSERT_FALSE(log_.calls.empty());
        EXPECT_EQ(log_.calls[0].vertices[0].x, c.x);
        // The slide is horizontal only, so y stays 5 for both kinds of drawer.
        EXPECT_EQ(log_.calls[0].vertices[0].y, 5.0f);
    }
}

TEST_F(Draw2DTest, ClockHandsPointByTheirSteps) {
    // Moves the pivot from x = 50 to 57; y stays 50.
    WindowTable[WindowMainBar].slideX = 7;
    struct Hand {
        float tailX, tailY, tipX, tipY;
    };
    // The four lines of a clock: hour shadow, hour, minute shadow, minute.
    const auto hands = [&](int hour, int minute) {
        log_.calls.clear();
        DrawClockHands(hour, minute, 50, 50);
        std::vector<Hand> out;
        // Each hand is one call whose vertex 0 is the tail and vertex 1 the tip, kept in drawing
        // order, so each shadow lies under its hand.
        for (const ScreenDrawCall& c : log_.calls)
            out.push_back({c.vertices[0].x, c.vertices[0].y, c.vertices[1].x, c.vertices[1].y});
        return out;
    };
    const std::vector<Hand> three = hands(3, 0);
    ASSERT_EQ(three.size(), 4u);
    // Hour hand east (step 15): tail 3 left, tip 12 right; shadow one down and right.
    EXPECT_EQ(three[1].tailX, 50.0f + 7 - 3);
    EXPECT_EQ(three[1].tipX, 50.0f + 7 + 12);
    EXPECT_EQ(three[1].tipY, 50.0f);
    EXPECT_EQ(three[0].tailX, three[1].tailX + 1);
    EXPECT_EQ(three[0].tailY, three[1].tailY + 1);
    EXPECT_EQ(log_.calls.size(), 4u);
    // Minute hand north: tip 15 up.
    EXPECT_EQ(three[3].tipX, 57.0f);
    // Screen y grows downward, so the tip is at 50 - 15 = 35 and the tail, 3 behind the pivot, at
    // 53.
    EXPECT_EQ(three[3].tipY, 35.0f);
    EXPECT_EQ(three[3].tailY, 53.0f);
    // 15:59: the hour hand at step 19.
    const std::vector<Hand> late = hands(15, 59);
    // Step 19 is 15 for three o'clock plus 4, from 59 / 12 rounded down, which makes 114 degrees.
    const double a = 19 * 6 * 3.14159265358979 / 180.0;
    // Offsets are truncated toward zero, not rounded: 12 * sin is about 10.96 and gives 10, so x
    // is 67; -12 * cos is about 4.88 and gives 4, so y is 54.
    EXPECT_EQ(late[1].tipX, 57.0f + std::trunc(float(12 * std::sin(a))));
    EXPECT_EQ(late[1].tipY, 50.0f + std::trunc(float(-12 * std::cos(a))));
}

TEST_F(Draw2DTest, ThePanelClipCutsAStoredRectangle) {
    struct Case {
        const char* what;
        ControlClip clip;
        int left, top, right, bottom;
    };
    // The clip is x, y, width, height, while the record holds edges. In "cut" the clip starts at
    // (50, 30) and ends beyond the rectangle, so only left and top move. A clip of zero width
    // means no clipping, and a rectangle wholly outside collapses to zeros.
    const Case cases[] = {
        {"no clip", {}, 10, 20, 89, 39},
        {"inside", {0, 0, 200, 200}, 10, 20, 89, 39},
        {"cut", {50, 30, 100, 100}, 50, 30, 89, 39},
        {"outside", {100, 100, 50, 50}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiControlRecord& r = UiControlTable[757];
        // Refilled for each case because ClipControlRect changes the record in place.
        r.left = 10, r.top = 20, r.right = 89, r.bottom = 39;
        SetClipRect(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
        ClipControlRect(757);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
    }
    ClearClipRect();
    EXPECT_EQ(PanelClipRect.width, 0);
    // Indexes outside the table: nothing is expected of these calls but that they return.
    ClipControlRect(-1);
    ClipControlRect(kControlCount);
}

TEST_F(Draw2DTest, TheViewportHelperCutsABoxToTheTarget) {
    gpu::Device& d = engine_.device();
    const gpu::Viewport before{0, 0, kTargetWidth, kTargetHeight, 0.0f, 1.0f};
    ASSERT_TRUE(gpu::Succeeded(d.SetViewport(before)));
    struct Case {
        const char* what;
        int x, y, width, height;
        bool set;
        gpu::Viewport want;
    };
    // A cut takes the hidden part off the size as well as moving the origin: -5 with width 20
    // becomes 0 with width 15. When nothing is left the helper returns false and the viewport
    // stays as it was.
    const Case cases[] = {
        {"inside", 10, 10, 20, 30, true, {10, 10, 20, 30, 0.0f, 1.0f}},
        {"past the right and bottom", 310, 220, 40, 40, true, {310, 220, 10, 20, 0.0f, 1.0f}},
        {"above and left", -5, -8, 20, 20, true, {0, 0, 15, 12, 0.0f, 1.0f}},
        {"off the target", 400, 10, 20, 20, false, before},
        {"no area", 10, 10, 0, 20, false, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the full target each time; otherwise the cases that expect no change would find
        // the previous case's cut.
        ASSERT_TRUE(gpu::Succeeded(d.SetViewport(before)));
        EXPECT_EQ(SetViewportClipped(c.x, c.y, c.width, c.height), c.set);
        gpu::Viewport now;
        ASSERT_TRUE(gpu::Succeeded(d.GetViewport(now)));
        EXPECT_EQ(now, c.want);
    }
    {
        // Restores the viewport when it goes out of scope, so the block must close before the
        // check below.
        const SavedViewport kept;
        ASSERT_TRUE(SetViewportClipped(1, 2, 3, 4));
    }
    gpu::Viewport now;
    ASSERT_TRUE(gpu::Succeeded(d.GetViewport(now)));
    EXPECT_EQ(now, before);
}

TEST_F(Draw2DTest, FacePicturesDrawInTheirOwnSizeWhenInUse) {
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path(GamePath(FacePicturePath(7))), 24, 32, 0xFF00FF00u));
    LoadFacePicture(7);
    EXPECT_EQ(FacePictureTable[7].width, 24);
    WindowTable[WindowMainBar].slideX = 5;
    DrawTexturedQuad(3, 1, 10.0f, 20.0f, 200);
    ASSERT_EQ(log_.calls.size(), 1u);
    const ScreenDrawCall& c = log_.calls[0];
    // Left is 10 + 5 for the slide; the opposite corner, vertex 3, adds the picture's own 24 by
    // 32, giving (39, 52).
    EXPECT_EQ(c.vertices[0].x, 15.0f);
    EXPECT_EQ(c.vertices[3].x, 39.0f);
    EXPECT_EQ(c.vertices[3].y, 52.0f);
    // Alpha 200 is 0xC8, placed over white.
    EXPECT_EQ(c.vertices[0].colour, 0xC8FFFFFFu);
    FacePictureTable[7].inUse = 0;
    DrawTexturedQuad(3, 1, 10.0f, 20.0f, 200);
    DrawTexturedQuad(4, 1, 10.0f, 20.0f, 200);
    // Still the one call from before: neither quad drew anything once the picture was marked
    // unused.
    EXPECT_EQ(log_.calls.size(), 1u);
    FacePictureTable[7].inUse = 1;
}

} // namespace
} // namespace kvtest
