#pragma once
// Comparison of a drawn frame with a golden picture in tests/golden/, stored
// as a 24-bit BMP (colour only: alpha is not compared). Running a test with
// KV_UPDATE_GOLDEN=1 rewrites its picture instead, on purpose.
#include "TestSupport.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvtest {

inline void ExpectMatchesGolden(
    const std::string& name, const std::vector<std::uint32_t>& frame, int width, int height) {
    ASSERT_EQ(frame.size(), std::size_t(width) * std::size_t(height)) << name;
    const std::string golden = std::string(KV_GOLDEN_DIR) + "/" + name;
    const char* update = std::getenv("KV_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(WriteFile(
            golden, gpux::EncodeBmp24(frame.data(), std::uint32_t(width), std::uint32_t(height), std::size_t(width))));
        GTEST_SKIP() << "golden rewritten: " << golden;
    }
    const Bytes bytes = ReadFileBytes(golden);
    ASSERT_FALSE(bytes.empty()) << "no golden " << golden << " (run with KV_UPDATE_GOLDEN=1 to make it)";
    gpux::Image want;
    ASSERT_TRUE(gpu::Succeeded(gpux::DecodeBmp(bytes, want)));
    ASSERT_EQ(want.width, std::uint32_t(width));
    ASSERT_EQ(want.height, std::uint32_t(height));
    int differing = 0;
    for (std::size_t i = 0; i < frame.size(); ++i)
        if ((frame[i] & 0xFFFFFFu) != (want.pixels[i] & 0xFFFFFFu)) {
            if (differing++ < 5)
                ADD_FAILURE() << name << ": pixel (" << i % std::size_t(width) << ", " << i / std::size_t(width)
                              << ") is " << std::hex << (frame[i] & 0xFFFFFFu) << ", golden "
                              << (want.pixels[i] & 0xFFFFFFu);
        }
    EXPECT_EQ(differing, 0) << name << "; if the change is intended, regenerate with KV_UPDATE_GOLDEN=1";
}

// Ends the device's scene, presents it and compares the presented frame,
// which must be width x height, with the golden picture.
inline void ExpectPresentedFrameMatchesGolden(gpu::Device& device, const std::string& name, int width, int height) {
    EXPECT_EQ(device.EndScene(), gpu::kOk);
    ASSERT_TRUE(gpu::Succeeded(device.Present(nullptr, nullptr)));
    std::vector<std::uint32_t> frame;
    std::int32_t w = 0, h = 0;
    device.GetLastPresentedFrame(frame, w, h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    ExpectMatchesGolden(name, frame, width, height);
}

// The same for the part of the presented frame at (left, top), width x
// height; the frame is frameWidth wide.
inline void ExpectPresentedPartMatchesGolden(
    gpu::Device& device, const std::string& name, int frameWidth, int left, int top, int width, int height) {
    EXPECT_EQ(device.EndScene(), gpu::kOk);
    ASSERT_TRUE(gpu::Succeeded(device.Present(nullptr, nullptr)));
    std::vector<std::uint32_t> frame;
    std::int32_t w = 0, h = 0;
    device.GetLastPresentedFrame(frame, w, h);
    ASSERT_EQ(w, frameWidth);
    ASSERT_LE(left + width, w);
    ASSERT_LE(top + height, h);
    std::vector<std::uint32_t> part;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            part.push_back(frame[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
    ExpectMatchesGolden(name, part, width, height);
}

} // namespace kvtest
