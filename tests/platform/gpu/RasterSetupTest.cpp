// The pixels the rasterizer's triangle and line set-up give, held over a
// table of primitives: many small triangles (the ground at a far zoom),
// diamonds, triangles reaching far past the target, texel and colour slopes
// too steep for 64-bit products, slivers, horizontal edges, the 3D spans
// (depth, specular) and lines, each with a full and an odd clip. Each case's
// target (and depth) is held as a 64-bit FNV-1a digest of pictures made
// before the set-up took its shorter paths for small primitives: any pixel
// moved, any value off by one rounding step, changes the digest.
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace gpu;
using namespace gpu::detail;
using rastertest::NextRandom;
using rastertest::RandomTexture;
using rastertest::States;

constexpr int kSetupTargetW = 64, kSetupTargetH = 48;
const Rect kSetupFullClip{0, 0, kSetupTargetW, kSetupTargetH};
const Rect kSetupOddClip{5, 3, 51, 37};

uint64_t Digest(const void* data, size_t bytes, uint64_t h = 0xCBF29CE484222325ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// A number in [lo, hi] from the random source.
int64_t Between(uint32_t& seed, int64_t lo, int64_t hi) {
    const uint64_t r = (uint64_t(NextRandom(seed)) << 32) | NextRandom(seed);
    return lo + int64_t(r % uint64_t(hi - lo + 1));
}

// A vertex at a pixel position in 1/256 pixel with texel coordinates in
// 2^-24 texel and a colour.
RVertex At(int64_t x, int64_t y, int64_t u, int64_t v, uint32_t colour) {
    RVertex r;
    r.x = x, r.y = y, r.u = u, r.v = v, r.colour = colour;
    return r;
}

constexpr int64_t kTexel = int64_t{1} << kUvBits;

// What a case draws: triangles (three vertices each) and lines (two each).
struct Prims {
    std::vector<RVertex> triangles, lines;
};

// Random triangles of up to `size` pixels across anywhere over the target
// (and a little beyond), texel coordinates within `texels` of 0.
Prims RandomTriangles(uint32_t seed, int count, int64_t size, int64_t texels, bool sameColour) {
    Prims out;
    for (int i = 0; i < count; ++i) {
        const int64_t cx = Between(seed, -4 * kSub, (kSetupTargetW + 4) * kSub);
        const int64_t cy = Between(seed, -4 * kSub, (kSetupTargetH + 4) * kSub);
        const uint32_t flat = NextRandom(seed);
        for (int k = 0; k < 3; ++k)
            out.triangles.push_back(At(cx + Between(seed, -size * kSub, size * kSub),
                cy + Between(seed, -size * kSub, size * kSub), Between(seed, -texels * kTexel, texels * kTexel),
                Between(seed, -texels * kTexel, texels * kTexel), sameColour ? flat : NextRandom(seed)));
    }
    return out;
}

// Diamonds of 16 × 8 pixels tiling the target as the ground does at a far
// zoom, each split into two triangles along its horizontal or vertical
// diagonal, with texel coordinates from an atlas and lit corners.
Prims Diamonds(bool vertical) {
    Prims out;
    uint32_t seed = 7;
    for (int row = -1; row < 2 * kSetupTargetH / 8 + 1; ++row)
        for (int col = -1; col < kSetupTargetW / 16 + 1; ++col) {
            const int64_t cx = (col * 16 + (row & 1) * 8) * kSub + 37, cy = row * 4 * kSub + 11;
            const int64_t u0 = Between(seed, 0, 15) * 64 * kTexel, v0 = Between(seed, 0, 3) * 32 * kTexel;
            const RVertex top = At(cx, cy - 4 * kSub, u0 + 32 * kTexel, v0, NextRandom(seed));
            const RVertex right = At(cx + 8 * kSub, cy, u0 + 64 * kTexel, v0 + 16 * kTexel, NextRandom(seed));
            const RVertex bottom = At(cx, cy + 4 * kSub, u0 + 32 * kTexel, v0 + 32 * kTexel, NextRandom(seed));
            const RVertex left = At(cx - 8 * kSub, cy, u0, v0 + 16 * kTexel, NextRandom(seed));
            const RVertex corners[2][3] = {{left, top, right}, {left, right, bottom}};
            const RVertex halves[2][3] = {{top, right, bottom}, {top, bottom, left}};
            for (const auto& t : vertical ? halves : corners) out.triangles.insert(out.triangles.end(), t, t + 3);
        }
    return out;
}

Prims FarCorners() {
    constexpr int64_t kFar = (kMaxCoordinate - 1) * kSub;
    Prims out;
    out.triangles = {
        At(-kFar, -kFar / 3, 0, 0, 0xFF102030u),
        At(kFar, 20 * kSub + 77, 900 * kTexel, 13 * kTexel, 0x80FFA050u),
        At(31 * kSub + 5, kFar, -40 * kTexel, 700 * kTexel, 0x20406080u),
        At(3 * kSub, 2 * kSub, 0, 0, 0xFFFFFFFFu),
        At(kFar, kFar, 5 * kTexel, 3 * kTexel, 0x00000000u),
        At(50 * kSub + 3, 40 * kSub + 201, 2 * kTexel, 9 * kTexel, 0xFF00FF00u),
    };
    return out;
}

// Tiny triangles whose texel coordinates or colours change by the most a
// vertex can carry over a pixel or less.
Prims SteepSlopes() {
    constexpr int64_t kMost = (kMaxTexel - 1) * kTexel;
    Prims out;
    uint32_t seed = 21;
    for (int i = 0; i < 40; ++i) {
        const int64_t x = Between(seed, 0, kSetupTargetW * kSub), y = Between(seed, 0, kSetupTargetH * kSub);
        const int64_t w = Between(seed, 1, 3 * kSub), h = Between(seed, 1, 3 * kSub);
        out.triangles.push_back(At(x, y, -kMost, kMost, 0xFF000000u));
        out.triangles.push_back(At(x + w, y + Between(seed, -kSub, kSub), kMost, -kMost, 0x00FFFFFFu));
        out.triangles.push_back(
            At(x + Between(seed, -kSub, kSub), y + h, Between(seed, -kMost, kMost), 0, 0xFF00FF00u));
    }
    return out;
}

// Slivers a fraction of a pixel thick and triangles with horizontal top and
// bottom edges on and between pixel centres.
Prims SliversAndFlatEdges() {
    Prims out;
    uint32_t seed = 5;
    for (int i = 0; i < 30; ++i) {
        const int64_t x = Between(seed, -2 * kSub, kSetupTargetW * kSub),
                      y = Between(seed, -2 * kSub, kSetupTargetH * kSub);
        const int64_t len = Between(seed, 4 * kSub, 40 * kSub), thick = Between(seed, 1, kSub);
        const uint32_t c = NextRandom(seed);
        out.triangles.push_back(At(x, y, 0, 0, c));
        out.triangles.push_back(At(x + len, y + len / 3, 7 * kTexel, 3 * kTexel, c ^ 0x00FF00FFu));
        out.triangles.push_back(At(x + len / 2, y + len / 6 + thick, 4 * kTexel, kTexel, c ^ 0xFF00FF00u));
        const int64_t ty = (i % 2) ? (y / kSub) * kSub : y;
        const int64_t bx = Between(seed, 2 * kSub, 12 * kSub), by = Between(seed, 2 * kSub, 12 * kSub);
        out.triangles.push_back(At(x, ty, 0, 0, c));
        out.triangles.push_back(At(x + bx, ty, 9 * kTexel, 0, c + 0x01020304u));
        out.triangles.push_back(At(x + bx / 3, ty + by, 3 * kTexel, 9 * kTexel, c - 0x04030201u));
        out.triangles.push_back(At(x, ty + by, 0, 9 * kTexel, c));
        out.triangles.push_back(At(x + bx / 2, ty, 4 * kTexel, 0, ~c));
        out.triangles.push_back(At(x + bx, ty + by, 9 * kTexel, 9 * kTexel, c * 3));
    }
    return out;
}

Prims RandomLines() {
    Prims out;
    uint32_t seed = 77;
    for (int i = 0; i < 60; ++i)
        for (int k = 0; k < 2; ++k)
            out.lines.push_back(At(Between(seed, -8 * kSub, (kSetupTargetW + 8) * kSub),
                Between(seed, -8 * kSub, (kSetupTargetH + 8) * kSub), Between(seed, -20 * kTexel, 20 * kTexel),
                Between(seed, -20 * kTexel, 20 * kTexel), NextRandom(seed)));
    return out;
}

// Depths and specular colours for the 3D spans.
Prims WithDepthAndSpecular(Prims prims) {
    uint32_t seed = 13;
    for (RVertex& v : prims.triangles) {
        v.z = float(Between(seed, 0, 1000)) / 1000.0f;
        v.specular = NextRandom(seed);
    }
    return prims;
}

struct Case {
    const char* name;
    std::function<Prims()> prims;
    std::function<void(States&)> states;
    bool textured = true, depthAndSpecular = false;
    uint64_t full = 0, odd = 0; // digests with the full and the odd clip
};

void Linear(States&) {}
void PointFlatBlended(States& st) {
    st.ss[kSampMagFilter] = st.ss[kSampMinFilter] = kTexfPoint;
    st.rs[kRsShadeMode] = kShadeFlat;
    st.rs[kRsAlphaBlendEnable] = 1;
    st.rs[kRsSrcBlend] = kBlendSrcAlpha;
    st.rs[kRsDestBlend] = kBlendInvSrcAlpha;
}
void ClampedAndAlphaTested(States& st) {
    st.ss[kSampAddressU] = st.ss[kSampAddressV] = kTaddressClamp;
    st.rs[kRsAlphaTestEnable] = 1;
    st.rs[kRsAlphaFunc] = kCmpGreater;
    st.rs[kRsAlphaRef] = 0x40;
}
void DepthSpecular(States& st) {
    st.rs[kRsZEnable] = kZbTrue;
    st.rs[kRsZWriteEnable] = 1;
    st.rs[kRsZFunc] = kCmpLessEqual;
    st.rs[kRsSpecularEnable] = 1;
}

// The digests of the target (and depth) after drawing the case's
// primitives in order over a random background.
uint64_t DrawCase(const Case& c, const Rect& clip) {
    States st;
    c.states(st);
    const auto tex = RandomTexture(Format::A8R8G8B8, 64, 32, 41);
    PipelineInputs in;
    in.renderStates = st.rs.data();
    in.stage0 = st.tss.data();
    in.sampler0 = st.ss.data();
    in.texture = c.textured ? tex.get() : nullptr;
    in.targetFormat = Format::A8R8G8B8;
    in.hasDepthSurface = c.depthAndSpecular;
    in.hasSpecular = c.depthAndSpecular;
    Pipeline p;
    BuildPipeline(in, p);

    std::vector<uint32_t> px(size_t(kSetupTargetW) * kSetupTargetH);
    uint32_t seed = 3;
    for (uint32_t& v : px) v = NextRandom(seed);
    std::vector<float> depth(px.size());
    for (float& z : depth) z = float(NextRandom(seed) % 1024) / 1024.0f;
    RasterTarget t;
    t.pixels = px.data();
    t.pitch = kSetupTargetW;
    t.clip = clip;
    if (c.depthAndSpecular) t.depth = depth.data(), t.depthPitch = kSetupTargetW;

    const Prims prims = c.prims();
    for (size_t i = 0; i + 2 < prims.triangles.size(); i += 3) {
        const RVertex* v = &prims.triangles[i];
        DrawTriangle(t, p, v[0], v[1], v[2], v[1].colour, kCullNone, v[2].specular);
    }
    for (size_t i = 0; i + 1 < prims.lines.size(); i += 2)
        DrawLine(t, p, prims.lines[i], prims.lines[i + 1], prims.lines[i].colour, (i / 2) % 2 == 1);
    uint64_t h = Digest(px.data(), px.size() * sizeof(uint32_t));
    if (c.depthAndSpecular) h = Digest(depth.data(), depth.size() * sizeof(float), h);
    return h;
}

TEST(RasterSetupTest, PrimitivesGiveTheHeldPixels) {
    const Case cases[] = {
        {"small Gouraud triangles, linear", [] { return RandomTriangles(1, 400, 6, 40, false); }, Linear, true, false,
            0xD896E1BE4F0F8C56ULL, 0x66F557887619E631ULL},
        {"small flat triangles, point, blended", [] { return RandomTriangles(2, 400, 6, 40, true); }, PointFlatBlended,
            true, false, 0x5EA984EEC7BE4BA1ULL, 0x6C745A2FBD6E1F7DULL},
        {"small untextured triangles", [] { return RandomTriangles(3, 400, 8, 0, false); }, Linear, false, false,
            0xBD000203F4524607ULL, 0xB4C3C4F4A7F31223ULL},
        {"diamonds split across", [] { return Diamonds(false); }, Linear, true, false, 0xEC230CB67DD42B6AULL,
            0x21051428E4B408F2ULL},
        {"diamonds split down", [] { return Diamonds(true); }, ClampedAndAlphaTested, true, false,
            0x1DD1A847E61C1035ULL, 0x2CEC6D64F6F98598ULL},
        {"large triangles past the target", [] { return RandomTriangles(4, 30, 90, 300, false); }, Linear, true, false,
            0x32EF782CC97AABB1ULL, 0xE059571244ED1D4EULL},
        {"corners at the farthest drawn", FarCorners, Linear, true, false, 0x337C3D3FCA65A20EULL,
            0x24362DB924A61947ULL},
        {"steep texel and colour slopes", SteepSlopes, Linear, true, false, 0xDBACF0AFEEA1CDFDULL,
            0x2836513791609E07ULL},
        {"slivers and horizontal edges", SliversAndFlatEdges, ClampedAndAlphaTested, true, false, 0x20FEBB85E33C9B5FULL,
            0x091F7418C19991FCULL},
        {"depth and specular", [] { return WithDepthAndSpecular(RandomTriangles(5, 200, 10, 30, false)); },
            DepthSpecular, true, true, 0x6EA3B6144147B060ULL, 0x90AAE959E012DED0ULL},
        {"lines", RandomLines, Linear, true, false, 0xC1D017A129F9579CULL, 0x9DC800FE1050A741ULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawCase(c, kSetupFullClip), c.full) << c.name << ", full clip";
        EXPECT_EQ(DrawCase(c, kSetupOddClip), c.odd) << c.name << ", odd clip";
    }
}

} // namespace
