#pragma once
// A colour as the device and the pictures hold it: one 32-bit word, alpha in
// the top byte, then red, green and blue.
#include <algorithm>
#include <cstdint>

namespace gpu {

// Each channel 0 to 255 already.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Each channel clamped to 0 to 255 first.
constexpr uint32_t ArgbClamped(int a, int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return Argb(c(a), c(r), c(g), c(b));
}

} // namespace gpu
