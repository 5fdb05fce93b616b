#pragma once
// Where the map view's frame meets layers that are not built yet: the
// construction tools' window overlay and the train follow point. Each function here answers what the missing layer's "nothing
// there" would.
#include "mapview/MapView.h"

class CTrainFleet;

// The two construction-tool values that switch the tools' overlay off while
// the map window draws.
void SeamSwitchToolOverlayOff();

// A train's position in map pixels at zoom 1 for the map window to follow;
// 0 when the fleet keeps none for the slot.
[[nodiscard]] int SeamGetTrainFollowPoint(const CTrainFleet& fleet, int slot, int& x, int& y);
