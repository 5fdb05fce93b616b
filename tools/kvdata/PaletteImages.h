#pragma once
// The seasonal palette images and the colour-mapped pictures that follow
// them. The game turns the land atlas and the structure pictures of palette
// groups 2 to 4 into palette textures and refills them from a palette image
// of their group for each season; every group has seven images.
#include "tools/kvdata/KvData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kvdata {

// A colour-mapped TGA as the palette textures read it: uncompressed, 256
// colour-map entries of 32 bits (B, G, R, A) from entry 0, and the indices
// stored bottom row first. indices holds width × height indices, top row
// first. Empty for an empty image.
std::vector<uint8_t> EncodePaletteTexture(
    const uint8_t* indices, const std::array<uint32_t, 256>& palette, uint32_t width, uint32_t height);

// The colour map of a group's palette image for a column (0 to 6): the
// colours of the group's pictures in that season. Group 2 carries the land
// atlas's colours, groups 3 and 4 (and the groups no picture uses) the
// structure pictures'; a transparent entry stays transparent.
std::array<uint32_t, 256> SeasonPalette(int group, int column);

// Writes the 33 palette images "Graphics/palette/pGGsSwWtTT.tga".
bool WritePaletteImages(const Context& ctx);

} // namespace kvdata
