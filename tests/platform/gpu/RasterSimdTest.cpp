// The vector inner loops of the rasterizer (SSE2, and AVX2 where the
// processor has it) against the plain loops they stand for: the same
// triangles drawn with each give the same pixels over a table of states.
#include "RasterTestSupport.h"

#include "platform/gpu/BlockDecode.h"
#include "platform/gpu/RasterKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gpu;
using namespace gpu::detail;
using rastertest::BlendCase;
using rastertest::BlendStates;
using rastertest::kBlendCases;
using rastertest::NextRandom;
using rastertest::RandomTexture;
using rastertest::States;

constexpr int kSimdTargetW = 40, kSimdTargetH = 24;

// A corner in pixels and texels.
struct SimdCorner {
    double x, y, u, v;
    uint32_t colour;
};

RVertex ToRaster(const SimdCorner& c) {
    RVertex r;
    r.x = std::llround(c.x * double(kSub));
    r.y = std::llround(c.y * double(kSub));
    r.u = std::llround(c.u * double(int64_t{1} << kUvBits));
    r.v = std::llround(c.v * double(int64_t{1} << kUvBits));
    r.colour = c.colour;
    return r;
}

// Triangles (three corners each) of a shape.
struct SimdShape {
    const char* name;
    std::vector<SimdCorner> corners;
};

// An upright quad from pixel rectangle to texel rectangle, as two triangles.
SimdShape Quad(const char* name, double x0, double y0, double x1, double y1, double u0, double v0, double u1, double v1,
    const uint32_t colours[4]) {
    const SimdCorner tl{x0, y0, u0, v0, colours[0]}, tr{x1, y0, u1, v0, colours[1]}, bl{x0, y1, u0, v1, colours[2]},
        br{x1, y1, u1, v1, colours[3]};
    return SimdShape{name, {tl, tr, bl, bl, tr, br}};
}

std::vector<SimdShape> Shapes(const uint32_t colours[4]) {
    return {
        Quad("a texel per pixel, pixel centres on texel corners", 0, 0, 32, 16, 0, 0, 32, 16, colours),
        Quad("a texel per pixel, pixel centres on texel centres", -0.5, -0.5, 31.5, 15.5, 0, 0, 32, 16, colours),
        Quad("two texels per pixel on texel centres", -0.25, -0.25, 15.75, 7.75, 0, 0, 32, 16, colours),
        Quad("two texels per pixel on texel corners", 0, 0, 16, 8, 0, 0, 32, 16, colours),
        Quad("three texels per pixel at an odd fraction across the edges", 1.3, 0.6, 39.3, 20.6, -4.1, -1.7, 109.9,
            58.3, colours),
        Quad("a texel per pixel at an odd fraction", 0.3, 0.7, 33.3, 17.7, 0, 0, 33, 17, colours),
        Quad("a texel per pixel across the texture's edges", 1, 1, 37, 21, -7, -3, 29, 17, colours),
        Quad("magnified, partial pixels at the edges", 2.4, 1.1, 38.9, 22.6, 0.2, 0.1, 9.7, 6.3, colours),
        Quad("mirrored along u", 39.5, 0.5, 3.5, 20.5, 0, 0, 36, 20, colours),
        SimdShape{"turned",
            {{2.2, 1.5, 0, 0, colours[0]}, {37.6, 6.3, 20.5, 3.2, colours[1]}, {9.1, 22.8, -4.1, 14.7, colours[2]}}},
        // Every footprint inside the smallest texture the tables use (12 × 8),
        // so whole spans take the loops that skip the address modes.
        SimdShape{"turned, inside the texture",
            {{1.3, 0.6, 1.2, 1.1, colours[0]}, {38.7, 9.2, 10.6, 4.3, colours[1]}, {4.2, 23.4, 2.9, 6.8, colours[2]}}},
        SimdShape{"minified a little, inside the texture",
            {{2.4, 2.1, 1.1, 1.2, colours[0]}, {12.6, 3.3, 10.9, 2.1, colours[1]}, {3.2, 12.8, 2.2, 6.9, colours[2]}}},
        SimdShape{"turned the other way, inside the texture",
            {{38.1, 22.7, 10.7, 6.6, colours[0]}, {0.4, 15.3, 1.1, 4.9, colours[1]},
                {30.6, 0.2, 9.3, 1.2, colours[2]}}},
    };
}

std::vector<uint32_t> Draw(
    const States& st, const Surface& tex, const SimdShape& shape, const Rect& clip, SimdLevel level) {
    const Pipeline p = st.Build(&tex, level);
    std::vector<uint32_t> px(size_t(kSimdTargetW) * kSimdTargetH);
    uint32_t seed = 99;
    for (uint32_t& v : px) v = NextRandom(seed); // something to blend with
    RasterTarget t;
    t.pixels = px.data();
    t.pitch = kSimdTargetW;
    t.clip = clip;
    for (size_t i = 0; i + 2 < shape.corners.size(); i += 3)
        DrawTriangle(t, p, ToRaster(shape.corners[i]), ToRaster(shape.corners[i + 1]), ToRaster(shape.corners[i + 2]),
            shape.corners[i].colour, kCullNone);
    return px;
}

// The vector levels this processor runs.
std::vector<SimdLevel> VectorLevels() {
    std::vector<SimdLevel> out;
    if (BestSimdLevel() >= SimdLevel::Sse2) out.push_back(SimdLevel::Sse2);
    if (BestSimdLevel() >= SimdLevel::Avx2) out.push_back(SimdLevel::Avx2);
    return out;
}

// Every vector level against the plain loops; true when all agree.
void ExpectSameAsPlain(const States& st, const Surface& tex, const SimdShape& shape, const Rect& clip) {
    const std::vector<uint32_t> plain = Draw(st, tex, shape, clip, SimdLevel::Plain);
    for (SimdLevel level : VectorLevels()) {
        const std::vector<uint32_t> vec = Draw(st, tex, shape, clip, level);
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            if (plain[i] != vec[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << "level " << int(level) << ", first at (" << first % kSimdTargetW << ", "
                              << first / kSimdTargetW << "): " << std::hex << vec[first] << " instead of "
                              << plain[first];
    }
}

const Rect kSimdFullClip{0, 0, kSimdTargetW, kSimdTargetH};
const Rect kSimdOddClip{3, 2, 29, 19};

TEST(RasterSimdTest, TexelFetchMatchesThePlainLoopsForEveryFormatFilterAndAddressMode) {
    if (VectorLevels().empty()) GTEST_SKIP() << "no vector instruction set on this processor";
    const Format formats[] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::A4R4G4B4, Format::A1R5G5B5, Format::X1R5G5B5,
        Format::R5G6B5, Format::DXT3, Format::DXT5};
    const uint32_t filters[] = {kTexfPoint, kTexfLinear};
    const uint32_t modes[] = {kTaddressWrap, kTaddressMirror, kTaddressClamp, kTaddressBorder};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Power-of-two and other sizes wrap by different code.
    const int32_t sizes[][2] = {{16, 8}, {12, 12}};
    uint32_t seed = 7;
    for (Format format : formats)
        for (const auto& size : sizes) {
            const auto tex = RandomTexture(format, size[0], size[1], NextRandom(seed));
            for (uint32_t filter : filters)
                for (uint32_t mode : modes) {
                    States st;
                    st.ss[kSampMagFilter] = st.ss[kSampMinFilter] = filter;
                    st.ss[kSampAddressU] = mode;
                    st.ss[kSampAddressV] = mode == kTaddressBorder ? kTaddressWrap : mode;
                    int n = 0;
                    for (const SimdShape& shape : Shapes(white)) {
                        SCOPED_TRACE(::testing::Message()
                            << "format " << uint32_t(format) << " " << size[0] << "x" << size[1] << " filter " << filter
                            << " address " << mode << ": " << shape.name);
                        ExpectSameAsPlain(st, *tex, shape, (n++ % 2) ? kSimdOddClip : kSimdFullClip);
                    }
                }
        }
}

// A texture drawn across the whole target: texel (u0, v0) at pixel (0, 0),
// stepping (dux, dvx) texels a pixel along a row and (duy, dvy) a row.
struct Stride {
    const char* name;
    double u0, v0, dux, dvx, duy, dvy;
};
SimdShape Strided(const Stride& s) {
    const uint32_t white = 0xFFFFFFFFu;
    auto at = [&s, white](double x, double y) {
        return SimdCorner{x, y, s.u0 + s.dux * x + s.duy * y, s.v0 + s.dvx * x + s.dvy * y, white};
    };
    const double w = kSimdTargetW, h = kSimdTargetH;
    return SimdShape{s.name, {at(0, 0), at(w, 0), at(0, h), at(0, h), at(w, 0), at(w, h)}};
}

// The same texels as 32-bit words: each 16-bit texel widened, then filtered
// by the 32-bit loops.
std::unique_ptr<Surface> Widened(const Surface& tex) {
    auto wide = std::make_unique<Surface>(SurfaceDesc{Format::A8R8G8B8, 0, Pool::Managed, tex.Width(), tex.Height()});
    const std::vector<uint32_t> texels = tex.DecodePixels();
    for (int32_t y = 0; y < tex.Height(); ++y)
        std::memcpy(wide->Data() + size_t(y) * wide->Pitch(), texels.data() + size_t(y) * size_t(tex.Width()),
            size_t(tex.Width()) * 4);
    return wide;
}

// 16-bit textures read by the vector loops, which widen their texels in
// registers (a row of them for a sprite drawn upright, the footprint of
// each pixel otherwise): the pixels of the plain loops and of the same
// texels stored as 32-bit words, for every 16-bit format and both filters,
// at the strides sprites, minified sprites and turned ground are drawn with.
TEST(RasterSimdTest, SixteenBitTexelsMatchThePlainLoopsAtEveryStride) {
    if (VectorLevels().empty()) GTEST_SKIP() << "no vector instruction set on this processor";
    const Stride strides[] = {
        {"a texel per pixel, pixel centres on texel corners", 0, 0, 1, 0, 0, 1},
        {"a texel per pixel, pixel centres on texel centres", 0.5, 0.5, 1, 0, 0, 1},
        {"a texel per pixel at an odd fraction", 3.3, 1.7, 1, 0, 0, 1},
        {"two texels per pixel on texel corners", 0, 0, 2, 0, 0, 2},
        {"three texels per pixel on texel centres", 0.5, 0.5, 3, 0, 0, 3},
        {"two texels per pixel at an odd fraction", 3.3, 1.7, 2, 0, 0, 2},
        {"four texels per pixel, rows on texel centres", 0.2, 0, 4, 0, 0, 1},
        {"five texels per pixel", 0.7, 0.4, 5, 0, 0, 2},
        {"two texels per pixel across the left and top edges", -6.4, -3.1, 2, 0, 0, 2},
        {"half a texel per pixel", 1.2, 0.9, 0.5, 0, 0, 0.5},
        {"an odd fraction per pixel", 0.1, 2.3, 1.37, 0, 0, 0.81},
        {"mirrored along u", 62.5, 3.2, -1.5, 0, 0, 1.25},
        {"turned", 20.3, 1.7, 0.8, 0.6, -0.6, 0.8},
        {"turned and minified", 60.1, 2.2, 1.9, 0.7, -0.7, 1.9},
        {"across the left and top edges", -6.4, -3.1, 1, 0, 0, 1},
        {"across the right and bottom edges, minified", 100.2, 40.5, 2.5, 0.1, 0, 1.5},
    };
    const Format formats[] = {Format::A4R4G4B4, Format::A1R5G5B5, Format::X1R5G5B5, Format::R5G6B5};
    const uint32_t filters[] = {kTexfPoint, kTexfLinear};
    const uint32_t modes[] = {kTaddressClamp, kTaddressWrap};
    uint32_t seed = 31;
    for (Format format : formats) {
        const auto tex = RandomTexture(format, 128, 64, NextRandom(seed));
        const auto wide = Widened(*tex);
        for (uint32_t filter : filters)
            for (uint32_t mode : modes) {
                States st;
                st.ss[kSampMagFilter] = st.ss[kSampMinFilter] = filter;
                st.ss[kSampAddressU] = st.ss[kSampAddressV] = mode;
                for (const Stride& stride : strides) {
                    SCOPED_TRACE(::testing::Message() << "format " << uint32_t(format) << " filter " << filter
                                                      << " address " << mode << ": " << stride.name);
                    const SimdShape shape = Strided(stride);
                    ExpectSameAsPlain(st, *tex, shape, kSimdFullClip);
                    EXPECT_EQ(Draw(st, *tex, shape, kSimdFullClip, BestSimdLevel()),
                        Draw(st, *wide, shape, kSimdFullClip, BestSimdLevel()))
                        << "against the texels stored as 32-bit words";
                }
            }
    }
}

// The widening of a run of 16-bit texels in registers: every texel value
// of every 16-bit format as the scalar widening gives it, over every run
// length a vector holds, and nothing written past the run.
TEST(RasterSimdTest, SixteenBitTexelsWidenAsTheScalarFormsForEveryValue) {
    if (BestSimdLevel() != SimdLevel::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
    struct Widening {
        Format format;
        uint32_t (*expand)(uint32_t);
    };
    const Widening widenings[] = {{Format::A4R4G4B4, &ExpandA4R4G4B4}, {Format::A1R5G5B5, &ExpandA1R5G5B5},
        {Format::X1R5G5B5, &ExpandX1R5G5B5}, {Format::R5G6B5, &ExpandR5G6B5}};
    std::vector<uint16_t> all(65536);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint16_t(i);
    const auto* bytes = reinterpret_cast<const uint8_t*>(all.data());
    constexpr uint32_t kUntouched = 0xDEADBEEFu;
    for (const Widening& w : widenings) {
        SCOPED_TRACE(::testing::Message() << "format " << uint32_t(w.format));
        std::vector<uint32_t> got(all.size() + 1, kUntouched);
        ASSERT_EQ(WidenTexelsAvx2(w.format, bytes, int(all.size()), got.data()), int(all.size()));
        for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(got[i], w.expand(uint32_t(i))) << "texel " << std::hex << i;
        EXPECT_EQ(got.back(), kUntouched);
        for (int n = 1; n <= 17; ++n) {
            std::vector<uint32_t> run(size_t(n) + 1, kUntouched);
            const size_t from = 0x8F3Cu - size_t(n);
            ASSERT_EQ(WidenTexelsAvx2(w.format, bytes + from * 2, n, run.data()), n);
            for (int i = 0; i < n; ++i) EXPECT_EQ(run[size_t(i)], w.expand(uint32_t(from) + uint32_t(i))) << n;
            EXPECT_EQ(run.back(), kUntouched) << n;
        }
    }
    uint32_t out[4] = {};
    EXPECT_EQ(WidenTexelsAvx2(Format::A8R8G8B8, bytes, 4, out), 0) << "not a 16-bit format";
}

// A surface drawn onto itself, a texel per pixel, shifted a pixel either way
// along its rows and copied or blended: the vector loops, which may read the
// texels where they lie, give the pixels of the plain loops.
TEST(RasterSimdTest, ASurfaceDrawnOntoItselfMatchesThePlainLoops) {
    if (VectorLevels().empty()) GTEST_SKIP() << "no vector instruction set on this processor";
    constexpr int kW = 72, kH = 3;
    const double shifts[] = {1, -1, 8, -8};
    for (const BlendCase& b : kBlendCases)
        for (const double shift : shifts) {
            States st = BlendStates(b, false);
            st.tss[kTssColorOp] = st.tss[kTssAlphaOp] = kTopSelectArg1;
            st.ss[kSampMagFilter] = st.ss[kSampMinFilter] = kTexfPoint;
            auto draw = [&](SimdLevel level) {
                const auto surface = RandomTexture(Format::A8R8G8B8, kW, kH, 5);
                const Pipeline p = st.Build(surface.get(), level);
                RasterTarget t;
                t.pixels = reinterpret_cast<uint32_t*>(surface->Data());
                t.pitch = surface->Pitch() / 4;
                t.clip = Rect{0, 0, kW, kH};
                const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
                const SimdShape shape =
                    Quad("shifted", shift - 0.5, -0.5, kW + shift - 0.5, kH - 0.5, 0, 0, kW, kH, white);
                for (size_t i = 0; i + 2 < shape.corners.size(); i += 3)
                    DrawTriangle(t, p, ToRaster(shape.corners[i]), ToRaster(shape.corners[i + 1]),
                        ToRaster(shape.corners[i + 2]), 0xFFFFFFFFu, kCullNone);
                return std::vector<uint32_t>(t.pixels, t.pixels + size_t(kH) * t.pitch);
            };
            const std::vector<uint32_t> plain = draw(SimdLevel::Plain);
            for (SimdLevel level : VectorLevels())
                EXPECT_EQ(draw(level), plain) << b.name << ", shift " << shift << ", level " << int(level);
        }
}

// A sprite's alpha: clear and opaque areas wide enough to fill whole runs
// of pixels (opaque on the left in the lower half, clear in the upper),
// with a column of partial alpha between them; random colours.
std::unique_ptr<Surface> SpriteTexture(uint32_t seed) {
    auto tex = RandomTexture(Format::A8R8G8B8, 16, 16, seed);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 15; ++x) {
            uint8_t* alpha = tex->Data() + size_t(y) * tex->Pitch() + size_t(x) * 4 + 3;
            *alpha = ((x < 12) == (y >= 8)) ? 0xFF : 0;
        }
    return tex;
}

// The stage-0 set-ups with loops of their own: texel times colour, the
// texel's alpha with the modulated colour, and the colour alone.
struct StageCase {
    const char* name;
    void (*apply)(States&);
};
const StageCase kStageCases[] = {
    {"texel times colour", [](States&) {}},
    {"texture alpha", [](States& st) { st.tss[kTssAlphaOp] = kTopSelectArg1; }},
    {"colour alone", [](States& st) { st.tss[kTssColorOp] = st.tss[kTssAlphaOp] = kTopSelectArg2; }},
};

TEST(RasterSimdTest, ShadingAlphaTestAndBlendingMatchThePlainLoops) {
    if (VectorLevels().empty()) GTEST_SKIP() << "no vector instruction set on this processor";
    const uint32_t gouraud[4] = {0xFF2040FFu, 0x80FF8010u, 0x10FFFFFFu, 0xC0608040u};
    const uint32_t flatWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const uint32_t flat[4] = {0xA0C08040u, 0xA0C08040u, 0xA0C08040u, 0xA0C08040u};
    const uint32_t* colourSets[] = {gouraud, flatWhite, flat};
    uint32_t seed = 11;
    const std::unique_ptr<Surface> textures[] = {
        RandomTexture(Format::A8R8G8B8, 16, 16, NextRandom(seed)), SpriteTexture(NextRandom(seed))};
    for (const auto& tex : textures)
        for (const BlendCase& b : kBlendCases)
            for (bool alphaTest : {false, true})
                for (const StageCase& stage : kStageCases)
                    for (const uint32_t* colours : colourSets)
                        for (const Rect& clip : {kSimdFullClip, kSimdOddClip}) {
                            States st = BlendStates(b, alphaTest);
                            stage.apply(st);
                            for (const SimdShape& shape : Shapes(colours)) {
                                SCOPED_TRACE(::testing::Message()
                                    << (tex == textures[0] ? "random texels" : "sprite alpha") << ", blend " << b.name
                                    << (alphaTest ? ", alpha test" : "") << ", " << stage.name << ", colours "
                                    << std::hex << colours[0] << std::dec << ", clip left " << clip.left << ": "
                                    << shape.name);
                                ExpectSameAsPlain(st, *tex, shape, clip);
                            }
                        }
}

// The combine and write stages on their own over every run length a chunk
// holds, from colours that step, stand still, run past 0..255 (clamped) or
// step too far for 32-bit lanes: the same pixels as the plain loops, and no
// pixel written past the run.
TEST(RasterSimdTest, CombineAndWriteStagesMatchThePlainLoopsForEveryRunLength) {
    if (VectorLevels().empty()) GTEST_SKIP() << "no vector instruction set on this processor";
    constexpr int64_t kOne = int64_t{1} << kColourBits;
    struct ColourRun {
        const char* name;
        SpanAttrs attrs;
    };
    const ColourRun runs[] = {
        {"stepping", {0, 0, 0, 0, {10 * kOne + 123, 200 * kOne, 3 * kOne, 255 * kOne + 7}, {kOne / 3, -kOne, 1, -777}}},
        {"standing", {0, 0, 0, 0, {40 * kOne, 128 * kOne, 255 * kOne, 77 * kOne}, {0, 0, 0, 0}}},
        {"past 0 and 255",
            {0, 0, 0, 0, {-20 * kOne, 300 * kOne, 250 * kOne, 5 * kOne}, {3 * kOne, -4 * kOne, kOne, -kOne}}},
        {"beyond 32-bit lanes", {0, 0, 0, 0, {int64_t{1} << 40, 0, 0, 0}, {kOne, int64_t{1} << 30, 0, 0}}},
    };
    uint32_t seed = 23;
    uint32_t tex[kChunk];
    for (uint32_t& t : tex) t = NextRandom(seed);
    const uint32_t flat = 0x9060C0F0u;
    constexpr uint32_t kUntouched = 0xDEADBEEFu;
    for (const StageCase& stage : kStageCases) {
        States st;
        stage.apply(st);
        const Pipeline plain = st.Build(nullptr, SimdLevel::Plain);
        for (SimdLevel level : VectorLevels()) {
            const Pipeline vec = st.Build(nullptr, level);
            for (const ColourRun& run : runs)
                for (int n = 1; n <= kChunk; ++n) {
                    SCOPED_TRACE(::testing::Message()
                        << stage.name << ", level " << int(level) << ", " << run.name << ", " << n << " pixels");
                    for (bool gouraud : {true, false}) {
                        uint32_t want[kChunk + 1], got[kChunk + 1];
                        std::fill(std::begin(want), std::end(want), kUntouched);
                        std::fill(std::begin(got), std::end(got), kUntouched);
                        const ShadeFn shadePlain = gouraud ? plain.shadeGouraud : plain.shadeFlat;
                        const ShadeFn shadeVec = gouraud ? vec.shadeGouraud : vec.shadeFlat;
                        const uint32_t* a = shadePlain(plain, tex, run.attrs, flat, n, want);
                        const uint32_t* b = shadeVec(vec, tex, run.attrs, flat, n, got);
                        ASSERT_EQ(std::vector<uint32_t>(a, a + n), std::vector<uint32_t>(b, b + n))
                            << (gouraud ? "Gouraud" : "flat");
                        // The write stage (every channel replaced) into a row.
                        std::fill(std::begin(want), std::end(want), kUntouched);
                        std::fill(std::begin(got), std::end(got), kUntouched);
                        plain.output(plain, a, want, n);
                        vec.output(vec, a, got, n);
                        ASSERT_EQ(std::vector<uint32_t>(want, want + n + 1), std::vector<uint32_t>(got, got + n + 1));
                        EXPECT_EQ(got[n], kUntouched);
                    }
                }
        }
    }
}

// With pixel centres on texel centres a texel per pixel, the linear filter
// gives each pixel its own texel: the point-sampled picture.
TEST(RasterSimdTest, LinearFilteringOnTexelCentresIsPointSampling) {
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t seed = 5;
    for (Format format : {Format::A8R8G8B8, Format::R5G6B5, Format::DXT5}) {
        const auto tex = RandomTexture(format, 32, 16, NextRandom(seed));
        const SimdShape shape = Shapes(white)[1];
        States linear, point;
        point.ss[kSampMagFilter] = point.ss[kSampMinFilter] = kTexfPoint;
        for (SimdLevel level : {SimdLevel::Plain, BestSimdLevel()})
            EXPECT_EQ(Draw(linear, *tex, shape, kSimdFullClip, level), Draw(point, *tex, shape, kSimdFullClip, level))
                << "format " << uint32_t(format) << " level " << int(level);
    }
}

} // namespace
