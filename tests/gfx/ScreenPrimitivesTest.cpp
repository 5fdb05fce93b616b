// The 2D primitives and the screen polygon: what each sends to the device.
#include "GfxTestSupport.h"

#include "gfx/ScreenPolygon.h"
#include "core/OptionTable.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

// Checks the screen drawing functions by what reaches the device: a DrawLog opened before a draw
// collects the calls, and the tests compare their vertices, indices, textures and blend factors
// with worked-out values. Expected corners go through ExpectCorners as position and texture
// coordinates. Both fixtures hold an EngineDevice, which must exist before a texture is made or a
// draw is recorded; the last test does without one to show that nothing is sent then. The polygon
// fixture also resets the option table around each test, because the light pass depends on an
// option. One test reads presented pixels instead of the log.
KV_THREADED_SUITE(ScreenPolygonTest);
KV_THREADED_SUITE(ScreenPrimitivesTest);

namespace {

using gfxtest::DrawLog;
using gfxtest::EngineDevice;

// The 4 × 4 size matters to the scaled quad test, where a scale of 2.5 must give 10 pixels. The
// check is an EXPECT because the ASSERT macros need a function that returns void.
gpu::TexturePtr SmallTexture(gpu::Device& device) {
    gpu::TexturePtr texture;
    EXPECT_TRUE(gpu::Succeeded(device.CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture)));
    return texture;
}

struct Corner {
    float x, y, u, v;
};

// Compares point by point, so the order of the vertices counts as well as their values. The size
// is asserted first because the loop indexes got by the length of want. A failed ASSERT leaves
// this function but not the calling test. Positions may differ by 1e-4 of a pixel, which absorbs
// rounding from rotation.
void ExpectCorners(const std::vector<ScreenVertex>& got, const std::vector<Corner>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << what << " point " << i;
        EXPECT_NEAR(got[i].u, want[i].u, 1e-6) << what << " point " << i;
        EXPECT_NEAR(got[i].v, want[i].v, 1e-6) << what << " point " << i;
    }
}

// --- BuildSpriteQuad64 --------------------------------------------------------

TEST(BuildSpriteQuad64, SquareAroundTheCentreCroppedByTheCut) {
    struct Case {
        const char* what;
        // The sign of a cut chooses the edge that moves: positive x moves the left edge and
        // positive y the top, negative x the right and negative y the bottom. The opposite edge
        // stays where it is.
        float cutX, cutY, uOffset, vOffset;
        std::vector<Corner> points;
    };
    // Centre (100, 200) with a side of 64 gives x from 68 to 132 and y from 168 to 232, listed
    // bottom-left, top-left, top-right, bottom-right. A cut also trims the texture in proportion,
    // so that the image is cropped and not squeezed: cut x -16 moves the right edge to 132 - 16 =
    // 116 and its u to 48/64 = 0.75. Offsets are added to u and v and leave the positions alone.
    const Case cases[] = {
        {"no cut", 0, 0, 0, 0, {{68, 232, 0, 1}, {68, 168, 0, 0}, {132, 168, 1, 0}, {132, 232, 1, 1}}},
        {"offsets added", 0, 0, 0.5f, 0.25f,
            {{68, 232, 0.5f, 1.25f}, {68, 168, 0.5f, 0.25f}, {132, 168, 1.5f, 0.25f}, {132, 232, 1.5f, 1.25f}}},
        {"cut x -16: right edge in", -16, 0, 0, 0,
            {{68, 232, 0, 1}, {68, 168, 0, 0}, {116, 168, 0.75f, 0}, {116, 232, 0.75f, 1}}},
        {"cut x 16: left edge in", 16, 0, 0, 0,
            {{84, 232, 0.25f, 1}, {84, 168, 0.25f, 0}, {132, 168, 1, 0}, {132, 232, 1, 1}}},
        {"cut y 8: top edge down", 0, 8, 0, 0,
            {{68, 232, 0, 1}, {68, 176, 0, 0.125f}, {132, 176, 1, 0.125f}, {132, 232, 1, 1}}},
        {"cut y -8: bottom edge up", 0, -8, 0, 0,
            {{68, 224, 0, 0.875f}, {68, 168, 0, 0}, {132, 168, 1, 0}, {132, 224, 1, 0.875f}}},
    };
    for (const Case& c : cases) {
        ScreenPolygon polygon;
        polygon.SetCentre(100, 200);
        polygon.uOffset = c.uOffset;
        polygon.vOffset = c.vOffset;
        BuildSpriteQuad64(polygon, c.cutX, c.cutY);
        EXPECT_EQ(polygon.pointCount, 4) << c.what;
        // The polygon has room for eight points, so the four in use are copied out; passing the
        // whole array would fail the size check.
        ExpectCorners({polygon.points.begin(), polygon.points.begin() + 4}, c.points, c.what);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(polygon.points[size_t(i)].colour, 0xFFFFFFFFu);
            EXPECT_EQ(polygon.points[size_t(i)].z, 0.0f);
            EXPECT_EQ(polygon.points[size_t(i)].rhw, 1.0f);
        }
    }
}

// --- DrawScreenPolygon --------------------------------------------------------

class ScreenPolygonTest : public ::testing::Test {
protected:
    // The engine member is already built when this body runs, so its device can make the textures.
    ScreenPolygonTest() {
        ResetOptionTable();
        texture_ = SmallTexture(engine_.device());
        light_ = SmallTexture(engine_.device());
    }
    // The light pass test changes an option in a table shared with other tests, so it is put back
    // here too.
    ~ScreenPolygonTest() override { ResetOptionTable(); }

    // A polygon of n points at (10 i, 5 i), colours not white.
    ScreenPolygon Polygon(int n) {
        // Fills the eight slots whatever n is, so a draw that took too many points would show up
        // in the vertex count. The odd colour lets the tests see that drawing replaces it with
        // white.
        ScreenPolygon p;
        p.pointCount = n;
        for (int i = 0; i < 8; ++i)
            p.points[size_t(i)] = ScreenVertex{10.0f * float(i), 5.0f * float(i), 0, 1, 0x12345678u, 0, 0};
        p.texture = texture_;
        return p;
    }

    // Declared before the textures, since members are destroyed in reverse order: the textures are
    // released while the device still exists.
    EngineDevice engine_{128, 128};
    gpu::TexturePtr texture_, light_;
};

// The points run round the outline, while a strip needs them alternating between its two sides. Up
// to seven points the order starts 0, 1 and then takes one from the end and one from the front in
// turn: for six, 0, 1, 5, 2, 4, 3. Eight points have an order of their own, which that pattern
// does not give.
TEST_F(ScreenPolygonTest, DrawsAStripInTheOrderOfItsPointCount) {
    const std::vector<std::vector<uint16_t>> orders = {
        {0, 1, 2},
        {0, 1, 3, 2},
        {0, 1, 4, 2, 3},
        {0, 1, 5, 2, 4, 3},
        {0, 1, 6, 2, 5, 3, 4},
        {0, 1, 3, 5, 7, 6, 4, 2},
    };
    for (int n = 3; n <= 8; ++n) {
        // A new log for each count, so that calls[0] belongs to this polygon.
        DrawLog log;
        DrawScreenPolygon(Polygon(n), {});
        ASSERT_EQ(log.calls.size(), 1u) << n;
        const ScreenDrawCall& call = log.calls[0];
        EXPECT_EQ(call.primitive, gpu::PrimitiveType::TriangleStrip) << n;
        // Each strip vertex after the second adds a triangle, so n points make n - 2.
        EXPECT_EQ(call.primitiveCount, uint32_t(n - 2)) << n;
        // The table begins at three points, hence the index n - 3.
        EXPECT_EQ(call.indices, orders[size_t(n - 3)]) << n;
        EXPECT_EQ(call.vertices.size(), size_t(n)) << n;
        EXPECT_EQ(call.texture, texture_) << n;
        EXPECT_EQ(call.fvf, kScreenVertexFvf) << n;
    }
}

TEST_F(ScreenPolygonTest, DrawsNothingBelowThreePointsOrWithoutTexture) {
    DrawLog log;
    for (int n : {0, 1, 2}) DrawScreenPolygon(Polygon(n), {});
    // A light texture and a headlight level do not make up for the missing base texture: neither
    // pass is sent.
    ScreenPolygon bare = Polygon(4);
    bare.texture = nullptr;
    bare.lightTexture = light_;
    DrawScreenPolygon(bare, {.headlightLevel = 128});
    EXPECT_TRUE(log.calls.empty());
}

// The screen position is the point times the zoom, minus the origin; the origin is in screen
// pixels and is not scaled. With zoom 2 and origin (10, 20), point 3 at (30, 15) lands at (50,
// 10).
TEST_F(ScreenPolygonTest, PlacesPointsAtTheViewsZoomAndOrigin) {
    struct Case {
        float zoom;
        int originX, originY;
    };
    const Case cases[] = {{1, 0, 0}, {2, 10, 20}, {0.5f, -30, 7}};
    for (const Case& c : cases) {
        DrawLog log;
        ScreenPolygon polygon = Polygon(4);
        // The empty headlight level means headlights off, so one call is expected.
        DrawScreenPolygon(polygon, {c.zoom, float(c.originX), float(c.originY), std::nullopt});
        ASSERT_EQ(log.calls.size(), 1u);
        for (int i = 0; i < 4; ++i) {
            const ScreenVertex& v = log.calls[0].vertices[size_t(i)];
            EXPECT_FLOAT_EQ(v.x, 10.0f * float(i) * c.zoom - float(c.originX)) << i;
            EXPECT_FLOAT_EQ(v.y, 5.0f * float(i) * c.zoom - float(c.originY)) << i;
            EXPECT_EQ(v.colour, 0xFFFFFFFFu) << i;
        }
        // The record itself is not changed.
        EXPECT_EQ(polygon.points[1].x, 10.0f);
        // The white of the draw goes into the vertices sent, not into the caller's polygon, which
        // can be drawn again with another view.
        EXPECT_EQ(polygon.points[1].colour, 0x12345678u);
    }
}

// The second pass needs three things together: a headlight level in the view, the Lights option on
// and a light texture in the polygon. The last three cases take away one each.
TEST_F(ScreenPolygonTest, TheLightPassAddsTheLightTextureInTheHeadlightGrey) {
    struct Case {
        const char* what;
        bool lightsOn;
        int option1;
        bool lightTexture;
        int level;
        bool lightPass;
        uint32_t colour;
    };
    // The level becomes an opaque grey with the same value in red, green and blue: 128 is 0x80,
    // giving 0xFF808080. Level 300 is held to 255. Level 0 still draws its pass, in black, which
    // adds nothing to the picture.
    const Case cases[] = {
        {"lights on, level 128", true, 1, true, 128, true, 0xFF808080u},
        {"lights on, level 255", true, 1, true, 255, true, 0xFFFFFFFFu},
        {"lights on, level 0", true, 1, true, 0, true, 0xFF000000u},
        {"level out of range is held to white", true, 1, true, 300, true, 0xFFFFFFFFu},
        {"headlights off", false, 1, true, 128, false, 0},
        {"option 1 off", true, 0, true, 128, false, 0},
        {"no light texture", true, 1, false, 128, false, 0},
    };
    for (const Case& c : cases) {
        Option(OptionId::Lights).value = c.option1;
        ScreenPolygon polygon = Polygon(5);
        if (c.lightTexture) polygon.lightTexture = light_;
        // Known factors are set beforehand, different from the one/one of the light pass, so that
        // the check at the end can tell restored factors from ones left behind.
        EXPECT_EQ(engine_.device().SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha), gpu::kOk);
        EXPECT_EQ(engine_.device().SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha), gpu::kOk);

        DrawLog log;
        DrawScreenPolygon(polygon, {.headlightLevel = c.lightsOn ? std::optional<int>(c.level) : std::nullopt});
        ASSERT_EQ(log.calls.size(), c.lightPass ? 2u : 1u) << c.what;
        // Without a light pass there is no second call to look at; the colour 0 in those rows is a
        // filler.
        if (!c.lightPass) continue;
        const ScreenDrawCall& pass = log.calls[1];
        EXPECT_EQ(pass.texture, light_) << c.what;
        EXPECT_EQ(pass.srcBlend, uint32_t(gpu::kBlendOne)) << c.what;
        EXPECT_EQ(pass.destBlend, uint32_t(gpu::kBlendOne)) << c.what;
        // The light must cover exactly the triangles of the base pass, so the strip order has to
        // match.
        EXPECT_EQ(pass.indices, log.calls[0].indices) << c.what;
        for (const ScreenVertex& v : pass.vertices) EXPECT_EQ(v.colour, c.colour) << c.what;
        // The blend factors are put back afterwards.
        uint32_t src = 0, dest = 0;
        EXPECT_EQ(engine_.device().GetRenderState(gpu::kRsSrcBlend, src), gpu::kOk);
        EXPECT_EQ(engine_.device().GetRenderState(gpu::kRsDestBlend, dest), gpu::kOk);
        EXPECT_EQ(src, uint32_t(gpu::kBlendSrcAlpha)) << c.what;
        EXPECT_EQ(dest, uint32_t(gpu::kBlendInvSrcAlpha)) << c.what;
    }
}

// --- screen primitives ---------------------------------------------------------

class ScreenPrimitivesTest : public ::testing::Test {
protected:
    // Reads a state back from the device, so a test sees what a primitive left set after its last
    // call.
    uint32_t State(uint32_t state) {
        uint32_t v = 0;
        EXPECT_EQ(engine_.device().GetRenderState(state, v), gpu::kOk);
        return v;
    }
    EngineDevice engine_{128, 128};
};

// The quad at (10, 20), 40 wide and 20 high, is shifted half a pixel up and left, which puts its
// centre at (29.5, 29.5). A quarter turn takes an offset (x, y) to (-y, x): the top-left corner at
// (-20, -10) goes to (10, -20), that is (39.5, 9.5). The texture coordinates stay with their
// corners, so the image turns with the quad.
TEST_F(ScreenPrimitivesTest, RotatedQuadTurnsAboutItsCentre) {
    gpu::TexturePtr texture = SmallTexture(engine_.device());
    struct Case {
        const char* what;
        float angle;
        std::vector<Corner> corners; // top-left, top-right, bottom-left, bottom-right
    };
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    const Case cases[] = {
        {"unturned, half a pixel up and left", 0.0f,
            {{9.5f, 19.5f, 0, 0}, {49.5f, 19.5f, 1, 0}, {9.5f, 39.5f, 0, 1}, {49.5f, 39.5f, 1, 1}}},
        {"a quarter turn", quarter,
            {{39.5f, 9.5f, 0, 0}, {39.5f, 49.5f, 1, 0}, {19.5f, 9.5f, 0, 1}, {19.5f, 49.5f, 1, 1}}},
        {"a half turn", 2.0f * quarter,
            {{49.5f, 39.5f, 0, 0}, {9.5f, 39.5f, 1, 0}, {49.5f, 19.5f, 0, 1}, {9.5f, 19.5f, 1, 1}}},
    };
    for (const Case& c : cases) {
        DrawLog log;
        DrawScreenQuadRotated(0xFFFFFFFFu, 10, 20, 40, 20, 0, c.angle, texture);
        ASSERT_EQ(log.calls.size(), 1u) << c.what;
        EXPECT_EQ(log.calls[0].primitive, gpu::PrimitiveType::TriangleStrip);
        EXPECT_EQ(log.calls[0].primitiveCount, 2u);
        EXPECT_EQ(log.calls[0].texture, texture);
        ExpectCorners(log.calls[0].vertices, c.corners, c.what);
    }
}

TEST_F(ScreenPrimitivesTest, EachPrimitiveBlendsWhileDrawingAndSwitchesBlendingOff) {
    gpu::TexturePtr texture = SmallTexture(engine_.device());
    struct Case {
        const char* what;
        std::function<void()> draw;
        size_t calls;
        gpu::PrimitiveType primitive;
        uint32_t fvf;
        bool textured;
        std::vector<Corner> first; // corners of the first call
    };
    // Width and height are added to the corner: the filled quad at (10, 20), 30 by 40, ends at
    // (40, 60). The outline takes four separate line calls, of which the first, the top edge, has
    // its corners checked. The scaled quad is 4 × 2.5 = 10 pixels a side, from 9.5 to 19.5.
    const Case cases[] = {
        {"line", [] { DrawScreenLine(0xFF00FF00u, 1, 2, 30, 40, 0); }, 1, gpu::PrimitiveType::LineStrip,
            kColourVertexFvf, false, {{1, 2, 0, 0}, {30, 40, 0, 0}}},
        {"rectangle outline", [] { DrawScreenRectOutline(10, 20, 30, 40, 0xFFFFFFFFu); }, 4,
            gpu::PrimitiveType::LineStrip, kColourVertexFvf, false, {{10, 20, 0, 0}, {40, 20, 0, 0}}},
        {"filled quad: no half-pixel offset", [] { DrawScreenQuadFilled(10, 20, 0, 30, 40, 0x80FF0000u); }, 1,
            gpu::PrimitiveType::TriangleStrip, kColourVertexFvf, false,
            {{10, 20, 0, 0}, {40, 20, 1, 0}, {10, 60, 0, 1}, {40, 60, 1, 1}}},
        {"textured quad", [&] { DrawScreenQuadTextured(0xFFFFFFFFu, 10, 20, 0, 30, 40, texture); }, 1,
            gpu::PrimitiveType::TriangleStrip, kScreenVertexFvf, true,
            {{9.5f, 19.5f, 0, 0}, {39.5f, 19.5f, 1, 0}, {9.5f, 59.5f, 0, 1}, {39.5f, 59.5f, 1, 1}}},
        {"scaled quad: the texture's size times the scale",
            [&] { DrawScreenQuadScaled(0xFFFFFFFFu, 10, 20, 2.5f, 0, texture); }, 1, gpu::PrimitiveType::TriangleStrip,
            kScreenVertexFvf, true,
            {{9.5f, 19.5f, 0, 0}, {19.5f, 19.5f, 1, 0}, {9.5f, 29.5f, 0, 1}, {19.5f, 29.5f, 1, 1}}},
    };
    for (const Case& c : cases) {
        // A texture is bound before each draw, so the untextured primitives pass only if they
        // clear it themselves; otherwise it would tint their colour.
        EXPECT_EQ(engine_.device().SetTexture(0, texture), gpu::kOk);
        DrawLog log;
        c.draw();
        ASSERT_EQ(log.calls.size(), c.calls) << c.what;
        const ScreenDrawCall& call = log.calls[0];
        EXPECT_EQ(call.primitive, c.primitive) << c.what;
        EXPECT_EQ(call.fvf, c.fvf) << c.what;
        EXPECT_EQ(call.srcBlend, uint32_t(gpu::kBlendSrcAlpha)) << c.what;
        EXPECT_EQ(call.destBlend, uint32_t(gpu::kBlendInvSrcAlpha)) << c.what;
        EXPECT_EQ(call.texture != nullptr, c.textured) << c.what;
        ExpectCorners(call.vertices, c.first, c.what);
        // The blend factors are read from the call, but the enable state from the device after the
        // draw, when it must be off again.
        EXPECT_EQ(State(gpu::kRsAlphaBlendEnable), 0u) << c.what;
    }
}

TEST_F(ScreenPrimitivesTest, ScaledQuadWithoutTextureDrawsNothing) {
    // The size of this quad comes from its texture, so without one there is nothing to measure.
    DrawLog log;
    DrawScreenQuadScaled(0xFFFFFFFFu, 0, 0, 1, 0, nullptr);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ScreenPrimitivesTest, FilledQuadBlendsOverTheTarget) {
    gpu::Device& d = engine_.device();
    ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
    // Blue underneath differs from the red of both quads, so a pixel shows which of the two won.
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF0000FFu, 1.0f, 0), gpu::kOk);
    DrawScreenQuadFilled(0, 0, 0, 64, 64, 0xFFFF0000u);  // opaque: replaces
    DrawScreenQuadFilled(64, 0, 0, 64, 64, 0x00FF0000u); // transparent: leaves
    EXPECT_EQ(d.EndScene(), gpu::kOk);
    ASSERT_TRUE(gpu::Succeeded(d.Present(nullptr, nullptr)));
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    d.GetLastPresentedFrame(frame, w, h);
    // The pixel lookups below use 128 as the row length, so a frame of another width must stop the
    // test here.
    ASSERT_EQ(w, 128);
    // Untextured primitives rely on a stage without a texture reading as
    // white, so that the vertex colour comes through the modulation.
    EXPECT_EQ(frame[size_t(10) * 128 + 10] & 0xFFFFFFu, 0xFF0000u);
    // Column 100 lies in the second quad, which covers x from 64 to 127. With source alpha 0 the
    // blend takes none of the red and all of the blue. The mask drops the alpha byte, which is not
    // under test.
    EXPECT_EQ(frame[size_t(10) * 128 + 100] & 0xFFFFFFu, 0x0000FFu);
}

// A plain TEST without the fixture, so no engine is created. The assertion confirms that no device
// is set, since an empty log would otherwise not show what this test is about.
TEST(ScreenPrimitivesWithoutDevice, DrawNothing) {
    ASSERT_EQ(SingletonTable.d3dDevice, nullptr);
    DrawLog log;
    DrawScreenLine(0xFFFFFFFFu, 0, 0, 1, 1, 0);
    DrawScreenQuadFilled(0, 0, 0, 1, 1, 0xFFFFFFFFu);
    DrawScreenQuadTextured(0xFFFFFFFFu, 0, 0, 0, 1, 1, nullptr);
    DrawScreenQuadRotated(0xFFFFFFFFu, 0, 0, 1, 1, 0, 1, nullptr);
    ScreenPolygon polygon;
    // Four points, so that the polygon is not turned away for having fewer than three.
    polygon.pointCount = 4;
    DrawScreenPolygon(polygon, {});
    EXPECT_TRUE(log.calls.empty());
}

} // namespace
