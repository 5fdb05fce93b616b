#include "platform/gpux/ImageFile.h"
#include "platform/gpux/ImageFileDetail.h"

#include "TestSupport.h"
#include "platform/gpux/ImageBuilders.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

KV_THREADED_SUITE(TextureLoader);

namespace {

using namespace gpuxtest;
using gpu::Format;
using gpux::ImageFileFormat;
using gpux::ImageInfo;
using gpux::TextureLoadOptions;

constexpr uint32_t kColourA = 0xFF102030, kColourB = 0x80405060, kColourC = 0x00708090, kColourD = 0xFFA0B0C0;

Bytes Tga32(uint16_t w, uint16_t h, Bytes data) {
    Tga t;
    t.width = w;
    t.height = h;
    t.descriptor = 0x28;
    t.data = std::move(data);
    return t.Build();
}

Bytes Grey24(std::initializer_list<uint32_t> levels, uint16_t w, uint16_t h) {
    Tga t;
    t.bits = 24;
    t.descriptor = 0x20;
    t.width = w;
    t.height = h;
    for (uint32_t v : levels) Append(t.data, Bgr({v * 0x010101u}));
    return t.Build();
}

class TextureLoader : public ::testing::Test {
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

    gpu::TexturePtr Load(const Bytes& file, const TextureLoadOptions& options, ImageInfo* info = nullptr) {
        gpu::TexturePtr tex;
        EXPECT_EQ(gpux::CreateTextureFromMemory(*device_, file, options, tex, info), gpu::kOk);
        return tex;
    }

    // A level's rows of rowBytes bytes each, read through a lock.
    static Bytes LevelBytes(gpu::Texture& tex, int32_t level, size_t rowBytes, size_t rows) {
        gpu::LockedRect lr;
        EXPECT_EQ(tex.LockRect(level, lr, nullptr, gpu::kLockReadOnly), gpu::kOk);
        Bytes out(rowBytes * rows);
        for (size_t y = 0; y < rows; ++y)
            std::memcpy(out.data() + y * rowBytes, static_cast<uint8_t*>(lr.bits) + y * size_t(lr.pitch), rowBytes);
        EXPECT_EQ(tex.UnlockRect(level), gpu::kOk);
        return out;
    }

    static std::vector<uint32_t> Level32(gpu::Texture& tex, int32_t level) {
        gpu::SurfaceDesc desc;
        EXPECT_EQ(tex.GetLevelDesc(level, desc), gpu::kOk);
        const Bytes b = LevelBytes(tex, level, size_t(desc.width) * 4, size_t(desc.height));
        std::vector<uint32_t> out(b.size() / 4);
        std::memcpy(out.data(), b.data(), b.size());
        return out;
    }

    // Every texel of a DXT level, decoded.
    static std::vector<uint32_t> DecodedLevel(gpu::Texture& tex, int32_t level) {
        gpu::SurfaceDesc desc;
        EXPECT_EQ(tex.GetLevelDesc(level, desc), gpu::kOk);
        const Bytes b = LevelBytes(tex, level, size_t((desc.width + 3) / 4) * 16, size_t((desc.height + 3) / 4));
        std::vector<uint32_t> out(size_t(desc.width) * size_t(desc.height));
        gpux::DecompressDxt(tex.GetFormat(), b.data(), uint32_t(desc.width), uint32_t(desc.height), out.data());
        return out;
    }

    gpu::DevicePtr device_;
};

TEST_F(TextureLoader, PowerOfTwoImageKeepsItsSizeAndGetsAFullChain) {
    ImageInfo info;
    const gpu::TexturePtr tex = Load(Tga32(2, 2, Bgra({kColourA, kColourB, kColourC, kColourD})), {}, &info);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 2);
    EXPECT_EQ(tex->Height(), 2);
    EXPECT_EQ(tex->GetFormat(), Format::A8R8G8B8);
    ASSERT_EQ(tex->GetLevelCount(), 2);
    EXPECT_EQ(Level32(*tex, 0), (std::vector<uint32_t>{kColourA, kColourB, kColourC, kColourD}));
    // Each channel the rounded mean of the four: A0 58 68 78.
    EXPECT_EQ(Level32(*tex, 1), (std::vector<uint32_t>{0xA0586878}));
    EXPECT_EQ(info.width, 2u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.mipLevels, 1u);
    EXPECT_EQ(info.format, Format::A8R8G8B8);
    EXPECT_EQ(info.fileFormat, ImageFileFormat::Tga);
}

TEST_F(TextureLoader, OtherSizesAreScaledToPowersOfTwo) {
    // 3 × 1 grey 0, 80, 160 becomes 4 × 1: samples at 0.625 and 1.375 between
    // the source pixels give 50 and 110; the ends clamp.
    ImageInfo info;
    const gpu::TexturePtr tex = Load(Grey24({0, 80, 160}, 3, 1), {}, &info);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 4);
    EXPECT_EQ(tex->Height(), 1);
    ASSERT_EQ(tex->GetLevelCount(), 3);
    EXPECT_EQ(Level32(*tex, 0), (std::vector<uint32_t>{0xFF000000, 0xFF323232, 0xFF6E6E6E, 0xFFA0A0A0}));
    EXPECT_EQ(Level32(*tex, 1), (std::vector<uint32_t>{0xFF191919, 0xFF878787}));
    EXPECT_EQ(Level32(*tex, 2), (std::vector<uint32_t>{0xFF505050}));
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.format, Format::R8G8B8);
}

TEST_F(TextureLoader, HonoursRequestedSizeLevelsUsageAndPool) {
    TextureLoadOptions o;
    o.width = 4;
    o.height = 2;
    o.mipLevels = 1;
    o.usage = gpu::kUsageDynamic;
    o.pool = gpu::Pool::SystemMem;
    const gpu::TexturePtr tex = Load(Grey24({0, 200, 0, 200}, 2, 2), o);
    ASSERT_TRUE(tex);
    ASSERT_EQ(tex->GetLevelCount(), 1);
    gpu::SurfaceDesc desc;
    ASSERT_EQ(tex->GetLevelDesc(0, desc), gpu::kOk);
    EXPECT_EQ(desc.width, 4);
    EXPECT_EQ(desc.height, 2);
    EXPECT_EQ(desc.usage, uint32_t(gpu::kUsageDynamic));
    EXPECT_EQ(desc.pool, gpu::Pool::SystemMem);
    // Doubling a row: samples a quarter and three quarters of the way across.
    const std::vector<uint32_t> row = {0xFF000000, 0xFF323232, 0xFF969696, 0xFFC8C8C8};
    std::vector<uint32_t> both = row;
    both.insert(both.end(), row.begin(), row.end());
    EXPECT_EQ(Level32(*tex, 0), both);
}

TEST_F(TextureLoader, ConvertsToTheRequestedPixelFormat) {
    const struct {
        Format format;
        uint32_t bytes, value;
    } cases[] = {
        {Format::A8R8G8B8, 4, 0x80FF7F00},
        {Format::X8R8G8B8, 4, 0xFFFF7F00},
        {Format::A4R4G4B4, 2, 0x8F70},
        {Format::A1R5G5B5, 2, 0xFDE0},
        {Format::X1R5G5B5, 2, 0xFDE0},
        {Format::R5G6B5, 2, 0xFBE0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        TextureLoadOptions o;
        o.format = c.format;
        const gpu::TexturePtr tex = Load(Tga32(1, 1, Bgra({0x80FF7F00})), o);
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->GetFormat(), c.format);
        const Bytes b = LevelBytes(*tex, 0, c.bytes, 1);
        uint32_t v = 0;
        for (uint32_t k = 0; k < c.bytes; ++k) v |= uint32_t(b[k]) << (8 * k);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(TextureLoader, CompressesImagesWhenDxt5IsAsked) {
    TextureLoadOptions o;
    o.format = Format::DXT5;
    Bytes pixels;
    for (int i = 0; i < 64; ++i) Append(pixels, Bgra({0xFF123456}));
    const gpu::TexturePtr tex = Load(Tga32(8, 8, pixels), o);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetFormat(), Format::DXT5);
    ASSERT_EQ(tex->GetLevelCount(), 4);
    for (int32_t level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        for (uint32_t p : DecodedLevel(*tex, level)) ASSERT_EQ(p, 0xFF103452u);
    }
}

TEST_F(TextureLoader, DdsStoredLevelsAreCopiedAsTheyAre) {
    TextureLoadOptions o;
    o.mipLevels = 2;
    ImageInfo info;
    const gpu::TexturePtr tex = Load(ThreeLevelDxt5().Build(), o, &info);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetFormat(), Format::DXT5);
    ASSERT_EQ(tex->GetLevelCount(), 2);
    EXPECT_EQ(LevelBytes(*tex, 0, 16, 1), FlatDxt5Block(0x80, 0xF800));
    EXPECT_EQ(LevelBytes(*tex, 1, 16, 1), FlatDxt5Block(0xFF, 0x07E0));
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(info.mipLevels, 3u);
    EXPECT_EQ(info.format, Format::DXT5);
    EXPECT_EQ(info.fileFormat, ImageFileFormat::Dds);
}

TEST_F(TextureLoader, DdsLevelsBeyondTheStoredOnesAreGenerated) {
    Dds d;
    d.width = d.height = 8;
    for (int i = 0; i < 4; ++i) Append(d.data, FlatDxt5Block(0x40, 0x07E0));
    const gpu::TexturePtr tex = Load(d.Build(), {});
    ASSERT_TRUE(tex);
    ASSERT_EQ(tex->GetLevelCount(), 4);
    EXPECT_EQ(LevelBytes(*tex, 0, 32, 2), d.data);
    for (int32_t level = 1; level < 4; ++level) {
        SCOPED_TRACE(level);
        for (uint32_t p : DecodedLevel(*tex, level)) ASSERT_EQ(p, 0x4000FF00u);
    }
}

TEST_F(TextureLoader, DdsLevelsAreDecodedForAnotherFormat) {
    TextureLoadOptions o;
    o.format = Format::A8R8G8B8;
    const gpu::TexturePtr tex = Load(ThreeLevelDxt5().Build(), o);
    ASSERT_TRUE(tex);
    ASSERT_EQ(tex->GetLevelCount(), 3);
    EXPECT_EQ(Level32(*tex, 0), std::vector<uint32_t>(16, 0x80FF0000));
    EXPECT_EQ(Level32(*tex, 1), std::vector<uint32_t>(4, 0xFF00FF00));
    EXPECT_EQ(Level32(*tex, 2), std::vector<uint32_t>(1, 0x000000FF));
}

TEST_F(TextureLoader, ColourKeyTurnsMatchingPixelsTransparentBlack) {
    TextureLoadOptions o;
    o.colorKey = 0xFFFF00FF;
    o.mipLevels = 1;
    const gpu::TexturePtr tex = Load(Tga32(2, 2, Bgra({0xFFFF00FF, kColourB, 0xFFFF00FF, 0xFEFF00FF})), o);
    ASSERT_TRUE(tex);
    EXPECT_EQ(Level32(*tex, 0), (std::vector<uint32_t>{0, kColourB, 0, 0xFEFF00FF}));
}

TEST_F(TextureLoader, FailuresCreateNothing) {
    kvtest::TempFolder tmp("gpux");
    const gpu::TexturePtr sentinel = std::make_shared<gpu::Texture>(1, 1, 1, 0u, Format::A8R8G8B8, gpu::Pool::Managed);
    ImageInfo info;
    info.width = 77;
    TextureLoadOptions p8;
    p8.format = Format::P8;
    const struct {
        std::string name;
        gpu::Result want;
        std::function<gpu::Result(gpu::TexturePtr&)> load;
    } cases[] = {
        {"MissingFile", gpu::kErrFileNotFound,
            [&](gpu::TexturePtr& t) {
                return gpux::CreateTextureFromFile(*device_, tmp.File("none.tga"), {}, t, &info);
            }},
        {"Folder", gpu::kErrFileNotFound,
            [&](gpu::TexturePtr& t) { return gpux::CreateTextureFromFile(*device_, tmp.path(), {}, t, &info); }},
        {"Malformed", gpu::kErrInvalidData,
            [&](gpu::TexturePtr& t) {
                const Bytes bad = Tga32(2, 2, Bgra({kColourA}));
                return gpux::CreateTextureFromMemory(*device_, bad, {}, t, &info);
            }},
        {"IndexOutsideTheColourMap", gpu::kErrInvalidData,
            [&](gpu::TexturePtr& t) {
                Tga mapped;
                mapped.type = 1;
                mapped.bits = 8;
                mapped.mapType = 1;
                mapped.mapBits = 24;
                mapped.mapLength = 2;
                mapped.map = Bgr({0x112233, 0x445566});
                mapped.data = {0, 1, 2, 0};
                return gpux::CreateTextureFromMemory(*device_, mapped.Build(), {}, t, &info);
            }},
        {"RunPastTheImage", gpu::kErrInvalidData,
            [&](gpu::TexturePtr& t) {
                Tga runs;
                runs.type = 10;
                runs.data = {0x82};
                Append(runs.data, Bgra({kColourA}));
                runs.data.push_back(0x81);
                Append(runs.data, Bgra({kColourB}));
                return gpux::CreateTextureFromMemory(*device_, runs.Build(), {}, t, &info);
            }},
        {"UnsupportedFormat", gpu::kErrInvalidCall,
            [&](gpu::TexturePtr& t) {
                return gpux::CreateTextureFromMemory(*device_, Tga32(1, 1, Bgra({kColourA})), p8, t, &info);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::TexturePtr out = sentinel;
        EXPECT_EQ(c.load(out), c.want);
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(info.width, 77u);
    }
}

TEST_F(TextureLoader, LevelsThatDoNotHalveAreRescaled) {
    // Grey 0, 80, 160 stretched to 6 × 1 (samples a quarter and three
    // quarters between the source pixels); 6 → 3 halves exactly (2 × 2
    // means); 3 → 1 does not: the box filter's thirds, rounded in 16.16 with
    // the spare unit on the first tap.
    TextureLoadOptions o;
    o.width = 6;
    o.height = 1;
    const gpu::TexturePtr tex = Load(Grey24({0, 80, 160}, 3, 1), o);
    ASSERT_TRUE(tex);
    ASSERT_EQ(tex->GetLevelCount(), 3);
    EXPECT_EQ(Level32(*tex, 0),
        (std::vector<uint32_t>{0xFF000000, 0xFF141414, 0xFF3C3C3C, 0xFF646464, 0xFF8C8C8C, 0xFFA0A0A0}));
    EXPECT_EQ(Level32(*tex, 1), (std::vector<uint32_t>{0xFF0A0A0A, 0xFF505050, 0xFF969696}));
    EXPECT_EQ(Level32(*tex, 2), (std::vector<uint32_t>{0xFF505050}));
}

// A 32-bit image whose every pixel differs from its neighbours.
Bytes Noise(uint16_t w, uint16_t h, uint32_t seed) {
    Bytes data;
    uint32_t x = seed;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        x = x * 1664525u + 1013904223u;
        Append(data, Bgra({x}));
    }
    return Tga32(w, h, std::move(data));
}

TEST_F(TextureLoader, CompressedLevelsAreThoseOfTheConvertedLevels) {
    // 10 × 6 scales to 16 × 8; the levels below 4 × 4 are cut blocks.
    const Bytes file = Noise(10, 6, 7);
    TextureLoadOptions argb;
    argb.format = Format::A8R8G8B8;
    const gpu::TexturePtr plain = Load(file, argb);
    ASSERT_TRUE(plain);
    for (const Format format : {Format::DXT3, Format::DXT5}) {
        SCOPED_TRACE(uint32_t(format));
        TextureLoadOptions o;
        o.format = format;
        const gpu::TexturePtr tex = Load(file, o);
        ASSERT_TRUE(tex);
        ASSERT_EQ(tex->GetLevelCount(), plain->GetLevelCount());
        for (int32_t level = 0; level < tex->GetLevelCount(); ++level) {
            SCOPED_TRACE(level);
            const std::vector<uint32_t> pixels = Level32(*plain, level);
            gpu::SurfaceDesc desc;
            ASSERT_EQ(tex->GetLevelDesc(level, desc), gpu::kOk);
            const uint32_t w = uint32_t(desc.width), h = uint32_t(desc.height);
            const Bytes want = format == Format::DXT5 ? gpux::CompressDxt5(pixels.data(), w, h)
                                                      : gpux::detail::CompressDxt3(pixels.data(), w, h);
            EXPECT_EQ(LevelBytes(*tex, level, size_t((w + 3) / 4) * 16, (h + 3) / 4), want);
        }
    }
}

TEST_F(TextureLoader, ATextureDoesNotDependOnTheLoadsBeforeIt) {
    // The loads of a thread share working memory. Loaded on a thread of its
    // own first, then after loads of other sizes (one above the memory a
    // thread keeps), each texture must come out the same.
    struct Case {
        const char* name;
        Bytes file;
        TextureLoadOptions options;
    };
    TextureLoadOptions dxt5, small, keyed;
    dxt5.format = Format::DXT5;
    small.format = Format::A4R4G4B4;
    small.width = 5;
    small.height = 3;
    keyed.colorKey = 0xFF000000;
    const Case cases[] = {
        {"ScaledChain", Noise(37, 23, 1), {}},
        {"ScaledChainCompressed", Noise(37, 23, 2), dxt5},
        {"LargerThanKept", Noise(800, 700, 3), small},
        {"KeyedPowerOfTwo", Noise(16, 16, 4), keyed},
        {"Grey", Grey24({0, 80, 160}, 3, 1), {}},
    };
    const auto levels = [&](const Case& c) {
        std::vector<Bytes> out;
        const gpu::TexturePtr tex = Load(c.file, c.options);
        if (!tex) return out;
        for (int32_t level = 0; level < tex->GetLevelCount(); ++level) {
            const gpu::SurfacePtr s = tex->GetSurfaceLevel(level);
            const uint8_t* data = std::as_const(*s).Data();
            out.emplace_back(data, data + s->SizeBytes());
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> alone;
        std::thread([&] { alone = levels(c); }).join();
        ASSERT_FALSE(alone.empty());
        for (const Case& before : cases) (void)levels(before);
        EXPECT_EQ(levels(c), alone);
    }
}

TEST_F(TextureLoader, LoadsFromAFile) {
    kvtest::TempFolder tmp("gpux");
    const std::string path = tmp.File("pic.tga");
    ASSERT_TRUE(kvtest::WriteFile(path, Tga32(2, 2, Bgra({kColourA, kColourB, kColourC, kColourD}))));
    gpu::TexturePtr tex;
    ImageInfo info;
    TextureLoadOptions o;
    o.mipLevels = 1;
    ASSERT_EQ(gpux::CreateTextureFromFile(*device_, path, o, tex, &info), gpu::kOk);
    ASSERT_TRUE(tex);
    EXPECT_EQ(Level32(*tex, 0), (std::vector<uint32_t>{kColourA, kColourB, kColourC, kColourD}));
    EXPECT_EQ(info.fileFormat, ImageFileFormat::Tga);
}

} // namespace
