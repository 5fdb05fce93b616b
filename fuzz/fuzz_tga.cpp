// Fuzz target for the TGA reader: every input is decoded; an accepted file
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
    const gpu::Result r = gpux::DecodeTga(bytes, img, &info);
    gpux::ImageInfo header;
    const gpu::Result h = gpux::ReadImageInfo(bytes, header);
    if (r != gpu::kOk) {
        if (r != gpu::kErrInvalidData || img.width != 12345 || !img.pixels.empty()) std::abort();
        return 0;
    }
    // The header reader agrees with the decoder (a TGA never starts with "BM"
    // or "DDS ": its colour-map type byte would be out of range).
    if (h != gpu::kOk || header.width != info.width || header.height != info.height || header.format != info.format)
        std::abort();
    if (img.width != info.width || img.height != info.height) std::abort();
    if (img.pixels.size() != std::size_t(img.width) * img.height) std::abort();
    if (!img.indices.empty()) {
        if (img.indices.size() != img.pixels.size()) std::abort();
        for (std::size_t i = 0; i < img.indices.size(); ++i)
            if (img.indices[i] >= img.palette.size() || img.palette[img.indices[i]] != img.pixels[i]) std::abort();
    }
    return 0;
}
