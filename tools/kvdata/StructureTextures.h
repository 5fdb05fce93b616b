#pragma once
// The pictures of the structure types: every texture the structure table
// loads, drawn plainly at the sizes its types' coordinates are laid out for.
#include "tools/kvdata/KvData.h"

#include <array>
#include <cstdint>

namespace kvdata {

// The pictures' colour map: entry 0 transparent, entries 1 to 216 a
// 6 × 6 × 6 colour cube, 217 to 252 a ramp of 36 greys.
const std::array<uint32_t, 256>& StructurePalette();

// Writes "Graphics/Structure/..." (route, building and nature pictures, the
// night masks and the texture sets). False when a file cannot be written.
bool WriteStructureTextures(const Context& ctx);

} // namespace kvdata
