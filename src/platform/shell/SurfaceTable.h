#pragma once
// Device contexts of frame surfaces: a surface is named by a 32-bit token in
// one table per process, so that a token can travel where a handle would
// (through the frame channel to the capture plug-in) and be resolved on the
// other side; and the copies a device context offers: a rectangle, stretched
// to another size by nearest pixels, into bottom-up bitmap rows of 32, 24,
// 16 (555 or 565) or 8 bits (a fixed palette).
#include <cstddef>
#include <cstdint>
#include <span>

namespace shell {

// A read-only device context of a surface: X8R8G8B8 pixels, top row first.
struct SurfaceDC {
    const uint32_t* pixels = nullptr;
    int32_t pitchPixels = 0;
    int32_t width = 0, height = 0;
    // The horizontal and vertical resolution it reports.
    int32_t HorzRes() const { return pixels ? width : 0; }
    int32_t VertRes() const { return pixels ? height : 0; }
    uint32_t Pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(pitchPixels) + size_t(x)]; }
};

using SurfaceToken = uint32_t;
inline constexpr SurfaceToken kNoSurface = 0;
// Most surfaces registered at once.
inline constexpr size_t kMaxSurfaces = 256;

// Registers a surface (pixels, a pitch not below the width, positive sizes)
// and gives its token; kNoSurface when it is refused or the table is full.
// The pixels must stay valid until the token is unregistered.
[[nodiscard]] SurfaceToken RegisterSurface(const SurfaceDC& surface);
void UnregisterSurface(SurfaceToken token);
// The surface of a token; false for an unknown token.
[[nodiscard]] bool LookupSurface(SurfaceToken token, SurfaceDC& out);

// Rows of a bottom-up bitmap.
enum class DibFormat { RGB32, RGB24, RGB555, RGB565, RGB8 };
int DibBitCount(DibFormat format);
// Bytes of one row: padded to 4 bytes.
int64_t DibStride(int32_t width, int bitCount);

// The 256 colours of 8-bit copies: 3 bits of red, 3 of green, 2 of blue;
// an entry as 0x00RRGGBB and the entry a colour falls into.
uint32_t FixedPaletteColour(int index);
uint8_t FixedPaletteIndex(uint32_t xrgb);

struct SurfaceRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Copies the rectangle of the surface into `out` as outWidth × outHeight
// rows of the format (each the format's stride), bottom-up unless topDown,
// stretched by nearest pixels when the sizes differ. False (nothing written)
// when the rectangle does not lie within the surface, a size is not
// positive, or `out` is too small.
[[nodiscard]] bool CopySurfaceToDib(const SurfaceDC& source, SurfaceRect rect, int32_t outWidth, int32_t outHeight,
    DibFormat format, std::span<uint8_t> out, bool topDown = false);

} // namespace shell
