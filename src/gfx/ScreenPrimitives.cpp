#include "gfx/ScreenPrimitives.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

ScreenDrawRecorder& Recorder() {
    static ScreenDrawRecorder recorder;
    return recorder;
}

// Alpha blending on for one primitive, off again after it.
class BlendScope {
public:
    explicit BlendScope(gpu::Device& device) : device_(device) {
        // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
        (void)device_.SetRenderState(gpu::kRsAlphaBlendEnable, 1);
        (void)device_.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
        (void)device_.SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
    }
    ~BlendScope() { (void)device_.SetRenderState(gpu::kRsAlphaBlendEnable, 0); }
    BlendScope(const BlendScope&) = delete;
    BlendScope& operator=(const BlendScope&) = delete;

private:
    gpu::Device& device_;
};

// The stage-0 set-up of the textured quads: the vertex colour tints the
// texture and scales its alpha.
void SetTexturedStage(gpu::Device& device, const gpu::TexturePtr& texture) {
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device.SetTexture(0, texture);
    (void)device.SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
    (void)device.SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
    (void)device.SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse);
    (void)device.SetFVF(kScreenVertexFvf);
}

constexpr uint16_t kQuadIndices[4] = {0, 1, 2, 3};

void DrawQuadStrip(gpu::Device& device, const std::array<ScreenVertex, 4>& quad) {
    gfx_detail::SubmitDraw(
        device, gpu::PrimitiveType::TriangleStrip, 2, quad.data(), 4, sizeof(ScreenVertex), nullptr, 0);
}

// Top-left, top-right, bottom-left, bottom-right.
std::array<ScreenVertex, 4> QuadVertices(uint32_t colour, float x, float y, float z, float width, float height) {
    std::array<ScreenVertex, 4> quad{};
    const float xs[4] = {x, x + width, x, x + width};
    const float ys[4] = {y, y, y + height, y + height};
    const float us[4] = {0, 1, 0, 1};
    const float vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) quad[size_t(i)] = ScreenVertex{xs[i], ys[i], z, 1.0f, colour, us[i], vs[i]};
    return quad;
}

} // namespace

void SetScreenDrawRecorder(ScreenDrawRecorder recorder) { Recorder() = std::move(recorder); }

void SetTexturedScreenStates(gpu::Device& device, const gpu::TexturePtr& texture) {
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device.SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
    (void)device.SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
    (void)device.SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse);
    (void)device.SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    (void)device.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device.SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
    (void)device.SetFVF(kScreenVertexFvf);
    (void)device.SetTexture(0, texture);
}

namespace gfx_detail {

gpu::Device* ScreenDevice() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->GetDevice() : nullptr;
}

void SubmitDraw(gpu::Device& device, gpu::PrimitiveType primitive, uint32_t primitiveCount, const void* vertices,
    uint32_t vertexCount, uint32_t stride, const uint16_t* indices, uint32_t indexCount) {
    // Draws a batch still holds come before this one.
    FlushScreenBatch();
    // A draw the device refuses draws nothing, and the screen has nothing
    // better to show; the recorder below still notes the call.
    if (indices)
        (void)device.DrawIndexedPrimitiveUP(primitive, 0, vertexCount, primitiveCount, indices, vertices, stride);
    else
        (void)device.DrawPrimitiveUP(primitive, primitiveCount, vertices, stride);

    const ScreenDrawRecorder& recorder = Recorder();
    if (!recorder) return;
    ScreenDrawCall call;
    call.primitive = primitive;
    call.primitiveCount = primitiveCount;
    // Reads of fixed, in-range state cannot fail.
    (void)device.GetFVF(call.fvf);
    (void)device.GetTexture(0, call.texture);
    (void)device.GetRenderState(gpu::kRsSrcBlend, call.srcBlend);
    (void)device.GetRenderState(gpu::kRsDestBlend, call.destBlend);
    (void)device.GetRenderState(gpu::kRsAlphaBlendEnable, call.alphaBlend);
    (void)device.GetTextureStageState(0, gpu::kTssTexCoordIndex, call.texCoordIndex);
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // A vertex with two coordinate sets carries the second after the first.
    constexpr size_t kTwoSetStride = sizeof(ScreenVertex) + 2 * sizeof(float);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        ScreenVertex v{};
        const uint8_t* vertex = bytes + size_t(i) * stride;
        std::memcpy(&v, vertex, std::min<size_t>(stride, sizeof(ScreenVertex)));
        if (stride < sizeof(ScreenVertex)) v.u = v.v = 0;
        call.vertices.push_back(v);
        if (stride >= kTwoSetStride) {
            std::array<float, 2> uv{};
            std::memcpy(uv.data(), vertex + sizeof(ScreenVertex), sizeof(uv));
            call.secondUV.push_back(uv);
        }
    }
    if (indices) call.indices.assign(indices, indices + indexCount);
    recorder(call);
}

} // namespace gfx_detail

void DrawScreenLine(uint32_t colour, float x0, float y0, float x1, float y1, float z) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    BlendScope blend(*device);
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device->SetTexture(0, nullptr);
    (void)device->SetFVF(kColourVertexFvf);
    const LineVertex line[2] = {{x0, y0, z, 1.0f, colour}, {x1, y1, z, 1.0f, colour}};
    static constexpr uint16_t kLineIndices[2] = {0, 1};
    gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::LineStrip, 1, line, 2, sizeof(LineVertex), kLineIndices, 2);
}

void DrawScreenRectOutline(float x, float y, float width, float height, uint32_t colour) {
    const float right = x + width, bottom = y + height;
    DrawScreenLine(colour, x, y, right, y, 0.0f);
    DrawScreenLine(colour, x, y, x, bottom, 0.0f);
    DrawScreenLine(colour, right, y, right, bottom, 0.0f);
    DrawScreenLine(colour, x, bottom, right, bottom, 0.0f);
}

void DrawScreenQuadFilled(float x, float y, float z, float width, float height, uint32_t colour) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    BlendScope blend(*device);
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device->SetTexture(0, nullptr);
    // The filled quad keeps the 28-byte vertex with the colour-only format.
    (void)device->SetFVF(kColourVertexFvf);
    const std::array<ScreenVertex, 4> quad = QuadVertices(colour, x, y, z, width, height);
    gfx_detail::SubmitDraw(
        *device, gpu::PrimitiveType::TriangleStrip, 2, quad.data(), 4, sizeof(ScreenVertex), kQuadIndices, 4);
}

void DrawScreenQuadTextured(
    uint32_t colour, float x, float y, float z, float width, float height, const gpu::TexturePtr& texture) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    BlendScope blend(*device);
    SetTexturedStage(*device, texture);
    DrawQuadStrip(*device, QuadVertices(colour, x - 0.5f, y - 0.5f, z, width, height));
}

void DrawScreenQuadScaled(uint32_t colour, float x, float y, float scale, float z, const gpu::TexturePtr& texture) {
    if (!texture) return;
    gpu::SurfaceDesc desc;
    if (gpu::Failed(texture->GetLevelDesc(0, desc))) return;
    DrawScreenQuadTextured(colour, x, y, z, float(desc.width) * scale, float(desc.height) * scale, texture);
}

std::array<ScreenVertex, 4> RotatedQuadVertices(
    uint32_t colour, float x, float y, float width, float height, float z, float angle) {
    std::array<ScreenVertex, 4> quad = QuadVertices(colour, x - 0.5f, y - 0.5f, z, width, height);
    const float cx = x - 0.5f + width / 2.0f;
    const float cy = y - 0.5f + height / 2.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    for (ScreenVertex& v : quad) {
        const float dx = v.x - cx, dy = v.y - cy;
        v.x = cx + (dx * c - dy * s);
        v.y = cy + (dx * s + dy * c);
    }
    return quad;
}

void DrawScreenQuadRotated(uint32_t colour, float x, float y, float width, float height, float z, float angle,
    const gpu::TexturePtr& texture) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    BlendScope blend(*device);
    SetTexturedStage(*device, texture);
    DrawQuadStrip(*device, RotatedQuadVertices(colour, x, y, width, height, z, angle));
}
