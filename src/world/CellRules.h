#pragma once
// The rules by which the construction operations decide where a structure
// may stand and which cells it covers: footprints, the layouts of the
// composite structures (airport, port, factory), the column tests that keep
// track away from stations, parks and schools, the automatic shaping of
// roads from their neighbours, and the land tests of the sloped structures.
//
// Land and structure types come from the singleton table (no land: flat
// ground at level 0, dry; no type: a 1 x 1 footprint one level high).
#include <array>
#include <cstdint>

#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

class CLand;
class CStructureTable;

// Shape classes of a category.
inline constexpr int kShapeClassPlain = 0;
inline constexpr int kShapeClassBuilding = 1;
inline constexpr int kShapeClassUnownedBuilding = 2; // ShapeClassAt only
inline constexpr int kShapeClassParkOrSchool = 3;
inline constexpr int kShapeClassFixedTrack = 4;

// Results of the placement checks.
inline constexpr int kPlacementFree = 0;
inline constexpr int kPlacementClearFirst = 1;
inline constexpr int kPlacementRefused = 2;

// Road subtypes.
inline constexpr std::uint8_t kRoadStraight = 0;
inline constexpr std::uint8_t kRoadCorner = 1;
inline constexpr std::uint8_t kRoadJunction = 2;
inline constexpr std::uint8_t kRoadCrossroads = 3;

// Corner heights are quarter levels: this many make one grid level.
inline constexpr int kHeightsPerLevel = 4;

// Track subtypes the rules know by name.
inline constexpr std::uint8_t kTrackSlopePiece = 1;
inline constexpr std::uint8_t kTrackSlopeTop = 215;
inline constexpr std::uint8_t kTrackSlopeOpening = 216;
inline constexpr std::uint8_t kTrackSlopeLastOpening = 217;
inline constexpr std::uint8_t kTrackSlopeBeforeLast = 218;

// Station subtypes.
inline constexpr std::uint8_t kLastStationMainPart = 4; // 0..4: the stations of 1 to 5 tracks
inline constexpr std::uint8_t kStationGroundSupport = 17;
inline constexpr std::uint8_t kStationMiddleSupport = 18;
inline constexpr std::uint8_t kStationPillar = 19;
inline constexpr int kShortStationLength = 5;
inline constexpr int kLongStationLength = 7;

// Composite parts.
inline constexpr std::uint8_t kAirportMainBuilding = 0;
inline constexpr std::uint8_t kAirportPlacedBuilding = 3; // what the tool tests
inline constexpr std::uint8_t kLastAirportBuilding = 3;
inline constexpr std::uint8_t kAirportForest1 = 4;
inline constexpr std::uint8_t kAirportForest2 = 5;
inline constexpr std::uint8_t kAirportGrass1 = 6;
inline constexpr std::uint8_t kAirportGrass2 = 7;
inline constexpr std::uint8_t kPortBuilding = 0;
inline constexpr std::uint8_t kPortMaterialArea = 1;
inline constexpr std::uint8_t kLastFactoryBuilding = 2;
inline constexpr std::uint8_t kFactoryMaterialArea = 3;
inline constexpr std::uint8_t kFirstMaterialBlock = 13; // material yard 2 x 2, 3 x 3, 4 x 4
inline constexpr std::uint8_t kLastMaterialBlock = 15;
inline constexpr std::uint8_t kLargeAmusementPark = 2; // attractions

// The sea level: shore works and ports stand on it, and land under water or
// at the shore counts as ground at it.
inline constexpr int kSeaLevel = 2;
inline constexpr int kTopLevel = CWorldGrid::kLevels - 1;

// A rectangle of cells: width x depth from its first cell (the smallest
// corner) at an offset.
struct CellArea {
    int width = 0;
    int depth = 0;
    int dx = 0;
    int dy = 0;
};

// The airport: the main building 12 x 5 anchored at the cursor cell minus
// (7, 7), and its four areas by area and rotation, offsets from the main
// anchor. The whole covers 26 x 19 cells (19 x 26 at odd rotations) whose
// largest corner is the cursor cell.
inline constexpr int kAirportAnchorOffset = 7;
inline constexpr int kAirportWidth = 26;
inline constexpr int kAirportDepth = 19;
inline constexpr int kAirportAreas = 4;
extern const std::array<std::array<CellArea, 4>, kAirportAreas> AirportAreaTable;
// The same areas where the map view previews them.
extern const std::array<std::array<CellArea, 4>, kAirportAreas> AirportPreviewAreaTable;
// The subtype of the cell (row, column) of an airport area placed at a
// rotation (width and depth those of the placed area).
[[nodiscard]] int AirportAreaSubtype(int area, int rotation, int row, int column, int width, int depth);

// The port: its reference from the cursor cell by rotation, and the first
// cell of its material area (5 cells along x at even rotations, along y at
// odd ones) from the reference.
inline constexpr int kPortMaterialCells = 5;
extern const std::array<CellArea, 4> PortReferenceTable;    // width x depth: the whole layout
extern const std::array<CellArea, 4> PortMaterialAreaTable; // from the port building's anchor

// The factories by size (subtype 0..2) and rotation: the building's anchor
// from the placement cell, and the yard area from the building's anchor.
struct FactoryLayout {
    int width = 0; // the whole layout
    int depth = 0;
    int buildingDx = 0;
    int buildingDy = 0;
    CellArea yard;
};
extern const std::array<std::array<FactoryLayout, 4>, 3> FactoryLayoutTable;

// Shape class of a category: 4 high-speed and maglev track and shore works;
// 1 buildings, facilities and company structures; 3 parks and schools;
// 0 every other category.
[[nodiscard]] int CategoryShapeClass(int category);
// The shape class of the cell's owner; class 1 becomes 2 when the column is
// not the company's.
[[nodiscard]] int ShapeClassAt(const CWorldGrid& grid, int x, int y, int level);

// The footprint of a type turned by a direction (odd swaps width and depth),
// and its height; 1 x 1 and one level without a type.
struct Footprint {
    int width = 1;
    int depth = 1;
    int height = 1;
};
[[nodiscard]] Footprint TypeFootprint(int category, int subtype, int direction);
[[nodiscard]] std::uint8_t TypeFlags(int category, int subtype);

// The ground level of a column, and the same with land under water or at the
// shore counted at the sea level.
[[nodiscard]] int GroundLevelAt(int x, int y);
[[nodiscard]] int SurfaceLevelAt(int x, int y);
// Water class bits 0..1 not 0: under water or at the shore.
[[nodiscard]] bool IsWetCell(int x, int y);
[[nodiscard]] bool IsSlopedCell(int x, int y);
// A wet cell with at most two corners at height 8 or above.
[[nodiscard]] bool IsShoreCell(int x, int y);

// 1 when the land tile rises evenly by one level toward the direction
// (0 -y, 1 -x, 2 +y, 3 +x) with its low side at the base height (quarter
// levels).
[[nodiscard]] int SlopeTileFacing(const CLand& land, int x, int y, int direction, int baseHeight);
// 1 when a tunnel portal fits at the cell for a run travelling in the
// direction (0 +y, 1 +x, 2 -y, 3 -x) at the level: the land closes over the
// track there. That is the hillside that rises by one level from the
// track's level along the run (the mouth the run enters by), land that lies
// wholly above the track (inside the hill), or the hillside that falls by
// one level back to the track's level along the run (the mouth it leaves
// by); a flat top one level up or a slope across the run is no tunnel. 0 off
// the map or on a land without its cells.
[[nodiscard]] int TunnelPortalFits(const CLand& land, int x, int y, int level, int direction);
// The level a forest stands at on the tile: that of the three level corners
// of a tile with one corner off (shapes 2 to 5), else the ground level.
[[nodiscard]] int PlateauLevel(const CLand& land, int x, int y);

// 1 when a road may be written at the column's ground level.
[[nodiscard]] int CanBuildOverCell(const CWorldGrid& grid, int x, int y);
// The first road shape mask that matches at the column (0..14), -1 none.
[[nodiscard]] int RoadShapeAt(const CWorldGrid& grid, int x, int y);
// Re-shapes the road at (x, y, level) and at its edge neighbours (each at
// its ground level) that hold road or a level crossing.
void UpdateRoadShapes(CWorldGrid& grid, int level, int x, int y);

// 1 when a level of the type's height at the column is owned by a station,
// track, high-speed or maglev track, a park or a school.
[[nodiscard]] int IsColumnBlockedForStructure(
    const CWorldGrid& grid, int category, int subtype, int x, int y, int level);
// Tests of a column for laying track at a level (see CellRules.cpp).
[[nodiscard]] int IsLevelInStructure(const CWorldGrid& grid, int x, int y, int level);
[[nodiscard]] int IsLevelInStructure2(const CWorldGrid& grid, int x, int y, int level, int platformEnd);

// What stands in the way of a track at a level.
struct GroundObjectRecord {
    int kind = 0; // 4: a structure to clear
    int level = 0;
    int category = 0;
    int extra = -1;
};
[[nodiscard]] GroundObjectRecord FindGroundObjectAtLevel(const CWorldGrid& grid, int x, int y, int level, int mode);

// 1 when the multi-cell structure at the cell reaches beyond the map view's
// cut lines.
[[nodiscard]] int CrossesViewCut(const CWorldGrid& grid, int x, int y, int level);
// The cell's direction byte; the entrance offset of a subtype-0 cell in dx
// and dy, (0, 0) for other subtypes.
int GetCellEntranceOffset(const CWorldGrid& grid, int x, int y, int level, int& dx, int& dy);

// The track cell tests of TypeClassification over the running world.
class GridTrackCellContext final : public TrackCellContext {
public:
    explicit GridTrackCellContext(const CWorldGrid& grid) : grid_(grid) {}
    CellRecord RawCell(int level, int x, int y) const override;
    int OwnerCategory(int level, int x, int y) const override;
    int IsLevelInStructure(int x, int y, int level) const override;
    int LandClassByte(int x, int y) const override;
    int LandGroundLevel(int x, int y) const override;
    int LevelRelation(int x, int y, int level) const override;

private:
    const CWorldGrid& grid_;
};
