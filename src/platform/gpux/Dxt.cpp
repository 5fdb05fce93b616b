// Block compression (DXT3, DXT5) and the pixel conversions between
// A8R8G8B8 and the 16- and 32-bit texture formats.
//
// Rounding conventions, fixed so that every machine gives the same pixels:
// - widening a channel replicates its top bits (4-bit v → v × 17, 5-bit v →
//   (v << 3) | (v >> 2), 6-bit v → (v << 2) | (v >> 4), alpha bit → 0 / 255);
// - narrowing rounds to the nearest step: (x × max + 127) / 255, so widening
//   after narrowing gives the representable value closest to x; an alpha bit
//   is set from 128 up;
// - unused ("X") bits are written as ones and ignored on reading;
// - the two interpolated block colours are (2a + b + 1) / 3 and
//   (a + 2b + 1) / 3 per channel; the DXT5 alpha steps are
//   ((7 − i) a0 + i a1 + 3) / 7 and ((5 − i) a0 + i a1 + 2) / 5.
#include "platform/gpux/ImageFile.h"
#include "platform/gpu/BlockDecode.h"
#include "platform/gpu/Argb.h"
#include "platform/gpux/ImageFileDetail.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

namespace gpux {
namespace {

uint32_t Narrow(uint32_t x, uint32_t max) { return (x * max + 127) / 255; }
uint32_t Widen4(uint32_t v) { return v * 17; }
uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

uint32_t ChA(uint32_t c) { return c >> 24; }
uint32_t ChR(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t ChG(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t ChB(uint32_t c) { return c & 0xFF; }

uint32_t Rgb565ToArgb(uint32_t v) {
    return gpu::Argb(0xFF, Widen5((v >> 11) & 31), Widen6((v >> 5) & 63), Widen5(v & 31));
}
uint16_t ArgbToRgb565(uint32_t c) {
    return uint16_t((Narrow(ChR(c), 31) << 11) | (Narrow(ChG(c), 63) << 5) | Narrow(ChB(c), 31));
}

void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The four colours of a colour block (always the four-colour mode).
std::array<uint32_t, 4> ColourPalette(uint16_t c0, uint16_t c1) {
    const uint32_t a = Rgb565ToArgb(c0), b = Rgb565ToArgb(c1);
    auto mix = [](uint32_t x, uint32_t y) {
        return gpu::Argb(
            0xFF, (2 * ChR(x) + ChR(y) + 1) / 3, (2 * ChG(x) + ChG(y) + 1) / 3, (2 * ChB(x) + ChB(y) + 1) / 3);
    };
    return {a, b, mix(a, b), mix(b, a)};
}

std::array<uint32_t, 8> AlphaPalette(uint32_t a0, uint32_t a1) {
    std::array<uint32_t, 8> v{a0, a1, 0, 0, 0, 0, 0, 0};
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i) v[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i) v[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        v[6] = 0;
        v[7] = 255;
    }
    return v;
}

// Writes the colour half of a block (8 bytes): the bounding box of the
// colours as endpoints, each pixel given its nearest palette colour.
void EncodeColourBlock(const uint32_t in[16], uint8_t* out) {
    uint32_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const uint32_t ch[3] = {ChR(in[i]), ChG(in[i]), ChB(in[i])};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], ch[k]);
            hi[k] = std::max(hi[k], ch[k]);
        }
    }
    const uint16_t c0 = ArgbToRgb565(gpu::Argb(0, hi[0], hi[1], hi[2]));
    const uint16_t c1 = ArgbToRgb565(gpu::Argb(0, lo[0], lo[1], lo[2]));
    WriteU16(out, c0);
    WriteU16(out + 2, c1);
    uint32_t indices = 0;
    if (c0 != c1) {
        const auto pal = ColourPalette(c0, c1);
        for (int i = 0; i < 16; ++i) {
            uint32_t best = 0, bestDist = ~0u;
            for (uint32_t k = 0; k < 4; ++k) {
                const int dr = int(ChR(in[i])) - int(ChR(pal[k]));
                const int dg = int(ChG(in[i])) - int(ChG(pal[k]));
                const int db = int(ChB(in[i])) - int(ChB(pal[k]));
                const uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
                if (d < bestDist) {
                    bestDist = d;
                    best = k;
                }
            }
            indices |= best << (2 * i);
        }
    }
    for (int k = 0; k < 4; ++k) out[4 + k] = uint8_t(indices >> (8 * k));
}


using BlockEncoder = void (*)(const uint32_t[16], uint8_t[16]);

// Encodes block row `blockRow` of an image (4 pixel rows) into out, 16 bytes
// a block; edge blocks repeat the last row and column.
void CompressRow(
    const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t blockRow, uint8_t* out, BlockEncoder encode) {
    const uint32_t bw = (width + 3) / 4;
    uint32_t tile[16];
    for (uint32_t bx = 0; bx < bw; ++bx) {
        for (uint32_t y = 0; y < 4; ++y) {
            const uint32_t sy = std::min(blockRow * 4 + y, height - 1);
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t sx = std::min(bx * 4 + x, width - 1);
                tile[y * 4 + x] = pixels[size_t(sy) * width + sx];
            }
        }
        encode(tile, out + size_t(bx) * 16);
    }
}

// Cuts an image into 4 × 4 blocks, block rows one after the other.
std::vector<uint8_t> CompressImage(const uint32_t* pixels, uint32_t width, uint32_t height, BlockEncoder encode) {
    const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    std::vector<uint8_t> out(size_t(bw) * bh * 16);
    if (width == 0 || height == 0) return out;
    for (uint32_t by = 0; by < bh; ++by)
        CompressRow(pixels, width, height, by, out.data() + size_t(by) * bw * 16, encode);
    return out;
}

} // namespace

// Decoding is the device's own, so a texture decoded here and one the device
// samples from its blocks give the same pixels.
void DecodeDxtBlock(gpu::Format format, const uint8_t* block, uint32_t out[16]) {
    if (format == gpu::Format::DXT3)
        gpu::detail::DecodeDxt3Block(block, out);
    else if (format == gpu::Format::DXT5)
        gpu::detail::DecodeDxt5Block(block, out);
    else
        std::fill(out, out + 16, 0u);
}

void EncodeDxt5Block(const uint32_t in[16], uint8_t block[16]) {
    uint32_t lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        lo = std::min(lo, ChA(in[i]));
        hi = std::max(hi, ChA(in[i]));
    }
    block[0] = uint8_t(hi);
    block[1] = uint8_t(lo);
    uint64_t bits = 0;
    if (hi != lo) {
        const auto pal = AlphaPalette(hi, lo);
        for (int i = 0; i < 16; ++i) {
            uint32_t best = 0, bestDist = ~0u;
            for (uint32_t k = 0; k < 8; ++k) {
                const int d = int(ChA(in[i])) - int(pal[k]);
                const uint32_t dd = uint32_t(d < 0 ? -d : d);
                if (dd < bestDist) {
                    bestDist = dd;
                    best = k;
                }
            }
            bits |= uint64_t(best) << (3 * i);
        }
    }
    for (int k = 0; k < 6; ++k) block[2 + k] = uint8_t(bits >> (8 * k));
    EncodeColourBlock(in, block + 8);
}

std::vector<uint8_t> CompressDxt5(const uint32_t* pixels, uint32_t width, uint32_t height) {
    return CompressImage(pixels, width, height, EncodeDxt5Block);
}

void DecompressDxt(gpu::Format format, const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* out) {
    if (format != gpu::Format::DXT3 && format != gpu::Format::DXT5) {
        std::fill(out, out + size_t(width) * height, 0u);
        return;
    }
    gpu::detail::DecodeBlockImage(format, blocks, size_t((width + 3) / 4) * 16, int(width), int(height), out);
}

namespace {
// One pixel in a format known when compiled, so that a row's loop has no
// switch a pixel. Always inlined: called a pixel, it would keep the row's
// loop from being vectorised.
template<gpu::Format F>
[[gnu::always_inline]] inline uint32_t PixelFromArgb(uint32_t argb) {
    const uint32_t a = ChA(argb), r = ChR(argb), g = ChG(argb), b = ChB(argb);
    if constexpr (F == gpu::Format::A8R8G8B8) return argb;
    if constexpr (F == gpu::Format::X8R8G8B8) return argb | 0xFF000000u;
    if constexpr (F == gpu::Format::R8G8B8) return argb & 0x00FFFFFFu;
    if constexpr (F == gpu::Format::A4R4G4B4)
        return (Narrow(a, 15) << 12) | (Narrow(r, 15) << 8) | (Narrow(g, 15) << 4) | Narrow(b, 15);
    if constexpr (F == gpu::Format::A1R5G5B5)
        return (a >= 128 ? 0x8000u : 0u) | (Narrow(r, 31) << 10) | (Narrow(g, 31) << 5) | Narrow(b, 31);
    if constexpr (F == gpu::Format::X1R5G5B5)
        return 0x8000u | (Narrow(r, 31) << 10) | (Narrow(g, 31) << 5) | Narrow(b, 31);
    if constexpr (F == gpu::Format::R5G6B5) return ArgbToRgb565(argb);
    return 0;
}

// A row of pixels, each stored in `Bytes` bytes, lowest byte first. Where
// the machine keeps a word's lowest byte first, a 32- or 16-bit pixel is
// stored as one word (a loop the compiler vectorises), and 32-bit ARGB is
// the row as it is.
template<gpu::Format F, size_t Bytes>
void ConvertRow(const uint32_t* argb, size_t n, uint8_t* out) {
    constexpr bool kLowByteFirst = std::endian::native == std::endian::little;
    if constexpr (kLowByteFirst && F == gpu::Format::A8R8G8B8) {
        std::memmove(out, argb, n * Bytes);
    } else if constexpr (kLowByteFirst && (Bytes == 4 || Bytes == 2)) {
        using Word = std::conditional_t<Bytes == 4, uint32_t, uint16_t>;
        for (size_t i = 0; i < n; ++i) {
            const Word v = Word(PixelFromArgb<F>(argb[i]));
            std::memcpy(out + i * Bytes, &v, Bytes);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = PixelFromArgb<F>(argb[i]);
            for (size_t k = 0; k < Bytes; ++k) out[i * Bytes + k] = uint8_t(v >> (8 * k));
        }
    }
}
} // namespace

uint32_t ConvertFromArgb(gpu::Format format, uint32_t argb) {
    switch (format) {
    case gpu::Format::A8R8G8B8: return PixelFromArgb<gpu::Format::A8R8G8B8>(argb);
    case gpu::Format::X8R8G8B8: return PixelFromArgb<gpu::Format::X8R8G8B8>(argb);
    case gpu::Format::R8G8B8: return PixelFromArgb<gpu::Format::R8G8B8>(argb);
    case gpu::Format::A4R4G4B4: return PixelFromArgb<gpu::Format::A4R4G4B4>(argb);
    case gpu::Format::A1R5G5B5: return PixelFromArgb<gpu::Format::A1R5G5B5>(argb);
    case gpu::Format::X1R5G5B5: return PixelFromArgb<gpu::Format::X1R5G5B5>(argb);
    case gpu::Format::R5G6B5: return PixelFromArgb<gpu::Format::R5G6B5>(argb);
    default: return 0;
    }
}

void ConvertRowFromArgb(gpu::Format format, const uint32_t* argb, size_t n, uint8_t* out) {
    switch (format) {
    case gpu::Format::A8R8G8B8: return ConvertRow<gpu::Format::A8R8G8B8, 4>(argb, n, out);
    case gpu::Format::X8R8G8B8: return ConvertRow<gpu::Format::X8R8G8B8, 4>(argb, n, out);
    case gpu::Format::R8G8B8: return ConvertRow<gpu::Format::R8G8B8, 3>(argb, n, out);
    case gpu::Format::A4R4G4B4: return ConvertRow<gpu::Format::A4R4G4B4, 2>(argb, n, out);
    case gpu::Format::A1R5G5B5: return ConvertRow<gpu::Format::A1R5G5B5, 2>(argb, n, out);
    case gpu::Format::X1R5G5B5: return ConvertRow<gpu::Format::X1R5G5B5, 2>(argb, n, out);
    case gpu::Format::R5G6B5: return ConvertRow<gpu::Format::R5G6B5, 2>(argb, n, out);
    default: return;
    }
}

uint32_t ConvertToArgb(gpu::Format format, uint32_t p) {
    switch (format) {
    case gpu::Format::A8R8G8B8: return p;
    case gpu::Format::X8R8G8B8:
    case gpu::Format::R8G8B8: return p | 0xFF000000u;
    case gpu::Format::A4R4G4B4:
        return gpu::Argb(Widen4((p >> 12) & 15), Widen4((p >> 8) & 15), Widen4((p >> 4) & 15), Widen4(p & 15));
    case gpu::Format::A1R5G5B5:
    case gpu::Format::X1R5G5B5: {
        const uint32_t a = format == gpu::Format::X1R5G5B5 || (p & 0x8000u) ? 255 : 0;
        return gpu::Argb(a, Widen5((p >> 10) & 31), Widen5((p >> 5) & 31), Widen5(p & 31));
    }
    case gpu::Format::R5G6B5: return Rgb565ToArgb(p & 0xFFFF);
    default: return 0;
    }
}

namespace detail {

void EncodeDxt3Block(const uint32_t in[16], uint8_t block[16]) {
    for (int k = 0; k < 8; ++k) block[k] = 0;
    for (int i = 0; i < 16; ++i) block[i / 2] |= uint8_t(Narrow(ChA(in[i]), 15) << (4 * (i & 1)));
    EncodeColourBlock(in, block + 8);
}

std::vector<uint8_t> CompressDxt3(const uint32_t* pixels, uint32_t width, uint32_t height) {
    return CompressImage(pixels, width, height, EncodeDxt3Block);
}

void CompressBlockRow(
    gpu::Format format, const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t blockRow, uint8_t* out) {
    if (width == 0 || height == 0 || blockRow >= (height + 3) / 4) return;
    CompressRow(pixels, width, height, blockRow, out, format == gpu::Format::DXT3 ? EncodeDxt3Block : EncodeDxt5Block);
}

} // namespace detail
} // namespace gpux
