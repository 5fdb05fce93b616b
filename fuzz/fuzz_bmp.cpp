// Fuzz target for the BMP reader: every input is decoded; an accepted file
// must give a whole image that agrees with its header, and a refused one
// must leave the output as it was.
#include "platform/gpux/ImageFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    gpux::Image img;
    img.width = 12345;
    gpux::ImageInfo info;
    const gpu::Result r = gpux::DecodeBmp(bytes, img, &info);
    gpux::ImageInfo header;
    const gpu::Result h = gpux::ReadImageInfo(bytes, header);
    if (r != gpu::kOk) {
        if (r != gpu::kErrInvalidData || img.width != 12345 || !img.pixels.empty()) std::abort();
        return 0;
    }
    if (h != gpu::kOk || header.width != info.width || header.height != info.height) std::abort();
    if (img.width != info.width || img.height != info.height) std::abort();
    if (img.pixels.size() != std::size_t(img.width) * img.height) std::abort();
    for (std::size_t i = 0; i < img.indices.size(); ++i)
        if (img.indices[i] >= img.palette.size() || img.palette[img.indices[i]] != img.pixels[i]) std::abort();
    // A decoded image written out and read back gives the same opaque pixels.
    const auto again = gpux::EncodeBmp24(img.pixels.data(), img.width, img.height, img.width);
    gpux::Image back;
    if (gpux::DecodeBmp(again, back) != gpu::kOk) std::abort();
    for (std::size_t i = 0; i < img.pixels.size(); ++i)
        if (back.pixels[i] != (img.pixels[i] | 0xFF000000u)) std::abort();
    return 0;
}
