#pragma once
// A snapshot of the device's fixed-function state, read through the device's
// Get calls and written back through its Set calls. An in-place device reset
// returns every state to its initial value, so the reset path captures the
// states just before the reset and applies them just after.
//
// Not part of the snapshot: the world transform (every drawing routine sets
// its own), bound textures, the material and the render target.
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>

class CRenderStateBlock {
public:
    static constexpr int kCapturedRenderStateCount = 103; // the render states of the snapshot
    static constexpr int kStageStateCount = 18;
    static constexpr int kSamplerStateCount = 13;
    static constexpr int kTransformCount = 10;
    static constexpr int kStages = 8;
    static constexpr int kSamplers = 8;

    // Every render-state identifier from ZENABLE to BLENDOPALPHA, ascending.
    static const std::array<uint32_t, kCapturedRenderStateCount> kRenderStates;
    static const std::array<uint32_t, kStageStateCount> kStageStates;
    static const std::array<uint32_t, kSamplerStateCount> kSamplerStates;
    // VIEW, PROJECTION, TEXTURE0 to TEXTURE7.
    static const std::array<uint32_t, kTransformCount> kTransforms;

    CRenderStateBlock();
    virtual ~CRenderStateBlock();
    CRenderStateBlock(const CRenderStateBlock&) = delete;
    CRenderStateBlock& operator=(const CRenderStateBlock&) = delete;

    // All eight groups in order: render states, stage states, sampler states,
    // transforms, viewport, light 0 enable, light 0 (only while enabled), FVF.
    // The no-argument forms work on the engine's device.
    void Capture(gpu::Device& device);
    void Apply(gpu::Device& device);
    void Capture();
    void Apply();

    // The groups one by one; device results are not looked at.
    void CaptureRenderStates(gpu::Device& device);
    void ApplyRenderStates(gpu::Device& device);
    void CaptureStageStates(gpu::Device& device);
    void ApplyStageStates(gpu::Device& device);
    void CaptureSamplerStates(gpu::Device& device);
    void ApplySamplerStates(gpu::Device& device);
    void CaptureTransforms(gpu::Device& device);
    void ApplyTransforms(gpu::Device& device);
    void CaptureViewport(gpu::Device& device);
    void ApplyViewport(gpu::Device& device);
    void CaptureLightEnable(gpu::Device& device);
    void ApplyLightEnable(gpu::Device& device);
    void CaptureLight(gpu::Device& device);
    void ApplyLight(gpu::Device& device);
    void CaptureFvf(gpu::Device& device);
    void ApplyFvf(gpu::Device& device);

    std::array<uint32_t, kCapturedRenderStateCount> renderStates{};
    std::array<std::array<uint32_t, kStageStateCount>, kStages> stageStates{};
    std::array<std::array<uint32_t, kSamplerStateCount>, kSamplers> samplerStates{};
    std::array<gpu::Matrix, kTransformCount> transforms{};
    gpu::Viewport viewport{};
    int32_t light0Enabled = 0;
    gpu::Light light0{};
    uint32_t fvf = 0;
};
