#pragma once
// The coastline data of the install tree and the coast shapes its textures
// draw.
#include "tools/kvdata/KvData.h"

#include "world/Coastline.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kvdata {

// The coast shapes that have a texture, by texture number: the four corner
// steps (0, 4, 8, 12 or 16, as in a shape key) at the texture's top-left,
// top-right, bottom-right and bottom-left corners.
std::vector<std::array<uint8_t, 4>> CoastTextureShapes();

// One record per shape key that the land can produce below the sea surface,
// in key order: the texture of its shape turned into place (coast value 1 =
// the quarter turns of the texture, coast value 2 = 0, no flip).
std::vector<CoastlineRecord> CoastlineRecords();

// Writes "DATA\COASTLINE.DAT".
bool WriteCoastline(const Context& ctx);

} // namespace kvdata
