#pragma once
// What the input on the map asks of the world: the construction tools and
// the cells, the map view's level display and area selection, the pricing
// (which never books), the ledger (each call with post 1 books once), the
// stations and trains, the property grid, the minimap, notices and sounds.
// The game's own answers go to the singleton table's objects; tests put in
// a recording fake with SetMapInputWorld and put the default back (null)
// when they end.
#include "sim/Notices.h"

#include <cstdint>

// A cell's structure as the owner cell holds it, with the owner's position.
struct MapCellInfo {
    int category = 0;
    int subtype = 0;
    int direction = 0;
    int x = 0, y = 0, level = 0; // the owner cell
};

// A map rectangle in world cells, each axis ordered.
struct MapCellArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The last pricing's values.
struct MapQuote {
    int64_t total = 0;
    int64_t land = 0;
    int64_t levelCost = 0; // the pending cells' height-scaled track cost
    int airport = 0;
};

class MapInputWorld {
public:
    virtual ~MapInputWorld() = default;
    // 0 when there is no world to build in (no grid, land or map view).
    virtual int Ready();

    // --- the tools (the grid's tool state)
    virtual void BeginTool();
    virtual void PickCell();
    // The tool cell in map coordinates and its level.
    virtual void GetCursorCell(int& x, int& level, int& y);
    // Non-zero while a track run holds the working level.
    virtual int LevelLock();
    virtual int GridWorkingLevel();
    virtual void SetGridWorkingLevel(int level);
    virtual void SetTrainToPlace(int slot);
    virtual void ClearToolValue();
    // The map view's tool-cursor flag.
    virtual void SetToolCursorFlag(int on);
    virtual int LayTrack(int commit);
    virtual int PlaceStructure(int direction, int category, int subtype, int level, int commit);
    virtual int PlaceStation(int level, int kind, int lines, int length, int direction, int commit);
    virtual int PlaceTrain(int commit);
    virtual int RemoveAtCursor(int commit);
    virtual int IsTrackRemovalBlocked(int x, int y, int level);
    virtual int RemoveTrackPiece(int x, int y, int level);
    virtual void DrawPreview(int width, int depth, int mode);
    // The area boxes for both ends of the selection, in a preview style.
    virtual void DrawAreaPreviews(int style);
    virtual void PulseToolMarker();
    virtual void ResetCursorCell();

    // --- cells and land (map coordinates)
    virtual MapCellInfo OwnerCell(int x, int y, int level);
    virtual int RawCategory(int x, int y, int level);
    virtual int RawSubtype(int x, int y, int level);
    virtual int PutObject(int category, int subtype, int direction, int x, int y, int level);
    virtual int ClearObject(int x, int y, int level);
    virtual int CountStationLevelsBelow(int x, int y, int level);
    virtual int ClearStationColumn(int x, int y, int level);
    virtual int HeightLevels(int category, int subtype);
    virtual int LandGroundLevel(int x, int y);
    virtual int LandByte3(int x, int y);
    virtual int GroundLevelCapped(int x, int y, int level);
    virtual int RaiseToGroundLevel(int level, int x, int y);
    virtual void SetCellOwned(int x, int y, int owned);
    virtual void ClearPendingCells();
    virtual void ClearChangedCells();
    virtual int AirportCount();
    virtual void RecountAll();

    // --- the map view
    virtual int LevelDisplayOn();
    virtual int DisplayedLevel();
    virtual int ViewDirection();
    virtual int AreaSelectionActive();
    virtual int StepSelection();
    virtual int GetSelection(MapCellArea& area);
    virtual void CancelSelectionStep();

    // --- trains and stations
    virtual int TrainSlotUsed(int slot);
    virtual int TrainOnMap(int slot);
    virtual int TrainCarCount(int slot);
    virtual int CountFreeStations();
    virtual int CheckStationConstruction(int length, int kind, int lines, int direction, int x, int y, int level);
    // 1 and the station's two keys when a station record is anchored there.
    virtual int FindStation(int x, int y, int level, int& key, int& key2);
    virtual int IsStationCell(int x, int y, int level);

    // --- pricing: never books
    virtual int64_t PricePendingCells();
    virtual int64_t PriceCollectedCells(int mode);
    virtual int64_t CostOfFootprint(int direction, int category, int subtype, int mode, int x, int y, int level);
    virtual MapQuote Quote();

    // --- the ledger: books when post is 1
    virtual void PostExpense(int category, int64_t amount);
    virtual void PostExpenseByType(int category, int64_t amount);
    virtual int64_t PostStoredExpense(int category, int subtype, int post);
    virtual int64_t CostOfArea(int direction, int category, int subtype, int post, int x, int y);
    virtual int64_t ChargeTwentyPercentOfHeightCost(int level, int post, int category, int subtype, int x, int y);
    virtual int64_t ChargeTwentyPercent(int category, int post, int subtype);
    virtual int64_t ChargeTwentyPercentOfCost(int category, int subtype, int d, int variant, int size, int post);
    virtual int64_t GetHeightScaledCost(int level, int post, int category, int subtype, int x, int y);
    virtual int64_t GetBuildCost(int category, int subtype, int d, int post, int variant, int size);
    virtual int64_t CostPer500000(int count, int post);

    // --- property, development and material
    virtual void SetPropertyCell(int x, int y, int category, int subtype, int direction, int level, int64_t amount);
    virtual void ClearPropertyCell(int x, int y);
    // The level the property cell at (x, y) holds, −1 when none.
    virtual int PropertyCellLevel(int x, int y);
    virtual void RefreshPropertyMarkers();
    virtual void ClassifyTileType(int category, int subtype, int x, int y);
    virtual int HasMaterialSupply(int category, int subtype, int x, int y, int level);
    virtual void DrawMaterialSupply(int category, int subtype, int x, int y, int level);

    // --- what the player sees and hears
    virtual void Notice(NoticeId notice);
    virtual void PlaySound(int soundId);
    virtual void RefreshWholeMinimap(int layerFlags);
    virtual void RefreshMinimapAroundA(int category, int subtype, int direction, int x, int y);
    virtual void RefreshMinimapAroundB(int category, int subtype, int direction, int x, int y);
    virtual void CloseWindow(int id);
    // A draw of the area placement's generator.
    virtual int Random();
};

// Null puts the game's own back.
void SetMapInputWorld(MapInputWorld* world);
MapInputWorld& GetMapInputWorld();
