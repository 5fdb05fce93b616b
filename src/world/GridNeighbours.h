#pragma once
// What the world grid's writers tell the rest of the game of every cell they
// touch, and the two cell lists the placement checks fill for pricing.
//
// The game's own (GameGridNeighbours, transport/WorldLinks.cpp)
// reaches the owners through the singleton table (a missing owner hears
// nothing); tests put in a recording fake and put the game's own back when
// they end.
class GridNeighbours {
public:
    virtual ~GridNeighbours() = default;

    // The ship manager: a cell written or cleared.
    virtual void ShipCellSet(int level, int x, int y) = 0;
    virtual void ShipCellCleared(int level, int x, int y) = 0;
    // The ambient objects: a cell written; a structure's cell about to be
    // cleared (count: the structure's height in levels).
    virtual void AmbientPlaced(int x, int y, int level) = 0;
    virtual void AmbientRemoved(int count, int x, int y, int level) = 0;
    // The fireworks: the large amusement park built or removed.
    virtual void FireworksSiteAdded(int x, int y, int level) = 0;
    virtual void FireworksSiteRemoved(int x, int y, int level) = 0;
    // The road traffic: a road cell re-shaped; a structure being removed.
    virtual void RoadCellChanged(int x, int level, int y, int subtype, int direction) = 0;
    virtual void RoadVehiclesRemoved(int level, int x, int y) = 0;
    // The station-area development: a road or level crossing written; a
    // structure other than a station removed (at its anchor).
    virtual void DevelopmentTilePlaced(int category, int subtype, int x, int y, int level) = 0;
    virtual void DevelopmentTileRemoved(int x, int y, int level) = 0;
    // The construction-site layer: a high-rise written; a structure removed.
    virtual void SiteStarted(int x, int y, int level, int period) = 0;
    virtual void SiteCleared(int level, int x, int y) = 0;
    // The station list: the record of the station anchored at the cell is
    // freed; the platform length (5 or 7) of the station anchored there,
    // 0 without a record.
    virtual void StationRemoved(int x, int y, int level) = 0;
    virtual int StationPlatformLength(int x, int y, int level) = 0;

    // The cell lists of the placement checks: a cell the placement changes,
    // a cell that would have to be cleared first, and the refusal.
    virtual void AddChangedCell(int x, int y, int level) = 0;
    virtual void AddPendingCell(int x, int y, int level) = 0;
    virtual void SetChangedCellsRefused() = 0;
};

// The game's own neighbours.
GridNeighbours& GameGridNeighbours();
// Puts in the neighbours the grid tells; null puts the game's own back.
void SetGridNeighbours(GridNeighbours* neighbours);
GridNeighbours& GetGridNeighbours();
