#pragma once
// The ships' models: the container ship's hull and lights, its four stacks
// of containers, and the second ship's hull and lights, as text .x files.
#include "tools/kvdata/KvData.h"

#include <string>

namespace kvdata {

// The model text of one of the files below, by its path; empty for another.
std::string ShipModelText(const std::string& relative);

// Writes "Model/ship/fu000.x", "Model/ship/fu000in.x",
// "Model/container/container01.x" to "container04.x", "Model/ship2/fu001.x"
// and "Model/ship2/fu001in.x".
bool WriteShipModels(const Context& ctx);

} // namespace kvdata
