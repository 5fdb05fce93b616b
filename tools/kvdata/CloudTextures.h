#pragma once
// The cloud shadow textures of the install tree.
#include "tools/kvdata/KvData.h"

namespace kvdata {

// Writes "Graphics\land\cloud01a.tga", "cloud01b.tga" and "cloud01c.tga":
// 128 × 128, 32-bit, a dark shadow whose alpha fades softly to 0 at the rim.
bool WriteCloudTextures(const Context& ctx);

} // namespace kvdata
