/*
 * Puts the burst model built in the header into the install tree.
 */
#include "tools/kvdata/FireworksModel.h"

namespace kvdata {

// False when WriteFile fails.
bool WriteFireworksModel(const Context& ctx) { return WriteFile(ctx, "Model/hanabi/hanabi.x", FireworksModelText()); }

} // namespace kvdata
