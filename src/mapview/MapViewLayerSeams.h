#pragma once
// Where the map view's frame meets the construction tools: the map window
// switches their overlay off while it draws.
#include "mapview/MapView.h"

// The two construction-tool values that switch the tools' overlay off while
// the map window draws.
void SeamSwitchToolOverlayOff();
