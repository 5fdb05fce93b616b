// The stand-ins for layers the map view's frame calls but does not own. Each
// does what the layer does when it has nothing to show; see the header.
#include "mapview/MapViewLayerSeams.h"

#include "mapview/TileRenderer.h"

// Stands for clearing the construction tools' two overlay values.
void SeamSwitchToolOverlayOff() {}

// Stands for GetTrainFollowPoint: the fleet's two render buffers at entry
// 7 × slot + LeadCar.
int SeamGetTrainFollowPoint(const CTrainFleet&, int, int&, int&) { return 0; }
