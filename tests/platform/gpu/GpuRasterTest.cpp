// What pre-transformed draw calls put into the render target: coverage and
// the fill rule, culling, clipping, lines, shading, texture sampling and
// addressing, stage-0 combine, alpha test and blending.
#include "GpuTestSupport.h"
#include "support/ThreadedSuites.h"

#include <map>
#include <set>
#include <utility>

// Draws small sets of screen-space vertices, reads the render target back and compares it with
// pixels worked out by hand. Tests with a table of cases make a new device for each case, so no
// state carries over from one case to the next; the order is set states, clear, draw, read. Pixel
// centres lie at whole coordinates, which is why many quads start at -0.5. Coverage tests reduce
// the target to a set of written positions through Written, while colour tests compare whole
// 32-bit values. The back buffer reads alpha as 0xFF, so tests of stored alpha draw into an
// A8R8G8B8 target of their own.
KV_THREADED_SUITE(RasterTest);

namespace {

using namespace gpu;
using gputest::DeviceTest;
using gputest::Quad;
using gputest::TLVertex;

// A screen position only. Triangles fills in the rest of the vertex, so coverage tables list
// nothing but coordinates, three points to a triangle or in strip and fan order.
struct Pt {
    float x, y;
};

// Adds to DeviceTest the helpers for coverage tests: vertices of one colour go in through
// Triangles, and the positions they changed come out through Written.
class RasterTest : public DeviceTest {
protected:
    // Each triangle adds 1 to every pixel it covers (additive blending, no culling).
    void CountingStates(Device& d) {
        // Without this the triangles turned round on purpose would be culled, and their pixels
        // would look like holes in the mesh.
        EXPECT_EQ(d.SetRenderState(kRsCullMode, kCullNone), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(kRsAlphaBlendEnable, 1), gpu::kOk);
        // Factors of one on both sides turn the blend into source plus destination, so the target
        // counts how often a pixel was drawn.
        EXPECT_EQ(d.SetRenderState(kRsSrcBlend, kBlendOne), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(kRsDestBlend, kBlendOne), gpu::kOk);
        // With stage 0 disabled the vertex colour reaches the blender as it is, so the amount
        // added depends on no texture or stage argument.
        EXPECT_EQ(d.SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
        // The count has to start from zero, so this helper must run before the draw: called later
        // it would wipe what was drawn.
        EXPECT_EQ(d.Clear(0, nullptr, kClearTarget, 0, 1.0f, 0), gpu::kOk);
    }
    // The set of pixels that differ from the clear colour.
    static std::set<std::pair<int, int>> Written(Device& d, uint32_t clear = 0xFF000000u) {
        // Positions are found by colour alone, so a pixel drawn in the clear colour does not
        // count; callers must draw in another one. The default is 0xFF000000 although the tests
        // clear to 0, because the back buffer's alpha reads back as 0xFF.
        SurfacePtr rt;
        EXPECT_EQ(d.GetRenderTarget(0, rt), gpu::kOk);
        const auto px = gputest::Pixels(*rt);
        std::set<std::pair<int, int>> out;
        // Rows are stored one after another, Width() pixels each, so (x, y) is at y * Width + x:
        // in a target 8 wide, (3, 2) is element 19.
        for (int y = 0; y < rt->Height(); ++y)
            for (int x = 0; x < rt->Width(); ++x)
                if (px[size_t(y * rt->Width() + x)] != clear) out.insert({x, y});
        return out;
    }
    // The points are passed on in the order given, so the winding of each triangle is the
    // caller's. The same list also serves as strip or fan vertices, since nothing here groups the
    // points by three. Depth 0, w 1 and texture coordinates 0 are the same for all of them, which
    // leaves position and colour as the only inputs.
    static std::vector<TLVertex> Triangles(const std::vector<Pt>& pts, uint32_t colour) {
        std::vector<TLVertex> v;
        for (const Pt& p : pts) v.push_back(TLVertex{p.x, p.y, 0, 1, colour, 0, 0});
        return v;
    }
};

// Meshes that tile a rectangle: with the fill rule every pixel whose centre
// lies in [left, right) × [top, bottom) is written exactly once, all others
// never, whichever way each triangle winds.
TEST_F(RasterTest, TilingTrianglesCoverEveryPixelOnce) {
    // The rectangle is the area the triangles tile together. Left and top edges are inside, right
    // and bottom edges outside, so two meshes that share an edge neither leave a gap nor write its
    // pixels twice.
    struct Case {
        const char* name;
        std::vector<Pt> triangles; // three points each
        float left, top, right, bottom;
    };
    // The shared edges are laid through pixel centres or between them on purpose. In the
    // half-pixel rectangle x runs from 1.5 to 6.5 and y from 0.5 to 7.5, so columns 2 to 6 and
    // rows 1 to 7 are filled, 35 pixels. In the fractional quads the edge at 5.75 gives columns 1
    // to 5 to the left quad and 6 and 7 to the right one.
    const Case cases[] = {
        {"square, anti-diagonal", {{0, 0}, {8, 0}, {0, 8}, {0, 8}, {8, 0}, {8, 8}}, 0, 0, 8, 8},
        {"square, diagonal through pixel centres", {{0, 0}, {8, 0}, {8, 8}, {0, 0}, {8, 8}, {0, 8}}, 0, 0, 8, 8},
        {"half-pixel rectangle", {{1.5f, 0.5f}, {6.5f, 0.5f}, {1.5f, 7.5f}, {1.5f, 7.5f}, {6.5f, 0.5f}, {6.5f, 7.5f}},
            1.5f, 0.5f, 6.5f, 7.5f},
        {"two quads sharing the column x = 4",
            {{0, 0}, {4, 0}, {0, 8}, {0, 8}, {4, 0}, {4, 8}, {4, 0}, {8, 0}, {8, 8}, {4, 0}, {8, 8}, {4, 8}}, 0, 0, 8,
            8},
        {"four triangles around a pixel centre",
            {{4, 4}, {0, 0}, {8, 0}, {4, 4}, {8, 0}, {8, 8}, {4, 4}, {8, 8}, {0, 8}, {4, 4}, {0, 8}, {0, 0}}, 0, 0, 8,
            8},
        {"fractional quads sharing x = 5.75",
            {{0.25f, 0.75f}, {5.75f, 0.75f}, {0.25f, 6.25f}, {0.25f, 6.25f}, {5.75f, 0.75f}, {5.75f, 6.25f},
                {5.75f, 0.75f}, {7.6f, 0.75f}, {7.6f, 6.25f}, {5.75f, 0.75f}, {7.6f, 6.25f}, {5.75f, 6.25f}},
            0.25f, 0.75f, 7.6f, 6.25f},
        {"fan of slivers through pixel centres",
            {{4, 4}, {0, 0}, {2, 0}, {4, 4}, {2, 0}, {4, 0}, {4, 4}, {4, 0}, {6, 0}, {4, 4}, {6, 0}, {8, 0}, {4, 4},
                {8, 0}, {8, 3}, {4, 4}, {8, 3}, {8, 8}, {4, 4}, {8, 8}, {3, 8}, {4, 4}, {3, 8}, {0, 8}, {4, 4}, {0, 8},
                {0, 5}, {4, 4}, {0, 5}, {0, 0}},
            0, 0, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two pixels wider and higher than the largest mesh, so that a right or bottom edge at 8
        // that spilled into column or row 8 would be seen and not clipped away.
        DevicePtr d = MakeDevice(10, 10);
        CountingStates(*d);
        std::vector<TLVertex> v = Triangles(c.triangles, 0x00010101u);
        // Swapping the last two vertices reverses a triangle without moving it. The step of 6
        // starts at vertex 3 and so takes the second, fourth, sixth triangle and so on; neighbours
        // then wind in opposite directions, and the rule for a shared edge cannot depend on the
        // winding.
        for (size_t t = 3; t + 2 < v.size(); t += 6) std::swap(v[t + 1], v[t + 2]); // every other one turned round
        ASSERT_EQ(gputest::DrawList(*d, v), kOk);
        const auto px = gputest::RenderTargetPixels(*d);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // One layer of 0x00010101 gives 0xFF010101. A pixel drawn by two triangles would
                // read 0xFF020202 and a gap 0xFF000000, so the one comparison finds both overlaps
                // and holes.
                EXPECT_EQ(px[size_t(y * 10 + x)], inside ? 0xFF010101u : 0xFF000000u) << "pixel " << x << "," << y;
            }
    }
}

TEST_F(RasterTest, CullingFollowsTheWindingOnScreen) {
    // Both lists hold the same three corners, so they cover the same pixels and only the facing
    // differs. Because y grows down the screen, going right along the top edge and then to the
    // lower left is clockwise.
    const std::vector<Pt> clockwise{{0, 0}, {8, 0}, {0, 8}}, counterClockwise{{0, 0}, {0, 8}, {8, 0}};
    struct Case {
        uint32_t cull;
        bool clockwise;
        bool drawn;
    };
    // The cull state names the winding that is dropped: kCullCCW keeps the clockwise triangle and
    // kCullCW the other one.
    const Case cases[] = {
        {kCullNone, true, true},
        {kCullNone, false, true},
        {kCullCCW, true, true},
        {kCullCCW, false, false},
        {kCullCW, true, false},
        {kCullCW, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cull " << c.cull << (c.clockwise ? " clockwise" : " counter-clockwise"));
        DevicePtr d = MakeDevice();
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsCullMode, c.cull), gpu::kOk);
        ASSERT_EQ(gputest::DrawList(*d, Triangles(c.clockwise ? clockwise : counterClockwise, 0xFFFFFFFFu)), kOk);
        // Centres on the slanted edge, where x + y = 8, belong to the triangle on its other side.
        // Counting the seven of them that lie in the target would give 43 in place of 36.
        EXPECT_EQ(Written(*d).size(), c.drawn ? 36u : 0u); // the 8 + 7 + ... + 1 pixels below the diagonal
    }
}

// A strip turns its odd triangles round, so a quad drawn as a strip has one
// facing; a fan keeps the order given.
TEST_F(RasterTest, StripsAndFansKeepOneFacing) {
    struct Case {
        const char* name;
        PrimitiveType type;
        std::vector<Pt> points;
        uint32_t cull;
        size_t written;
    };
    // In the strip (0,0), (8,0), (0,8), (8,8) the second triangle takes points 1, 2 and 3, which
    // wind the other way as listed. Unless it is turned round, culling leaves only one half of the
    // square. In the strip of five points the third triangle lies from row 8 down, outside the
    // target, so only the 4 × 8 quad counts, 32 pixels.
    const Case cases[] = {
        {"clockwise strip, default culling", PrimitiveType::TriangleStrip, {{0, 0}, {8, 0}, {0, 8}, {8, 8}}, kCullCCW,
            64},
        {"counter-clockwise strip, default culling", PrimitiveType::TriangleStrip, {{0, 0}, {0, 8}, {8, 0}, {8, 8}},
            kCullCCW, 0},
        {"counter-clockwise strip, cw culling", PrimitiveType::TriangleStrip, {{0, 0}, {0, 8}, {8, 0}, {8, 8}}, kCullCW,
            64},
        {"clockwise fan", PrimitiveType::TriangleFan, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, kCullCCW, 64},
        {"counter-clockwise fan", PrimitiveType::TriangleFan, {{0, 0}, {0, 8}, {8, 8}, {8, 0}}, kCullCCW, 0},
        {"strip of three triangles", PrimitiveType::TriangleStrip, {{0, 0}, {4, 0}, {0, 8}, {4, 8}, {0, 16}}, kCullCCW,
            32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr d = MakeDevice();
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsCullMode, c.cull), gpu::kOk);
        const auto v = Triangles(c.points, 0xFFFFFFFFu);
        // A strip or a fan makes one triangle from its first three vertices and one more from each
        // further vertex, hence size minus 2: four points give 2 triangles, five give 3.
        ASSERT_EQ(d->DrawPrimitiveUP(c.type, uint32_t(v.size() - 2), v.data(), sizeof(TLVertex)), kOk);
        EXPECT_EQ(Written(*d).size(), c.written);
    }
}

TEST_F(RasterTest, DrawingStaysInsideTheViewportAndTarget) {
    struct Case {
        const char* name;
        std::vector<TLVertex> vertices;
        Viewport viewport;
        Rect expected;
    };
    // A viewport is x, y, width, height and a depth range, a Rect left, top, right, bottom. The
    // first case's viewport {2, 3, 4, 2} therefore allows columns 2 to 5 and rows 3 and 4, the
    // Rect {2, 3, 6, 5}. The large triangle's slanted edge runs along x + y = 2000, far beyond the
    // target, so every pixel is covered although all three corners are outside.
    const Case cases[] = {
        {"huge quad, small viewport", Quad(-100, -100, 100, 100, 0xFFFFFFFFu), {2, 3, 4, 2, 0, 1}, {2, 3, 6, 5}},
        {"triangle far past every edge",
            {{-1000, -1000, 0, 1, 0xFFFFFFFFu, 0, 0}, {3000, -1000, 0, 1, 0xFFFFFFFFu, 0, 0},
                {-1000, 3000, 0, 1, 0xFFFFFFFFu, 0, 0}},
            {0, 0, 8, 8, 0, 1}, {0, 0, 8, 8}},
        {"quad hanging off the bottom right", Quad(5, 6, 20, 20, 0xFFFFFFFFu), {0, 0, 8, 8, 0, 1}, {5, 6, 8, 8}},
        {"quad wholly outside", Quad(-9, 2, -1, 5, 0xFFFFFFFFu), {0, 0, 8, 8, 0, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr d = MakeDevice();
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
        // Culling is off so that a missing pixel can only come from clipping, not from the order
        // of a case's vertices.
        EXPECT_EQ(d->SetRenderState(kRsCullMode, kCullNone), gpu::kOk);
        ASSERT_EQ(d->SetViewport(c.viewport), kOk);
        ASSERT_EQ(gputest::DrawList(*d, c.vertices), kOk);
        std::set<std::pair<int, int>> expected;
        // Right and bottom are exclusive, and the all-zero Rect adds nothing, so the quad outside
        // the target is expected to leave an empty set.
        for (int y = c.expected.top; y < c.expected.bottom; ++y)
            for (int x = c.expected.left; x < c.expected.right; ++x) expected.insert({x, y});
        // The sets are compared whole, which finds a pixel outside the rectangle as well as one
        // missing inside it; equal counts would not show a shifted area.
        EXPECT_EQ(Written(*d), expected);
    }
}

// A triangle with a coordinate that is NaN or infinite is dropped whole, while the draw call
// itself still succeeds.
TEST_F(RasterTest, VerticesThatAreNotNumbersDrawNothing) {
    DevicePtr d = MakeDevice();
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
    // Quad gives two separate triangles of three vertices each, so elements 0 to 2 and 3 to 5
    // share no vertex. One bad coordinate in each group checks NaN and infinity at once, and the
    // set is empty only if both triangles are dropped.
    auto v = Quad(0, 0, 8, 8, 0xFFFFFFFFu);
    v[0].x = std::numeric_limits<float>::quiet_NaN(); // first triangle only
    v[5].y = std::numeric_limits<float>::infinity();  // second triangle only
    ASSERT_EQ(gputest::DrawList(*d, v), kOk);
    EXPECT_TRUE(Written(*d).empty());
}

// A line takes one pixel for each step along its longer axis and rounds the other coordinate to
// the nearest pixel. The pixel at the end point is left out unless the last-pixel state is on, so
// the result depends on the direction in which the line is drawn.
TEST_F(RasterTest, Lines) {
    using Pixels = std::set<std::pair<int, int>>;
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        bool lastPixel;
        Pixels expected;
    };
    // In the steep case x grows by 1/6 a row: row 2 is at 2.33 and stays in column 2, row 3 is at
    // exactly 2.5 and goes to column 3, and the end (3, 6) is left out. Drawn right to left, the
    // line keeps (6, 1) and loses (1, 1). A line whose end points are the same draws nothing, even
    // with the last pixel on.
    const Case cases[] = {
        {"horizontal with last pixel", 1, 1, 6, 1, true, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {"horizontal without last pixel", 1, 1, 6, 1, false, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {"right to left", 6, 1, 1, 1, false, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {"diagonal", 0, 0, 4, 4, true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"steep", 2, 0, 3, 6, false, {{2, 0}, {2, 1}, {2, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {"between rows rounds down the screen", 1.5f, 2.5f, 5.5f, 2.5f, false, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"clipped at both ends", -5, 3, 20, 3, true, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        {"a point-long line", 2, 2, 2, 2, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr d = MakeDevice();
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsLastPixel, c.lastPixel ? 1 : 0), gpu::kOk);
        const TLVertex v[2] = {{c.x0, c.y0, 0, 1, 0xFFFFFFFFu, 0, 0}, {c.x1, c.y1, 0, 1, 0xFFFFFFFFu, 0, 0}};
        ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::LineList, 1, v, sizeof(TLVertex)), kOk);
        // Exact sets are needed here: leaving out the first pixel where the last should go would
        // give the same count.
        EXPECT_EQ(Written(*d), c.expected);
    }

    // A strip shares its inner vertices; colours step along the line.
    DevicePtr d = MakeDevice();
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
    // With the last pixel off each segment stops short of its end, so the corner (4, 0) comes from
    // the second segment, as its first pixel, and (4, 4) is not drawn at all: two segments of four
    // pixels each.
    EXPECT_EQ(d->SetRenderState(kRsLastPixel, 0), gpu::kOk);
    const TLVertex strip[3] = {
        {0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {4, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {4, 4, 0, 1, 0xFFFFFFFFu, 0, 0}};
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::LineStrip, 2, strip, sizeof(TLVertex)), kOk);
    EXPECT_EQ(Written(*d), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}}));

    // Turned on again so that the ramp reaches x = 4 and its fifth pixel shows the end colour
    // unmixed.
    EXPECT_EQ(d->SetRenderState(kRsLastPixel, 1), gpu::kOk);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
    const TLVertex ramp[2] = {{0, 5, 0, 1, 0xFFFF0000u, 0, 0}, {4, 5, 0, 1, 0xFF0000FFu, 0, 0}};
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::LineList, 1, ramp, sizeof(TLVertex)), kOk);
    const auto px = gputest::RenderTargetPixels(*d);
    // The weight of the second colour is x / 4. At x = 1 red is 255 × 0.75 = 191.25, or 0xBF, and
    // blue 63.75, which rounds to 0x40; at x = 2 both are 127.5 and round up to 0x80.
    const uint32_t expected[5] = {0xFFFF0000u, 0xFFBF0040u, 0xFF800080u, 0xFF4000BFu, 0xFF0000FFu};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(px[size_t(5 * 8 + x)], expected[x]) << x;
}

// Both parts draw a quad over all four pixels, so no clear is needed: each draw replaces
// everything the one before it left.
TEST_F(RasterTest, ColoursInterpolateOrStayFlat) {
    DevicePtr d = MakeDevice(4, 1);
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
    std::vector<TLVertex> v = Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFF0000u);
    // Elements 1, 4 and 5 are the quad's right-hand corners, which gives a ramp from x = -0.5 to
    // 3.5. Pixel x is at (x + 0.5) / 4 of the way: at pixel 0 that is 0.125, so red is 223.1, or
    // 0xDF, and blue 31.9, or 0x20.
    v[1].colour = v[4].colour = v[5].colour = 0xFF0000FFu; // right-hand side blue
    ASSERT_EQ(gputest::DrawList(*d, v), kOk);
    EXPECT_EQ(
        gputest::RenderTargetPixels(*d), (std::vector<uint32_t>{0xFFDF0020u, 0xFF9F0060u, 0xFF60009Fu, 0xFF2000DFu}));

    // Flat shading takes the first vertex of each triangle.
    EXPECT_EQ(d->SetRenderState(kRsShadeMode, kShadeFlat), gpu::kOk);
    // The diagonal crosses the row of pixel centres at x = 1.5, so pixels 0 and 1 lie in the first
    // triangle and take the red of element 0, and pixels 2 and 3 take this green.
    v[3].colour = 0xFF00FF00u; // first vertex of the second triangle
    ASSERT_EQ(gputest::DrawList(*d, v), kOk);
    EXPECT_EQ(
        gputest::RenderTargetPixels(*d), (std::vector<uint32_t>{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u}));
}

// Indices count from the start of the vertex array, and those allowed run from minIndex up to, but
// not including, minIndex + vertexCount. An index outside that range refuses the whole call before
// any pixel is written.
TEST_F(RasterTest, IndexedDrawsAndBadIndices) {
    DevicePtr d = MakeDevice();
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
    // The first two vertices lie off the target and are not referenced: with minIndex 2 and a
    // count of 4 the indices may be 2 to 5. Were the indices taken relative to minIndex, index 2
    // would mean element 4 and the 4 × 2 quad would not come out with its 8 pixels.
    const TLVertex v[6] = {{99, 99, 0, 1, 0, 0, 0}, {99, 99, 0, 1, 0, 0, 0}, {0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
        {4, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {0, 2, 0, 1, 0xFFFFFFFFu, 0, 0}, {4, 2, 0, 1, 0xFFFFFFFFu, 0, 0}};
    const uint16_t indices[6] = {2, 3, 4, 4, 3, 5};
    ASSERT_EQ(d->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 2, 4, 2, indices, v, sizeof(TLVertex)), kOk);
    EXPECT_EQ(Written(*d).size(), 8u);

    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
    // The first triangle is valid on its own, so the empty target checked at the end also shows
    // that nothing is drawn ahead of the bad index. The array has six elements, so element 6 would
    // lie past its end.
    const uint16_t outside[6] = {2, 3, 4, 4, 3, 6}; // 6 is past minIndex + vertexCount
    EXPECT_EQ(
        d->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 2, 4, 2, outside, v, sizeof(TLVertex)), kErrInvalidCall);
    const uint16_t below[3] = {1, 2, 3};
    EXPECT_EQ(
        d->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 2, 4, 1, below, v, sizeof(TLVertex)), kErrInvalidCall);
    EXPECT_EQ(
        d->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 2, 4, 1, nullptr, v, sizeof(TLVertex)), kErrInvalidCall);
    EXPECT_TRUE(Written(*d).empty());
}

// The least stride follows from the vertex format set on the device, not from the type the caller
// passes, so it is checked once for untransformed and once for pre-transformed vertices.
TEST_F(RasterTest, StridesBelowTheVertexSizeAreRefusedAndDrawNothing) {
    DevicePtr d = MakeDevice();
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsCullMode, kCullNone), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsLighting, 0), gpu::kOk);
    EXPECT_EQ(d->SetFVF(kFvfXyz | kFvfDiffuse), gpu::kOk);
    // Sized for three vertices of four floats: a position takes 12 bytes and the diffuse colour 4.
    // A stride of 12 would make each vertex's colour overlap the next one's position.
    const float v[12] = {0, 0, 0.5f, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f, 0};
    EXPECT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, 12), kErrInvalidCall); // 16 bytes a vertex
    EXPECT_EQ(d->SetFVF(gputest::kTLFvf), gpu::kOk);
    const auto q = Quad(0, 0, 8, 8, 0xFFFFFFFFu);
    EXPECT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, q.data(), 8), kErrInvalidCall); // stride too small
    EXPECT_TRUE(Written(*d).empty());
}

// The source alpha is the left-hand side of the comparison: kCmpLess passes 0x7F against 0x80. One
// value on either side of the reference and one equal to it tell all eight functions apart.
TEST_F(RasterTest, AlphaTestComparesWithTheReference) {
    struct Case {
        uint32_t func;
        bool below, equal, above; // alpha 0x7F, 0x80, 0x81 against ALPHAREF 0x80
    };
    const Case cases[] = {
        {kCmpNever, false, false, false},
        {kCmpLess, true, false, false},
        {kCmpEqual, false, true, false},
        {kCmpLessEqual, true, true, false},
        {kCmpGreater, false, false, true},
        {kCmpNotEqual, true, false, true},
        {kCmpGreaterEqual, false, true, true},
        {kCmpAlways, true, true, true},
    };
    for (const Case& c : cases) {
        DevicePtr d = MakeDevice(3, 1);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), gpu::kOk);
        // Alpha then comes straight from the vertex colour, so the values compared are exactly
        // 0x7F, 0x80 and 0x81.
        EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsAlphaTestEnable, 1), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsAlphaRef, 0x80), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsAlphaFunc, c.func), gpu::kOk);
        const uint32_t alphas[3] = {0x7F, 0x80, 0x81};
        // Quad i runs from i - 0.5 to i + 0.5 and so covers the centre of pixel i alone. Each
        // pixel shows the result for one alpha, white if it passed and the black of the clear if
        // not.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(gputest::DrawList(
                          *d, Quad(float(i) - 0.5f, -0.5f, float(i) + 0.5f, 0.5f, (alphas[i] << 24) | 0x00FFFFFFu)),
                kOk);
        const auto px = gputest::RenderTargetPixels(*d);
        const bool expected[3] = {c.below, c.equal, c.above};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(px[size_t(i)], expected[i] ? 0xFFFFFFFFu : 0xFF000000u)
                << "func " << c.func << " alpha " << alphas[i];
    }
}

// Source 0x66FF3300 (alpha .4, red 1, green .2, blue 0) over destination
// 0xCC0099FF (alpha .8, red 0, green .6, blue 1) in an A8R8G8B8 target; each
// product rounds to nearest.
TEST_F(RasterTest, BlendFactorsAndOperations) {
    struct Case {
        const char* name;
        uint32_t src, dst, op;
        uint32_t expected;
    };
    // In the first row alpha is 102 × 0.4 = 40.8, or 41, plus 204 × 0.6 = 122.4, or 122: 163, or
    // 0xA3. Saturated source alpha uses the smaller of 0.4 and 1 - 0.8, so red is 255 × 0.2 =
    // 0x33, while alpha itself keeps a factor of 1. Sums stop at 255 and differences at 0. Min and
    // max ignore the factors: with both zero they still return source and destination values.
    const Case cases[] = {
        {"src alpha, inv src alpha", kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOpAdd, 0xA3667099u},
        {"one, one", kBlendOne, kBlendOne, kBlendOpAdd, 0xFFFFCCFFu},
        {"zero, src colour", kBlendZero, kBlendSrcColor, kBlendOpAdd, 0x52001F00u},
        {"dest colour, zero", kBlendDestColor, kBlendZero, kBlendOpAdd, 0x52001F00u},
        {"inv dest alpha, dest alpha", kBlendInvDestAlpha, kBlendDestAlpha, kBlendOpAdd, 0xB73384CCu},
        {"inv src colour, inv dest colour", kBlendInvSrcColor, kBlendInvDestColor, kBlendOpAdd, 0x66006600u},
        {"src alpha saturated, zero", kBlendSrcAlphaSat, kBlendZero, kBlendOpAdd, 0x66330A00u},
        {"blend factor, inv blend factor", kBlendBlendFactor, kBlendInvBlendFactor, kBlendOpAdd, 0xB73384CCu},
        {"subtract", kBlendOne, kBlendOne, kBlendOpSubtract, 0x00FF0000u},
        {"reverse subtract", kBlendOne, kBlendOne, kBlendOpRevSubtract, 0x660066FFu},
        {"min", kBlendZero, kBlendZero, kBlendOpMin, 0x66003300u},
        {"max", kBlendZero, kBlendZero, kBlendOpMax, 0xCCFF99FFu},
        {"one, zero", kBlendOne, kBlendZero, kBlendOpAdd, 0x66FF3300u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr d = MakeDevice();
        SurfacePtr rt;
        // The alpha results need a target that stores alpha, which the X8R8G8B8 back buffer does
        // not. It must be bound before the clear, or the clear would go to the back buffer.
        ASSERT_EQ(d->CreateRenderTarget(2, 2, Format::A8R8G8B8, rt), kOk);
        ASSERT_EQ(d->SetRenderTarget(0, rt), kOk);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0xCC0099FFu, 1, 0), gpu::kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsAlphaBlendEnable, 1), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsSrcBlend, c.src), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsDestBlend, c.dst), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsBlendOp, c.op), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsBlendFactor, 0x33333333u), gpu::kOk); // .2
        // Covers the centre of pixel (0, 0) only, since edges at 1 are outside. The other three
        // pixels keep the clear colour, and one of them is checked below.
        ASSERT_EQ(gputest::DrawList(*d, Quad(0, 0, 1, 1, 0x66FF3300u)), kOk);
        const auto px = gputest::Pixels(*rt);
        EXPECT_EQ(px[0], c.expected) << std::hex << px[0];
        EXPECT_EQ(px[1], 0xCC0099FFu); // outside the quad
    }
    // Blending off writes the source whatever the factors.
    DevicePtr d = MakeDevice();
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
    // With blending on, a source factor of zero would take the source out of the result. Only
    // pixel 0, which the quad overwrites, is read, so no clear is needed here.
    EXPECT_EQ(d->SetRenderState(kRsSrcBlend, kBlendZero), gpu::kOk);
    ASSERT_EQ(gputest::DrawList(*d, Quad(0, 0, 1, 1, 0x66FF3300u)), kOk);
    EXPECT_EQ(gputest::RenderTargetPixels(*d)[0], 0xFFFF3300u); // X8R8G8B8 keeps alpha 0xFF
}

TEST_F(RasterTest, ColourWriteMaskKeepsDisabledChannels) {
    DevicePtr d = MakeDevice();
    SurfacePtr rt;
    ASSERT_EQ(d->CreateRenderTarget(1, 1, Format::A8R8G8B8, rt), kOk);
    EXPECT_EQ(d->SetRenderTarget(0, rt), gpu::kOk);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0x11223344u, 1, 0), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
    // The clear comes before the mask is set, so the start value is in all four channels. Green
    // 0x33 and alpha 0x11 then stay from the clear, and red 0xBB and blue 0xDD come from the quad.
    EXPECT_EQ(d->SetRenderState(kRsColorWriteEnable, 0x1 | 0x4), gpu::kOk); // red and blue
    ASSERT_EQ(gputest::DrawList(*d, Quad(0, 0, 1, 1, 0xAABBCCDDu)), kOk);
    EXPECT_EQ(gputest::Pixels(*rt)[0], 0x11BB33DDu);
}

// Texel 0x99FF6633 (alpha .6, red 1, green .4, blue .2) with diffuse
// 0x6699FF00 (alpha .4, red .6, green 1, blue 0) through stage 0.
TEST_F(RasterTest, StageZeroCombinesTextureAndDiffuse) {
    struct Case {
        const char* name;
        uint32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
        uint32_t expected;
    };
    // At stage 0 kTaCurrent stands for the diffuse colour, so "initial states" and "modulate both"
    // give the same colour and differ only in alpha: 0x99 from the texture, or 0.6 × 0.4 = 0.24,
    // which is 0x3D. Doubling makes red 2 × 153 = 306, held at 0xFF, and green 2 × 102 = 0xCC. The
    // complement takes each channel from 255, so green 0x66 becomes 0x99.
    const Case cases[] = {
        {"initial states", kTopModulate, kTaTexture, kTaCurrent, kTopSelectArg1, kTaTexture, kTaCurrent, 0x99996600u},
        {"modulate both", kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse, 0x3D996600u},
        {"texture only", kTopSelectArg1, kTaTexture, kTaCurrent, kTopSelectArg1, kTaTexture, kTaCurrent, 0x99FF6633u},
        {"diffuse only", kTopSelectArg2, kTaTexture, kTaCurrent, kTopSelectArg2, kTaTexture, kTaCurrent, 0x6699FF00u},
        {"disabled", kTopDisable, kTaTexture, kTaCurrent, kTopDisable, kTaTexture, kTaCurrent, 0x6699FF00u},
        {"add", kTopAdd, kTaTexture, kTaCurrent, kTopSelectArg1, kTaTexture, kTaCurrent, 0x99FFFF33u},
        {"modulate 2x", kTopModulate2x, kTaTexture, kTaCurrent, kTopSelectArg1, kTaTexture, kTaCurrent, 0x99FFCC00u},
        {"complement", kTopSelectArg1, kTaTexture | kTaComplement, kTaCurrent, kTopSelectArg1, kTaTexture, kTaCurrent,
            0x990099CCu},
        {"alpha replicate", kTopSelectArg1, kTaTexture | kTaAlphaReplicate, kTaCurrent, kTopSelectArg1, kTaTexture,
            kTaCurrent, 0x99999999u},
        {"texture factor", kTopSelectArg1, kTaTFactor, kTaCurrent, kTopSelectArg1, kTaTFactor, kTaCurrent, 0x12345678u},
        {"texture colour, diffuse alpha", kTopSelectArg1, kTaTexture, kTaCurrent, kTopSelectArg2, kTaTexture,
            kTaDiffuse, 0x66FF6633u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr d = MakeDevice();
        SurfacePtr rt;
        ASSERT_EQ(d->CreateRenderTarget(1, 1, Format::A8R8G8B8, rt), kOk);
        EXPECT_EQ(d->SetRenderTarget(0, rt), gpu::kOk);
        // With a single texel each coordinate reads the same colour, so filters and address modes
        // have no part in the result.
        EXPECT_EQ(d->SetTexture(0, gputest::MakeTexture(*d, 1, 1, {0x99FF6633u})), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(kRsTextureFactor, 0x12345678u), gpu::kOk);
        const uint32_t states[6][2] = {{kTssColorOp, c.colourOp}, {kTssColorArg1, c.colourArg1},
            {kTssColorArg2, c.colourArg2}, {kTssAlphaOp, c.alphaOp}, {kTssAlphaArg1, c.alphaArg1},
            {kTssAlphaArg2, c.alphaArg2}};
        // All six states are set in each case, including those equal to the initial ones, so a row
        // of the table fully describes its stage.
        for (const auto& s : states) EXPECT_EQ(d->SetTextureStageState(0, s[0], s[1]), gpu::kOk);
        ASSERT_EQ(gputest::DrawList(*d, Quad(0, 0, 1, 1, 0x6699FF00u)), kOk);
        EXPECT_EQ(gputest::Pixels(*rt)[0], c.expected) << std::hex << gputest::Pixels(*rt)[0];
    }
}

// With the initial stage states (texture × diffuse, texture alpha) and no
// texture, the vertex colour comes through, opaque.
TEST_F(RasterTest, AStageWithoutTextureReadsOpaqueWhite) {
    struct Case {
        uint32_t colourOp, alphaOp;
        uint32_t expected;
    };
    // White is the neutral value of a product: modulating leaves 0x123456 as it is, and selecting
    // the texture shows the white itself. Alpha is 0xFF when taken from the missing texture and
    // 0x80 when multiplied by the diffuse alpha.
    const Case cases[] = {
        {kTopModulate, kTopSelectArg1, 0xFF123456u},
        {kTopSelectArg1, kTopSelectArg1, 0xFFFFFFFFu},
        {kTopModulate, kTopModulate, 0x80123456u},
    };
    for (const Case& c : cases) {
        DevicePtr d = MakeDevice();
        SurfacePtr rt;
        ASSERT_EQ(d->CreateRenderTarget(1, 1, Format::A8R8G8B8, rt), kOk);
        EXPECT_EQ(d->SetRenderTarget(0, rt), gpu::kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, c.colourOp), gpu::kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssAlphaOp, c.alphaOp), gpu::kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse), gpu::kOk);
        ASSERT_EQ(gputest::DrawList(*d, Quad(0, 0, 1, 1, 0x80123456u)), kOk);
        EXPECT_EQ(gputest::Pixels(*rt)[0], c.expected) << "colour op " << c.colourOp << " alpha op " << c.alphaOp;
    }
}

// A quad offset by half a pixel maps texels one to one onto pixels, with
// either filter; a 16-bit texture samples through its decoded copy.
TEST_F(RasterTest, HalfPixelOffsetMapsTexelsOneToOne) {
    std::vector<uint32_t> texels(16);
    // Even the largest, 15 × 0x00110D07, stays within each channel (255, 195 and 105), so no carry
    // mixes channels and all 16 texels differ. A shifted or swapped texel therefore shows.
    for (uint32_t i = 0; i < 16; ++i) texels[i] = 0xFF000000u | (i * 0x00110D07u);
    for (uint32_t filter : {kTexfPoint, kTexfLinear}) {
        DevicePtr d = MakeDevice(4, 4);
        EXPECT_EQ(d->SetTexture(0, gputest::MakeTexture(*d, 4, 4, texels)), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampMagFilter, filter), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampMinFilter, filter), gpu::kOk);
        // Pixel x gets u = (x + 0.5) / 4, the centre of texel x, where the linear filter gives
        // that texel all the weight. Drawn from 0 to 4 in place of -0.5 to 3.5, u would be x / 4,
        // on the border between two texels, and the filters would differ.
        ASSERT_EQ(gputest::DrawList(*d, Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFFu)), kOk);
        EXPECT_EQ(gputest::RenderTargetPixels(*d), texels) << "filter " << filter;
    }
    DevicePtr d = MakeDevice(2, 1);
    TexturePtr t;
    ASSERT_EQ(d->CreateTexture(2, 1, 1, 0, Format::A4R4G4B4, Pool::Managed, t), kOk);
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, lr, nullptr), kOk);
    // Each 4-bit channel is multiplied by 17: 0xF3C9 holds 3, C and 9, which become 0x33, 0xCC and
    // 0x99.
    const uint16_t raw[2] = {0xF3C9, 0xF0F0};
    std::memcpy(lr.bits, raw, sizeof raw);
    EXPECT_EQ(t->UnlockRect(0), gpu::kOk);
    EXPECT_EQ(d->SetTexture(0, t), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopSelectArg1), gpu::kOk);
    ASSERT_EQ(gputest::DrawList(*d, Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFFu)), kOk);
    EXPECT_EQ(gputest::RenderTargetPixels(*d), (std::vector<uint32_t>{0xFF33CC99u, 0xFF00FF00u}));
}

// Both are opaque, so a sampled texel can be compared directly with a back buffer pixel, whose
// alpha reads 0xFF.
constexpr uint32_t kB = 0xFF000000u, kW = 0xFFFFFFFFu;

// A black-and-white 2 × 1 texture drawn over 4 pixels with u from -1 to 1:
// texel positions -1.5, -0.5, 0.5, 1.5.
TEST_F(RasterTest, AddressModesWithPointSampling) {
    struct Case {
        uint32_t mode;
        std::vector<uint32_t> expected;
    };
    const uint32_t border = 0xFF0000FFu;
    // The four positions fall in texels -2, -1, 0 and 1. Wrapping takes them modulo 2, giving 0,
    // 1, 0, 1. Mirroring reflects at the edge, so -1 reads texel 0 and -2 texel 1. Clamping reads
    // texel 0 for both, and border mode reads the border colour.
    const Case cases[] = {
        {kTaddressWrap, {kB, kW, kB, kW}},
        {kTaddressClamp, {kB, kB, kB, kW}},
        {kTaddressMirror, {kW, kB, kB, kW}},
        {kTaddressBorder, {border, border, kB, kW}},
    };
    for (const Case& c : cases) {
        DevicePtr d = MakeDevice(4, 1);
        EXPECT_EQ(d->SetTexture(0, gputest::MakeTexture(*d, 2, 1, {kB, kW})), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampAddressU, c.mode), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampBorderColor, border), gpu::kOk);
        ASSERT_EQ(gputest::DrawList(*d, Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFFu, -1, 0, 1, 1)), kOk);
        EXPECT_EQ(gputest::RenderTargetPixels(*d), c.expected) << "address mode " << c.mode;
    }
}

// The same texture magnified twice (u from 0 to 1 over 4 pixels): texel
// positions 0.25, 0.75, 1.25, 1.75.
TEST_F(RasterTest, LinearFilteringBlendsNeighbouringTexels) {
    struct Case {
        uint32_t filter, mode;
        std::vector<uint32_t> expected;
    };
    // Texel centres are at 0.5 and 1.5. Position 0.25 therefore mixes a quarter of texel -1 with
    // three quarters of texel 0, and the address mode decides what texel -1 is: black when clamped
    // or mirrored, white when wrapped (0x40 of each channel), the blue border otherwise (0x40 of
    // blue). Position 0.75 is a quarter white, 63.75, or 0x40, in every linear case.
    const Case cases[] = {
        {kTexfPoint, kTaddressClamp, {kB, kB, kW, kW}},
        {kTexfLinear, kTaddressClamp, {kB, 0xFF404040u, 0xFFBFBFBFu, kW}},
        {kTexfLinear, kTaddressWrap, {0xFF404040u, 0xFF404040u, 0xFFBFBFBFu, 0xFFBFBFBFu}},
        {kTexfLinear, kTaddressMirror, {kB, 0xFF404040u, 0xFFBFBFBFu, kW}},
        {kTexfLinear, kTaddressBorder, {0xFF000040u, 0xFF404040u, 0xFFBFBFBFu, 0xFFBFBFFFu}},
    };
    for (const Case& c : cases) {
        DevicePtr d = MakeDevice(4, 1);
        EXPECT_EQ(d->SetTexture(0, gputest::MakeTexture(*d, 2, 1, {kB, kW})), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampMagFilter, c.filter), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampAddressU, c.mode), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampAddressV, kTaddressClamp), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampBorderColor, 0xFF0000FFu), gpu::kOk);
        ASSERT_EQ(gputest::DrawList(*d, Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFFu)), kOk);
        EXPECT_EQ(gputest::RenderTargetPixels(*d), c.expected) << "filter " << c.filter << " mode " << c.mode;
    }
}

// Magnification uses MAGFILTER, minification MINFILTER: a 4 × 1 texture of
// alternating texels shrunk onto 2 pixels lands between texels.
TEST_F(RasterTest, MinificationUsesTheMinFilter) {
    struct Case {
        uint32_t mag, min;
        uint32_t expected;
    };
    // Pixel 0 samples position 1.0, halfway between a black and a white texel: linear gives 0x80,
    // while point takes texel 1, white. The other filter is always set to the opposite kind, so
    // using the wrong one gives the other row's colour.
    const Case cases[] = {{kTexfPoint, kTexfLinear, 0xFF808080u}, {kTexfLinear, kTexfPoint, kW}};
    for (const Case& c : cases) {
        DevicePtr d = MakeDevice(2, 1);
        EXPECT_EQ(d->SetTexture(0, gputest::MakeTexture(*d, 4, 1, {kB, kW, kB, kW})), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampMagFilter, c.mag), gpu::kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampMinFilter, c.min), gpu::kOk);
        ASSERT_EQ(gputest::DrawList(*d, Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFFu)), kOk);
        EXPECT_EQ(gputest::RenderTargetPixels(*d), (std::vector<uint32_t>{c.expected, c.expected}));
    }
}

// A texture with alpha 0x80 blended over blue: exact pixels by hand.
TEST_F(RasterTest, TexturedAlphaBlendedQuad) {
    DevicePtr d = MakeDevice(3, 2);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0xFF0000FFu, 1, 0), gpu::kOk);
    EXPECT_EQ(d->SetTexture(0, gputest::MakeTexture(*d, 2, 1, {0x80FF0000u, 0x0000FF00u})), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsAlphaBlendEnable, 1), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsSrcBlend, kBlendSrcAlpha), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssAlphaOp, kTopModulate), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse), gpu::kOk);
    // Covers pixels 0 and 1 of the top row, one texel each. The other four expected values are the
    // clear colour, so drawing past the quad would show as well.
    ASSERT_EQ(gputest::DrawList(*d, Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFFu)), kOk);
    // red at alpha 128: 128 of red, 127 of blue; a transparent texel leaves blue.
    EXPECT_EQ(gputest::RenderTargetPixels(*d),
        (std::vector<uint32_t>{0xFF80007Fu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}));
}

// Textures stored in 16 bits or in 4 × 4 blocks are sampled as their texels
// widened to 32 bits. Each is drawn beside an A8R8G8B8 texture holding its texels widened the
// way the device always widened them (4-bit channels × 17, 5- and 6-bit
// channels with their top bits repeated, 1-bit alpha as 0 or 255; blocks
// through the block decoder), with point and linear filters, every address
// mode, a rotated and a shrunk quad: the two targets must match exactly.
uint32_t WidenedReference(Format format, uint16_t v) {
    // Takes count bits starting at bit shift, lowest bit 0: for 0xF3C9, bits(8, 4) is 3.
    auto bits = [v](int shift, int count) { return uint32_t(v >> shift) & ((1u << count) - 1); };
    // Repeating the top bits below the value makes the largest one reach 255 and keeps 0 at 0. For
    // 5 bits the shifts are 3 and 2, so 22 becomes 176 | 5 = 181; for 6 bits they are 2 and 4. A
    // shift alone would end at 248 or 252.
    auto widen = [](uint32_t x, int count) { return (x << (8 - count)) | (x >> (2 * count - 8)); };
    auto argb = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; };
    switch (format) {
    case Format::A4R4G4B4: return argb(bits(12, 4) * 17, bits(8, 4) * 17, bits(4, 4) * 17, bits(0, 4) * 17);
    case Format::A1R5G5B5:
        return argb(bits(15, 1) * 255, widen(bits(10, 5), 5), widen(bits(5, 5), 5), widen(bits(0, 5), 5));
    // The top bit is not used by this format, so it is ignored and the texel is opaque whatever
    // the stored bit is.
    case Format::X1R5G5B5: return argb(255, widen(bits(10, 5), 5), widen(bits(5, 5), 5), widen(bits(0, 5), 5));
    case Format::R5G6B5: return argb(255, widen(bits(11, 5), 5), widen(bits(5, 6), 6), widen(bits(0, 5), 5));
    // Not reached for block formats: the test asks for a reference only when the format is not
    // block-compressed.
    default: return 0;
    }
}

// Compares the device with itself: the same draws are made from the stored texture and from its
// 32-bit copy, so the test needs no hand-made pixels and holds for any texel content.
TEST_F(RasterTest, StoredFormatsSampleLikeTheirWidenedTexels) {
    constexpr int32_t kW16 = 12, kH16 = 6; // not powers of two, not whole blocks
    const Format formats[] = {
        Format::A4R4G4B4, Format::A1R5G5B5, Format::X1R5G5B5, Format::R5G6B5, Format::DXT5, Format::DXT3};
    const uint32_t filters[] = {kTexfPoint, kTexfLinear};
    const uint32_t modes[] = {kTaddressWrap, kTaddressMirror, kTaddressClamp, kTaddressBorder};
    for (const Format format : formats) {
        // Raw storage from a fixed sequence: every bit pattern kind occurs.
        uint32_t seed = 12345u + uint32_t(format);
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return uint8_t(seed >> 16);
        };
        DevicePtr d = MakeDevice(40, 40);
        for (const int32_t size : {8, kW16}) {
            const int32_t w = size, h = size == 8 ? 8 : kH16;
            TexturePtr stored;
            ASSERT_EQ(d->CreateTexture(uint32_t(w), uint32_t(h), 1, 0, format, Pool::Managed, stored), kOk);
            LockedRect lr;
            ASSERT_EQ(stored->LockRect(0, lr, nullptr), kOk);
            // Storage is counted in rows of the format, not in texel rows: a block-compressed
            // level has one row of blocks for every four lines of texels, rounded up, so a height
            // of 6 takes 2 rows.
            const size_t bytes = size_t(lr.pitch) * size_t(PitchRows(format, h));
            for (size_t i = 0; i < bytes; ++i) static_cast<uint8_t*>(lr.bits)[i] = next();
            std::vector<uint32_t> widened(size_t(w * h));
            // This has to run before the unlock, since it reads through the locked pointer. Each
            // texel is copied out with memcpy because the storage is addressed as bytes.
            if (!IsBlockCompressed(format))
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        uint16_t v;
                        std::memcpy(
                            &v, static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch) + size_t(x) * 2, 2);
                        widened[size_t(y * w + x)] = WidenedReference(format, v);
                    }
            ASSERT_EQ(stored->UnlockRect(0), kOk);
            // Block formats get their expected texels from the surface's own decoder, so for them
            // the test shows that sampling agrees with DecodePixels.
            if (IsBlockCompressed(format)) widened = stored->GetSurfaceLevel(0)->DecodePixels();
            const TexturePtr reference = gputest::MakeTexture(*d, w, h, widened);

            for (const uint32_t filter : filters)
                for (const uint32_t mode : modes) {
                    SCOPED_TRACE(::testing::Message() << "format " << uint32_t(format) << " size " << w << "x" << h
                                                      << " filter " << filter << " mode " << mode);
                    // Clears and sets every sampler and blend state on each call, so nothing is
                    // left from the draw before and the texture is the only difference between the
                    // two runs. Blending by source alpha makes a wrong texel alpha visible, which
                    // the back buffer itself would not store.
                    auto draw = [&](const TexturePtr& t) {
                        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0xFF203040u, 1, 0), kOk);
                        EXPECT_EQ(d->SetTexture(0, t), kOk);
                        EXPECT_EQ(d->SetSamplerState(0, kSampMagFilter, filter), kOk);
                        EXPECT_EQ(d->SetSamplerState(0, kSampMinFilter, filter), kOk);
                        EXPECT_EQ(d->SetSamplerState(0, kSampAddressU, mode), kOk);
                        EXPECT_EQ(d->SetSamplerState(0, kSampAddressV, mode), kOk);
                        EXPECT_EQ(d->SetSamplerState(0, kSampBorderColor, 0xFF0000FFu), kOk);
                        EXPECT_EQ(d->SetRenderState(kRsCullMode, kCullNone), kOk);
                        EXPECT_EQ(d->SetRenderState(kRsAlphaBlendEnable, 1), kOk);
                        EXPECT_EQ(d->SetRenderState(kRsSrcBlend, kBlendSrcAlpha), kOk);
                        EXPECT_EQ(d->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha), kOk);
                        // Upright and magnified past the edges, rotated, shrunk.
                        EXPECT_EQ(gputest::DrawList(
                                      *d, Quad(0.3f, 0.6f, 25.7f, 19.2f, 0xFFFFFFFFu, -0.7f, -0.4f, 1.6f, 1.3f)),
                            kOk);
                        const TLVertex rotated[4] = {{30, 14, 0, 1, 0xFFFFFFFFu, 0, 0},
                            {39.5f, 24, 0, 1, 0xFFFFFFFFu, 2.2f, 0.1f}, {20.2f, 24.4f, 0, 1, 0xFFFFFFFFu, -0.3f, 1.9f},
                            {30.1f, 39.9f, 0, 1, 0xFFFFFFFFu, 2.1f, 2.3f}};
                        EXPECT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, rotated, sizeof(TLVertex)), kOk);
                        // About 6 pixels across take 3.3 repeats of the texture, 26 texels at size
                        // 8, so this quad goes through the minification filter.
                        EXPECT_EQ(
                            gputest::DrawList(*d, Quad(1.1f, 27.2f, 6.9f, 30.1f, 0xFFFFFFFFu, 0, 0, 3.3f, 2.7f)), kOk);
                        return gputest::RenderTargetPixels(*d);
                    };
                    const std::vector<uint32_t> fromStored = draw(stored);
                    const std::vector<uint32_t> fromReference = draw(reference);
                    // Guards against an empty success: two targets showing only the background
                    // would be equal too.
                    EXPECT_GT(std::set<uint32_t>(fromStored.begin(), fromStored.end()).size(), 20u);
                    EXPECT_EQ(fromStored, fromReference);
                }
        }
    }
}

// A scene with a rotated, textured, filtered, alpha-blended and shaded quad,
// a fan and lines, compared with a golden image.
TEST_F(RasterTest, GoldenScene) {
    DevicePtr d = MakeDevice(32, 32);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0xFF203040u, 1, 0), gpu::kOk);
    std::vector<uint32_t> checker(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker[size_t(y * 8 + x)] = ((x + y) & 1) ? 0xFFF0C020u : uint32_t(0x40 + 0x18 * x) << 24 | 0x2080F0u;
    EXPECT_EQ(d->SetTexture(0, gputest::MakeTexture(*d, 8, 8, checker)), gpu::kOk);
    EXPECT_EQ(d->SetSamplerState(0, kSampMagFilter, kTexfLinear), gpu::kOk);
    EXPECT_EQ(d->SetSamplerState(0, kSampMinFilter, kTexfLinear), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsCullMode, kCullNone), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsAlphaBlendEnable, 1), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsSrcBlend, kBlendSrcAlpha), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssAlphaOp, kTopModulate), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse), gpu::kOk);
    const TLVertex rotated[4] = {{16, 1.3f, 0, 1, 0xFFFFFFFFu, 0, 0}, {30.7f, 16, 0, 1, 0xC0FF8080u, 1.5f, 0},
        {1.2f, 16.4f, 0, 1, 0xFF80FF80u, 0, 1.5f}, {16.1f, 30.9f, 0, 1, 0x808080FFu, 1.5f, 1.5f}};
    // Coordinates reach 1.5, so the texture repeats inside the quad, and the corners differ in
    // colour and in alpha, which modulates the texel's.
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, rotated, sizeof(TLVertex)), kOk);
    EXPECT_EQ(d->SetTexture(0, nullptr), gpu::kOk);
    // From here on the vertex colours are used alone. Blending stays on, so the half-transparent
    // fan and the fading second line mix with what is already there, and the order of the draws is
    // part of the image.
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(0, kTssAlphaOp, kTopDisable), gpu::kOk);
    const TLVertex fan[5] = {{6, 26, 0, 1, 0x80FFFFFFu, 0, 0}, {2, 22, 0, 1, 0x80FF0000u, 0, 0},
        {10, 22.5f, 0, 1, 0x8000FF00u, 0, 0}, {10.5f, 30, 0, 1, 0x800000FFu, 0, 0},
        {1.5f, 30.5f, 0, 1, 0x80FFFF00u, 0, 0}};
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleFan, 3, fan, sizeof(TLVertex)), kOk);
    const TLVertex lines[4] = {{0, 0, 0, 1, 0xFFFF0000u, 0, 0}, {31, 9, 0, 1, 0xFF00FFFFu, 0, 0},
        {25, 31, 0, 1, 0xFFFFFF00u, 0, 0}, {28.5f, 3.5f, 0, 1, 0x40FFFFFFu, 0, 0}};
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::LineList, 2, lines, sizeof(TLVertex)), kOk);
    // Compares all 32 × 32 pixels, so any change in rounding, filtering or blending in these draws
    // shows here, even where no smaller test looks.
    gputest::ExpectGolden("gpu_scene", gputest::RenderTargetPixels(*d), 32, 32);
}

} // namespace
