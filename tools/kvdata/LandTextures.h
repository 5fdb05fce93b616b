#pragma once
// The land textures of the install tree.
#include "tools/kvdata/KvData.h"

namespace kvdata {

// Writes the base land texture "Graphics\land\ln_h01_p02.tga" (a 512 × 256
// colour-mapped atlas of 8 × 4 ground tiles) and one coast texture
// "Graphics\land\T%04d.tga" (64 × 64, 32-bit with alpha) per coast shape.
bool WriteLandTextures(const Context& ctx);

} // namespace kvdata
