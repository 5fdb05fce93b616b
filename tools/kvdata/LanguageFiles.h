#pragma once
// The nine language text files of the install tree ("data\gtjpn.dat" ...
// "data\gtch2.dat"), built from the readable sources data/lang/<name>.txt.
#include "tools/kvdata/KvData.h"

namespace kvdata {

// Writes the nine files. Japanese comes from its own source alone (with the
// program's built-in saved-game messages); every other language is the US
// English source overlaid with its own, so a text not yet translated reads
// in English. Each language must give all 28 saved-game messages.
bool WriteLanguageTextFiles(const Context& ctx);

} // namespace kvdata
