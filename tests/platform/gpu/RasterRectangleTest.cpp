// Upright rectangles filled row by row against the two triangles they are
// made of: where the rasterizer takes a pair of triangles as a rectangle,
// the pixels are those the triangles drawn one by one on the plain loops
// give, over a table of states, sub-pixel positions, texel scales and ways
// of splitting the rectangle; pairs that are not such a rectangle, or whose
// attributes do not step evenly, are left to the triangles.
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using namespace gpu;
using namespace gpu::detail;
using namespace rastertest;

constexpr int kTargetW = 48, kTargetH = 32;
const Rect kFullClip{0, 0, kTargetW, kTargetH};
const Rect kOddClip{5, 3, 31, 22};

// A rectangle from pixel corners to texel corners, with a colour at each
// corner (top left, top right, bottom left, bottom right).
struct Quad {
    const char* name;
    double x0, y0, x1, y1, u0, v0, u1, v1;
    bool steady; // every attribute steps by a whole unit per pixel
};

// How a draw splits a rectangle into two triangles, as corner numbers
// (0 top left, 1 top right, 2 bottom left, 3 bottom right) in the order the
// device hands them on: a strip of four (the second triangle turned round),
// lists along either diagonal, and the same counter-clockwise.
struct Split {
    const char* name;
    int corners[2][3];
};
constexpr Split kSplits[] = {
    {"strip", {{0, 1, 2}, {2, 1, 3}}},
    {"list along the falling diagonal", {{0, 1, 3}, {0, 3, 2}}},
    {"list along the rising diagonal", {{2, 0, 1}, {2, 1, 3}}},
    {"counter-clockwise list", {{0, 2, 1}, {1, 2, 3}}},
};

struct Pair {
    std::array<std::array<RVertex, 3>, 2> v;
    std::array<uint32_t, 2> flat;
};

RVertex Corner(const Quad& q, int corner, uint32_t colour) {
    const bool right = corner & 1, bottom = corner & 2;
    RVertex r;
    r.x = std::llround((right ? q.x1 : q.x0) * double(kSub));
    r.y = std::llround((bottom ? q.y1 : q.y0) * double(kSub));
    r.u = std::llround((right ? q.u1 : q.u0) * double(int64_t{1} << kUvBits));
    r.v = std::llround((bottom ? q.v1 : q.v0) * double(int64_t{1} << kUvBits));
    r.colour = colour;
    return r;
}

Pair MakePair(const Quad& q, const Split& split, const std::array<uint32_t, 4>& colours) {
    Pair pair;
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k)
            pair.v[size_t(t)][size_t(k)] = Corner(q, split.corners[t][k], colours[size_t(split.corners[t][k])]);
        pair.flat[size_t(t)] = colours[size_t(split.corners[t][0])];
    }
    return pair;
}

TriangleRef Ref(const Pair& pair, int t) {
    const auto& v = pair.v[size_t(t)];
    return TriangleRef{{&v[0], &v[1], &v[2]}, pair.flat[size_t(t)]};
}

std::vector<uint32_t> Background() {
    std::vector<uint32_t> px(size_t(kTargetW) * kTargetH);
    uint32_t seed = 31;
    for (uint32_t& v : px) v = NextRandom(seed); // something to blend with
    return px;
}

RasterTarget TargetOf(std::vector<uint32_t>& px, const Rect& clip) {
    RasterTarget t;
    t.pixels = px.data();
    t.pitch = kTargetW;
    t.clip = clip;
    return t;
}

// The two triangles drawn one after the other on the plain loops.
std::vector<uint32_t> DrawTriangles(const Pipeline& p, const Pair& pair, const Rect& clip, uint32_t cull) {
    std::vector<uint32_t> px = Background();
    for (int t = 0; t < 2; ++t) {
        const auto& v = pair.v[size_t(t)];
        DrawTriangle(TargetOf(px, clip), p, v[0], v[1], v[2], pair.flat[size_t(t)], cull);
    }
    return px;
}

std::vector<uint32_t> DrawAsRectangle(const Pipeline& p, const RectQuad& quad, const Rect& clip) {
    std::vector<uint32_t> px = Background();
    DrawRectangle(TargetOf(px, clip), p, quad);
    return px;
}

// Whether the pair is taken as a rectangle; when it is, its pixels at the
// plain and the best vector level equal the plain triangles'.
void ExpectTriangleMatch(
    const States& st, const Surface* tex, const Pair& pair, const Rect& clip, uint32_t cull, bool expectTaken) {
    const Pipeline plain = st.Build(tex, SimdLevel::Plain);
    const std::vector<uint32_t> reference = DrawTriangles(plain, pair, clip, cull);
    for (SimdLevel level : {SimdLevel::Plain, BestSimdLevel()}) {
        const Pipeline p = st.Build(tex, level);
        RectQuad quad;
        const bool taken = MatchRectangle(p, Ref(pair, 0), Ref(pair, 1), cull, quad);
        ASSERT_EQ(taken, expectTaken) << "level " << int(level);
        if (!taken) continue;
        const std::vector<uint32_t> got = DrawAsRectangle(p, quad, clip);
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != reference[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << "level " << int(level) << ", first at (" << first % kTargetW << ", "
                              << first / kTargetW << "): " << std::hex << got[first] << " instead of "
                              << reference[first];
    }
}

// Sub-pixel positions and texel scales: whole texels per pixel (one, four,
// half a texel) at pixel corners, centres and odd fractions, across the
// texture's edges and mirrored; and scales whose steps are not whole units.
const Quad kQuads[] = {
    {"a texel per pixel on texel corners", 4, 2, 36, 18, 0, 0, 32, 16, true},
    {"a texel per pixel on texel centres", 3.5, 2.5, 35.5, 18.5, 0, 0, 32, 16, true},
    {"a texel per pixel at odd fractions", 0.3, 0.7, 33.3, 17.7, 0, 0, 33, 17, true},
    {"four texels per pixel", 2.25, 1.75, 18.25, 9.75, 0, 0, 64, 32, true},
    {"half a texel per pixel", 1, 1, 41, 29, 3.5, 1.5, 23.5, 15.5, true},
    {"across the texture's edges", -6.5, -3.25, 44.5, 26.75, -7, -3, 44, 27, true},
    {"mirrored", 40.5, 30.5, 8.5, 6.5, 0, 0, 32, 24, true},
    {"half a pixel wide, over one pixel centre", 3.75, 3.5, 4.25, 20.5, 0, 0, 0.5, 17, true},
    {"narrower than a pixel, between pixel centres", 3.25, 3.5, 3.75, 20.5, 0, 0, 0.5, 17, true},
    {"three texels over seven pixels", 2, 2, 9, 9, 0, 0, 3, 3, false},
    {"partial texels at partial pixels", 2.4, 1.1, 38.9, 22.6, 0.2, 0.1, 9.7, 6.3, false},
};

TEST(RasterRectangleTest, TexturedRectanglesGiveTheTrianglesPixelsForEveryFormatFilterAndAddressMode) {
    const Format formats[] = {Format::A8R8G8B8, Format::R5G6B5, Format::A4R4G4B4, Format::DXT5};
    const uint32_t filters[] = {kTexfPoint, kTexfLinear};
    const uint32_t modes[] = {kTaddressWrap, kTaddressClamp, kTaddressBorder, kTaddressMirror};
    const std::array<uint32_t, 4> white = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t seed = 3;
    for (Format format : formats) {
        const auto tex = RandomTexture(format, 32, 16, NextRandom(seed));
        for (uint32_t filter : filters)
            for (uint32_t mode : modes) {
                States st;
                st.ss[kSampMagFilter] = st.ss[kSampMinFilter] = filter;
                st.ss[kSampAddressU] = st.ss[kSampAddressV] = mode;
                int n = 0;
                for (const Quad& q : kQuads)
                    for (const Split& split : kSplits) {
                        SCOPED_TRACE(::testing::Message()
                            << "format " << uint32_t(format) << " filter " << filter << " address " << mode << ": "
                            << q.name << ", " << split.name);
                        ExpectTriangleMatch(st, tex.get(), MakePair(q, split, white), (n++ % 3) ? kFullClip : kOddClip,
                            kCullNone, q.steady);
                    }
            }
    }
}

TEST(RasterRectangleTest, ShadedAndBlendedRectanglesGiveTheTrianglesPixels) {
    // Corner colours changing evenly across the rectangle (one plane for
    // both triangles) step by whole units over 32 × 16 pixels.
    struct Colours {
        const char* name;
        std::array<uint32_t, 4> corners;
        bool steady;
    };
    const Colours colourSets[] = {
        {"flat white", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, true},
        {"flat", {0xA0C08040u, 0xA0C08040u, 0xA0C08040u, 0xA0C08040u}, true},
        {"even ramps", {0xFF2040E0u, 0x7F60C0A0u, 0xDF4050D0u, 0x5F80D090u}, true},
        {"uneven corners", {0xFF2040FFu, 0x80FF8010u, 0x10FFFFFFu, 0xC0608040u}, false},
    };
    const Quad q = kQuads[0];
    uint32_t seed = 17;
    const auto tex = RandomTexture(Format::A8R8G8B8, 32, 16, NextRandom(seed));
    for (const BlendCase& b : kBlendCases)
        for (bool alphaTest : {false, true})
            for (bool textured : {true, false})
                for (const Colours& colours : colourSets)
                    for (const Split& split : kSplits) {
                        States st = BlendStates(b, alphaTest);
                        SCOPED_TRACE(::testing::Message()
                            << "blend " << b.name << (alphaTest ? ", alpha test" : "") << (textured ? ", textured" : "")
                            << ", colours " << colours.name << ", " << split.name);
                        ExpectTriangleMatch(st, textured ? tex.get() : nullptr, MakePair(q, split, colours.corners),
                            kOddClip, kCullNone, colours.steady);
                    }
}

// A draw keeps one rectangle for all its pairs: a pair matched into the
// rectangle another pair filled before gives its own pixels, whatever the
// other was (shaded or flat, elsewhere on the target, another texel scale).
TEST(RasterRectangleTest, ARectangleFilledBeforeLeavesNothingInTheNextPair) {
    const std::array<uint32_t, 4> ramps = {0xFF2040E0u, 0x7F60C0A0u, 0xDF4050D0u, 0x5F80D090u};
    const std::array<uint32_t, 4> flat = {0xA0C08040u, 0xA0C08040u, 0xA0C08040u, 0xA0C08040u};
    const Pair shaded = MakePair(kQuads[0], kSplits[0], ramps), plain = MakePair(kQuads[3], kSplits[1], flat);
    uint32_t seed = 23;
    const auto tex = RandomTexture(Format::A8R8G8B8, 32, 16, NextRandom(seed));
    States st = BlendStates(kBlendCases[0], false);
    for (const Surface* texture : {static_cast<const Surface*>(tex.get()), static_cast<const Surface*>(nullptr)})
        for (const auto& [before, after] : {std::pair{&shaded, &plain}, std::pair{&plain, &shaded}}) {
            SCOPED_TRACE(::testing::Message() << (texture ? "textured" : "untextured") << ", "
                                              << (before == &shaded ? "shaded then flat" : "flat then shaded"));
            const Pipeline p = st.Build(texture, BestSimdLevel());
            RectQuad quad;
            ASSERT_TRUE(MatchRectangle(p, Ref(*before, 0), Ref(*before, 1), kCullNone, quad));
            ASSERT_TRUE(MatchRectangle(p, Ref(*after, 0), Ref(*after, 1), kCullNone, quad));
            EXPECT_EQ(DrawAsRectangle(p, quad, kFullClip), DrawTriangles(p, *after, kFullClip, kCullNone));
        }
}

// With flat shading each triangle takes its first corner's colour: the
// pair is one rectangle only when both take the same.
TEST(RasterRectangleTest, FlatShadingTakesTheRectangleOnlyWhenBothTrianglesShareTheColour) {
    States st;
    st.rs[kRsShadeMode] = kShadeFlat;
    const std::array<uint32_t, 4> sameFirst = {0xFF336699u, 0xFF000000u, 0xFF336699u, 0xFFFFFFFFu};
    const std::array<uint32_t, 4> differentFirst = {0xFF336699u, 0xFF000000u, 0xFF996633u, 0xFFFFFFFFu};
    // The strip's triangles start at corners 0 and 2.
    ExpectTriangleMatch(st, nullptr, MakePair(kQuads[0], kSplits[0], sameFirst), kFullClip, kCullNone, true);
    ExpectTriangleMatch(st, nullptr, MakePair(kQuads[0], kSplits[0], differentFirst), kFullClip, kCullNone, false);
}

// Pairs of triangles that are not the two halves of one upright rectangle,
// or that the cull mode would treat apart, are drawn as triangles.
TEST(RasterRectangleTest, PairsThatAreNotOneRectangleAreLeftToTheTriangles) {
    const Quad q = kQuads[0];
    const std::array<uint32_t, 4> white = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const Split overlapping{"both on the top side", {{0, 1, 2}, {0, 1, 3}}};
    const Split same{"the same triangle twice", {{0, 1, 2}, {0, 1, 2}}};
    States st;
    const Pipeline p = st.Build(nullptr, SimdLevel::Plain);
    RectQuad quad;
    for (const Split& split : {overlapping, same}) {
        const Pair pair = MakePair(q, split, white);
        EXPECT_FALSE(MatchRectangle(p, Ref(pair, 0), Ref(pair, 1), kCullNone, quad)) << split.name;
    }

    // A diamond, and a quad whose right side leans.
    Pair diamond = MakePair(q, kSplits[0], white);
    diamond.v[0][0].x += kSub; // the top left corner moves right
    EXPECT_FALSE(MatchRectangle(p, Ref(diamond, 0), Ref(diamond, 1), kCullNone, quad));
    Pair leaning = MakePair(q, kSplits[0], white);
    leaning.v[1][2].x += 1; // the bottom right corner, by 1/256 pixel
    EXPECT_FALSE(MatchRectangle(p, Ref(leaning, 0), Ref(leaning, 1), kCullNone, quad));

    // The counter-clockwise pair under each cull mode: dropped whole by
    // one, drawn whole by the others.
    const Pair ccw = MakePair(q, kSplits[3], white);
    EXPECT_FALSE(MatchRectangle(p, Ref(ccw, 0), Ref(ccw, 1), kCullCCW, quad));
    ExpectTriangleMatch(st, nullptr, ccw, kFullClip, kCullCW, true);
    // One triangle of each winding.
    Pair mixed = MakePair(q, kSplits[0], white);
    std::swap(mixed.v[1][0], mixed.v[1][1]);
    EXPECT_FALSE(MatchRectangle(p, Ref(mixed, 0), Ref(mixed, 1), kCullCCW, quad));
    ExpectTriangleMatch(st, nullptr, mixed, kFullClip, kCullNone, true);

    // A corner shared by position but not by texel coordinates.
    Pair torn = MakePair(q, kSplits[1], white);
    torn.v[1][0].u += int64_t{1} << kUvBits;
    const auto tex = RandomTexture(Format::A8R8G8B8, 32, 16, 5);
    EXPECT_FALSE(MatchRectangle(st.Build(tex.get(), SimdLevel::Plain), Ref(torn, 0), Ref(torn, 1), kCullNone, quad));
}

// Sprites at their texture's own size, or at a whole fraction of it, with
// pixel centres on texel corners, clamped, read the texture's half-texel
// means: on a target wide enough for rows of more than two chunks, over
// 32-bit and block textures of even and odd sizes, placed inside the
// texture, across all four of its edges and sheared by whole texels, at one,
// two, three and four texels per pixel, under every shading and blend, the
// pixels are those of the two triangles drawn one by one on the plain loops.
constexpr int kWideW = 150, kWideH = 20;

std::vector<uint32_t> WideDraw(const Pipeline& p, const Pair* pair, const RectQuad* quad, const Rect& clip) {
    std::vector<uint32_t> px(size_t(kWideW) * kWideH);
    uint32_t seed = 41;
    for (uint32_t& v : px) v = NextRandom(seed);
    RasterTarget t;
    t.pixels = px.data();
    t.pitch = kWideW;
    t.clip = clip;
    if (quad) DrawRectangle(t, p, *quad);
    for (int i = 0; pair && i < 2; ++i) {
        const auto& v = pair->v[size_t(i)];
        DrawTriangle(t, p, v[0], v[1], v[2], pair->flat[size_t(i)], kCullNone);
    }
    return px;
}

TEST(RasterRectangleTest, SpritesOnTexelCornersReadTheHalfTexelMeansAndGiveTheTrianglesPixels) {
    struct Texture {
        Format format;
        int32_t w, h;
    };
    const Texture textures[] = {
        {Format::A8R8G8B8, 32, 16}, {Format::X8R8G8B8, 17, 9}, {Format::DXT5, 16, 8}, {Format::A8R8G8B8, 1, 3}};
    // Placed by their first texel column and row (u0, v0) and their size in
    // pixels; the texture's own width and height when 0.
    struct Place {
        const char* name;
        double x0, y0, u0, v0, w, h;
        double shearU;    // texels added to u per row
        double scale = 1; // texels per pixel both ways
    };
    const Place places[] = {
        {"the whole texture", 5, 3, 0, 0, 0, 0, 0},
        {"inside, from a later texel", 9, 2, 3, 2, 6, 5, 0},
        {"across every edge, rows of several chunks", -4, -2, -9, -4, 146, 20, 0},
        {"left of and above the texture", 2, 1, -40, -30, 140, 6, 0},
        {"sheared by a texel a row", 1, 1, -3, -1, 140, 16, 1},
        {"at a quarter of its size", 4, 2, 0, 0, 8, 4, 0, 4},
        {"at a quarter, across every edge", -3, -2, -21, -14, 146, 20, 0, 4},
        {"at half its size, from a later texel", 7, 3, 3, 1, 9, 6, 0, 2},
        {"at a third, sheared", 1, 1, -5, -2, 140, 16, 3, 3},
    };
    const std::array<uint32_t, 4> white = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const std::array<uint32_t, 4> flat = {0xA0C08040u, 0xA0C08040u, 0xA0C08040u, 0xA0C08040u};
    const std::array<uint32_t, 4> ramps = {0xFF2040E0u, 0x7F60C0A0u, 0xDF4050D0u, 0x5F80D090u};
    const Rect fullClip{0, 0, kWideW, kWideH}, oddClip{7, 2, 141, 17};
    uint32_t seed = 53;
    for (const Texture& texture : textures) {
        const auto tex = RandomTexture(texture.format, texture.w, texture.h, NextRandom(seed));
        tex->WantHalfTexelMeans();
        const uint32_t* means = tex->HalfTexelMeans();
        ASSERT_NE(means, nullptr);
        for (const Place& place : places) {
            const double w = place.w > 0 ? place.w : texture.w, h = place.h > 0 ? place.h : texture.h;
            // Whole pixels and texels: pixel centres (whole coordinates) on
            // texel corners.
            const double x0 = place.x0, y0 = place.y0;
            for (const auto* colours : {&white, &flat, &ramps})
                for (const BlendCase& b : kBlendCases) {
                    SCOPED_TRACE(::testing::Message()
                        << "format " << uint32_t(texture.format) << " " << texture.w << "x" << texture.h << ", "
                        << place.name << ", colours " << (*colours)[1] << ", blend " << b.name);
                    States st = BlendStates(b, colours == &flat);
                    st.ss[kSampAddressU] = st.ss[kSampAddressV] = kTaddressClamp;
                    const Quad q{"", x0, y0, x0 + w, y0 + h, place.u0, place.v0, place.u0 + w * place.scale,
                        place.v0 + h * place.scale, true};
                    Pair pair = MakePair(q, kSplits[0], *colours);
                    for (auto& triangle : pair.v)
                        for (RVertex& v : triangle)
                            v.u += std::llround(
                                (v.y == pair.v[0][0].y ? 0 : h) * place.shearU * double(int64_t{1} << kUvBits));
                    const Rect clip = place.shearU != 0 ? oddClip : fullClip;
                    const std::vector<uint32_t> reference =
                        WideDraw(st.Build(tex.get(), SimdLevel::Plain), &pair, nullptr, clip);
                    for (SimdLevel level : {SimdLevel::Plain, BestSimdLevel()}) {
                        const Pipeline p = st.Build(tex.get(), level);
                        RectQuad quad;
                        if (!MatchRectangle(p, Ref(pair, 0), Ref(pair, 1), kCullNone, quad)) {
                            // Ramps that do not step by whole units over the
                            // sprite's size are left to the triangles.
                            EXPECT_EQ(colours, &ramps);
                            continue;
                        }
                        ASSERT_TRUE(SamplesHalfTexelMeans(p, quad));
                        quad.means = means;
                        EXPECT_EQ(WideDraw(p, nullptr, &quad, clip), reference) << "level " << int(level);
                    }
                }
        }
    }
}

// Only rectangles whose every sample is a clamped linear one halfway
// between 32-bit texels both ways, whole texels apart, read the means.
TEST(RasterRectangleTest, OtherSamplesAreFetched) {
    struct Case {
        const char* name;
        Format format;
        uint32_t filter, address;
        Quad quad;
        bool readsMeans = false;
    };
    const Quad corners = kQuads[0];
    const Case cases[] = {
        {"clamped, on texel corners", Format::A8R8G8B8, kTexfLinear, kTaddressClamp, corners, true},
        {"four texels per pixel, on texel corners", Format::A8R8G8B8, kTexfLinear, kTaddressClamp, kQuads[3], true},
        {"on texel centres", Format::A8R8G8B8, kTexfLinear, kTaddressClamp, kQuads[1]},
        {"at odd fractions", Format::A8R8G8B8, kTexfLinear, kTaddressClamp, kQuads[2]},
        {"half a texel per pixel", Format::A8R8G8B8, kTexfLinear, kTaddressClamp, kQuads[4]},
        {"mirrored", Format::A8R8G8B8, kTexfLinear, kTaddressClamp, kQuads[6]},
        {"point sampled", Format::A8R8G8B8, kTexfPoint, kTaddressClamp, corners},
        {"wrapped", Format::A8R8G8B8, kTexfLinear, kTaddressWrap, corners},
        {"with a border", Format::A8R8G8B8, kTexfLinear, kTaddressBorder, corners},
        {"16-bit texels", Format::R5G6B5, kTexfLinear, kTaddressClamp, corners},
    };
    const std::array<uint32_t, 4> white = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (const Case& c : cases) {
        const auto tex = RandomTexture(c.format, 32, 16, 7);
        States st;
        st.ss[kSampMagFilter] = st.ss[kSampMinFilter] = c.filter;
        st.ss[kSampAddressU] = st.ss[kSampAddressV] = c.address;
        const Pipeline p = st.Build(tex.get(), BestSimdLevel());
        const Pair pair = MakePair(c.quad, kSplits[0], white);
        RectQuad quad;
        ASSERT_TRUE(MatchRectangle(p, Ref(pair, 0), Ref(pair, 1), kCullNone, quad)) << c.name;
        EXPECT_EQ(SamplesHalfTexelMeans(p, quad), c.readsMeans) << c.name;
    }
}

// The means are made once a draw asks for them, from the texels as they
// are, and made again after the texels change; formats sampled as 16-bit
// texels have none.
TEST(RasterRectangleTest, HalfTexelMeansFollowTheTexels) {
    auto tex = RandomTexture(Format::A8R8G8B8, 3, 2, 11);
    EXPECT_EQ(tex->HalfTexelMeans(), nullptr);
    tex->WantHalfTexelMeans();
    auto expectMeans = [&tex] {
        const uint32_t* means = tex->HalfTexelMeans();
        ASSERT_NE(means, nullptr);
        const uint32_t* t = tex->Words();
        const size_t pitch = tex->Pitch() / 4;
        for (int y = -1; y < 2; ++y)
            for (int x = -1; x < 3; ++x) {
                auto at = [t, pitch](int cx, int cy) {
                    return t[size_t(std::clamp(cy, 0, 1)) * pitch + size_t(std::clamp(cx, 0, 2))];
                };
                // The sum of four 8-bit channels, rounded, over four.
                uint32_t mean = 0;
                for (int k = 0; k < 32; k += 8) {
                    const uint32_t sum = ((at(x, y) >> k) & 0xFF) + ((at(x + 1, y) >> k) & 0xFF) +
                        ((at(x, y + 1) >> k) & 0xFF) + ((at(x + 1, y + 1) >> k) & 0xFF);
                    mean |= ((sum + 2) / 4) << k;
                }
                EXPECT_EQ(means[(y + 1) * 4 + (x + 1)], mean) << "corner " << x << ", " << y;
            }
    };
    expectMeans();
    LockedRect locked;
    ASSERT_EQ(tex->LockRect(locked, nullptr), kOk);
    static_cast<uint32_t*>(locked.bits)[size_t(locked.pitch) / 4 + 1] ^= 0x80FF7F01u;
    ASSERT_EQ(tex->UnlockRect(), kOk);
    expectMeans();

    const auto wide = RandomTexture(Format::R5G6B5, 3, 2, 11);
    wide->WantHalfTexelMeans();
    EXPECT_EQ(wide->HalfTexelMeans(), nullptr);
}

// Depth-tested pipelines keep to the 3D spans, which test each pixel.
TEST(RasterRectangleTest, DepthTestedDrawsAreLeftToTheTriangles) {
    States st;
    st.rs[kRsZEnable] = kZbTrue;
    PipelineInputs in;
    in.renderStates = st.rs.data();
    in.stage0 = st.tss.data();
    in.sampler0 = st.ss.data();
    in.hasDepthSurface = true;
    Pipeline p;
    BuildPipeline(in, p);
    ASSERT_TRUE(p.Uses3DSpans());
    const std::array<uint32_t, 4> white = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const Pair pair = MakePair(kQuads[0], kSplits[0], white);
    RectQuad quad;
    EXPECT_FALSE(MatchRectangle(p, Ref(pair, 0), Ref(pair, 1), kCullNone, quad));
}

} // namespace
