// Spans that leave out their ends reading only texels of alpha 0: where a
// texture's alpha lies (Surface::AlphaRowExtents), which pipelines may leave
// those pixels out, and that a draw doing so gives the pixels of the same
// draw through every stage, over a table of formats, filters, address
// modes, blending, alpha tests, stage set-ups, targets and shapes.
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace gpu;
using namespace gpu::detail;
using rastertest::NextRandom;
using rastertest::RandomTexture;
using rastertest::States;

constexpr int kTargetW = 40, kTargetH = 24;
constexpr int32_t kTexW = 16, kTexH = 12;

// The alpha bits of a stored texel of the format, cleared.
void ClearAlpha(Format format, uint8_t* texel) {
    uint16_t v = 0;
    switch (format) {
    case Format::A8R8G8B8: texel[3] = 0; break;
    case Format::A4R4G4B4:
    case Format::A1R5G5B5:
        std::memcpy(&v, texel, 2);
        v = uint16_t(v & (format == Format::A4R4G4B4 ? 0x0FFF : 0x7FFF));
        std::memcpy(texel, &v, 2);
        break;
    default: break;
    }
}

size_t BytesPerTexel(Format format) { return format == Format::A8R8G8B8 ? 4 : 2; }

// A drop-like sprite: random texels (so clear ones keep their colours) with
// the alpha cleared outside a slanted stripe two or three texels wide and
// one lone texel, and clear rows at the top and bottom.
// With `clear`, every texel's alpha is cleared.
std::unique_ptr<Surface> StripeSprite(Format format, uint32_t seed, bool clear = false) {
    auto tex = RandomTexture(format, kTexW, kTexH, seed);
    for (int32_t y = 0; y < kTexH; ++y)
        for (int32_t x = 0; x < kTexW; ++x) {
            const int32_t stripe = 5 + y / 2;
            const bool kept =
                !clear && ((y >= 2 && y < kTexH - 2 && x >= stripe && x <= stripe + 2) || (x == 1 && y == 6));
            if (!kept) ClearAlpha(format, tex->Data() + size_t(y) * tex->Pitch() + size_t(x) * BytesPerTexel(format));
        }
    return tex;
}

TEST(RasterClearTexelsTest, AlphaRowExtentsBoundEachRowsTexelsWithAlpha) {
    // One texel of alpha left in row 1 (column 3), two in row 2 (columns 0
    // and 6), every texel in row 3, none in rows 0 and 4; each bit pattern
    // of the format's alpha counted, the colour bits not.
    struct Case {
        Format format;
        uint32_t clear, kept; // stored texel values
    };
    const Case cases[] = {
        {Format::A8R8G8B8, 0x00FFFFFFu, 0x01000000u},
        {Format::A4R4G4B4, 0x0FFFu, 0x1000u},
        {Format::A1R5G5B5, 0x7FFFu, 0x8000u},
    };
    const int32_t w = 7, h = 5;
    // Each row's first and last column with alpha; {1, 0}: none.
    const std::pair<int32_t, int32_t> expected[h] = {{1, 0}, {3, 3}, {0, 6}, {0, 6}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        Surface tex(SurfaceDesc{c.format, 0, Pool::Managed, w, h});
        const size_t bytes = BytesPerTexel(c.format);
        auto put = [&](int32_t x, int32_t y, uint32_t value) {
            std::memcpy(tex.Data() + size_t(y) * tex.Pitch() + size_t(x) * bytes, &value, bytes);
        };
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) put(x, y, y == 3 ? c.kept : c.clear);
        put(3, 1, c.kept), put(0, 2, c.kept), put(6, 2, c.kept);
        const int32_t* rows = tex.AlphaRowExtents();
        ASSERT_NE(rows, nullptr);
        for (int32_t y = 0; y < h; ++y) {
            SCOPED_TRACE(y);
            if (expected[y].second < expected[y].first) {
                EXPECT_LT(rows[2 * y + 1], rows[2 * y]);
            } else {
                EXPECT_EQ(rows[2 * y], expected[y].first);
                EXPECT_EQ(rows[2 * y + 1], expected[y].second);
            }
        }
        // After the rows, the box around every texel with alpha: columns
        // 0 .. 6, rows 1 .. 3.
        EXPECT_EQ(std::vector<int32_t>(rows + 2 * h, rows + 2 * h + 4), (std::vector<int32_t>{0, 6, 1, 3}));
        // A write is seen: row 0 gets its last texel.
        put(6, 0, c.kept);
        rows = tex.AlphaRowExtents();
        EXPECT_EQ(rows[0], 6);
        EXPECT_EQ(rows[1], 6);
    }
    for (Format opaque : {Format::X8R8G8B8, Format::X1R5G5B5, Format::R5G6B5}) {
        Surface tex(SurfaceDesc{opaque, 0, Pool::Managed, w, h});
        EXPECT_EQ(tex.AlphaRowExtents(), nullptr) << int(opaque);
    }
}

// The blending, alpha test and stage set-ups of the table, and what each
// writes for a pixel reading only clear texels on each target.
struct OutputCase {
    const char* name;
    void (*apply)(States&);
    ClearTexels onArgb, onXrgb; // A8R8G8B8 and X8R8G8B8 targets
};
void AlphaBlend(States& st) {
    st.rs[kRsAlphaBlendEnable] = 1;
    st.rs[kRsSrcBlend] = kBlendSrcAlpha;
    st.rs[kRsDestBlend] = kBlendInvSrcAlpha;
}
void AlphaTest(States& st, uint32_t func, uint32_t ref) {
    st.rs[kRsAlphaTestEnable] = 1;
    st.rs[kRsAlphaFunc] = func;
    st.rs[kRsAlphaRef] = ref;
}
const OutputCase kOutputCases[] = {
    {"alpha blend", AlphaBlend, ClearTexels::Nothing, ClearTexels::OrMask},
    {"alpha blend, red and alpha written", [](States& st) { AlphaBlend(st), st.rs[kRsColorWriteEnable] = 1 | 8; },
        ClearTexels::Nothing, ClearTexels::OrMask},
    {"alpha test above 0", [](States& st) { AlphaTest(st, kCmpGreater, 0); }, ClearTexels::Nothing,
        ClearTexels::Nothing},
    {"alpha test above 0x60, additive",
        [](States& st) {
            AlphaTest(st, kCmpGreater, 0x60);
            st.rs[kRsAlphaBlendEnable] = 1, st.rs[kRsSrcBlend] = st.rs[kRsDestBlend] = kBlendOne;
        },
        ClearTexels::Nothing, ClearTexels::Nothing},
    {"alpha test below 0x60, alpha blend", [](States& st) { AlphaBlend(st), AlphaTest(st, kCmpLess, 0x60); },
        ClearTexels::Nothing, ClearTexels::OrMask},
    {"texture alpha, alpha blend", [](States& st) { AlphaBlend(st), st.tss[kTssAlphaOp] = kTopSelectArg1; },
        ClearTexels::Nothing, ClearTexels::OrMask},
    {"texel alone, alpha blend",
        [](States& st) { AlphaBlend(st), st.tss[kTssColorOp] = st.tss[kTssAlphaOp] = kTopSelectArg1; },
        ClearTexels::Nothing, ClearTexels::OrMask},
    // Where a clear texel still shows, or the alpha is not the texel's.
    {"no blending", [](States&) {}, ClearTexels::Shaded, ClearTexels::Shaded},
    {"additive",
        [](States& st) { st.rs[kRsAlphaBlendEnable] = 1, st.rs[kRsSrcBlend] = st.rs[kRsDestBlend] = kBlendOne; },
        ClearTexels::Shaded, ClearTexels::Shaded},
    {"alpha test passing 0", [](States& st) { AlphaTest(st, kCmpLess, 0x60); }, ClearTexels::Shaded,
        ClearTexels::Shaded},
    {"alpha blend, the diffuse alpha", [](States& st) { AlphaBlend(st), st.tss[kTssAlphaOp] = kTopSelectArg2; },
        ClearTexels::Shaded, ClearTexels::Shaded},
    {"alpha blend, texel plus diffuse alpha", [](States& st) { AlphaBlend(st), st.tss[kTssAlphaOp] = kTopAdd; },
        ClearTexels::Shaded, ClearTexels::Shaded},
    {"alpha blend, the complement of the texel's alpha",
        [](States& st) {
            AlphaBlend(st), st.tss[kTssAlphaOp] = kTopSelectArg1, st.tss[kTssAlphaArg1] |= kTaComplement;
        },
        ClearTexels::Shaded, ClearTexels::Shaded},
};

struct SamplerCase {
    const char* name;
    uint32_t filter, address;
};
const SamplerCase kSamplerCases[] = {
    {"linear, clamped", kTexfLinear, kTaddressClamp},
    {"point, clamped", kTexfPoint, kTaddressClamp},
    {"linear, wrapped", kTexfLinear, kTaddressWrap},
    {"point, mirrored", kTexfPoint, kTaddressMirror},
    {"linear, border", kTexfLinear, kTaddressBorder},
};

struct Corner {
    double x, y, u, v;
};
struct Shape {
    const char* name;
    std::vector<Corner> corners; // three a triangle
};
Shape Quad(const char* name, double x0, double y0, double x1, double y1, double u0, double v0, double u1, double v1) {
    const Corner tl{x0, y0, u0, v0}, tr{x1, y0, u1, v0}, bl{x0, y1, u0, v1}, br{x1, y1, u1, v1};
    return Shape{name, {tl, tr, bl, bl, tr, br}};
}
std::vector<Shape> Shapes() {
    return {
        Quad("upright, a texel per pixel", 3, 2, 19, 14, 0, 0, kTexW, kTexH),
        Quad("upright on texel centres", 2.5, 1.5, 18.5, 13.5, 0, 0, kTexW, kTexH),
        Quad("magnified past the texture's edges", 1.3, 0.6, 38.2, 23.1, -2.5, -1.5, 18.2, 13.9),
        Quad("minified, mirrored along u", 30.2, 2.1, 8.4, 9.9, 0, 0, kTexW, kTexH),
        // A drop falling slantwise: a long thin turned quad.
        Shape{"turned, thin",
            {{12.3, 0.4, 0, 0}, {16.1, 1.2, kTexW, 0}, {5.2, 22.9, 0, kTexH}, {5.2, 22.9, 0, kTexH},
                {16.1, 1.2, kTexW, 0}, {9.0, 23.7, kTexW, kTexH}}},
        Shape{"turned, wide", {{2.2, 1.5, 0, 0}, {37.6, 6.3, kTexW, 3.2}, {9.1, 22.8, -4.1, kTexH}}},
    };
}

RVertex ToRaster(const Corner& c, uint32_t colour) {
    RVertex r;
    r.x = std::llround(c.x * double(kSub));
    r.y = std::llround(c.y * double(kSub));
    r.u = std::llround(c.u * double(int64_t{1} << kUvBits));
    r.v = std::llround(c.v * double(int64_t{1} << kUvBits));
    r.colour = colour;
    return r;
}

Pipeline Build(const States& st, const Surface& tex, Format target, const int32_t* alphaRows) {
    PipelineInputs in;
    in.renderStates = st.rs.data();
    in.stage0 = st.tss.data();
    in.sampler0 = st.ss.data();
    in.texture = &tex;
    in.targetFormat = target;
    in.alphaRows = alphaRows;
    Pipeline p;
    BuildPipeline(in, p);
    return p;
}

std::vector<uint32_t> Draw(const Pipeline& p, const Shape& shape, const uint32_t colours[3], const Rect& clip) {
    std::vector<uint32_t> px(size_t(kTargetW) * kTargetH);
    uint32_t seed = 7;
    for (uint32_t& v : px) v = NextRandom(seed); // alpha bytes of every value, to blend with and to or
    RasterTarget t;
    t.pixels = px.data();
    t.pitch = kTargetW;
    t.clip = clip;
    for (size_t i = 0; i + 2 < shape.corners.size(); i += 3)
        DrawTriangle(t, p, ToRaster(shape.corners[i], colours[0]), ToRaster(shape.corners[i + 1], colours[1]),
            ToRaster(shape.corners[i + 2], colours[2]), colours[0], kCullNone);
    return px;
}

TEST(RasterClearTexelsTest, PipelinesLeaveOutClearTexelsOnlyWhereTheStagesWouldWriteNothingOfThem) {
    uint32_t seed = 5;
    const auto tex = StripeSprite(Format::A8R8G8B8, NextRandom(seed));
    const int32_t* rows = tex->AlphaRowExtents();
    for (const OutputCase& o : kOutputCases) {
        States st;
        o.apply(st);
        EXPECT_EQ(Build(st, *tex, Format::A8R8G8B8, rows).clearTexels, o.onArgb) << o.name;
        EXPECT_EQ(Build(st, *tex, Format::X8R8G8B8, rows).clearTexels, o.onXrgb) << o.name;
        // Without the texture's extents every pixel is shaded.
        EXPECT_EQ(Build(st, *tex, Format::A8R8G8B8, nullptr).clearTexels, ClearTexels::Shaded) << o.name;
    }
}

TEST(RasterClearTexelsTest, DrawsLeavingOutClearTexelsGiveThePixelsOfEveryStage) {
    const uint32_t gouraud[3] = {0xFF2040FFu, 0x80FF8010u, 0xC0608040u};
    const uint32_t flatWhite[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const uint32_t* colourSets[] = {gouraud, flatWhite};
    const Rect clips[] = {{0, 0, kTargetW, kTargetH}, {7, 3, 27, 19}};
    uint32_t seed = 9;
    int leftOut = 0; // draws whose pipeline left pixels out
    struct TextureCase {
        Format format;
        bool clear;
    };
    for (const TextureCase& tc : {TextureCase{Format::A8R8G8B8, false}, TextureCase{Format::A4R4G4B4, false},
             TextureCase{Format::A1R5G5B5, false}, TextureCase{Format::A8R8G8B8, true}}) {
        const Format format = tc.format;
        const auto tex = StripeSprite(format, NextRandom(seed), tc.clear);
        const int32_t* rows = tex->AlphaRowExtents();
        ASSERT_NE(rows, nullptr);
        for (const SamplerCase& s : kSamplerCases)
            for (const OutputCase& o : kOutputCases)
                for (Format target : {Format::A8R8G8B8, Format::X8R8G8B8})
                    for (SimdLevel level : {SimdLevel::Plain, BestSimdLevel()}) {
                        States st;
                        st.ss[kSampMagFilter] = st.ss[kSampMinFilter] = s.filter;
                        st.ss[kSampAddressU] = st.ss[kSampAddressV] = s.address;
                        st.ss[kSampBorderColor] = 0x00405060u;
                        o.apply(st);
                        Pipeline reference = Build(st, *tex, target, nullptr);
                        Pipeline fast = Build(st, *tex, target, rows);
                        reference.simd = reference.sampler.simd = fast.simd = fast.sampler.simd = level;
                        if (fast.clearTexels != ClearTexels::Shaded) ++leftOut;
                        for (const uint32_t* colours : colourSets)
                            for (const Rect& clip : clips)
                                for (const Shape& shape : Shapes()) {
                                    SCOPED_TRACE(::testing::Message()
                                        << "format " << int(format) << (tc.clear ? ", all clear" : "") << ", " << s.name
                                        << ", " << o.name << ", target " << int(target) << ", level " << int(level)
                                        << ", colours " << std::hex << colours[0] << std::dec << ", clip left "
                                        << clip.left << ": " << shape.name);
                                    const std::vector<uint32_t> want = Draw(reference, shape, colours, clip);
                                    const std::vector<uint32_t> got = Draw(fast, shape, colours, clip);
                                    size_t differ = 0, first = 0;
                                    for (size_t i = 0; i < want.size(); ++i)
                                        if (want[i] != got[i] && differ++ == 0) first = i;
                                    EXPECT_EQ(differ, 0u)
                                        << "first at (" << first % kTargetW << ", " << first / kTargetW
                                        << "): " << std::hex << got[first] << " instead of " << want[first];
                                }
                    }
    }
    EXPECT_GT(leftOut, 0);
}

} // namespace
