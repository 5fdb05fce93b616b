#pragma once
// Private pieces shared by the image readers and the texture loader.
#include "platform/gpux/ImageFile.h"

#include <cstdint>
#include <span>
#include <vector>

namespace gpux::detail {

// Largest side accepted from a file: no texture can be larger.
inline constexpr uint32_t kMaxImageSide = gpu::kMaxTextureSide;
// Largest side the writers produce (screenshots of the largest back buffer fit).
inline constexpr uint32_t kMaxWrittenSide = 16384;

// A DDS file's stored levels in their own format: DXT3/DXT5 blocks or
// A8R8G8B8/X8R8G8B8 rows (width × 4 bytes, no padding).
struct DdsLevels {
    gpu::Format format = gpu::Format::Unknown;
    uint32_t width = 0, height = 0;
    std::vector<std::vector<uint8_t>> levels;
};

// Levels of a full mip chain of that size, down to 1 × 1.
inline uint32_t FullChain(uint32_t w, uint32_t h) {
    uint32_t n = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++n;
    }
    return n;
}

// DecodeImage in two steps, for a caller that provides the pixel storage
// (the texture loader keeps its working memory from one load to the next).
// ReadPixelSize reads the header and refuses, as DecodeImage does, a size
// above the largest side and a pixel count the file's bytes cannot hold, so
// nothing is allocated for a file that is refused there. DecodePixels then
// writes every one of the width × height pixels (top row first, as in
// Image::pixels) and fills info as DecodeImage does; on failure what it wrote
// is garbage and info is untouched. Both return kOk or kErrInvalidData.
[[nodiscard]] gpu::Result ReadPixelSize(std::span<const uint8_t> file, uint32_t& width, uint32_t& height);
[[nodiscard]] gpu::Result DecodePixels(std::span<const uint8_t> file, uint32_t* pixels, ImageInfo* info);

// Reads a DDS file's layout and copies its levels out.
[[nodiscard]] gpu::Result ReadDdsLevels(std::span<const uint8_t> file, DdsLevels& out);

// Bytes of one stored level of a DDS format (0 for a format we do not store).
uint64_t DdsLevelBytes(gpu::Format format, uint32_t width, uint32_t height);

// Level 0 of stored levels turned into A8R8G8B8 pixels (X8R8G8B8 gets alpha 0xFF).
void DecodeStoredLevel(gpu::Format format, const uint8_t* data, uint32_t width, uint32_t height, uint32_t* out);

// DXT3 block of 4 × 4 pixels: explicit 4-bit alpha, colours as in DXT5.
void EncodeDxt3Block(const uint32_t in[16], uint8_t block[16]);
std::vector<uint8_t> CompressDxt3(const uint32_t* pixels, uint32_t width, uint32_t height);
// Block row `blockRow` (pixel rows 4 × blockRow ...) of what CompressDxt3 or
// CompressDxt5 (format DXT3, else DXT5) makes of the image: (width + 3) / 4
// blocks written to out. Nothing for an empty image or a row past its end.
void CompressBlockRow(
    gpu::Format format, const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t blockRow, uint8_t* out);

} // namespace gpux::detail
