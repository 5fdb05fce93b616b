// The arithmetic of reading and scaling pixels where it has edges: the alpha
// bit of 15- and 16-bit TGA values, and the texture loader's scaling in 16.16
// fixed point (rounding halves up, the taps of growing and shrinking sides,
// and the clamping of box filters whose rounded weights overshoot). Expected
// values are worked out by hand in the comments.
#include "platform/gpux/ImageFile.h"

#include "platform/gpux/ImageBuilders.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

KV_THREADED_SUITE(TextureFixedPointScaling);

namespace {

using namespace gpuxtest;

// 0x0886 holds 5-bit red 2, green 4, blue 6: 0x10, 0x21, 0x31 at 8 bits.
constexpr uint32_t kRgb0886 = 0x00102131;

struct AlphaCase {
    std::string name;
    uint8_t type, bits, descriptor;
    Bytes data; // two pixels, one row
    std::vector<uint32_t> pixels;
};

TEST(TgaAlphaBit, OnlySixteenBitValuesWithADeclaredAlphaBitCarryIt) {
    Bytes rle{0x00};
    Append(rle, Le16({0x8886}));
    rle.push_back(0x80);
    Append(rle, Le16({0x0886}));
    const std::vector<AlphaCase> cases = {
        {"Rgb15WithAlphaBitsDeclared", 2, 15, 0x21, Le16({0x8886, 0x0886}),
            {0xFF000000 | kRgb0886, 0xFF000000 | kRgb0886}},
        {"Rgb16WithoutAlphaBits", 2, 16, 0x20, Le16({0x8886, 0x0886}), {0xFF000000 | kRgb0886, 0xFF000000 | kRgb0886}},
        {"Rgb16WithAnAlphaBit", 2, 16, 0x21, Le16({0x8886, 0x0886}), {0xFF000000 | kRgb0886, kRgb0886}},
        {"Rle15WithAlphaBitsDeclared", 10, 15, 0x28, rle, {0xFF000000 | kRgb0886, 0xFF000000 | kRgb0886}},
        {"Rle16RawThenRunWithAnAlphaBit", 10, 16, 0x28, rle, {0xFF000000 | kRgb0886, kRgb0886}},
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tga t;
        t.type = c.type;
        t.bits = c.bits;
        t.descriptor = c.descriptor;
        t.width = 2;
        t.height = 1;
        t.data = c.data;
        gpux::Image img;
        ASSERT_EQ(gpux::DecodeTga(t.Build(), img), gpu::kOk);
        EXPECT_EQ(img.pixels, c.pixels);
    }
}

class TextureFixedPointScaling : public ::testing::Test {
protected:
    void SetUp() override {
        gpu::Adapter::Get().ResetTestControls();
        gpu::PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        ASSERT_EQ(gpu::Adapter::Get().CreateDevice(
                      gpu::DeviceType::Hal, nullptr, gpu::kCreateSoftwareVertexProcessing, pp, device_),
            gpu::kOk);
    }

    // The grey levels, scaled to w × h as the only level of an A8R8G8B8 texture.
    std::vector<uint32_t> Scaled(
        const std::vector<uint32_t>& levels, uint16_t fileW, uint16_t fileH, uint32_t w, uint32_t h) {
        Tga t;
        t.bits = 24;
        t.descriptor = 0x20;
        t.width = fileW;
        t.height = fileH;
        for (uint32_t v : levels) Append(t.data, Bgr({v * 0x010101u}));
        gpux::TextureLoadOptions o;
        o.width = w;
        o.height = h;
        o.mipLevels = 1;
        o.format = gpu::Format::A8R8G8B8;
        gpu::TexturePtr tex;
        EXPECT_EQ(gpux::CreateTextureFromMemory(*device_, t.Build(), o, tex), gpu::kOk);
        if (!tex) return {};
        gpu::LockedRect lr;
        EXPECT_EQ(tex->LockRect(0, lr, nullptr, gpu::kLockReadOnly), gpu::kOk);
        std::vector<uint32_t> out(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(out.data() + size_t(y) * w, static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch),
                size_t(w) * 4);
        EXPECT_EQ(tex->UnlockRect(0), gpu::kOk);
        return out;
    }

    gpu::DevicePtr device_;
};

struct ScaleCase {
    std::string name;
    std::vector<uint32_t> levels; // grey, one line
    uint32_t to;                  // the line's new length
    std::vector<uint32_t> want;   // grey
};

std::vector<uint32_t> GreyRuns(std::initializer_list<std::pair<uint32_t, size_t>> runs) {
    std::vector<uint32_t> out;
    for (const auto& [level, n] : runs) out.insert(out.end(), n, level);
    return out;
}

TEST_F(TextureFixedPointScaling, EachAxisScalesALineTheSameWay) {
    const std::vector<ScaleCase> cases = {
        // 3 → 4 samples at -0.125, 0.625, 1.375, 2.125: the middle two are
        // 0.625 × 4 = 2.5 and 4 + 0.375 × 4 = 5.5, which round up.
        {"GrowRoundsHalvesUp", {0, 4, 8}, 4, {0, 3, 6, 8}},
        // 3 → 2: pixel 1 is shared, each output weighs 2/3 and 1/3 (43691
        // and 21845): 26.67 and 133.33.
        {"ShrinkSharesAPixel", {0, 80, 160}, 2, {27, 133}},
        // 5 → 2: weights 0.4, 0.4, 0.2 and 0.2, 0.4, 0.4 (26215, 26214, 13107
        // and 13107, 26215, 26214): 200 × 0.4 = 80 and 100 × 0.4 = 40.
        {"ShrinkOverThreePixels", {200, 0, 0, 0, 100}, 2, {80, 40}},
        // 553 → 1: every pixel weighs 118.51 units, rounded to 119; the 271
        // units too many come off the first, which is left at -152. Its
        // pixel at 0 and the rest at 255 make 256.09, clamped to 255; the
        // other way round, -5992 / 65536 rounds to -1, clamped to 0.
        {"LongBoxOvershootIsClampedAbove", GreyRuns({{0, 1}, {255, 552}}), 1, {255}},
        {"LongBoxOvershootIsClampedBelow", GreyRuns({{255, 1}, {0, 552}}), 1, {0}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> want;
        for (uint32_t v : c.want) want.push_back(0xFF000000u | (v * 0x010101u));
        const auto n = uint16_t(c.levels.size());
        EXPECT_EQ(Scaled(c.levels, n, 1, c.to, 1), want) << "along x";
        EXPECT_EQ(Scaled(c.levels, 1, n, 1, c.to), want) << "along y";
    }
}

} // namespace
