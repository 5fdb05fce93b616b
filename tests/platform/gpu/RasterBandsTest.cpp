// Drawing into a target cut into bands (each band a clip rectangle, as the
// device's threads draw them) gives the picture drawn in one piece: which
// pixels a triangle covers does not depend on where any clip edge lies, its
// attributes not on where a band starts, and bands drawn at once from
// several threads do not disturb each other. (Attributes step along a row
// from its first drawn pixel, so cutting rows into columns may move them by
// a rounding step; bands keep whole rows.)
#include "RasterTestSupport.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

KV_THREADED_SUITE(RasterBandsTest);

namespace {

using namespace gpu;
using namespace gpu::detail;
using rastertest::NextRandom;

constexpr int kW = 48, kH = 32;

struct Tri {
    RVertex a, b, c;
};

RVertex At(double x, double y, double u, double v, uint32_t colour) {
    RVertex r;
    r.x = int64_t(x * double(kSub));
    r.y = int64_t(y * double(kSub));
    r.u = int64_t(u * double(int64_t{1} << kUvBits));
    r.v = int64_t(v * double(int64_t{1} << kUvBits));
    r.colour = colour;
    return r;
}

// Triangles whose edges run along pixel centres (rows and columns where
// bands meet), through them at slants, and at fractions, overlapping.
std::vector<Tri> Scene() {
    std::vector<Tri> out;
    // A mesh of quads with corners on pixel centres, every row a band edge
    // somewhere below.
    for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; x += 6) {
            const RVertex tl = At(x, y, 0, 0, 0xFF204080u), tr = At(x + 6, y, 6, 0, 0xFF80FF20u);
            const RVertex bl = At(x, y + 4, 0, 4, 0x80FFFFFFu), br = At(x + 6, y + 4, 6, 4, 0x40102030u);
            out.push_back({tl, tr, bl});
            out.push_back({bl, tr, br});
        }
    uint32_t seed = 3;
    for (int i = 0; i < 24; ++i) {
        auto coord = [&](int range) { return double(NextRandom(seed) % uint32_t(range * 4)) / 4.0 - 2.0; };
        out.push_back({At(coord(kW), coord(kH), 0.5, 0.5, NextRandom(seed)),
            At(coord(kW), coord(kH), 9.25, 2.5, NextRandom(seed)),
            At(coord(kW), coord(kH), 3.5, 11, NextRandom(seed))});
    }
    return out;
}

// The pipeline of a test: counting coverage (each triangle adds 1 to the
// pixels it covers) or a filtered texture, Gouraud-shaded, alpha-blended.
struct BandScene {
    Surface texture{SurfaceDesc{Format::A8R8G8B8, 0, Pool::Managed, 16, 16}};
    Pipeline pipe;

    explicit BandScene(bool countOnce) {
        uint32_t seed = 17;
        for (int32_t i = 0; i < 16 * 16; ++i) texture.Words()[i] = NextRandom(seed);
        rastertest::States st;
        st.rs[kRsAlphaBlendEnable] = 1;
        if (countOnce) {
            st.rs[kRsShadeMode] = kShadeFlat;
            st.rs[kRsDestBlend] = kBlendOne;
            st.tss[kTssColorOp] = st.tss[kTssAlphaOp] = kTopDisable;
        } else {
            st.rs[kRsSrcBlend] = kBlendSrcAlpha;
            st.rs[kRsDestBlend] = kBlendInvSrcAlpha;
        }
        pipe = st.Build(&texture, BestSimdLevel());
    }
};

// The scene drawn into each rectangle in turn (or each on its own thread).
std::vector<uint32_t> DrawInPieces(const BandScene& s, const std::vector<Rect>& pieces, bool threads, uint32_t colour) {
    std::vector<uint32_t> px(size_t(kW) * kH, 0);
    const std::vector<Tri> scene = Scene();
    auto draw = [&](const Rect& clip) {
        RasterTarget t;
        t.pixels = px.data();
        t.pitch = kW;
        t.clip = clip;
        for (const Tri& tri : scene) DrawTriangle(t, s.pipe, tri.a, tri.b, tri.c, colour, kCullNone);
    };
    if (!threads) {
        for (const Rect& r : pieces) draw(r);
        return px;
    }
    std::vector<std::thread> workers;
    for (const Rect& r : pieces) workers.emplace_back(draw, r);
    for (std::thread& w : workers) w.join();
    return px;
}

std::vector<Rect> Rows(const std::vector<int>& edges) {
    std::vector<Rect> out;
    for (size_t i = 0; i + 1 < edges.size(); ++i) out.push_back(Rect{0, edges[i], kW, edges[i + 1]});
    return out;
}

std::vector<Rect> EveryRow() {
    std::vector<int> edges;
    for (int y = 0; y <= kH; ++y) edges.push_back(y);
    return Rows(edges);
}

TEST(RasterBandsTest, BandsAndStripsGiveThePictureDrawnInOnePiece) {
    struct Split {
        const char* name;
        std::vector<Rect> pieces;
        bool wholeRows;
    };
    const Split splits[] = {
        {"every row", EveryRow(), true},
        {"uneven bands", Rows({0, 1, 4, 5, 12, 13, 20, 31, 32}), true},
        {"column strips",
            {Rect{0, 0, 1, kH}, Rect{1, 0, 6, kH}, Rect{6, 0, 7, kH}, Rect{7, 0, 30, kH}, Rect{30, 0, kW, kH}}, false},
    };
    for (bool countOnce : {true, false}) {
        const BandScene s(countOnce);
        const std::vector<uint32_t> whole = DrawInPieces(s, {Rect{0, 0, kW, kH}}, false, 0x00010101u);
        for (const Split& split : splits) {
            if (!countOnce && !split.wholeRows) continue;
            SCOPED_TRACE(::testing::Message() << split.name << (countOnce ? ", counting" : ", textured"));
            EXPECT_EQ(DrawInPieces(s, split.pieces, false, 0x00010101u), whole);
        }
    }
}

// The tiling mesh alone covers every pixel exactly once however the target
// is cut, so no pixel on a band edge is lost or drawn twice.
TEST(RasterBandsTest, AMeshCutIntoBandsCoversEveryPixelOnce) {
    const BandScene s(true);
    std::vector<Rect> pieces = EveryRow();
    std::vector<uint32_t> px(size_t(kW) * kH, 0);
    const std::vector<Tri> scene = Scene();
    for (const Rect& clip : pieces) {
        RasterTarget t{px.data(), kW, clip};
        for (size_t i = 0; i < size_t(kW / 6) * size_t(kH / 4) * 2; ++i)
            DrawTriangle(t, s.pipe, scene[i].a, scene[i].b, scene[i].c, 0x00010101u, kCullNone);
    }
    for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(px[i], 0x00010101u) << "pixel " << i % kW << "," << i / kW;
}

TEST(RasterBandsTest, BandsDrawnFromSeveralThreadsAtOnceGiveTheSamePicture) {
    const BandScene s(false);
    const std::vector<uint32_t> whole = DrawInPieces(s, {Rect{0, 0, kW, kH}}, false, 0);
    EXPECT_EQ(DrawInPieces(s, Rows({0, 3, 8, 9, 16, 24, 32}), true, 0), whole);
}

} // namespace
