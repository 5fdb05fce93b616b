#pragma once
// Where the map view's frame meets layers that are not part of it: the
// structure and object layer, the land's cloud layer, the weather, the
// station footprints, the construction tools' window overlay and the train
// follow point. Each function here answers what the missing layer's
// "nothing there" would: no structure drawn, no cloud, no footprint.
#include "mapview/MapView.h"

#include <vector>

class CTileRenderer;
class CTrainFleet;
struct StationRecord;

// The timed weather event's step and the screen-space rain or snow.
void SeamUpdateTimedEvent();
void SeamDrawWeatherParticles();

// The cells a station covers; 0 when unknown (the outputs untouched).
[[nodiscard]] int SeamGetStationFootprint(
    const StationRecord& station, int& direction, int& x, int& y, int& width, int& height);

// The two construction-tool values that switch the tools' overlay off while
// the map window draws.
void SeamSwitchToolOverlayOff();

// A train's position in map pixels at zoom 1 for the map window to follow;
// 0 when the fleet keeps none for the slot.
[[nodiscard]] int SeamGetTrainFollowPoint(const CTrainFleet& fleet, int slot, int& x, int& y);
