/*
 * Turns stored texture bytes into A8R8G8B8 words, for whole block-compressed images or one
 * uncompressed pixel at a time. The image decoder walks the blocks, has each expanded into a
 * 16-pixel scratch array and copies out the part inside the image. Both block decoders take colour
 * from the second eight bytes through one shared helper, then OR alpha from the first eight into
 * the top byte. That order matters: the helper overwrites the pixels and leaves their alpha zero.
 */
#include "platform/gpu/BlockDecode.h"
#include "platform/gpu/Argb.h"

#include <algorithm>

namespace gpu::detail {
namespace {

// The four colours of a colour block (alpha left 0) and their 2-bit indices.
void DecodeColourBlock(const uint8_t* c, uint32_t out[16]) {
    uint32_t r[4], g[4], b[4];
    for (int e = 0; e < 2; ++e) {
        const uint32_t v = uint32_t(c[2 * e]) | (uint32_t(c[2 * e + 1]) << 8);
        const uint32_t r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
        r[e] = (r5 << 3) | (r5 >> 2);
        g[e] = (g6 << 2) | (g6 >> 4);
        b[e] = (b5 << 3) | (b5 >> 2);
    }
    // The added 1 rounds to nearest: endpoints 255 and 0 give 170 here and 85 below.
    r[2] = (2 * r[0] + r[1] + 1) / 3, g[2] = (2 * g[0] + g[1] + 1) / 3, b[2] = (2 * b[0] + b[1] + 1) / 3;
    r[3] = (r[0] + 2 * r[1] + 1) / 3, g[3] = (g[0] + 2 * g[1] + 1) / 3, b[3] = (b[0] + 2 * b[1] + 1) / 3;
    const uint32_t bits = uint32_t(c[4]) | (uint32_t(c[5]) << 8) | (uint32_t(c[6]) << 16) | (uint32_t(c[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        const uint32_t k = (bits >> (2 * i)) & 3;
        out[i] = Argb(0, r[k], g[k], b[k]);
    }
}

} // namespace

void DecodeDxt3Block(const uint8_t* block, uint32_t out[16]) {
    DecodeColourBlock(block + 8, out);
    for (int i = 0; i < 16; ++i) {
        // The even pixel of each pair sits in the low nibble. Times 17 maps 0..15 onto 0..255, so
        // 8 becomes 136.
        const uint32_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
        out[i] |= (nibble * 17) << 24;
    }
}

void DecodeDxt5Block(const uint8_t* block, uint32_t out[16]) {
    DecodeColourBlock(block + 8, out);
    const uint32_t a0 = block[0], a1 = block[1];
    // Entries 6 and 7 stay 0 and 255 unless a0 > a1, when the loop below overwrites them with
    // in-between values.
    uint32_t alpha[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
    if (a0 > a1) {
        for (uint32_t k = 2; k < 8; ++k) alpha[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    } else {
        for (uint32_t k = 2; k < 6; ++k) alpha[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
    }
    // Sixteen 3-bit indices fill 48 bits and may straddle bytes (pixel 5 uses bits 15 to 17),
    // hence one 64-bit word.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i] |= alpha[(bits >> (3 * i)) & 7] << 24;
}

void DecodeBlockImage(Format format, const uint8_t* data, size_t pitch, int width, int height, uint32_t* out) {
    // Any format but DXT5 is decoded as DXT3.
    const bool dxt5 = format == Format::DXT5;
    uint32_t px[16];
    for (int by = 0; by < (height + 3) / 4; ++by) {
        const uint8_t* row = data + size_t(by) * pitch;
        for (int bx = 0; bx < (width + 3) / 4; ++bx) {
            if (dxt5)
                DecodeDxt5Block(row + size_t(bx) * 16, px);
            else
                DecodeDxt3Block(row + size_t(bx) * 16, px);
            // Edge blocks are cut to the image: at width 6 the second block gives 2 columns.
            const int w = std::min(4, width - bx * 4), h = std::min(4, height - by * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    out[size_t(by * 4 + y) * size_t(width) + size_t(bx * 4 + x)] = px[y * 4 + x];
        }
    }
}

uint32_t DecodePixel(Format format, const uint8_t* p) {
    const uint32_t v16 = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    // Formats with no case, block formats included, yield 0.
    switch (format) {
    case Format::A8R8G8B8:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    case Format::X8R8G8B8: return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | 0xFF000000u;
    case Format::R8G8B8: return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | 0xFF000000u;
    case Format::R5G6B5: return ExpandR5G6B5(v16);
    case Format::X1R5G5B5: return ExpandX1R5G5B5(v16);
    case Format::A1R5G5B5: return ExpandA1R5G5B5(v16);
    case Format::A4R4G4B4: return ExpandA4R4G4B4(v16);
    case Format::P8: // no palette: the index as grey
        return Argb(255, p[0], p[0], p[0]);
    default: return 0;
    }
}

} // namespace gpu::detail
