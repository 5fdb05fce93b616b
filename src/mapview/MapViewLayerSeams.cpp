// The stand-ins for layers the map view's frame calls but does not own. Each
// does what the layer does when it has nothing to show; see the header.
#include "mapview/MapViewLayerSeams.h"

#include "mapview/TileRenderer.h"

// Stands for clearing the construction tools' two overlay values.
void SeamSwitchToolOverlayOff() {}
