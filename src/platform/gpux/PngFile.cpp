/*
 * Repacks 32-bit pixels into tight three-byte rows, then has libpng's simplified API encode them
 * in memory; a refused argument or a libpng failure gives an empty vector.
 */
#include "platform/gpux/PngFile.h"

#include "platform/gpux/ImageFileDetail.h"

#include <png.h>

namespace gpux {

std::vector<uint8_t> EncodePng24(const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels) {
    using detail::kMaxWrittenSide;
    if (!pixels || width < 1 || height < 1 || width > kMaxWrittenSide || height > kMaxWrittenSide ||
        pitchPixels < width)
        return {};
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes, and may exceed the width: the padding is skipped.
        const uint32_t* src = pixels + size_t(y) * pitchPixels;
        uint8_t* dst = &rgb[size_t(y) * width * 3];
        for (uint32_t x = 0; x < width; ++x) {
            // Red goes first: 0xFF102030 becomes the bytes 10 20 30.
            dst[x * 3 + 0] = uint8_t(src[x] >> 16);
            dst[x * 3 + 1] = uint8_t(src[x] >> 8);
            dst[x * 3 + 2] = uint8_t(src[x]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    // A row stride of 0 tells libpng the rows are packed.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
    // The second call sets size to the bytes written.
    file.resize(size);
    return file;
}

} // namespace gpux
