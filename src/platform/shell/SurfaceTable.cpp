/*
 * Keeps a mutex-guarded table from tokens to surface descriptions, and converts surface pixels
 * into packed bitmap rows. A lookup hands back a copy of the description, so the lock covers the
 * table but not later reads of the pixels. The conversion never consults the table: it checks its
 * arguments, picks a source pixel for each target pixel and has the format's bytes written one at
 * a time.
 */
#include "platform/shell/SurfaceTable.h"

#include <mutex>
#include <unordered_map>

namespace shell {
namespace {

struct SurfaceTable {
    std::mutex mutex;
    std::unordered_map<SurfaceToken, SurfaceDC> surfaces;
    SurfaceToken next = 1;
};

SurfaceTable& Table() {
    static SurfaceTable table;
    return table;
}

void WritePixel(uint8_t* to, uint32_t xrgb, DibFormat format) {
    const uint8_t r = uint8_t(xrgb >> 16), g = uint8_t(xrgb >> 8), b = uint8_t(xrgb);
    switch (format) {
    case DibFormat::RGB32:
        to[0] = b;
        to[1] = g;
        to[2] = r;
        to[3] = 0;
        return;
    case DibFormat::RGB24:
        to[0] = b;
        to[1] = g;
        to[2] = r;
        return;
    case DibFormat::RGB555: {
        // Each channel keeps its top five bits: 0xFF8000 gives 31, 16 and 0, packed as 0x7E00 and
        // stored low byte first as 00 7E.
        const uint16_t v = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        to[0] = uint8_t(v);
        to[1] = uint8_t(v >> 8);
        return;
    }
    case DibFormat::RGB565: {
        const uint16_t v = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        to[0] = uint8_t(v);
        to[1] = uint8_t(v >> 8);
        return;
    }
    case DibFormat::RGB8: to[0] = FixedPaletteIndex(xrgb); return;
    }
}

} // namespace

SurfaceToken RegisterSurface(const SurfaceDC& surface) {
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0 || surface.pitchPixels < surface.width)
        return kNoSurface;
    SurfaceTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (t.surfaces.size() >= kMaxSurfaces) return kNoSurface;
    // Tokens are not reused soon: a stale token finds nothing rather than
    // another surface.
    while (t.next == kNoSurface || t.surfaces.contains(t.next)) ++t.next;
    // The counter may wrap; the loop above then steps over kNoSurface and tokens still held, and
    // it ends because the table holds at most kMaxSurfaces.
    const SurfaceToken token = t.next++;
    t.surfaces.emplace(token, surface);
    return token;
}

void UnregisterSurface(SurfaceToken token) {
    SurfaceTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.surfaces.erase(token);
}

bool LookupSurface(SurfaceToken token, SurfaceDC& out) {
    SurfaceTable& t = Table();
    std::lock_guard lock(t.mutex);
    const auto it = t.surfaces.find(token);
    // A miss leaves out untouched.
    if (it == t.surfaces.end()) return false;
    out = it->second;
    return true;
}

int DibBitCount(DibFormat format) {
    switch (format) {
    case DibFormat::RGB32: return 32;
    case DibFormat::RGB24: return 24;
    case DibFormat::RGB555:
    case DibFormat::RGB565: return 16;
    case DibFormat::RGB8: return 8;
    }
    return 0;
}

// Rounds the bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words or 12
// bytes. The product is 64-bit so that a large width cannot overflow.
int64_t DibStride(int32_t width, int bitCount) { return (int64_t(width) * bitCount + 31) / 32 * 4; }

uint32_t FixedPaletteColour(int index) {
    const uint32_t r = uint32_t((index >> 5) & 7) * 255 / 7;
    const uint32_t g = uint32_t((index >> 2) & 7) * 255 / 7;
    const uint32_t b = uint32_t(index & 3) * 255 / 3;
    return r << 16 | g << 8 | b;
}

uint8_t FixedPaletteIndex(uint32_t xrgb) {
    // The nearest level of each channel.
    const uint32_t r = ((xrgb >> 16 & 0xFF) * 7 + 127) / 255;
    const uint32_t g = ((xrgb >> 8 & 0xFF) * 7 + 127) / 255;
    const uint32_t b = ((xrgb & 0xFF) * 3 + 127) / 255;
    // For 0x804020 the levels are 4, 2 and 0, which pack into entry 136.
    return uint8_t(r << 5 | g << 2 | b);
}

bool CopySurfaceToDib(const SurfaceDC& source, SurfaceRect rect, int32_t outWidth, int32_t outHeight, DibFormat format,
    std::span<uint8_t> out, bool topDown) {
    if (!source.pixels || outWidth <= 0 || outHeight <= 0 || rect.width <= 0 || rect.height <= 0 || rect.x < 0 ||
        rect.y < 0 || int64_t(rect.x) + rect.width > source.HorzRes() ||
        int64_t(rect.y) + rect.height > source.VertRes() || source.pitchPixels < source.width)
        return false;
    const int bits = DibBitCount(format);
    const int64_t stride = DibStride(outWidth, bits);
    // Dividing the size avoids the product of stride and height, which could overflow.
    if (int64_t(out.size()) / stride < outHeight) return false;
    const int bytes = bits / 8;
    for (int32_t y = 0; y < outHeight; ++y) {
        // Truncation keeps the row inside the rectangle: 4 source rows into 2 give rows 0 and 2,
        // and 2 into 4 give 0, 0, 1, 1.
        const int32_t sy = rect.y + int32_t(int64_t(y) * rect.height / outHeight);
        uint8_t* row = out.data() + size_t(topDown ? y : outHeight - 1 - y) * size_t(stride);
        const uint32_t* from = source.pixels + size_t(sy) * size_t(source.pitchPixels);
        for (int32_t x = 0; x < outWidth; ++x) {
            const int32_t sx = rect.x + int32_t(int64_t(x) * rect.width / outWidth);
            WritePixel(row + size_t(x) * size_t(bytes), from[sx], format);
        }
        // Padding is zeroed so that no old bytes of the buffer remain in a row.
        for (int64_t pad = int64_t(outWidth) * bytes; pad < stride; ++pad) row[pad] = 0;
    }
    return true;
}

} // namespace shell
