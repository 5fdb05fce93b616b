#pragma once
// Inner loops of the rasterizer written once per instruction set. The AVX2
// forms are compiled for that set function by function and are called only
// on processors that have it (BestSimdLevel); every form gives the pixels
// of the plain one.
#include "platform/gpu/Raster.h"

#include <cstdint>

namespace gpu::detail {

// Σ c·wu·wv over the four texels of a bilinear footprint, rounded to
// nearest, with 8-bit fractions fu, fv (weights 256 − f and f): the rows in
// 16-bit lanes, the columns in 32-bit lanes. Exact integer arithmetic, so
// any grouping of the sum gives the same channel values.
inline uint32_t BilinearPixel(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fu, uint32_t fv) {
    auto spread = [](uint32_t c) { return uint64_t(c & 0x00FF00FFu) | (uint64_t(c & 0xFF00FF00u) << 24); };
    const uint64_t top = spread(t00) * (256 - fu) + spread(t10) * fu;
    const uint64_t bottom = spread(t01) * (256 - fu) + spread(t11) * fu;
    constexpr uint64_t kLanes = 0x0000FFFF0000FFFFull, kRound = 0x0000800000008000ull;
    const uint64_t lo = (top & kLanes) * (256 - fv) + (bottom & kLanes) * fv + kRound;
    const uint64_t hi = ((top >> 16) & kLanes) * (256 - fv) + ((bottom >> 16) & kLanes) * fv + kRound;
    return uint32_t((lo >> 16) & 0xFF) | uint32_t(((hi >> 16) & 0xFF) << 16) | uint32_t(((lo >> 48) & 0xFF) << 8) |
        uint32_t(((hi >> 48) & 0xFF) << 24);
}

// The fraction of a sample halfway between two texels: both get this
// weight of 256.
inline constexpr uint32_t kHalfTexelWeight = 128;

// n bilinear samples sharing one pair of fractions: out[i] from the texels
// t00[i], t10[i] (upper row, left and right) and t01[i], t11[i] (lower row).
struct FixedFootprints {
    const uint32_t *t00, *t10, *t01, *t11;
    uint32_t fu, fv;
};
void BilinearFixed(SimdLevel level, const FixedFootprints& f, int n, uint32_t* out);

// n bilinear samples each with its own fractions fu[i], fv[i].
struct Footprints {
    const uint32_t *t00, *t10, *t01, *t11, *fu, *fv;
};
void BilinearVarying(SimdLevel level, const Footprints& f, int n, uint32_t* out);

// Bilinear samples of 32-bit texels where the processor has AVX2, each with
// its own weights: n samples from (u, v) in steps (du, dv) of a texture whose
// rows lie `pitch` texels apart, every footprint inside it, with texel
// indices (row · pitch + column) that fit 31 bits. Returns how many it
// sampled: all of them (none in a build without the AVX2 forms).
int BilinearStepsAvx2(
    const uint32_t* texels, size_t pitch, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out);

// 16-bit texels widened to A8R8G8B8 where the processor has AVX2, each as
// ExpandA4R4G4B4, ExpandA1R5G5B5, ExpandX1R5G5B5 or ExpandR5G6B5 widens it
// (format names which): count texels from `in` (2 bytes each, reading no
// byte past them) into out. Returns how many it widened: count, or 0 for
// other formats and in a build without the AVX2 forms.
int WidenTexelsAvx2(Format format, const uint8_t* in, int count, uint32_t* out);

// BilinearStepsAvx2 for 16-bit texels of one of the formats above, each
// widened as it is read: `pitch` texels a row (2 bytes each) from `texels`.
// Returns how many it sampled: n, or 0 for other formats and in a build
// without the AVX2 forms.
int BilinearSteps16Avx2(Format format, const uint8_t* texels, size_t pitch, int64_t u, int64_t v, int64_t du,
    int64_t dv, int n, uint32_t* out);

// Whether a run of up to kChunk pixels (and the few lanes a vector loop
// steps past its end) keeps every colour channel's fixed-point value within
// a 32-bit lane.
inline bool ColoursFitLanes(const SpanAttrs& a) {
    constexpr int64_t kLane = int64_t{1} << 30;
    for (int k = 0; k < 4; ++k)
        if (a.c[k] <= -kLane || a.c[k] >= kLane || a.dc[k] <= -kLane / (2 * kChunk) || a.dc[k] >= kLane / (2 * kChunk))
            return false;
    return true;
}

// What a Gouraud run does with the texels beside its colours.
enum class TexelUse : uint8_t {
    None,          // the interpolated colours themselves
    Modulate,      // texel · colour per channel, rounded as Mul255 does
    ModulateColour // the same for the colour channels, the texel's alpha kept
};
// The colours of a run stepped from a.c by a.dc (fixed point, kColourBits
// fractions, clamped to 0..255) and combined with tex[i] as `use` says,
// where the processor has AVX2 and the colours fit 32-bit lanes
// (ColoursFitLanes). Returns how many pixels it wrote: n, or 0.
int GouraudAvx2(const SpanAttrs& a, const uint32_t* tex, TexelUse use, int n, uint32_t* out);
// The same with one colour for the whole run.
int FlatAvx2(uint32_t flat, const uint32_t* tex, TexelUse use, int n, uint32_t* out);

// even[i] = in[2i] and odd[i] = in[2i + 1] for the first pixels of a run
// where the processor has AVX2. Returns how many it split (a multiple of
// 8), the rest to the caller.
int SplitPairsAvx2(const uint32_t* in, int n, uint32_t* even, uint32_t* odd);

// dst[i] = src[i] | orMask for a run, where the processor has AVX2 (the
// tail under a mask). Returns how many pixels it wrote: n, or 0.
int CopyOrAvx2(const uint32_t* src, uint32_t* dst, int n, uint32_t orMask);

// Alpha blending of the first pixels of a run where the processor has AVX2:
// dst = (src·a + dst·(255 − a)) / 255 per channel, rounded as Mul255 does,
// a the source alpha; channels outside writeMask kept, orMask set after.
// Returns how many pixels it blended (a multiple of 8), the rest to the
// caller.
int BlendSrcAlphaAvx2(const uint32_t* src, uint32_t* dst, int n, uint32_t writeMask, uint32_t orMask);

} // namespace gpu::detail
