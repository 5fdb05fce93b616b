#pragma once
// The pictures of the structure types: every texture the structure table
// loads, drawn plainly at the sizes its types' coordinates are laid out for.
#include "tools/kvdata/KvData.h"

namespace kvdata {

// Writes "Graphics/Structure/..." (route, building and nature pictures, the
// night masks and the texture sets). False when a file cannot be written.
bool WriteStructureTextures(const Context& ctx);

} // namespace kvdata
