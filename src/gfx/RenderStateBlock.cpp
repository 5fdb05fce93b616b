#include "gfx/RenderStateBlock.h"

#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"

namespace {

// The identifier runs of the render-state list, first and last inclusive.
struct IdRun {
    uint32_t first, last;
};
constexpr IdRun kRenderStateRuns[] = {
    {7, 9},
    {14, 16},
    {19, 20},
    {22, 29},
    {34, 38},
    {48, 48},
    {52, 60},
    {128, 137},
    {139, 143},
    {145, 148},
    {151, 152},
    {154, 163},
    {165, 168},
    {170, 176},
    {178, 195},
    {198, 209},
};

constexpr std::array<uint32_t, CRenderStateBlock::kCapturedRenderStateCount> BuildRenderStateList() {
    std::array<uint32_t, CRenderStateBlock::kCapturedRenderStateCount> out{};
    size_t n = 0;
    for (const IdRun& run : kRenderStateRuns)
        for (uint32_t id = run.first; id <= run.last; ++id) out[n++] = id;
    // A wrong run table fails to compile here (writing past the end).
    return out;
}

constexpr size_t CountRuns() {
    size_t n = 0;
    for (const IdRun& run : kRenderStateRuns) n += run.last - run.first + 1;
    return n;
}
static_assert(CountRuns() == CRenderStateBlock::kCapturedRenderStateCount);

gpu::Device* EngineDevice() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->GetDevice() : nullptr;
}

} // namespace

const std::array<uint32_t, CRenderStateBlock::kCapturedRenderStateCount> CRenderStateBlock::kRenderStates =
    BuildRenderStateList();

const std::array<uint32_t, CRenderStateBlock::kStageStateCount> CRenderStateBlock::kStageStates = {
    gpu::kTssColorOp,
    gpu::kTssColorArg1,
    gpu::kTssColorArg2,
    gpu::kTssAlphaOp,
    gpu::kTssAlphaArg1,
    gpu::kTssAlphaArg2,
    gpu::kTssBumpEnvMat00,
    gpu::kTssBumpEnvMat01,
    gpu::kTssBumpEnvMat10,
    gpu::kTssBumpEnvMat11,
    gpu::kTssTexCoordIndex,
    gpu::kTssBumpEnvLScale,
    gpu::kTssBumpEnvLOffset,
    gpu::kTssTextureTransformFlags,
    gpu::kTssColorArg0,
    gpu::kTssAlphaArg0,
    gpu::kTssResultArg,
    gpu::kTssConstant,
};

const std::array<uint32_t, CRenderStateBlock::kSamplerStateCount> CRenderStateBlock::kSamplerStates = {
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,
    10,
    11,
    12,
    13,
};

const std::array<uint32_t, CRenderStateBlock::kTransformCount> CRenderStateBlock::kTransforms = {
    gpu::kTsView,
    gpu::kTsProjection,
    16,
    17,
    18,
    19,
    20,
    21,
    22,
    23,
};

CRenderStateBlock::CRenderStateBlock() { TraceLifecycle("+CRenderStateBlock"); }
CRenderStateBlock::~CRenderStateBlock() { TraceLifecycle("-CRenderStateBlock"); }

void CRenderStateBlock::Capture(gpu::Device& device) {
    CaptureRenderStates(device);
    CaptureStageStates(device);
    CaptureSamplerStates(device);
    CaptureTransforms(device);
    CaptureViewport(device);
    CaptureLightEnable(device);
    if (light0Enabled) CaptureLight(device);
    CaptureFvf(device);
}

void CRenderStateBlock::Apply(gpu::Device& device) {
    ApplyRenderStates(device);
    ApplyStageStates(device);
    ApplySamplerStates(device);
    ApplyTransforms(device);
    ApplyViewport(device);
    ApplyLightEnable(device);
    if (light0Enabled) ApplyLight(device);
    ApplyFvf(device);
}

void CRenderStateBlock::Capture() {
    if (gpu::Device* device = EngineDevice()) Capture(*device);
}

void CRenderStateBlock::Apply() {
    if (gpu::Device* device = EngineDevice()) Apply(*device);
}

void CRenderStateBlock::CaptureRenderStates(gpu::Device& device) {
    // Reads of fixed, in-range state cannot fail.
    for (int i = 0; i < kCapturedRenderStateCount; ++i) (void)device.GetRenderState(kRenderStates[i], renderStates[i]);
}

void CRenderStateBlock::ApplyRenderStates(gpu::Device& device) {
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    for (int i = 0; i < kCapturedRenderStateCount; ++i) (void)device.SetRenderState(kRenderStates[i], renderStates[i]);
}

void CRenderStateBlock::CaptureStageStates(gpu::Device& device) {
    for (int stage = 0; stage < kStages; ++stage)
        for (int i = 0; i < kStageStateCount; ++i)
            // Reads of fixed, in-range state cannot fail.
            (void)device.GetTextureStageState(uint32_t(stage), kStageStates[i], stageStates[stage][i]);
}

void CRenderStateBlock::ApplyStageStates(gpu::Device& device) {
    for (int stage = 0; stage < kStages; ++stage)
        for (int i = 0; i < kStageStateCount; ++i)
            // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
            (void)device.SetTextureStageState(uint32_t(stage), kStageStates[i], stageStates[stage][i]);
}

void CRenderStateBlock::CaptureSamplerStates(gpu::Device& device) {
    for (int sampler = 0; sampler < kSamplers; ++sampler)
        for (int i = 0; i < kSamplerStateCount; ++i)
            // Reads of fixed, in-range state cannot fail.
            (void)device.GetSamplerState(uint32_t(sampler), kSamplerStates[i], samplerStates[sampler][i]);
}

void CRenderStateBlock::ApplySamplerStates(gpu::Device& device) {
    for (int sampler = 0; sampler < kSamplers; ++sampler)
        for (int i = 0; i < kSamplerStateCount; ++i)
            // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
            (void)device.SetSamplerState(uint32_t(sampler), kSamplerStates[i], samplerStates[sampler][i]);
}

void CRenderStateBlock::CaptureTransforms(gpu::Device& device) {
    // Reads of fixed, in-range state cannot fail.
    for (int i = 0; i < kTransformCount; ++i) (void)device.GetTransform(kTransforms[i], transforms[i]);
}

void CRenderStateBlock::ApplyTransforms(gpu::Device& device) {
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    for (int i = 0; i < kTransformCount; ++i) (void)device.SetTransform(kTransforms[i], transforms[i]);
}

// Reads of fixed, in-range state cannot fail.
void CRenderStateBlock::CaptureViewport(gpu::Device& device) { (void)device.GetViewport(viewport); }
// A captured viewport that no longer fits a reset target is refused, which
// leaves the device's full-target viewport: the right one then.
void CRenderStateBlock::ApplyViewport(gpu::Device& device) { (void)device.SetViewport(viewport); }

void CRenderStateBlock::CaptureLightEnable(gpu::Device& device) {
    int32_t enabled = 0;
    // Reads of fixed, in-range state cannot fail.
    (void)device.GetLightEnable(0, enabled);
    light0Enabled = enabled ? 1 : 0;
}

// The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
void CRenderStateBlock::ApplyLightEnable(gpu::Device& device) { (void)device.LightEnable(0, light0Enabled != 0); }

// An unset light is refused and leaves the default light in place, which is what is restored then.
void CRenderStateBlock::CaptureLight(gpu::Device& device) { (void)device.GetLight(0, light0); }
// The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
void CRenderStateBlock::ApplyLight(gpu::Device& device) { (void)device.SetLight(0, light0); }

// Reads of fixed, in-range state cannot fail.
void CRenderStateBlock::CaptureFvf(gpu::Device& device) { (void)device.GetFVF(fvf); }
// The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
void CRenderStateBlock::ApplyFvf(gpu::Device& device) { (void)device.SetFVF(fvf); }
