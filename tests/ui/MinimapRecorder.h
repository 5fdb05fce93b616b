#pragma once
// The game's world for the window commands, recording each whole-minimap
// refresh (its layer flags) instead of drawing it.
#include "ui/MapInputWorld.h"

#include <vector>

namespace kvtest {

class MinimapRecorder : public MapInputWorld {
public:
    void RefreshWholeMinimap(int layerFlags) override { refreshes.push_back(layerFlags); }
    std::vector<int> refreshes;
};

} // namespace kvtest
