#pragma once
// Vertex processing of untransformed vertices: the vertex layout of a format,
// vertex blending, the world, view and projection transforms, fixed-function
// lighting, and clipping against the view volume.
//
// Conventions:
// - Points are row vectors (p' = p × M). Blended positions are
//   Σ wᵢ · (p × WORLDMATRIX(i) × VIEW) with the last weight 1 − Σ of the
//   others; normals are blended the same way through the inverse transpose
//   of each matrix's upper 3 × 3.
// - Lighting is done in camera space with every enabled light (in index
//   order): directional, point (range and 1 / (a0 + a1·d + a2·d²)
//   attenuation) and spot (theta, phi, falloff). A vertex without a normal
//   gets the emissive and ambient terms only. Specular uses the halfway
//   vector towards the camera (LOCALVIEWER) or towards −z, and is computed
//   only with SPECULARENABLE and only where the light falls on the front.
// - Colours are clamped to 0..1 per channel and rounded to 8 bits when the
//   rasterizer takes them.
// - Clipping is always done (whatever CLIPPING says): near (z ≥ 0), far
//   (z ≤ w), w > 0, and a guard band of kGuardBand viewport sizes in x and y
//   so screen positions stay in the rasterizer's range; everything inside the
//   guard band is left to the rasterizer's own clipping.
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gpu::detail {

inline constexpr double kGuardBand = 4.0;
// The most blend matrices a vertex may use (three weights).
inline constexpr uint32_t kMaxBlendMatrices = 4;
// The planes a primitive is clipped by (near, far, w > 0, the guard band's
// four sides); a triangle clipped by them keeps at most 3 + 7 corners.
inline constexpr int kClipPlanes = 7;
inline constexpr int kMaxClipVertices = 3 + kClipPlanes;

// Where the parts of an untransformed vertex lie.
struct VertexLayout {
    uint32_t size = 0;
    uint32_t weights = 0; // blend weights after x, y, z
    bool hasW = false;    // the position has a fourth coordinate
    bool hasNormal = false, hasDiffuse = false, hasSpecular = false, hasUv = false;
    uint32_t normalAt = 0, diffuseAt = 0, specularAt = 0, uvAt = 0;
};
// The layout of an untransformed format, with the texture coordinates of
// set `uvSet`. False for formats this device does not process (indexed
// blending, pre-transformed or no position).
[[nodiscard]] bool UntransformedLayout(uint32_t fvf, uint32_t uvSet, VertexLayout& out);

// A vertex after processing: clip-space position, texture coordinates and
// the lit colours (0..1; specular has no alpha).
struct ClipVertex {
    double x = 0, y = 0, z = 0, w = 1;
    double u = 0, v = 0;
    std::array<double, 4> diffuse{}; // b, g, r, a as the rasterizer's byte order
    std::array<double, 3> specular{};
    bool finite = true;
};

struct VertexProcessingInputs {
    const uint32_t* renderStates = nullptr;
    std::array<Matrix, kMaxBlendMatrices> world{}; // WORLDMATRIX(0..matrices − 1)
    uint32_t matrices = 1;                         // blend matrices in use
    Matrix view, projection;
    std::vector<Light> lights; // the enabled lights, in index order
    Material material;
};

// Processes `count` vertices of `layout` starting at `base`, `stride` bytes
// apart.
void ProcessVertices(const VertexProcessingInputs& in, const VertexLayout& layout, const uint8_t* base, uint32_t stride,
    uint32_t count, std::vector<ClipVertex>& out);

// Clips a triangle to the view volume; returns the number of corners of the
// convex polygon written to out (0 when nothing is left).
int ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClipVertex out[kMaxClipVertices]);
// Clips a segment to the view volume in place; false when nothing is left.
[[nodiscard]] bool ClipSegment(ClipVertex& a, ClipVertex& b);

} // namespace gpu::detail
