// The stand-ins for layers the map view's frame calls but does not own. Each
// does what the layer does when it has nothing to show; see the header.
#include "mapview/MapViewLayerSeams.h"

#include "world/BuildTool.h"
#include "world/TileRenderer.h"

// The map window shows no tool overlay: neither the cursor box nor the
// area box of a placement is drawn into it.
void SeamSwitchToolOverlayOff() {
    ToolState.cursorBoxVisible = 0;
    ToolState.areaPreview = 0;
}
