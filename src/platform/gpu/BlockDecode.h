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

// The 16-bit formats widened to A8R8G8B8: 4-bit channels times 17, 5- and
// 6-bit channels with their top bits repeated below them, a 1-bit alpha as
// 0 or 255. DecodePixel and the rasterizer's texel reads both use these.
inline uint32_t FiveToEight(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t ExpandR5G6B5(uint32_t v) {
    const uint32_t g = (v >> 5) & 63;
    return 0xFF000000u | (FiveToEight((v >> 11) & 31) << 16) | (((g << 2) | (g >> 4)) << 8) | FiveToEight(v & 31);
}
inline uint32_t ExpandX1R5G5B5(uint32_t v) {
    return 0xFF000000u | (FiveToEight((v >> 10) & 31) << 16) | (FiveToEight((v >> 5) & 31) << 8) | FiveToEight(v & 31);
}
inline uint32_t ExpandA1R5G5B5(uint32_t v) {
    return (ExpandX1R5G5B5(v) & 0x00FFFFFFu) | ((v & 0x8000) ? 0xFF000000u : 0);
}
inline uint32_t ExpandA4R4G4B4(uint32_t v) {
    // Each nibble moves to the low half of its byte, then ×17 fills the byte.
    const uint32_t spread = (v & 0xF) | ((v & 0xF0) << 4) | ((v & 0xF00) << 8) | ((v & 0xF000) << 12);
    return spread * 17;
}

} // namespace gpu::detail
