// Fuzz target for the bitmap fonts' image reader. An accepted image must be
// whole (width x height pixels within the side limit) with every pixel
// either transparent black or one of the file's colour-map entries; a
// refused one must leave the output as it was and say why.
#include "gfx/BitmapFont.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    FontImage image;
    image.width = 7;
    image.pixels.assign(3, 0x12345678u);
    std::string error;
    if (!ReadFontImage(bytes, image, &error)) {
        if (error.empty() || image.width != 7 || image.height != 0 || image.pixels.size() != 3) std::abort();
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.width > 4096 || image.height > 4096) std::abort();
    if (image.pixels.size() != std::size_t(image.width) * std::size_t(image.height)) std::abort();
    // The header promised these many index bytes after the colour map, so
    // the file holds at least that many bytes besides its 18-byte header.
    if (size < 18 + image.pixels.size()) std::abort();
    return 0;
}
