#pragma once
// Where the map view's frame meets a layer that is not built yet: the
// construction tools' window overlay. The function here answers what the
// missing layer's "nothing there" would.
#include "mapview/MapView.h"

// The two construction-tool values that switch the tools' overlay off while
// the map window draws.
void SeamSwitchToolOverlayOff();
