#pragma once
// The land textures of the install tree.
#include "tools/kvdata/KvData.h"

#include <array>
#include <cstdint>

namespace kvdata {

// The atlas's colour map: four ramps of 64 shades (grass, grass in shade,
// rock, sand), entry 0 transparent.
std::array<uint32_t, 256> LandAtlasPalette();

// Writes the base land texture "Graphics\land\ln_h01_p02.tga" (a 512 × 256
// colour-mapped atlas of 8 × 4 ground tiles, a palette texture of group 2)
// and one coast texture
// "Graphics\land\T%04d.tga" (64 × 64, 32-bit with alpha) per coast shape.
bool WriteLandTextures(const Context& ctx);

} // namespace kvdata
