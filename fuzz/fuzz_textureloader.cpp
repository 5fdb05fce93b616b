// Fuzz target for the texture loader after decoding: scaling to the asked or
// power-of-two size, the mip chain and the conversion to the stored format,
// on the software device.
//
// Input: a mode byte, then
//   mode bit 7 clear: seven option bytes (image width and height 1-32, the
//                     texture's width and height, 0 for the image's rounded
//                     up to powers of two, else 1-64; mip levels 0-7; the
//                     format; whether the first pixel is the colour key),
//                     then the pixels, repeated over a 32-bit top-down TGA
//                     image of that size;
//   mode bit 7 set:   the same seven option bytes, then a whole image file
//                     as it is (a DDS file reaches the stored levels).
// A loaded texture must have the asked size and format and the asked number
// of levels, each half the one above; a refused load gives no texture.
#include "FuzzStretch.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::array<gpu::Format, 10> kFormats = {gpu::Format::Unknown, gpu::Format::A8R8G8B8, gpu::Format::X8R8G8B8,
    gpu::Format::R5G6B5, gpu::Format::X1R5G5B5, gpu::Format::A1R5G5B5, gpu::Format::A4R4G4B4, gpu::Format::DXT3,
    gpu::Format::DXT5, gpu::Format::P8};
constexpr std::size_t kOptionBytes = 7;

gpu::Device* TheDevice() {
    static gpu::DevicePtr device = [] {
        gpu::PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        gpu::DevicePtr d;
        if (gpu::Adapter::Get().CreateDevice(
                gpu::DeviceType::Hal, nullptr, gpu::kCreateSoftwareVertexProcessing, pp, d) != gpu::kOk)
            std::abort();
        return d;
    }();
    return device.get();
}

std::uint32_t RoundUpPow2(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gpu::Device& device = *TheDevice();
    if (size < 1 + kOptionBytes) return 0;
    const std::uint8_t mode = data[0];
    const std::uint8_t* o = data + 1;
    const std::span<const std::uint8_t> rest(data + 1 + kOptionBytes, size - 1 - kOptionBytes);

    gpux::TextureLoadOptions options;
    options.width = o[2] % 65;
    options.height = o[3] % 65;
    options.mipLevels = o[4] % 8;
    options.format = kFormats[o[5] % kFormats.size()];

    static std::vector<std::uint8_t> file;
    if (mode & 0x80) {
        file.assign(rest.begin(), rest.end());
    } else {
        const std::uint16_t w = std::uint16_t(o[0] % 32 + 1), h = std::uint16_t(o[1] % 32 + 1);
        file.assign(18, 0);
        file[2] = 2; // true colour, uncompressed
        file[12] = std::uint8_t(w);
        file[14] = std::uint8_t(h);
        file[16] = 32;
        file[17] = 0x28; // top-down rows, 8 alpha bits
        std::vector<std::uint8_t> pixels;
        StretchInto(rest, std::size_t(w) * h * 4, pixels);
        file.insert(file.end(), pixels.begin(), pixels.end());
        if (o[6] & 1 && !rest.empty())
            options.colorKey = std::uint32_t(pixels[0]) | std::uint32_t(pixels[1]) << 8 |
                std::uint32_t(pixels[2]) << 16 | std::uint32_t(pixels[3]) << 24;
    }

    gpu::TexturePtr tex;
    gpux::ImageInfo info;
    const gpu::Result r = gpux::CreateTextureFromMemory(device, file, options, tex, &info);
    if (gpu::Failed(r)) {
        if (tex) std::abort();
        return 0;
    }
    if (!tex) std::abort();
    const std::uint32_t width = options.width ? options.width : RoundUpPow2(info.width);
    const std::uint32_t height = options.height ? options.height : RoundUpPow2(info.height);
    if (std::uint32_t(tex->Width()) != width || std::uint32_t(tex->Height()) != height) std::abort();
    if (options.format != gpu::Format::Unknown && tex->GetFormat() != options.format) std::abort();
    std::uint32_t full = 1;
    for (std::uint32_t w = width, h = height; w > 1 || h > 1; ++full) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    const std::uint32_t levels = options.mipLevels == 0 ? full : std::min(options.mipLevels, full);
    if (std::uint32_t(tex->GetLevelCount()) != levels) std::abort();
    for (std::int32_t level = 0; level < tex->GetLevelCount(); ++level) {
        gpu::SurfaceDesc desc;
        if (tex->GetLevelDesc(level, desc) != gpu::kOk) std::abort();
        if (std::uint32_t(desc.width) != std::max(1u, width >> level) ||
            std::uint32_t(desc.height) != std::max(1u, height >> level))
            std::abort();
    }
    return 0;
}
