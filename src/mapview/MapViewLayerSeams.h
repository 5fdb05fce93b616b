#pragma once
// Where the map view's frame meets layers that are not built yet: the
// weather and the construction tools' window overlay. Each function here answers what the missing layer's "nothing
// there" would.
#include "mapview/MapView.h"

// The timed weather event's step and the screen-space rain or snow.
void SeamUpdateTimedEvent();
void SeamDrawWeatherParticles();

// The two construction-tool values that switch the tools' overlay off while
// the map window draws.
void SeamSwitchToolOverlayOff();
