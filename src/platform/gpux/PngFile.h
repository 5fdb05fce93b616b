#pragma once
// PNG files through libpng: the writer of screenshots.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpux {

// Encodes X8R8G8B8 pixels (top row first, pitchPixels pixels a row) as an
// 8-bit RGB PNG; the unused top byte is dropped. Empty when the sides are 0,
// above the image size limit of the other image files, or libpng fails.
std::vector<uint8_t> EncodePng24(const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels);

} // namespace gpux
