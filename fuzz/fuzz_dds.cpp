// Fuzz target for the DDS reader: every input is decoded; an accepted file
// must give a whole level-0 image and, for block formats, levels of the sizes
// the header implies; a refused one must leave the output as it was.
#include "platform/gpux/ImageFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    gpux::Image img;
    img.width = 12345;
    gpux::CompressedImage comp;
    comp.width = 12345;
    gpux::ImageInfo info;
    const gpu::Result r = gpux::DecodeDds(bytes, img, &comp, &info);
    gpux::ImageInfo header;
    const gpu::Result h = gpux::ReadImageInfo(bytes, header);
    if (r != gpu::kOk) {
        if (r != gpu::kErrInvalidData || img.width != 12345 || comp.width != 12345) std::abort();
        return 0;
    }
    if (h != gpu::kOk || header.mipLevels != info.mipLevels || header.format != info.format) std::abort();
    if (img.pixels.size() != std::size_t(img.width) * img.height) std::abort();
    if (!comp.levels.empty()) {
        if (comp.levels.size() != info.mipLevels) std::abort();
        for (std::size_t i = 0; i < comp.levels.size(); ++i) {
            const std::uint32_t w = std::max(1u, comp.width >> i), hh = std::max(1u, comp.height >> i);
            if (comp.levels[i].size() != std::size_t((w + 3) / 4) * ((hh + 3) / 4) * 16) std::abort();
        }
        // The levels written out again read back the same.
        gpux::Image img2;
        gpux::CompressedImage comp2;
        if (gpux::DecodeDds(gpux::EncodeDds(comp), img2, &comp2) != gpu::kOk) std::abort();
        if (comp2.levels != comp.levels || img2.pixels != img.pixels) std::abort();
    }
    return 0;
}
