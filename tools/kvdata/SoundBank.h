#pragma once
#include "tools/kvdata/KvData.h"

namespace kvdata {

// Synthesises the program's sounds from data/sound/generators.txt and writes
// them as the wave bank "Data\Sound.Dat".
bool WriteSoundBank(const Context& ctx);

} // namespace kvdata
