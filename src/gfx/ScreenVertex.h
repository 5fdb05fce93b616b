#pragma once
// Pre-transformed vertices of the 2D drawing code: screen pixels, rhw 1.0.
#include "platform/gpu/Gpu.h"

#include <cstdint>

// x, y, z, rhw, colour (ARGB), u, v: 28 bytes, format XYZRHW | DIFFUSE | TEX1.
struct ScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(ScreenVertex) == 28);

// x, y, z, rhw, colour: 20 bytes, format XYZRHW | DIFFUSE (lines only).
struct LineVertex {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t colour = 0;
};
static_assert(sizeof(LineVertex) == 20);

inline constexpr uint32_t kScreenVertexFvf = gpu::kFvfXyzRhw | gpu::kFvfDiffuse | gpu::kFvfTex1;
inline constexpr uint32_t kColourVertexFvf = gpu::kFvfXyzRhw | gpu::kFvfDiffuse;
