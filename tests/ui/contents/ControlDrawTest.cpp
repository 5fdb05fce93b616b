// Drawing a control records where it landed for the same frame's hit test:
// the rectangle by owner (the main bar's slide, the dialogs' inset, the
// widened styles), the clip, the drawn mark; the highlight colours by owner
// and their restoring; the pressed look; mirrored and scaled pictures; and
// the drops drawn through the rotated picture quad.
#include "ContentsTestSupport.h"

#include "sim/Weather.h"
#include "ui/contents/ControlDraw.h"

#include <cmath>
#include "support/ThreadedSuites.h"

// Puts one control record into a known state, draws it, and checks two results: the rectangle and
// drawn mark written back into the record, and the draw calls caught in the log. Pixels are not
// compared, so no frame is begun and no font is set up. The log keeps growing until it is cleared,
// so tests that draw several times empty it between draws. The last test enters through the
// weather's sprite drawing and checks the same log.
KV_THREADED_SUITE(ControlDrawTest);

namespace kvtest {
namespace {

class ControlDrawTest : public ContentsTest {
protected:
    static constexpr int kId = 757;
    // The control made a hittable one of the owner, 80 × 20 at (0, 0), its
    // owner window at (100, 50).
    UiControlRecord& Prepare(int owner, int kind, int style) {
        // Sets every field the tests rely on, so a table of cases can reuse the record. Anything a
        // test wants different, such as state, picture or slide, has to be set after this call.
        UiControlRecord& c = UiControlTable[kId];
        c.owner = std::uint8_t(owner);
        c.kind = std::uint8_t(kind);
        c.style = std::uint8_t(style);
        c.flags = kControlHittable;
        // With label -1 no caption is drawn; PicturesAreMirroredAndScaled counts on the picture
        // being the single call.
        c.label = -1;
        c.image = 0;
        c.hoverImage = c.pressImage = 1;
        c.state = 0;
        c.x = c.y = 0;
        c.width = 80;
        c.height = 20;
        // Cleared so that a 1 found afterwards can only come from the draw.
        c.drawn = 0;
        WindowRecord& w = WindowTable[size_t(owner)];
        w.x = 100;
        w.y = 50;
        w.slideX = w.slideY = 0;
        return c;
    }
    // The colours of the filled quads drawn (lines left out).
    std::vector<std::uint32_t> FillColours() const {
        // The colours come in drawing order, one per quad, taken from its first corner. Textured
        // quads are left out too, so pictures do not count as fills.
        std::vector<std::uint32_t> out;
        for (const ScreenDrawCall& c : log_.calls)
            if (c.primitive == gpu::PrimitiveType::TriangleStrip && !c.texture) out.push_back(c.vertices[0].colour);
        return out;
    }
};

TEST_F(ControlDrawTest, TheStoredRectangleFollowsOwnerKindAndStyle) {
    struct Case {
        const char* what;
        int owner, kind, style;
        ControlClip clip;
        int left, top, right, bottom, drawn;
    };
    // Right and bottom are the last pixels inside: 80 × 20 at (100, 50) gives 179 and 69. The
    // inset takes 5 from the left and right, 3 from the top and 7 from the bottom, giving 105, 53,
    // 174 and 62. The key row adds 140 on the right, and the check box ends at 100 + 240 = 340.
    // The clip of 150 × 60 cuts only the far edges, to 149 and 59.
    const Case cases[] = {
        {"framed button of dialog 102: inset", 102, 1, 1, {}, 105, 53, 174, 62, 1},
        {"framed control of dialog 88: inset", 88, 1, 1, {}, 105, 53, 174, 62, 1},
        {"framed control of dialog 83: inset", 83, 1, 0, {}, 105, 53, 174, 62, 1},
        {"framed control of a window outside 83-142: full", 144, 1, 1, {}, 100, 50, 179, 69, 1},
        {"ordinary control of a dialog: full", 102, 0, 1, {}, 100, 50, 179, 69, 1},
        {"train window: full", 5, 0, 1, {}, 100, 50, 179, 69, 1},
        {"key row: its value field too", 100, 0, 7, {}, 100, 50, 179 + 140, 69, 1},
        {"check box: 240 across", 93, 0, 8, {}, 100, 50, 340, 69, 1},
        {"clipped", 102, 0, 1, {0, 0, 150, 60}, 100, 50, 149, 59, 1},
        {"clipped away: empty and not drawn", 102, 1, 8, {0, 0, 50, 40}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiControlRecord& r = Prepare(c.owner, c.kind, c.style);
        // The rows with an empty clip expect their full rectangle, so setting {} also lifts the
        // clip of an earlier row.
        SetClipRect(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
        log_.calls.clear();
        DrawControl(kId, 255);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
        // In the last row the clip ends at (50, 40), before the control begins. Prepare leaves the
        // stored rectangle alone, so the four zeros must be written by the draw itself, over the
        // previous row's values.
        EXPECT_EQ(r.drawn, c.drawn);
        // What is clipped away draws nothing.
        if (c.drawn == 0) {
            EXPECT_TRUE(log_.calls.empty());
        }
    }
}

TEST_F(ControlDrawTest, TheMainBarsOwnControlsTakeTheSlideOnlyWhenDrawn) {
    UiControlRecord& c = Prepare(WindowMainBar, 0, 1);
    // Prepare put the window at (100, 50) and cleared its slide, so both are set again here.
    WindowTable[WindowMainBar].x = WindowTable[WindowMainBar].y = 0;
    WindowTable[WindowMainBar].slideX = -30;
    c.state = 1; // under the mouse
    // The offset of 10 goes into both the stored and the drawn position, the slide of -30 only
    // into the drawn one. The record's left is therefore 10, while the box is drawn at 10 - 30 =
    // -20 and its fill starts at -19.
    DrawControlAt(kId, 0, 0, 10, 0, 255);
    EXPECT_EQ(c.left, 10);
    // The hover fill starts one inside the slid box.
    const ScreenDrawCall* fill = nullptr;
    // Keeps the last strip drawn; the pointer leads into the log and holds only until the log
    // changes.
    for (const ScreenDrawCall& call : log_.calls)
        if (call.primitive == gpu::PrimitiveType::TriangleStrip) fill = &call;
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->vertices[0].x, -19.0f);
    EXPECT_EQ(fill->vertices[0].colour, 0x80FFF5CDu);
}

TEST_F(ControlDrawTest, HighlightColoursFollowTheOwnerAndAreRestored) {
    // Marker values that no case expects as a fill: the draw has to pick its own colours by owner,
    // and the markers must still be there afterwards.
    HoverColour = 0x123456;
    PressedColour = 0x654321;
    struct Case {
        const char* what;
        int owner;
        bool window87;
        std::uint32_t fill;
    };
    const Case cases[] = {
        {"train window, 87 open", 5, true, 0x80E9F3FF},
        {"window 117, 87 open", 117, true, 0x80E9F3FF},
        {"train window, 87 closed", 5, false, 0x80FFF5CD},
        {"dialog 102, 87 open", 102, true, 0x80FFF5CD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiControlRecord& r = Prepare(c.owner, 0, 1);
        r.state = 1;
        // Written for each case, open or closed, because the window table carries over from one
        // case to the next.
        WindowTable[87].open = c.window87 ? 1 : 0;
        log_.calls.clear();
        DrawControl(kId, 255);
        EXPECT_EQ(FillColours(), std::vector<std::uint32_t>{c.fill});
        EXPECT_EQ(HoverColour, 0x123456u);
        EXPECT_EQ(PressedColour, 0x654321u);
    }
}

TEST_F(ControlDrawTest, StylesDrawTheirFillsAroundThePicture) {
    struct Case {
        const char* what;
        int style, state;
        std::vector<std::uint32_t> fills;
    };
    // States 0, 1 and 2 are normal, under the mouse and pressed. Where a style has a ground, its
    // opaque fill comes first and the translucent highlight lies over it, so the order in each
    // list matters. The filled button's highlight has alpha 0x90, the others 0x80. The pressed
    // text field shows its ground alone.
    const Case cases[] = {
        {"framed button, normal", 1, 0, {}},
        {"framed button, pressed", 1, 2, {0x80FFE478}},
        {"filled button, hover", 2, 1, {0xFFFFFFFF, 0x90FFF5CD}},
        {"list header: no highlight", 3, 1, {0xFFFFFFFF}},
        {"text field: hover only", 6, 2, {0xFFCAE3F4}},
        {"key row: the value field", 7, 0, {0xFFFFFFFF, 0xFFCAE3F4}},
        {"check box, hover", 8, 1, {0xFFFFFFFF, 0x80FFF5CD}},
        {"highlight only, pressed", 10, 2, {0x80FFE478}},
        {"picture only", 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiControlRecord& r = Prepare(102, 0, c.style);
        r.state = std::uint8_t(c.state);
        log_.calls.clear();
        DrawControl(kId, 255);
        EXPECT_EQ(FillColours(), c.fills);
    }
}

TEST_F(ControlDrawTest, ATabIsFilledWhileItsPageShows) {
    UiControlRecord& r = Prepare(93, 0, 4);
    WindowTable[93].frameStyle = 1;
    r.label = 2;
    WindowTable[93].page = 2;
    DrawControl(kId, 255);
    // The label equals the window's page, so the tab takes entry 2 of frame style 1. The alpha is
    // added here, as the fill is opaque.
    EXPECT_EQ(FillColours(), std::vector<std::uint32_t>{0xFF000000u | FrameStyleColours[1][2]});
    log_.calls.clear();
    WindowTable[93].page = 1;
    r.state = 1;
    DrawControl(kId, 255);
    // With page 1 showing, the tab of label 2 takes entry 1. It is under the mouse, yet the list
    // holds a single colour: no highlight is laid over a tab.
    EXPECT_EQ(FillColours(), std::vector<std::uint32_t>{0xFF000000u | FrameStyleColours[1][1]});
}

TEST_F(ControlDrawTest, APressedDrawPutsTheStateBack) {
    UiControlRecord& r = Prepare(102, 0, 1);
    r.state = 1;
    // The last argument forces the pressed look for this one draw, although the record says under
    // the mouse. With 0 the record's own state decides, which gives the hover colour below.
    DrawControlPressed(kId, 255, 0, 0, 1);
    EXPECT_EQ(FillColours(), std::vector<std::uint32_t>{0x80FFE478});
    EXPECT_EQ(r.state, 1);
    log_.calls.clear();
    DrawControlPressed(kId, 255, 0, 0, 0);
    EXPECT_EQ(FillColours(), std::vector<std::uint32_t>{0x80FFF5CD});
}

TEST_F(ControlDrawTest, PicturesAreMirroredAndScaled) {
    UiControlRecord& r = Prepare(102, 0, 0);
    r.image = 63;
    r.width = 16;
    r.height = 16;
    WritePicture(63, 16, 16, 0xFFFF0000u);
    struct Case {
        const char* what;
        float sx, sy;
        float x0, x1, y0, y1; // the quad's first and last corners
        int right;
    };
    // Corners 0 and 3 of the strip lie diagonally opposite, so mirroring shows as x0 greater than
    // x1. Any scale other than 1 moves the quad half a pixel on both axes, even the one left
    // unscaled: y runs from 49.5 instead of 50. Stretched to twice its width, the picture spans
    // 99.5 to 131.5 and the stored right edge is 100 + 32 - 1 = 131. Mirroring leaves that edge at
    // 115.
    const Case cases[] = {
        {"as it is: no shift", 1.0f, 1.0f, 100.0f, 116.0f, 50.0f, 66.0f, 115},
        {"mirrored across: swapped, half a pixel up-left", -1.0f, 1.0f, 115.5f, 98.5f, 49.5f, 65.5f, 115},
        {"stretched: half a pixel up-left", 2.0f, 1.0f, 99.5f, 131.5f, 49.5f, 65.5f, 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.calls.clear();
        DrawControlScaled(kId, 255, c.sx, c.sy);
        // An assertion that ends the test, because the next line reads the first call.
        ASSERT_EQ(log_.calls.size(), 1u);
        const std::vector<ScreenVertex>& v = log_.calls[0].vertices;
        EXPECT_EQ(v[0].x, c.x0);
        EXPECT_EQ(v[3].x, c.x1);
        EXPECT_EQ(v[0].y, c.y0);
        EXPECT_EQ(v[3].y, c.y1);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.drawn, 1);
    }
}

TEST_F(ControlDrawTest, DropsDrawAsTintedTurnedPictures) {
    const int sprite = kScreenDropSprites[0];
    // A drop names a control, not a picture; the picture file has to be written under the number
    // that control holds.
    const int picture = UiControlTable[size_t(sprite)].image;
    WritePicture(picture, 4, 32, 0xFFFFFFFFu);
    WeatherSpriteDraw d;
    d.sprite = sprite;
    d.x = 40.0f;
    d.y = 60.0f;
    d.width = 4.0f;
    d.height = 32.0f;
    d.colour = 0x80C0C0C0u;
    d.scale = 1.0f;
    d.angle = 0.0f;
    GetWeatherWorld().DrawSprite(d);
    ASSERT_EQ(log_.calls.size(), 1u);
    const ScreenDrawCall& c = log_.calls[0];
    EXPECT_EQ(c.texture, UiPictureTexture(picture));
    EXPECT_EQ(c.vertices[0].colour, 0x80C0C0C0u);
    // The turned quad has the half-pixel shift even at angle 0: 40 - 0.5 = 39.5 across, and 60 +
    // 32 - 0.5 = 91.5 for the lower corner.
    EXPECT_FLOAT_EQ(c.vertices[0].x, 39.5f);
    EXPECT_FLOAT_EQ(c.vertices[3].y, 91.5f);
    // Turned a quarter about its centre, the tall drop lies across.
    log_.calls.clear();
    d.angle = 1.5707964f;
    GetWeatherWorld().DrawSprite(d);
    ASSERT_EQ(log_.calls.size(), 1u);
    const std::vector<ScreenVertex>& v = log_.calls[0].vertices;
    // A quarter turn swaps the extents, 4 × 32 becoming 32 × 4. The corners change sides as they
    // turn, hence the absolute values, and the sine and cosine round, hence the tolerance.
    EXPECT_NEAR(std::fabs(v[3].x - v[0].x), 32.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(v[3].y - v[0].y), 4.0f, 1e-3f);
    // A sprite outside the control table, or a picture outside the picture
    // table, draws nothing.
    log_.calls.clear();
    // Both counts are one past the last valid index, the nearest value that must be refused. The
    // two draws share the one check for an empty log.
    d.sprite = kControlCount;
    GetWeatherWorld().DrawSprite(d);
    DrawUiPictureTurned(kUiPictureCount, 255, 40.0f, 60.0f, 4.0f, 32.0f, 0xFFFFFFu, 1.0f, 0.0f);
    EXPECT_TRUE(log_.calls.empty());
}

} // namespace
} // namespace kvtest
