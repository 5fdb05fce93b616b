#pragma once
// Merging consecutive 2D draws into one draw call.
//
// A batch takes triangle lists and strips of pre-transformed vertices as the
// 2D code would send them to the device, and holds them while the states
// they are drawn with stay the same: the target, depth surface and
// viewport, the stage-0 and stage-1 textures, the vertex format and stride,
// and the render, stage-0 and sampler-0 states listed below (all those the
// drawing code sets). The batch reads these from the device at a draw when
// the device's state stamp has moved since it last read them. A draw with
// other states, a draw the
// batch cannot take (lines, fans, untransformed vertices, bad indices) or
// an explicit Flush sends what is held as one indexed triangle list first.
//
// The pixels are those of the separate draws: the triangles keep their
// order and each its own corners in the order the device takes them
// (a strip's odd triangles as (1, 0, 2)), and the device rasterizes the
// triangles of one draw one after the other. A strip's odd triangle takes
// its flat colour from another corner in a list, so strips are held only
// while the shading is not flat. Triangles that cannot change a pixel are
// left out (and a draw of nothing else is dropped): those with all three
// corners more than a pixel beyond one side of the viewport (which lies
// within the target), and those with two corners at the same place.
//
// The held draws were made with the states of the moment; the batch sends
// them with those states set again for the one call and puts back what the
// device holds afterwards. States outside the list above must not change
// while draws are held: code that changes them, or that hands the device to
// other code, flushes first. Any draw sent through gfx_detail::SubmitDraw
// flushes the held draws first, so nothing is drawn out of order.
//
// Main thread only. The buffers grow to the largest run and are kept: no
// allocation per draw once warm.
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>
#include <vector>

class CScreenBatch {
public:
    // The most vertices one merged draw holds (16-bit indices).
    static constexpr uint32_t kMaxVertices = 65536;

    CScreenBatch() = default;
    ~CScreenBatch(); // flushes
    CScreenBatch(const CScreenBatch&) = delete;
    CScreenBatch& operator=(const CScreenBatch&) = delete;

    // A draw as gfx_detail::SubmitDraw takes it, made on the engine's device
    // with its current states (nothing without a device).
    void Draw(gpu::PrimitiveType primitive, uint32_t primitiveCount, const void* vertices, uint32_t vertexCount,
        uint32_t stride, const uint16_t* indices, uint32_t indexCount);
    // Sends the held draws as one draw call.
    void Flush();
    bool Empty() const { return indices_.empty(); }

    // The states a held run is drawn with: those the 2D and map drawing
    // code sets, and the target.
    static constexpr std::array<uint32_t, 14> kRenderStates = {gpu::kRsAlphaBlendEnable, gpu::kRsSrcBlend,
        gpu::kRsDestBlend, gpu::kRsCullMode, gpu::kRsShadeMode, gpu::kRsZEnable, gpu::kRsZWriteEnable, gpu::kRsZFunc,
        gpu::kRsAlphaTestEnable, gpu::kRsAlphaRef, gpu::kRsAlphaFunc, gpu::kRsSpecularEnable, gpu::kRsTextureFactor,
        gpu::kRsFillMode};
    static constexpr std::array<uint32_t, 7> kStageStates = {gpu::kTssColorOp, gpu::kTssColorArg1, gpu::kTssColorArg2,
        gpu::kTssAlphaOp, gpu::kTssAlphaArg1, gpu::kTssAlphaArg2, gpu::kTssTexCoordIndex};
    static constexpr std::array<uint32_t, 5> kSamplerStates = {
        gpu::kSampAddressU, gpu::kSampAddressV, gpu::kSampMagFilter, gpu::kSampMinFilter, gpu::kSampMipFilter};
    struct States {
        gpu::SurfacePtr target, depth;
        gpu::Viewport viewport;
        gpu::TexturePtr texture0, texture1;
        uint32_t fvf = 0, stride = 0;
        std::array<uint32_t, kRenderStates.size()> renderStates{};
        std::array<uint32_t, kStageStates.size()> stageStates{};
        std::array<uint32_t, kSamplerStates.size()> samplerStates{};
        bool operator==(const States&) const = default;
    };

private:
    static constexpr size_t kShadeModeAt = 4;
    static_assert(kRenderStates[kShadeModeAt] == gpu::kRsShadeMode);
    // The states Takes reads: viewport, vertex format and stride, shading.
    static void ReadShape(gpu::Device& device, uint32_t stride, States& out);
    static void Read(gpu::Device& device, uint32_t stride, States& out);
    static void Apply(gpu::Device& device, const States& to, const States& from);
    bool Takes(gpu::PrimitiveType primitive, uint32_t primitiveCount, uint32_t vertexCount, const uint16_t* indices,
        uint32_t indexCount, const States& states) const;

    States states_;
    States scratch_; // the device's states at a draw or a flush
    // The device state stamp scratch_ was read at (0: not read since it
    // may have changed); stride is the draw's and is set apart.
    uint64_t scratchStamp_ = 0;
    // The device state stamp at which states_ were the device's (0: none).
    uint64_t heldStamp_ = 0;
    std::vector<uint8_t> vertices_;
    std::vector<uint16_t> indices_;
    uint32_t vertexCount_ = 0;
};

namespace gfx_detail {
// Sends the draws held by whichever batch holds some (nothing when none).
void FlushScreenBatch();
} // namespace gfx_detail
