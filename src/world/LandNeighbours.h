#pragma once
// What the land and its minimap ask of the owners that stand on the land:
// the ambient objects' grid and the ships' sea map follow recomputed land
// cells; ships, trains and ambient objects mark the minimap; the stations'
// blocks paint its track layer; a click on the minimap centres the map
// view. The game's own (GameLandNeighbours, mapview/WorldLinks.cpp) reaches
// them in the singleton table; a missing owner adds nothing.
#include <cstdint>
#include <vector>

// A minimap marker: the cell of a moving object and its two colours.
struct MinimapMarker {
    int x = 0, y = 0;
    uint32_t fill = 0, outline = 0;
};

// What the minimap paints of a station record in use.
struct MinimapStation {
    int anchorX = 0, anchorY = 0, anchorLevel = 0;
    int lineCount = 0;
    int platformLength = 0;
    int kind = 0;
};

class LandNeighbours {
public:
    virtual ~LandNeighbours() = default;
    // The land cells of the rectangle were recomputed during play.
    virtual void LandCellsChanged(int x, int y, int width, int height) = 0;
    // Adds the markers of the ships at sea, then the running trains, then
    // the ambient objects, in that order.
    virtual void AddMoverMarkers(std::vector<MinimapMarker>& markers) = 0;
    // The stations in use, in the order of their records.
    virtual void ListStations(std::vector<MinimapStation>& stations) = 0;
    virtual void CentreViewOn(int x, int y) = 0;
};

LandNeighbours& GameLandNeighbours();
