#pragma once
// Decoding of the 4 × 4 block formats the textures use (DXT3: explicit 4-bit
// alpha, DXT5: interpolated alpha; both with a four-colour 5:6:5 colour
// block), and of the 16- and 32-bit pixel formats, into A8R8G8B8.
//
// Rounding: colour endpoints are widened to 8 bits by replicating their top
// bits; the two in-between colours are (2·c0 + c1 + 1) / 3 and
// (c0 + 2·c1 + 1) / 3 per channel; DXT5 in-between alphas are rounded to
// nearest ((6·a0 + a1 + 3) / 7 ...; (4·a0 + a1 + 2) / 5 ...).
#include "platform/gpu/Gpu.h"

#include <cstddef>
#include <cstdint>

namespace gpu::detail {

// One 16-byte block into 16 pixels, row by row.
void DecodeDxt3Block(const uint8_t* block, uint32_t out[16]);
void DecodeDxt5Block(const uint8_t* block, uint32_t out[16]);

// A whole image of a block format (rows of blocks `pitch` bytes apart) into
// width × height pixels.
void DecodeBlockImage(Format format, const uint8_t* data, size_t pitch, int width, int height, uint32_t* out);

// One pixel of an uncompressed colour format, read from its bytes.
uint32_t DecodePixel(Format format, const uint8_t* p);

} // namespace gpu::detail
