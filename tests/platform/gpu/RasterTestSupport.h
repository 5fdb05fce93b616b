#pragma once
// Helpers for the tests that drive the rasterizer without a device: a small
// random number source, textures of random texels and state tables with everything off but what a test
// names, built into a pipeline.
#include "platform/gpu/Raster.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rastertest {

inline uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state ^ (state >> 15);
}

// A texture level of the format filled with arbitrary bytes (any bytes are
// valid texels of every format, blocks included).
inline std::unique_ptr<gpu::Surface> RandomTexture(gpu::Format format, int32_t w, int32_t h, uint32_t seed) {
    auto s = std::make_unique<gpu::Surface>(gpu::SurfaceDesc{format, 0, gpu::Pool::Managed, w, h});
    uint8_t* bits = s->Data();
    for (size_t i = 0; i < s->SizeBytes(); ++i) bits[i] = uint8_t(NextRandom(seed) >> 8);
    return s;
}

// Render, stage and sampler states: writes on, blending off, the texture
// modulated by the diffuse colour, linear filtering with wrapping.
struct States {
    std::vector<uint32_t> rs = std::vector<uint32_t>(gpu::kRenderStateCount, 0);
    std::vector<uint32_t> tss = std::vector<uint32_t>(gpu::kStageStateCount, 0);
    std::vector<uint32_t> ss = std::vector<uint32_t>(gpu::kSamplerStateCount, 0);
    States() {
        using namespace gpu;
        rs[kRsShadeMode] = kShadeGouraud;
        rs[kRsColorWriteEnable] = 0xF;
        rs[kRsBlendOp] = kBlendOpAdd;
        rs[kRsSrcBlend] = kBlendOne;
        rs[kRsDestBlend] = kBlendZero;
        rs[kRsAlphaFunc] = kCmpAlways;
        rs[kRsBlendFactor] = 0xFF4080C0u;
        tss[kTssColorOp] = tss[kTssAlphaOp] = kTopModulate;
        tss[kTssColorArg1] = tss[kTssAlphaArg1] = kTaTexture;
        tss[kTssColorArg2] = tss[kTssAlphaArg2] = kTaDiffuse;
        ss[kSampAddressU] = ss[kSampAddressV] = kTaddressWrap;
        ss[kSampMagFilter] = ss[kSampMinFilter] = kTexfLinear;
        ss[kSampBorderColor] = 0x80C04020u;
    }

    // The pipeline of these states for an A8R8G8B8 target.
    gpu::detail::Pipeline Build(const gpu::Surface* texture, gpu::detail::SimdLevel level) const {
        gpu::detail::PipelineInputs in;
        in.renderStates = rs.data();
        in.stage0 = tss.data();
        in.sampler0 = ss.data();
        in.texture = texture;
        in.targetFormat = gpu::Format::A8R8G8B8;
        in.simd = level;
        gpu::detail::Pipeline p;
        gpu::detail::BuildPipeline(in, p);
        return p;
    }
};

// The blend modes the raster tests run through: the three the rasterizer
// has its own loops for and one of the general form.
struct BlendCase {
    const char* name;
    uint32_t enable, src, dst, op;
};
inline constexpr BlendCase kBlendCases[] = {
    {"replace", 0, gpu::kBlendOne, gpu::kBlendZero, gpu::kBlendOpAdd},
    {"alpha", 1, gpu::kBlendSrcAlpha, gpu::kBlendInvSrcAlpha, gpu::kBlendOpAdd},
    {"additive", 1, gpu::kBlendOne, gpu::kBlendOne, gpu::kBlendOpAdd},
    {"colour products, reverse subtract", 1, gpu::kBlendDestColor, gpu::kBlendSrcColor, gpu::kBlendOpRevSubtract},
};

// States with the blend mode and, when asked, an alpha test passing alpha
// above 0x60.
inline States BlendStates(const BlendCase& b, bool alphaTest) {
    States st;
    st.rs[gpu::kRsAlphaBlendEnable] = b.enable;
    st.rs[gpu::kRsSrcBlend] = b.src;
    st.rs[gpu::kRsDestBlend] = b.dst;
    st.rs[gpu::kRsBlendOp] = b.op;
    st.rs[gpu::kRsAlphaTestEnable] = alphaTest;
    st.rs[gpu::kRsAlphaFunc] = gpu::kCmpGreater;
    st.rs[gpu::kRsAlphaRef] = 0x60;
    return st;
}

} // namespace rastertest
