#pragma once
#include "tools/kvdata/KvData.h"

namespace kvdata {

// The three bitmap fonts "Font\CenturyGothic01.tga", "Font\myriad.tga" and
// "Font\Arial.tga": 8-bit colour-mapped TGA images of 16 × 16 cells for the
// characters 32-127, drawn from free fonts and fitted to the game's width
// tables.
bool WriteBitmapFonts(const Context& ctx);

} // namespace kvdata
