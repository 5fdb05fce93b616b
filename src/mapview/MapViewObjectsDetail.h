#pragma once
// The drawing helpers the structure layer and the structure pictures share.
#include "platform/gpu/Gpu.h"
#include "world/StructureSprites.h"

#include <cstdint>

namespace mapview_detail {

// True while the map view walks a frame nobody looks at: the pictures of the
// structure layer are not built then, and what drawing moves still moves.
[[nodiscard]] bool FrameUnseen();

// Blending with source alpha / inverse source alpha, on or off.
void BlendNormal(bool on);
// Additive blending (one / one) for lit forms and lights; BlendBack puts the
// usual factors back and leaves blending on.
void BlendAdditive();
void BlendBack();

// One strip of a type's picture (CStructureSprites::BuildAnimated) at the
// footprint offsets (u, v), in a tint mode with an alpha; side picks the
// raised or sunken texture, mask the lit form, rowFlag the station row cut.
// An empty rectangle when the type does not exist.
SpriteRect DrawTypeSprite(int category, int subtype, int rotation, int u, int v, float x, float y, float zoom, int mode,
    int alpha, int side, int mask, int rowFlag);
// The lit form of the same strip, drawn additively with the alpha.
void DrawLitSprite(int category, int subtype, int rotation, int u, int v, float x, float y, float zoom, int alpha,
    int side, int rowFlag);
// 1 when the type exists and is lit at night.
[[nodiscard]] int TypeIsLit(int category, int subtype);

// One pre-transformed quad in the colour, the blend states the caller's.
void SubmitQuad(float left, float top, float right, float bottom, uint32_t colour, const gpu::TexturePtr& texture,
    float u0, float v0, float u1, float v1);

} // namespace mapview_detail
