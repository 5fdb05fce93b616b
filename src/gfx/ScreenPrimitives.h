#pragma once
// Drawing in screen pixels with pre-transformed vertices on the engine's
// device: lines, rectangle outlines, and filled, textured, scaled and rotated
// quads. Each routine switches alpha blending on (source alpha, inverse
// source alpha) for its draw and off again afterwards. Textured quads sit
// half a pixel up and left so that texel centres fall on pixel centres; the
// vertex colour tints the texture and scales its alpha.
//
// Main thread only. Without a device nothing is drawn.
#include "gfx/ScreenVertex.h"
#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <array>
#include <functional>
#include <vector>

void DrawScreenLine(uint32_t colour, float x0, float y0, float x1, float y1, float z);
// Top, left, right and bottom edges from (x, y) to (x + width, y + height).
void DrawScreenRectOutline(float x, float y, float width, float height, uint32_t colour);
void DrawScreenQuadFilled(float x, float y, float z, float width, float height, uint32_t colour);
void DrawScreenQuadTextured(
    uint32_t colour, float x, float y, float z, float width, float height, const gpu::TexturePtr& texture);
// A quad of the texture's top-level size times the scale (nothing without a
// texture).
void DrawScreenQuadScaled(uint32_t colour, float x, float y, float scale, float z, const gpu::TexturePtr& texture);
// A textured quad turned by the angle (radians) about its centre.
void DrawScreenQuadRotated(
    uint32_t colour, float x, float y, float width, float height, float z, float angle, const gpu::TexturePtr& texture);

// The corners of a rotated quad in strip order (top-left, top-right,
// bottom-left, bottom-right), texture coordinates those of the unturned quad.
std::array<ScreenVertex, 4> RotatedQuadVertices(
    uint32_t colour, float x, float y, float width, float height, float z, float angle);

// What one draw call of the 2D code sent to the device, for tests and
// diagnostics: the vertices in index order are `vertices[indices[i]]`.
struct ScreenDrawCall {
    gpu::PrimitiveType primitive = gpu::PrimitiveType::TriangleStrip;
    uint32_t primitiveCount = 0;
    uint32_t fvf = 0;
    std::vector<ScreenVertex> vertices; // lines: u and v are 0
    // The second texture coordinates of 36-byte vertices (empty otherwise).
    std::vector<std::array<float, 2>> secondUV;
    std::vector<uint16_t> indices; // empty for non-indexed draws
    gpu::TexturePtr texture;       // bound on stage 0 (null for none)
    uint32_t srcBlend = 0, destBlend = 0;
    uint32_t alphaBlend = 0;
    // The coordinate set stage 0 reads.
    uint32_t texCoordIndex = 0;
};
using ScreenDrawRecorder = std::function<void(const ScreenDrawCall&)>;
// Installs a recorder that sees every draw of the 2D code (null removes it).
void SetScreenDrawRecorder(ScreenDrawRecorder recorder);

// The states of a textured 2D draw: stage 0 modulates the texture by the
// vertex colour (its alpha too), alpha blending on (source alpha, inverse
// source alpha), the textured vertex format and the texture on stage 0.
void SetTexturedScreenStates(gpu::Device& device, const gpu::TexturePtr& texture);

namespace gfx_detail {
// The engine's device, or null.
gpu::Device* ScreenDevice();
// Sends a draw to the device and to the recorder, after the draws a
// CScreenBatch holds.
void SubmitDraw(gpu::Device& device, gpu::PrimitiveType primitive, uint32_t primitiveCount, const void* vertices,
    uint32_t vertexCount, uint32_t stride, const uint16_t* indices, uint32_t indexCount);
} // namespace gfx_detail
