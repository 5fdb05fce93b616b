#pragma once
// The span rasterizer behind the device.
//
// A draw call builds one Pipeline from the states (BuildPipeline): three
// stages chosen once per draw as plain function pointers (texel fetch, stage-0
// combine, alpha test + blend + write), each a loop over a run of up to
// kChunk pixels of one row. Triangles and lines are cut into row spans whose
// attributes step linearly; every span goes through the three stages chunk
// by chunk. No per-pixel state lookups or indirect calls, and no mutable
// state outside the arguments, so a draw can later be split into horizontal
// bands (a band is a RasterTarget with a narrower clip).
//
// Arithmetic is integer throughout, so the same call gives the same pixels on
// every machine and at every optimisation level:
// - positions in 1/256 pixel; a pixel (x, y) is covered when the point
//   (x, y) lies inside the triangle, with the top-left rule on its edges;
// - attributes are interpolated affinely (rhw is not used): colours with 16
//   fractional bits, texel coordinates with 24;
// - products of 8-bit channels round to nearest: round(a·b / 255).
//
// Draws with a depth test, perspective-correct texturing or a specular colour
// take a second span loop (the 3D spans): depth, 1/w and the texel
// coordinates divided by w are planes in doubles evaluated at each pixel
// centre (never stepped), so a pixel's depth does not depend on where its
// span starts or on the order of the draws; texel coordinates are exact at
// the first and last pixels of runs of at most kPerspectiveRun pixels and
// stepped between.
// Draws without any of the three keep the 2D loop above untouched.
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpu::detail {

inline constexpr int kSubBits = 8;
inline constexpr int64_t kSub = int64_t{1} << kSubBits;
inline constexpr int kUvBits = 24;
inline constexpr int kColourBits = 16;
inline constexpr int kChunk = 64;
inline constexpr int kPerspectiveRun = 16;
// Positions farther than this from the origin (pixels) are not drawn.
inline constexpr int64_t kMaxCoordinate = int64_t{1} << 20;
// Texel coordinates are limited to this many texels either side of 0.
inline constexpr int64_t kMaxTexel = int64_t{1} << 20;

// round(a · b / 255) for a, b in 0..255.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// A vertex in the rasterizer's units: x, y in 1/256 pixel, u, v in 2^-24
// texel of the bound texture.
struct RVertex {
    int64_t x = 0, y = 0;
    uint32_t colour = 0xFFFFFFFFu;
    int64_t u = 0, v = 0;
    // Read by the 3D spans only: the specular colour (its alpha unused), the
    // depth (0 near .. 1 far), 1/w and the texel coordinates times 1/w.
    uint32_t specular = 0;
    float z = 0;
    double q = 1, uq = 0, vq = 0;
};

// The instruction sets the inner loops may use. Every level gives the same
// pixels; Plain is the reference the others are tested against.
enum class SimdLevel : uint8_t { Plain, Sse2, Avx2 };
// The best level this processor runs (probed once).
SimdLevel BestSimdLevel();

// The bound texture level as it is stored: the fetch stage reads texels in
// their own format (32-bit, 16-bit or 4 × 4 blocks) and widens each to
// A8R8G8B8 as it reads it, so no second copy of a texture is kept.
struct TexSampler {
    const uint8_t* bits = nullptr; // the level's storage
    size_t pitch = 0;              // bytes per row (per row of blocks for block formats)
    Format format = Format::Unknown;
    int32_t width = 0, height = 0;
    uint32_t border = 0;
    SimdLevel simd = SimdLevel::Plain; // the instruction set the fetch loops use
    // The texture's Surface::AlphaRowExtents, or null: where its texels
    // have a nonzero alpha, row by row.
    const int32_t* alphaRows = nullptr;
};

// Attribute values at the first pixel of a span and their steps per pixel.
// Colour channels by byte position: 0 blue, 1 green, 2 red, 3 alpha.
struct SpanAttrs {
    int64_t u = 0, v = 0, du = 0, dv = 0;
    int64_t c[4] = {}, dc[4] = {};
};

struct Pipeline;
using FetchFn = void (*)(const TexSampler&, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out);
// Returns the shaded pixels: out, or tex itself when the texels pass unchanged.
using ShadeFn = const uint32_t* (*)(const Pipeline&, const uint32_t* tex, const SpanAttrs&, uint32_t flat, int n,
    uint32_t* out);
using OutputFn = void (*)(const Pipeline&, const uint32_t* src, uint32_t* dst, int n);
using ArgOpFn = void (*)(
    const uint32_t* a1, const uint32_t* a2, const uint32_t* diff, const uint32_t* tex, int n, uint32_t* out);
using FactorFn = void (*)(const uint32_t* src, const uint32_t* dst, uint32_t constant, int n, uint32_t* out);
using BlendOpFn = void (*)(
    const uint32_t* src, const uint32_t* sf, const uint32_t* dst, const uint32_t* df, int n, uint32_t* out);

struct PipelineInputs {
    const uint32_t* renderStates = nullptr; // kRenderStateCount values
    const uint32_t* stage0 = nullptr;       // kStageStateCount values
    const uint32_t* sampler0 = nullptr;     // kSamplerStateCount values
    const Surface* texture = nullptr;       // level 0 of the stage-0 texture, or null
    Format targetFormat = Format::X8R8G8B8;
    bool hasDepthSurface = false; // a depth surface is bound
    bool hasSpecular = false;     // the vertices carry a specular colour
    bool perspective = false;     // texel coordinates are divided by w
    // The texture's Surface::AlphaRowExtents, where the drawing code has them.
    const int32_t* alphaRows = nullptr;
    SimdLevel simd = BestSimdLevel();
};

// What a pipeline writes for a pixel whose shaded alpha is 0 because every
// texel its sample reads has alpha 0: the stage takes its alpha from the
// texel alone or times the diffuse alpha, so the shaded alpha is 0 too.
enum class ClearTexels : uint8_t {
    Shaded,  // the pixel goes through the stages (its colour may still count)
    Nothing, // nothing: the alpha test fails it, or it blends by its alpha
             // into a target whose alpha byte is written as it is
    OrMask,  // blended by its alpha: the target's pixel with the or-mask set
};

struct Pipeline {
    SimdLevel simd = SimdLevel::Plain; // the instruction set the inner loops use
    // texel fetch
    bool needsTexture = false;
    TexSampler sampler;
    FetchFn fetchMag = nullptr, fetchMin = nullptr; // null: no texture bound
    uint32_t unboundTexel = 0xFFFFFFFFu;            // what a stage without a texture reads
    // stage-0 combine
    ShadeFn shadeFlat = nullptr, shadeGouraud = nullptr;
    // For a flat white diffuse colour, where modulating changes nothing.
    ShadeFn shadeFlatWhite = nullptr;
    bool flatShade = false;
    uint32_t colourArg1 = 0, colourArg2 = 0, alphaArg1 = 0, alphaArg2 = 0;
    ArgOpFn colourOp = nullptr, alphaOp = nullptr;
    uint32_t textureFactor = 0, stageConstant = 0;
    // alpha test, blend, write
    OutputFn output = nullptr;
    std::array<uint8_t, 256> alphaPass{};
    uint32_t writeMask = 0xFFFFFFFFu, orMask = 0;
    FactorFn srcFactor = nullptr, dstFactor = nullptr;
    BlendOpFn blendOp = nullptr;
    uint32_t blendFactor = 0xFFFFFFFFu;
    bool alphaTest = false;
    // depth test and write (ZENABLE with a depth surface), specular sum
    // (SPECULARENABLE with specular vertices), perspective texturing
    bool depthTest = false, depthWrite = false;
    uint32_t depthFunc = kCmpLessEqual;
    bool specular = false;
    bool perspective = false;
    // Spans of the 2D loop leave out their first and last pixels that read
    // only texels of alpha 0 (sampler.alphaRows says where), writing what
    // this says instead, which is what the stages would have written.
    ClearTexels clearTexels = ClearTexels::Shaded;
    bool magLinear = false, minLinear = false; // fetchMag, fetchMin filter linearly
    bool clampU = false, clampV = false;       // the address modes clamp
    bool Uses3DSpans() const { return depthTest || specular || (perspective && needsTexture && fetchMag); }
};

void BuildPipeline(const PipelineInputs& in, Pipeline& out);

struct RasterTarget {
    uint32_t* pixels = nullptr;
    size_t pitch = 0;       // in pixels
    Rect clip;              // pixels outside are never written
    float* depth = nullptr; // the depth surface (covers clip) when the pipeline tests depth
    size_t depthPitch = 0;  // in floats
};

// Whether a depth z passes the comparison with the stored depth.
bool DepthPasses(uint32_t func, float z, float stored);

// A triangle with the given cull mode applied to its winding on screen
// (y down): kCullCCW drops counter-clockwise triangles, kCullCW clockwise
// ones. flatColour (and flatSpecular) are used when the pipeline shades flat.
void DrawTriangle(const RasterTarget& target, const Pipeline& p, const RVertex& a, const RVertex& b, const RVertex& c,
    uint32_t flatColour, uint32_t cullMode, uint32_t flatSpecular = 0);
// The corners of a triangle as a draw gives them, and its flat colour.
struct TriangleRef {
    const RVertex* v[3] = {};
    uint32_t flatColour = 0;
};

// An upright rectangle filled row by row: what two triangles of a draw that
// tile it give, drawn without their edges. Taken only where every attribute
// the triangles interpolate steps by a whole unit per pixel along both axes
// and both triangles' planes agree, so each pixel gets exactly the values
// either triangle would give it and the same pixels are covered.
struct RectQuad {
    Rect pixels;       // the pixels whose centres lie inside (half-open), before clipping
    SpanAttrs origin;  // at pixel (pixels.left, pixels.top), with the steps along a row
    SpanAttrs rowStep; // added per row (u, v, c; the d* members unused)
    uint32_t flat = 0; // the flat colour, when not Gouraud-shaded
    bool textured = false, gouraud = false;
    FetchFn fetch = nullptr;
    ShadeFn shade = nullptr;
    // The texture's Surface::HalfTexelMeans, where SamplesHalfTexelMeans
    // holds and the drawing code has them (null: the texels are fetched).
    const uint32_t* means = nullptr;
};

// Whether the two triangles, drawn one after the other with DrawTriangle
// and this cull mode, are exactly the rectangle filled by DrawRectangle
// (then `out` holds it): two halves of an upright rectangle split along a
// diagonal, neither culled, with the conditions above. Never for pipelines
// that take the 3D spans.
[[nodiscard]] bool MatchRectangle(
    const Pipeline& p, const TriangleRef& first, const TriangleRef& second, uint32_t cullMode, RectQuad& out);
void DrawRectangle(const RasterTarget& target, const Pipeline& p, const RectQuad& quad);
// Whether every texel the rectangle fetches is a linear sample of 32-bit
// texels, clamped both ways, whole texels per pixel along its rows (one at
// the texture's own size, four at a quarter of it) with the pixel centres
// on texel corners: then each is one of the texture's
// Surface::HalfTexelMeans, and the rectangle reads them there (set
// quad.means) rather than filtering four texels per pixel.
[[nodiscard]] bool SamplesHalfTexelMeans(const Pipeline& p, const RectQuad& quad);

// Whether what the pipeline writes to a pixel depends on nothing the
// target held there: every channel replaced (no blending, alpha test or
// write mask), with the alpha set on every pixel written (the or-mask of an
// X8R8G8B8 target), so that the pixels a draw writes on a target of zeros
// are those with a nonzero alpha. Never for pipelines that take the 3D
// spans.
[[nodiscard]] bool WritesOwnPixels(const Pipeline& p);

// The pixels a draw wrote, as runs along rows: row y's runs are
// runs[rowFirst[y − top] .. rowFirst[y − top + 1]), each `count` pixels
// from column x, read from pixels[offset ..].
struct PixelRuns {
    struct Run {
        int32_t x = 0, count = 0;
        uint32_t offset = 0;
    };
    int32_t top = 0, bottom = 0; // rows top .. bottom − 1
    std::vector<uint32_t> rowFirst;
    std::vector<Run> runs;
    std::vector<uint32_t> pixels;
};
// The runs of pixels with a nonzero alpha in `area` of `words` (`pitch`
// words a row), each set back to zero as it is taken.
void TakePixelRuns(uint32_t* words, size_t pitch, const Rect& area, PixelRuns& out);
// The runs written again into the target, in the rows of its clip.
void DrawPixelRuns(const RasterTarget& target, const PixelRuns& runs);

// A line from a to b; the pixel at b is drawn only with lastPixel.
void DrawLine(const RasterTarget& target, const Pipeline& p, const RVertex& a, const RVertex& b, uint32_t flatColour,
    bool lastPixel);

} // namespace gpu::detail
