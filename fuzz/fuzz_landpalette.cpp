// Fuzz target for the palette re-read of an image file that was loaded as a
// texture (the land base texture's colour map), through a scratch file. A
// file read must give exactly the colour map the image decoder finds in the
// same bytes; a refused one leaves the palette as it was.
#include "FuzzScratchFile.h"
#include "gfx/D3DDevice.h"
#include "platform/gpux/ImageFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    if (!scratch.Write(data, size)) return 0;
    const std::vector<std::uint32_t> kept = {1, 2, 3};
    std::vector<std::uint32_t> palette = kept;
    const bool read = ReadImageFilePalette(scratch.path(), palette);
    gpux::Image image;
    const bool decodes = gpu::Succeeded(gpux::DecodeImage(std::span<const std::uint8_t>(data, size), image));
    if (read != decodes) std::abort();
    if (read ? palette != image.palette : palette != kept) std::abort();
    return 0;
}
