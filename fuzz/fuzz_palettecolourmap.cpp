// Fuzz target for the palette images' colour-map reader: an accepted file
// must be an uncompressed colour-mapped TGA whose map of 1 to 256 entries of
// 24 or 32 bits starts at entry 0 and lies inside the file, the entries past
// the map must be 0 and the 24-bit entries opaque; a refused one must leave
// the palette as it was.
#include "gfx/PaletteSet.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Palette palette;
    palette.fill(0x12345678u);
    const bool read = ParseTgaColourMap(bytes, palette);
    if (!read) {
        for (std::uint32_t entry : palette)
            if (entry != 0x12345678u) std::abort();
        return 0;
    }
    if (size < 18 || data[1] != 1 || data[2] != 1 || (data[3] | data[4]) != 0) std::abort();
    const std::size_t entries = std::size_t(data[5]) | std::size_t(data[6]) << 8;
    const std::size_t entryBytes = data[7] / 8;
    if (entries == 0 || entries > palette.size() || (entryBytes != 3 && entryBytes != 4)) std::abort();
    if (18 + std::size_t(data[0]) + entries * entryBytes > size) std::abort();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (i >= entries && palette[i] != 0) std::abort();
        if (i < entries && entryBytes == 3 && (palette[i] >> 24) != 0xFF) std::abort();
    }
    return 0;
}
