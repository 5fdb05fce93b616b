#include "gfx/ScreenBatch.h"

#include "gfx/ScreenPrimitives.h"

#include <cstring>

namespace {

// The batch holding draws, if any: one at a time, so that draws of two
// batches cannot pass each other.
CScreenBatch*& HoldingBatch() {
    static CScreenBatch* batch = nullptr;
    return batch;
}

} // namespace

namespace gfx_detail {

void FlushScreenBatch() {
    if (CScreenBatch* batch = HoldingBatch()) batch->Flush();
}

} // namespace gfx_detail

CScreenBatch::~CScreenBatch() { Flush(); }

void CScreenBatch::Read(gpu::Device& device, uint32_t stride, States& out) {
    // Reads of fixed, in-range state cannot fail.
    (void)device.GetRenderTarget(0, out.target);
    (void)device.GetDepthStencilSurface(out.depth);
    (void)device.GetViewport(out.viewport);
    (void)device.GetTexture(0, out.texture0);
    (void)device.GetTexture(1, out.texture1);
    (void)device.GetFVF(out.fvf);
    out.stride = stride;
    for (size_t i = 0; i < kRenderStates.size(); ++i)
        (void)device.GetRenderState(kRenderStates[i], out.renderStates[i]);
    for (size_t i = 0; i < kStageStates.size(); ++i)
        (void)device.GetTextureStageState(0, kStageStates[i], out.stageStates[i]);
    for (size_t i = 0; i < kSamplerStates.size(); ++i)
        (void)device.GetSamplerState(0, kSamplerStates[i], out.samplerStates[i]);
}

void CScreenBatch::Apply(gpu::Device& device, const States& to, const States& from) {
    // The states were read from the device: it takes them back. Only those
    // that differ are set (a target set again would reset the viewport and
    // finish the recorded draws); a target comes before the viewport.
    if (to.target != from.target) (void)device.SetRenderTarget(0, to.target);
    if (to.depth != from.depth) (void)device.SetDepthStencilSurface(to.depth);
    if (to.target != from.target || !(to.viewport == from.viewport)) (void)device.SetViewport(to.viewport);
    if (to.texture0 != from.texture0) (void)device.SetTexture(0, to.texture0);
    if (to.texture1 != from.texture1) (void)device.SetTexture(1, to.texture1);
    if (to.fvf != from.fvf) (void)device.SetFVF(to.fvf);
    for (size_t i = 0; i < kRenderStates.size(); ++i)
        if (to.renderStates[i] != from.renderStates[i])
            (void)device.SetRenderState(kRenderStates[i], to.renderStates[i]);
    for (size_t i = 0; i < kStageStates.size(); ++i)
        if (to.stageStates[i] != from.stageStates[i])
            (void)device.SetTextureStageState(0, kStageStates[i], to.stageStates[i]);
    for (size_t i = 0; i < kSamplerStates.size(); ++i)
        if (to.samplerStates[i] != from.samplerStates[i])
            (void)device.SetSamplerState(0, kSamplerStates[i], to.samplerStates[i]);
}

bool CScreenBatch::Takes(gpu::PrimitiveType primitive, uint32_t primitiveCount, uint32_t vertexCount,
    const uint16_t* indices, uint32_t indexCount, const States& states) const {
    const bool list = primitive == gpu::PrimitiveType::TriangleList;
    constexpr size_t kShadeModeAt = 4;
    static_assert(kRenderStates[kShadeModeAt] == gpu::kRsShadeMode);
    const bool strip =
        primitive == gpu::PrimitiveType::TriangleStrip && states.renderStates[kShadeModeAt] != gpu::kShadeFlat;
    if (!list && !strip) return false;
    // Untransformed vertices and strides the device would refuse go on
    // their own, as does a draw too large for 16-bit indices.
    if ((states.fvf & gpu::kFvfPositionMask) != gpu::kFvfXyzRhw || states.stride < gpu::FvfSize(states.fvf))
        return false;
    if (primitiveCount == 0 || primitiveCount > kMaxVertices || vertexCount > kMaxVertices) return false;
    const uint32_t needed = list ? 3 * primitiveCount : primitiveCount + 2;
    if (!indices) return vertexCount >= needed;
    // A bad index makes the device refuse the draw: it must not take the
    // run's other draws with it.
    if (indexCount < needed) return false;
    for (uint32_t i = 0; i < needed; ++i)
        if (indices[i] >= vertexCount) return false;
    return true;
}

void CScreenBatch::Draw(gpu::PrimitiveType primitive, uint32_t primitiveCount, const void* vertices,
    uint32_t vertexCount, uint32_t stride, const uint16_t* indices, uint32_t indexCount) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device || !vertices) return;
    Read(*device, stride, scratch_);
    if (!Takes(primitive, primitiveCount, vertexCount, indices, indexCount, scratch_)) {
        // Sends what is held first.
        gfx_detail::SubmitDraw(*device, primitive, primitiveCount, vertices, vertexCount, stride, indices, indexCount);
        return;
    }
    if (!Empty() && (!(scratch_ == states_) || vertexCount_ + vertexCount > kMaxVertices)) Flush();
    CScreenBatch*& holding = HoldingBatch();
    if (holding && holding != this) holding->Flush();
    if (Empty()) states_ = scratch_;
    holding = this;

    const uint32_t base = vertexCount_;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    vertices_.insert(vertices_.end(), bytes, bytes + size_t(vertexCount) * stride);
    vertexCount_ += vertexCount;
    auto at = [&](uint32_t i) { return uint16_t(base + (indices ? indices[i] : i)); };
    if (primitive == gpu::PrimitiveType::TriangleList) {
        for (uint32_t i = 0; i < 3 * primitiveCount; ++i) indices_.push_back(at(i));
        return;
    }
    // A strip's triangles in the corner order the device draws them in.
    for (uint32_t p = 0; p < primitiveCount; ++p) {
        const bool odd = (p & 1) != 0;
        indices_.push_back(at(odd ? p + 1 : p));
        indices_.push_back(at(odd ? p : p + 1));
        indices_.push_back(at(p + 2));
    }
}

void CScreenBatch::Flush() {
    CScreenBatch*& holding = HoldingBatch();
    if (holding == this) holding = nullptr;
    if (Empty()) return;
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (device) {
        Read(*device, states_.stride, scratch_);
        const bool switched = !(scratch_ == states_);
        if (switched) Apply(*device, states_, scratch_);
        gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::TriangleList, uint32_t(indices_.size() / 3),
            vertices_.data(), vertexCount_, states_.stride, indices_.data(), uint32_t(indices_.size()));
        if (switched) Apply(*device, scratch_, states_);
    }
    vertices_.clear();
    indices_.clear();
    vertexCount_ = 0;
    // The surfaces are let go with the run.
    states_ = States{};
}
