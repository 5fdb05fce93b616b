// Declared image sizes against what a texture can be and what the file's
// bytes can hold: refused from the header, before pixel storage exists.
#include "platform/gpux/ImageFile.h"

#include "TestSupport.h"
#include "platform/gpux/ImageBuilders.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

KV_THREADED_SUITE(ImageBounds);

#ifdef __SANITIZE_ADDRESS__
// The sanitizer runtime's allocation hooks (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
#endif

namespace {

using namespace gpuxtest;

constexpr uint32_t kSide = gpu::kMaxTextureSide;

// The largest single heap block asked for on this thread while armed. The
// sanitizer's allocator calls the hook for every allocation of the process;
// hooks cannot be taken out again, so one stays installed and records only
// while a probe on its thread is alive.
class LargestAllocation {
public:
    LargestAllocation() {
        Install();
        largest_.store(0);
        armed_ = true;
    }
    ~LargestAllocation() { armed_ = false; }
    static bool Available() {
#ifdef __SANITIZE_ADDRESS__
        return true;
#else
        return false;
#endif
    }
    size_t Bytes() const { return largest_.load(); }

private:
    static void OnMalloc(const volatile void*, size_t size) {
        if (!armed_) return;
        size_t seen = largest_.load();
        while (size > seen && !largest_.compare_exchange_weak(seen, size)) {}
    }
    static void OnFree(const volatile void*) {}
    static void Install() {
#ifdef __SANITIZE_ADDRESS__
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        (void)installed;
#endif
    }
    static inline std::atomic<size_t> largest_{0};
    static inline thread_local bool armed_ = false;
};

// A 32-bit run-length TGA declaring width × height whose data is `packets`
// runs of 128 pixels each (5 bytes a run).
gpuxtest::Bytes RunLengthTga(uint16_t width, uint16_t height, size_t packets) {
    Tga t;
    t.type = 10;
    t.bits = 32;
    t.width = width;
    t.height = height;
    for (size_t i = 0; i < packets; ++i) {
        t.data.push_back(0xFF);
        Append(t.data, Bgra({0xFF102030}));
    }
    return t.Build();
}

gpuxtest::Bytes PlainTga(uint16_t width, uint16_t height, size_t dataBytes) {
    Tga t;
    t.width = width;
    t.height = height;
    t.data.assign(dataBytes, 0x7F);
    return t.Build();
}

gpuxtest::Bytes Bmp24(int32_t width, int32_t height) {
    Bmp b;
    b.width = width;
    b.height = height;
    const size_t pitch = (size_t(width < 0 ? -width : width) * 3 + 3) & ~size_t(3);
    b.data.assign(pitch * size_t(height < 0 ? -int64_t(height) : height), 0x40);
    return b.Build();
}

gpuxtest::Bytes Dxt5(uint32_t width, uint32_t height) {
    Dds d;
    d.width = width;
    d.height = height;
    for (size_t i = 0; i < size_t((width + 3) / 4) * ((height + 3) / 4); ++i) Append(d.data, FlatDxt5Block(255, 0));
    return d.Build();
}

TEST(ImageBounds, TheImageBombIsRefusedBeforeItsPixelsAreAllocated) {
    // 16384 × 16384 declared in about 5 kB: a full decode would need 2 GiB.
    // And one at the largest side whose runs cannot cover it.
    const gpuxtest::Bytes bombs[] = {RunLengthTga(16384, 16384, 1000), RunLengthTga(kSide, kSide, 1000)};
    const gpu::DevicePtr device = SmallDevice();
    ASSERT_TRUE(device);
    if (LargestAllocation::Available()) {
        // The probe sees the pixels of an image that is decoded.
        gpux::Image image;
        LargestAllocation probe;
        ASSERT_EQ(gpux::DecodeTga(PlainTga(256, 256, 256 * 256 * 4), image), gpu::kOk);
        EXPECT_GE(probe.Bytes(), size_t(256) * 256 * 4);
    }
    for (const gpuxtest::Bytes& bomb : bombs) {
        ASSERT_LT(bomb.size(), 6000u);
        gpux::Image image;
        image.width = 3;
        gpu::TexturePtr texture;
        size_t largest = 0;
        {
            LargestAllocation probe;
            EXPECT_EQ(gpux::DecodeTga(bomb, image), gpu::kErrInvalidData);
            EXPECT_EQ(gpux::DecodeImage(bomb, image), gpu::kErrInvalidData);
            EXPECT_EQ(gpux::CreateTextureFromMemory(*device, bomb, gpux::TextureLoadOptions{}, texture),
                gpu::kErrInvalidData);
            largest = probe.Bytes();
        }
        EXPECT_EQ(image.width, 3u); // untouched
        EXPECT_EQ(texture, nullptr);
        // Nothing near a row of pixels of the declared size was asked for.
        if (LargestAllocation::Available()) {
            EXPECT_LT(largest, size_t(64) << 10);
        }
    }
}

TEST(ImageBounds, DeclaredSizesAgainstTheLargestTextureAndTheFileLength) {
    struct Case {
        const char* name;
        gpuxtest::Bytes file;
        bool accepted;
    };
    const Case cases[] = {
        {"TGA at the largest side", PlainTga(uint16_t(kSide), 1, size_t(kSide) * 4), true},
        {"TGA one wider", PlainTga(uint16_t(kSide + 1), 1, size_t(kSide + 1) * 4), false},
        {"TGA one higher", PlainTga(1, uint16_t(kSide + 1), size_t(kSide + 1) * 4), false},
        {"TGA pixels one byte short", PlainTga(64, 64, 64 * 64 * 4 - 1), false},
        {"TGA runs covering the image exactly", RunLengthTga(256, 1, 2), true},
        {"TGA one pixel more than the runs hold", RunLengthTga(257, 1, 2), false},
        {"TGA runs for a bomb", RunLengthTga(uint16_t(kSide), uint16_t(kSide), 1000), false},
        {"TGA 16384 square", RunLengthTga(16384, 16384, 1000), false},
        {"BMP at the largest side", Bmp24(int32_t(kSide), 1), true},
        {"BMP one wider", Bmp24(int32_t(kSide + 1), 1), false},
        {"BMP top-down one higher", Bmp24(1, -int32_t(kSide + 1)), false},
        {"DDS at the largest side", Dxt5(kSide, 4), true},
        {"DDS one wider", Dxt5(kSide + 1, 4), false},
    };
    for (const Case& c : cases) {
        gpux::Image image;
        gpux::ImageInfo info;
        const gpu::Result decoded = gpux::DecodeImage(c.file, image, &info);
        EXPECT_EQ(decoded, c.accepted ? gpu::kOk : gpu::kErrInvalidData) << c.name;
        if (c.accepted) {
            EXPECT_EQ(image.pixels.size(), size_t(info.width) * info.height) << c.name;
        }
    }
}

TEST(ImageBounds, TheFileCapHoldsTheLargestTextureWithItsMipChain) {
    // A 32-bit DDS of the largest side with every level stored.
    uint64_t bytes = 128;
    for (uint32_t s = kSide; s >= 1; s /= 2) bytes += uint64_t(s) * s * 4;
    EXPECT_GE(gpux::kMaxImageFileBytes, bytes);
    EXPECT_EQ(gpux::kMaxImageFileBytes, uint64_t(128) << 20);
}

} // namespace
