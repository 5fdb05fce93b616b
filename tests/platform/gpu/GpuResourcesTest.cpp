// Formats, vertex sizes, surfaces and textures: lock and unlock, the decoded
// sampling copy, block decoding and creation rules.
#include "GpuTestSupport.h"
#include "support/ThreadedSuites.h"

#include <array>
#include <atomic>
#include <thread>
#include <utility>

// Pins down the byte layouts and the lock protocol that the gpu code's callers rely on, using
// literal expected values. The format tests call pure size functions, and the surface tests build
// a Surface directly from a SurfaceDesc. The texture tests go through a device from the DeviceTest
// fixture, so creation checks and mip levels are covered too. Pixel data mostly takes one path:
// lock, copy raw bytes in, unlock, then compare what DecodePixels returns as A8R8G8B8 values. A
// successful lock must be closed by one unlock before the next lock of that surface.
KV_THREADED_SUITE(GpuSurface);

namespace {

using namespace gpu;
using gputest::DeviceTest;

TEST(GpuFormat, SizesPitchesAndRows) {
    struct Case {
        Format format;
        int bytesPerPixel;
        int width, height;
        size_t pitch;
        int rows;
    };
    // Block formats report 0 bytes per pixel, so their pitch counts 4-pixel blocks of 16 bytes,
    // rounded up: a 5 × 5 DXT3 image takes 2 blocks across (32 bytes) and 2 block rows. D16 is
    // expected to take 4 bytes per pixel despite its name. Unknown yields a pitch of 0 but keeps
    // its row count.
    const Case cases[] = {
        {Format::A8R8G8B8, 4, 5, 3, 20, 3},
        {Format::X8R8G8B8, 4, 1, 1, 4, 1},
        {Format::A4R4G4B4, 2, 3, 2, 6, 2},
        {Format::A1R5G5B5, 2, 7, 1, 14, 1},
        {Format::R5G6B5, 2, 2, 2, 4, 2},
        {Format::X1R5G5B5, 2, 1, 9, 2, 9},
        {Format::DXT5, 0, 8, 8, 32, 2},
        {Format::DXT3, 0, 5, 5, 32, 2},
        {Format::DXT5, 0, 1, 1, 16, 1},
        {Format::D16, 4, 3, 3, 12, 3},
        {Format::D24S8, 4, 2, 1, 8, 1},
        {Format::Unknown, 0, 4, 4, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        EXPECT_EQ(BytesPerPixel(c.format), c.bytesPerPixel);
        EXPECT_EQ(RowPitch(c.format, c.width), c.pitch);
        EXPECT_EQ(PitchRows(c.format, c.height), c.rows);
    }
    EXPECT_TRUE(IsBlockCompressed(Format::DXT3));
    EXPECT_FALSE(IsBlockCompressed(Format::A8R8G8B8));
    for (Format f : {Format::D16, Format::D32, Format::D15S1, Format::D24S8, Format::D24X8, Format::D24X4S4})
        EXPECT_TRUE(IsDepthFormat(f));
    EXPECT_FALSE(IsDepthFormat(Format::X8R8G8B8));
}

TEST(GpuFormat, VertexSizes) {
    // Bits 8 and up count the coordinate sets, and each set has a two-bit size code from bit 16: 0
    // means two floats, 1 three, 2 four and 3 one. The last nonzero row therefore adds 4 bytes for
    // set 0 and 16 for set 1 to the 12 of the position.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {kFvfXyzRhw, 16},
        {kFvfXyzRhw | kFvfDiffuse, 20},
        {kFvfXyzRhw | kFvfDiffuse | kFvfTex1, 28},
        {kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | 0x200, 40}, // two coordinate pairs
        {kFvfXyz | kFvfNormal | kFvfTex1, 32},
        {0x006 | kFvfNormal, 28},           // one blend weight
        {kFvfXyz | 0x100 | (1u << 16), 24}, // one set of three coordinates
        {kFvfXyz | 0x200 | (3u << 16) | (2u << 18), 12 + 4 + 16},
        {0, 0},
    };
    for (const auto& [fvf, size] : cases) EXPECT_EQ(FvfSize(fvf), size) << std::hex << fvf;
}

// A pixel written in each format samples as the expected A8R8G8B8 value.
TEST(GpuSurface, PixelsDecodeToArgb) {
    struct Case {
        Format format;
        uint32_t raw;
        uint32_t argb;
    };
    // Narrow channels widen by repeating their high bits, so full scale becomes FF. In 0xFE01 the
    // green field is 16, giving 16 << 3 | 16 >> 2 = 0x84, and the blue field 1 gives 8. The
    // six-bit green of 0x0410 is 32, giving 32 << 2 | 32 >> 4 = 0x82. X formats ignore their
    // unused bits and decode with alpha FF, while a zero alpha leaves the colour as it was.
    const Case cases[] = {
        {Format::A8R8G8B8, 0x00123456u, 0x00123456u},
        {Format::X8R8G8B8, 0x00123456u, 0xFF123456u},
        {Format::A4R4G4B4, 0x8F3C, 0x88FF33CCu},
        {Format::A4R4G4B4, 0x0000, 0x00000000u},
        {Format::A1R5G5B5, 0xFE01, 0xFFFF8408u},
        {Format::A1R5G5B5, 0x7C00, 0x00FF0000u},
        {Format::X1R5G5B5, 0x7C00, 0xFFFF0000u},
        {Format::X1R5G5B5, 0x801F, 0xFF0000FFu},
        {Format::R5G6B5, 0x07E0, 0xFF00FF00u},
        {Format::R5G6B5, 0x0410, 0xFF008284u},
        {Format::R5G6B5, 0xF800, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << uint32_t(c.format) << " raw " << std::hex << c.raw);
        SurfaceDesc desc;
        desc.format = c.format, desc.width = 2, desc.height = 2;
        Surface s(desc);
        LockedRect lr;
        // Rectangles are left, top, right, bottom with the last two exclusive, so this is the
        // single pixel (1, 1). Using the last pixel also checks that the lock offset includes a
        // whole row.
        const Rect second{1, 1, 2, 2};
        ASSERT_EQ(s.LockRect(lr, &second), kOk);
        // Copies the low bytes of raw, two for the 16-bit formats, which relies on a little-endian
        // host.
        std::memcpy(lr.bits, &c.raw, size_t(BytesPerPixel(c.format)));
        ASSERT_EQ(s.UnlockRect(), kOk);
        // Pixel (1, 1) of a surface 2 wide is at index 1 * 2 + 1 = 3.
        EXPECT_EQ(s.DecodePixels()[3], c.argb);
    }
}

// Only block-compressed textures are sampled through a widened copy: 32-bit
// and 16-bit texels are read where they lie, so a texture of those formats
// holds its storage once (the map's 16-bit textures would otherwise hold
// twice their size again while the game runs).
TEST(GpuSurface, OnlyBlockFormatsKeepASampledCopy) {
    const std::pair<Format, bool> cases[] = {
        {Format::A8R8G8B8, false},
        {Format::X8R8G8B8, false},
        {Format::A4R4G4B4, false},
        {Format::A1R5G5B5, false},
        {Format::X1R5G5B5, false},
        {Format::R5G6B5, false},
        {Format::DXT3, true},
        {Format::DXT5, true},
    };
    for (const auto& [format, copied] : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << uint32_t(format));
        SurfaceDesc desc;
        desc.format = format, desc.width = 8, desc.height = 8;
        // Nothing is locked or written before the check, so the answer depends on the format
        // alone.
        const Surface s(desc);
        EXPECT_EQ(s.SampledTexels() != nullptr, copied);
    }
}

TEST(GpuSurface, LockRules) {
    SurfaceDesc desc;
    desc.format = Format::A8R8G8B8, desc.width = 4, desc.height = 4;
    Surface s(desc);
    LockedRect lr;
    EXPECT_EQ(s.UnlockRect(), kErrInvalidCall);
    const uint32_t before = s.Revision();
    const Rect r{1, 2, 3, 4};
    ASSERT_EQ(s.LockRect(lr, &r), kOk);
    // Row 2 times the pitch of 16, plus column 1 times 4 bytes: the pointer starts at the
    // rectangle, 36 bytes in, while the pitch remains that of the whole surface.
    EXPECT_EQ(static_cast<uint8_t*>(lr.bits), s.Data() + 2 * 16 + 4);
    EXPECT_EQ(lr.pitch, 16);
    EXPECT_TRUE(s.IsLocked());
    LockedRect again;
    // Locks do not nest. The refused attempt must leave the first lock in place, so the single
    // unlock below still succeeds.
    EXPECT_EQ(s.LockRect(again, nullptr), kErrInvalidCall);
    ASSERT_EQ(s.UnlockRect(), kOk);
    // A writable lock and its unlock advance the revision by exactly one, even though no byte was
    // written here.
    EXPECT_EQ(s.Revision(), before + 1);
    // A read-only lock changes nothing.
    ASSERT_EQ(s.LockRect(lr, nullptr, kLockReadOnly), kOk);
    ASSERT_EQ(s.UnlockRect(), kOk);
    EXPECT_EQ(s.Revision(), before + 1);

    // In order: a negative left, a right edge past the width, an empty width, left beyond right,
    // and a bottom past the height. They are refused rather than clipped.
    const Rect bad[] = {{-1, 0, 2, 2}, {0, 0, 5, 1}, {2, 2, 2, 3}, {3, 1, 2, 2}, {0, 3, 1, 5}};
    for (const Rect& b : bad) EXPECT_EQ(s.LockRect(lr, &b), kErrInvalidCall);
    // A refused lock must not leave the surface marked as locked, or each later lock would fail.
    EXPECT_FALSE(s.IsLocked());

    // Block formats lock on 4-pixel boundaries (or the edge).
    desc.format = Format::DXT5, desc.width = 8, desc.height = 6;
    Surface b(desc);
    // In order: left 2 is inside a block, right 6 is neither a multiple of 4 nor the width 8, and
    // top 1 is inside a block.
    const Rect blockBad[] = {{2, 0, 8, 4}, {0, 0, 6, 4}, {0, 1, 4, 4}};
    for (const Rect& x : blockBad) EXPECT_EQ(b.LockRect(lr, &x), kErrInvalidCall);
    // Bottom 6 is not a multiple of 4 but is allowed because it equals the height.
    const Rect edge{4, 4, 8, 6};
    ASSERT_EQ(b.LockRect(lr, &edge), kOk);
    // One block row is 2 blocks of 16 bytes, so the second block of the second block row starts at
    // 32 + 16 = 48.
    EXPECT_EQ(static_cast<uint8_t*>(lr.bits), b.Data() + 32 + 16);
    EXPECT_EQ(b.UnlockRect(), gpu::kOk);
}

// The loading thread locks textures while others may too: of several
// threads racing for one surface exactly one gets the lock.
TEST(GpuSurface, OnlyOneThreadGetsTheLock) {
    SurfaceDesc desc;
    desc.format = Format::A8R8G8B8, desc.width = 4, desc.height = 4;
    for (int round = 0; round < 20; ++round) {
        Surface s(desc);
        // Holds the threads back until all four exist, so that their lock attempts overlap instead
        // of running one after another.
        std::atomic<bool> go{false};
        std::atomic<int> winners{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                LockedRect lr;
                // The winner keeps the lock. Unlocking here would let a later thread succeed
                // legitimately and make the count meaningless.
                if (s.LockRect(lr, nullptr) == kOk) winners.fetch_add(1);
            });
        go.store(true);
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(winners.load(), 1);
        // The main thread releases a lock taken by a worker, so a lock must not be tied to the
        // thread that took it.
        EXPECT_EQ(s.UnlockRect(), kOk);
    }
}

// One encoded block with its 16 decoded pixels, row by row. Alpha indices here run 0 to 7
// repeatedly. With endpoints FF and 00, index 2 is (6 * 255 + 0) / 7, rounded to 219 or DB. With
// the first endpoint smaller, index 2 is 255 / 5 = 51 or 33, and indices 6 and 7 mean 0 and 255.
// Colour byte E4 holds indices 0, 1, 2, 3 from the low bits up, and index 2 is two thirds of the
// first endpoint.
struct BlockCase {
    const char* name;
    Format format;
    std::array<uint8_t, 16> block;
    std::array<uint32_t, 16> pixels;
};

// Colour endpoints red (F800) and blue (001F); indices 0,1,2,3 in every row.
const BlockCase kBlocks[] = {
    {"dxt5 eight alphas", Format::DXT5,
        {0xFF, 0x00, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4},
        {0xFFFF0000u, 0x000000FFu, 0xDBAA0055u, 0xB65500AAu, 0x92FF0000u, 0x6D0000FFu, 0x49AA0055u, 0x245500AAu,
            0xFFFF0000u, 0x000000FFu, 0xDBAA0055u, 0xB65500AAu, 0x92FF0000u, 0x6D0000FFu, 0x49AA0055u, 0x245500AAu}},
    {"dxt5 six alphas with 0 and 255", Format::DXT5,
        {0x00, 0xFF, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4},
        {0x00FF0000u, 0xFF0000FFu, 0x33AA0055u, 0x665500AAu, 0x99FF0000u, 0xCC0000FFu, 0x00AA0055u, 0xFF5500AAu,
            0x00FF0000u, 0xFF0000FFu, 0x33AA0055u, 0x665500AAu, 0x99FF0000u, 0xCC0000FFu, 0x00AA0055u, 0xFF5500AAu}},
    // Explicit alphas 0..15; endpoints in "three-colour" order still give four colours.
    {"dxt3", Format::DXT3,
        {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4},
        {0x000000FFu, 0x11FF0000u, 0x225500AAu, 0x33AA0055u, 0x440000FFu, 0x55FF0000u, 0x665500AAu, 0x77AA0055u,
            0x880000FFu, 0x99FF0000u, 0xAA5500AAu, 0xBBAA0055u, 0xCC0000FFu, 0xDDFF0000u, 0xEE5500AAu, 0xFFAA0055u}},
};

TEST_F(DeviceTest, BlockTexturesDecodeKnownBlocks) {
    DevicePtr d = MakeDevice();
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.name);
        // An 8 × 4 texture: the block goes into the right-hand block only.
        TexturePtr t;
        ASSERT_EQ(d->CreateTexture(8, 4, 1, 0, c.format, Pool::Managed, t), kOk);
        LockedRect lr;
        // Starts one block in, so a decoder or lock that ignores the horizontal block offset puts
        // the pixels on the wrong side.
        const Rect right{4, 0, 8, 4};
        ASSERT_EQ(t->LockRect(0, lr, &right), kOk);
        std::memcpy(lr.bits, c.block.data(), 16);
        ASSERT_EQ(t->UnlockRect(0), kOk);
        const std::vector<uint32_t> px = t->GetSurfaceLevel(0)->DecodePixels();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // The decoded image is 8 wide but the expected block only 4: block pixel (1, 2) is
                // px[21] and c.pixels[9].
                EXPECT_EQ(px[y * 8 + 4 + x], c.pixels[size_t(y * 4 + x)]) << "pixel " << x << "," << y;
                // The left block was never written, so this also expects new texture storage to
                // read as zeros. The mask leaves alpha out of the comparison.
                EXPECT_EQ(px[y * 8 + x] & 0x00FFFFFFu, 0u); // the zero block on the left is black
            }
    }
}

TEST_F(DeviceTest, TextureLevelsAndCreationRules) {
    DevicePtr d = MakeDevice();
    TexturePtr t;
    // A level count of 0 asks for the full chain. Each side halves separately and stops at 1, so
    // 16 × 4 needs five levels to reach 1 × 1.
    ASSERT_EQ(d->CreateTexture(16, 4, 0, 0, Format::A4R4G4B4, Pool::Managed, t), kOk);
    ASSERT_EQ(t->GetLevelCount(), 5);
    const int sizes[5][2] = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (int i = 0; i < 5; ++i) {
        SurfaceDesc desc;
        ASSERT_EQ(t->GetLevelDesc(i, desc), kOk);
        EXPECT_EQ(desc.width, sizes[i][0]);
        EXPECT_EQ(desc.height, sizes[i][1]);
        EXPECT_EQ(desc.format, Format::A4R4G4B4);
        EXPECT_EQ(desc.pool, Pool::Managed);
    }
    SurfaceDesc desc;
    EXPECT_EQ(t->GetLevelDesc(5, desc), kErrInvalidCall);
    EXPECT_EQ(t->GetSurfaceLevel(-1), nullptr);
    LockedRect lr;
    EXPECT_EQ(t->LockRect(5, lr, nullptr), kErrInvalidCall);

    struct Bad {
        uint32_t w, h, levels, usage;
        Format format;
        Pool pool;
    };
    // Each row breaks one rule while the rest stays plausible. The two render target rows separate
    // the causes: the first has a refused format in the default pool, the second an accepted
    // format in the managed pool.
    const Bad bad[] = {
        {0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed},
        {8192, 4, 1, 0, Format::A8R8G8B8, Pool::Managed}, // past the device's largest texture
        {4, 4, 4, 0, Format::A8R8G8B8, Pool::Managed},    // a 4 × 4 chain has 3 levels
        {4, 4, 1, 0, Format::D16, Pool::Managed},
        {4, 4, 1, 0, Format::P8, Pool::Managed},
        {4, 4, 1, kUsageRenderTarget, Format::A4R4G4B4, Pool::Default},
        {4, 4, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Managed},
    };
    for (const Bad& b : bad) {
        TexturePtr x;
        EXPECT_EQ(d->CreateTexture(b.w, b.h, b.levels, b.usage, b.format, b.pool, x), kErrInvalidCall)
            << b.w << "x" << b.h << " levels " << b.levels << " format " << uint32_t(b.format);
        // A refused creation must not hand out an object through the output pointer.
        EXPECT_EQ(x, nullptr);
    }

    SurfacePtr s;
    EXPECT_EQ(d->CreateRenderTarget(4, 4, Format::R5G6B5, s), kErrInvalidCall);
    EXPECT_EQ(d->CreateDepthStencilSurface(4, 4, Format::X8R8G8B8, s), kErrInvalidCall);
    EXPECT_EQ(d->CreateOffscreenPlainSurface(4, 4, Format::A8R8G8B8, Pool::Managed, s), kErrInvalidCall);
    ASSERT_EQ(d->CreateDepthStencilSurface(4, 4, Format::D24S8, s), kOk);
    EXPECT_EQ(s->GetDesc().usage, uint32_t(kUsageDepthStencil));
}

// A shared texture reads the storage of its source until one of them is
// written: a read-only lock keeps the sharing, a writing lock (or the
// writable storage) gives the writer its own copy, and the other keeps the
// pixels it had.
TEST_F(DeviceTest, SharedStorageSeparatesOnTheFirstWrite) {
    DevicePtr d = MakeDevice();
    enum class Write { ReadOnlyLockOfCopy, LockOfCopy, LockOfSource, WritableDataOfCopy };
    struct Case {
        Write write;
        bool staysShared;
    };
    const Case cases[] = {{Write::ReadOnlyLockOfCopy, true}, {Write::LockOfCopy, false}, {Write::LockOfSource, false},
        {Write::WritableDataOfCopy, false}};
    // Each case builds a new pair, since a separation in one case would otherwise carry over into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.write));
        TexturePtr source;
        ASSERT_EQ(d->CreateTexture(4, 4, 0, 0, Format::A4R4G4B4, Pool::Managed, source), kOk);
        LockedRect lr;
        ASSERT_EQ(source->LockRect(0, lr, nullptr), kOk);
        // Fills 4 rows of 8 bytes, 2 bytes per texel, with distinct values. The first byte is 1,
        // so the later write of FF is certain to change it.
        for (int i = 0; i < 4 * 8; ++i) static_cast<uint8_t*>(lr.bits)[i] = uint8_t(i * 7 + 1);
        ASSERT_EQ(source->UnlockRect(0), kOk);
        const std::vector<uint32_t> before = source->GetSurfaceLevel(0)->DecodePixels();

        const TexturePtr copy = source->ShareStorage();
        ASSERT_EQ(copy->GetLevelCount(), source->GetLevelCount());
        EXPECT_EQ(copy->GetFormat(), Format::A4R4G4B4);
        for (int32_t level = 0; level < source->GetLevelCount(); ++level)
            EXPECT_TRUE(copy->GetSurfaceLevel(level)->SharesStorageWith(*source->GetSurfaceLevel(level)));

        Texture& written = c.write == Write::LockOfSource ? *source : *copy;
        if (c.write == Write::WritableDataOfCopy) {
            // No lock is involved: asking for the writable pointer must itself separate the
            // storage, before the byte is stored through it.
            written.GetSurfaceLevel(0)->Data()[0] = 0xFF;
        } else {
            const uint32_t flags = c.write == Write::ReadOnlyLockOfCopy ? uint32_t(kLockReadOnly) : 0u;
            ASSERT_EQ(written.LockRect(0, lr, nullptr, flags), kOk);
            // Skipped for the read-only lock, because the storage is still shared then and a write
            // would show up in both textures.
            if (!flags) static_cast<uint8_t*>(lr.bits)[0] = 0xFF;
            ASSERT_EQ(written.UnlockRect(0), kOk);
        }
        EXPECT_EQ(copy->GetSurfaceLevel(0)->SharesStorageWith(*source->GetSurfaceLevel(0)), c.staysShared);
        // Levels not written stay shared.
        EXPECT_TRUE(copy->GetSurfaceLevel(1)->SharesStorageWith(*source->GetSurfaceLevel(1)));
        const Texture& untouched = c.write == Write::LockOfSource ? *copy : *source;
        EXPECT_EQ(untouched.GetSurfaceLevel(0)->DecodePixels(), before);
        // The written byte is the green and blue nibbles of the first texel.
        if (!c.staysShared) {
            // Texel 0 starts as bytes 01 08, or 0x0801, which decodes to 0x00880011. With the low
            // byte set to FF it is 0x08FF and decodes to 0x0088FFFF: alpha and red are kept.
            EXPECT_EQ(written.GetSurfaceLevel(0)->DecodePixels()[0], (before[0] & 0xFFFF0000u) | 0xFFFFu);
        }
    }
}

} // namespace
