/*
 * Answers questions about single cells of the world: the land under them, the structure that owns
 * them, the road shape they need and whether something new may stand there. Most functions take a
 * cell and a level, read the grid together with the land and structure tables from SingletonTable,
 * and answer 0, false or a default when a table is missing. The small land and type helpers feed
 * the road, column and view tests, and these lead up to CBuildTool::CheckPlacement, which walks a
 * whole footprint. Reads leave the world alone; UpdateRoadShapes rewrites road cells, and
 * CheckPlacement fills the changed and pending cell lists.
 */
#include "world/CellRules.h"

#include "core/SingletonTable.h"
#include "world/BuildTool.h"
#include "world/GridNeighbours.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/ToolView.h"

namespace {


// Null stands both for no land and for a land whose cell array is not the full map, so one pointer
// test lets callers index any cell that is on the map.
const CLand* Land() {
    const CLand* land = SingletonTable.land;
    return land && land->cells.size() == kLandCellCount ? land : nullptr;
}

const StructureTypeRecord* TypeRecord(int category, int subtype) {
    const CStructureTable* types = SingletonTable.structureTable;
    return types ? types->GetRecord(category, subtype) : nullptr;
}

// Relies on the crossing subtypes forming one unbroken range. It reads the raw record, so a
// continuation cell does not count.
bool IsLevelCrossingCell(const CellRecord& c) {
    return c.category == CategoryTrack && c.subtype >= kLevelCrossingRaised && c.subtype <= kLevelCrossingLowered;
}

// The four edge neighbours in the order the road masks list them.
enum RoadSide { kNorth, kWest, kEast, kSouth };
// Indexed by RoadSide, as are the masks' need arrays; north is -y and west is -x. A new order has
// to be made in all of them together.
constexpr int kSideDx[4] = {0, -1, 1, 0};
constexpr int kSideDy[4] = {-1, 0, 0, 1};

// What a road mask asks of a neighbour.
enum RoadNeed : std::int8_t { kNoRoad = 0, kRoad = 1 };

// A row matches only when all four sides agree, so no two rows fit the same cell. The table holds
// 15 of the 16 combinations; a cell with no road neighbour has no row. Crossroads, junctions and
// corners fill rows 0 to 8, and kFirstStraightShape depends on that order.
struct RoadMask {
    std::array<RoadNeed, 4> need; // north, west, east, south
    std::uint8_t subtype;
    std::uint8_t direction;
};

// clang-format off
constexpr RoadMask kRoadMasks[] = {
    {{kRoad, kRoad, kRoad, kRoad}, kRoadCrossroads, 0},
    {{kRoad, kRoad, kRoad, kNoRoad}, kRoadJunction, 0},
    {{kRoad, kRoad, kNoRoad, kRoad}, kRoadJunction, 1},
    {{kNoRoad, kRoad, kRoad, kRoad}, kRoadJunction, 2},
    {{kRoad, kNoRoad, kRoad, kRoad}, kRoadJunction, 3},
    {{kRoad, kNoRoad, kRoad, kNoRoad}, kRoadCorner, 0},
    {{kRoad, kRoad, kNoRoad, kNoRoad}, kRoadCorner, 1},
    {{kNoRoad, kRoad, kNoRoad, kRoad}, kRoadCorner, 2},
    {{kNoRoad, kNoRoad, kRoad, kRoad}, kRoadCorner, 3},
    {{kNoRoad, kNoRoad, kNoRoad, kRoad}, kRoadStraight, 0},
    {{kRoad, kNoRoad, kNoRoad, kRoad}, kRoadStraight, 0},
    {{kRoad, kNoRoad, kNoRoad, kNoRoad}, kRoadStraight, 0},
    {{kNoRoad, kNoRoad, kRoad, kNoRoad}, kRoadStraight, 1},
    {{kNoRoad, kRoad, kRoad, kNoRoad}, kRoadStraight, 1},
    {{kNoRoad, kRoad, kNoRoad, kNoRoad}, kRoadStraight, 1},
};
// clang-format on
constexpr int kFirstStraightShape = 9;

// The three neighbours of each corner whose road would close a 2 x 2 square.
constexpr int kSquareDx[4][3] = {{1, 0, 1}, {-1, -1, 0}, {-1, 0, -1}, {0, 1, 1}};
// Read in pairs with kSquareDx: corner 0 names (1, 0), (0, 1) and (1, 1), the south-east square,
// and corners 1 to 3 the south-west, north-west and north-east ones.
constexpr int kSquareDy[4][3] = {{0, 1, 1}, {0, 1, 1}, {-1, -1, 0}, {-1, -1, 0}};

// The road surface of a column's ground cell: road or level crossing.
bool IsRoadSurfaceAt(const CWorldGrid& grid, int x, int y) {
    // The map test comes first because GroundLevelAt answers 0 off the map, which looks like a
    // real level. Note that GetTrackCellKindAt takes y before x.
    if (!OnMap(x, y)) return false;
    return grid.GetTrackCellKindAt(GroundLevelAt(x, y), y, x) != -1;
}

// A neighbour on a side of a cell counts as road; a level crossing only
// along its road (odd direction: north-south, even: west-east).
bool NeighbourIsRoad(const CWorldGrid& grid, int x, int y, int side) {
    const int nx = x + kSideDx[side];
    const int ny = y + kSideDy[side];
    if (!OnMap(nx, ny)) return false;
    const CellRecord& c = *grid.CellAt(GroundLevelAt(nx, ny), nx, ny);
    const int kind = GetTrackCellKind(c);
    if (kind == -1) return false;
    // Comparing the two truths covers both cases: a crossing with direction 1 joins only
    // neighbours to its north or south, one with direction 0 only those to its west or east.
    // Straight road pieces use the opposite parity, with direction 0 running north-south.
    if (kind == 0) {
        const bool northSouth = side == kNorth || side == kSouth;
        return northSouth == ((c.direction & 1) != 0);
    }
    return true;
}

} // namespace

// --- layouts ---

// clang-format off
const std::array<std::array<CellArea, 4>, kAirportAreas> AirportAreaTable = {{
    {{{7, 5, 1, -4}, {5, 7, -4, -18}, {7, 5, -18, -4}, {5, 7, -4, 1}}},
    {{{7, 5, -18, -4}, {5, 7, -4, 1}, {7, 5, 1, -4}, {5, 7, -4, -18}}},
    {{{26, 7, -18, -11}, {7, 26, -11, -18}, {26, 7, -18, 1}, {7, 26, 1, -18}}},
    {{{26, 7, -18, 1}, {7, 26, 1, -18}, {26, 7, -18, -11}, {7, 26, -11, -18}}},
}};
// Sizes agree entry by entry with AirportAreaTable; only offsets differ. The first index is the
// area, the second the rotation, and the two sides of an area swap at odd rotations.
const std::array<std::array<CellArea, 4>, kAirportAreas> AirportPreviewAreaTable = {{
    {{{7, 5, 3, -1}, {5, 7, -4, -12}, {7, 5, -16, -1}, {5, 7, -4, 7}}},
    {{{7, 5, -22, -1}, {5, 7, -4, 1}, {7, 5, -3, -1}, {5, 7, -4, -18}}},
    {{{26, 7, -22, -8}, {7, 26, -11, -18}, {26, 7, -22, 4}, {7, 26, 1, -18}}},
    {{{26, 7, -16, 4}, {7, 26, 1, -12}, {26, 7, -16, -8}, {7, 26, -11, -12}}},
}};
const std::array<CellArea, 4> PortReferenceTable = {{
    {5, 3, 0, 0}, {3, 5, 0, 0}, {5, 3, 0, -1}, {3, 5, -1, 0},
}};
const std::array<CellArea, 4> PortMaterialAreaTable = {{
    {kPortMaterialCells, 1, -4, -2}, {1, kPortMaterialCells, -2, -4},
    {kPortMaterialCells, 1, -4, 1}, {1, kPortMaterialCells, 1, -4},
}};
// Each entry holds a main block and, in the inner braces, a second area beside it. Both turn
// together: the 4 x 4 block has a 4 x 2 area at even rotations and a 2 x 4 one at odd rotations.
const std::array<std::array<FactoryLayout, 4>, 3> FactoryLayoutTable = {{
    {{{2, 2, 0, -1, {2, 1, -1, 1}}, {2, 2, -1, 0, {1, 2, 1, -1}},
      {2, 2, 0, 0, {2, 1, -1, -1}}, {2, 2, 0, 0, {1, 2, -1, -1}}}},
    {{{5, 2, -2, 0, {2, 2, 1, -1}}, {2, 5, 0, 0, {2, 2, -1, -4}},
      {5, 2, 0, 0, {2, 2, -4, -1}}, {2, 5, 0, -2, {2, 2, -1, 1}}}},
    {{{4, 4, 0, -2, {4, 2, -3, 1}}, {4, 4, -2, 0, {2, 4, 1, -3}},
      {4, 4, 0, 0, {4, 2, -3, -3}}, {4, 4, 0, 0, {2, 4, -3, -3}}}},
}};
// clang-format on

int AirportAreaSubtype(int area, int rotation, int row, int column, int width, int depth) {
    // The first two areas are uniform; only areas 2 and 3 carry the striped pattern worked out
    // below.
    if (area < 2) return kAirportGrass2;
    // The pattern's row for rotation 0 (areas 2 and 3 are 7 rows deep).
    int patternRow = row;
    // Undoes the rotation so that the stripes stay fixed to the airport. At rotation 2 with depth
    // 7, row 6 becomes pattern row 0; at odd rotations the stripes run along columns, so the
    // column takes the row's place.
    switch (rotation & 3) {
    case 1: patternRow = column; break;
    case 2: patternRow = depth - 1 - row; break;
    case 3: patternRow = width - 1 - column; break;
    default: break;
    }
    // Area 3 is the mirror image of area 2: its row 0 is treated as row 6 and gets grass, its row
    // 6 as row 0 and gets the first forest.
    if (area == 3) patternRow = 6 - patternRow;
    if (patternRow <= 1) return kAirportForest1;
    if (patternRow <= 3) return kAirportForest2;
    return kAirportGrass1;
}

// --- types and land ---

int CategoryShapeClass(int category) {
    // The switch runs before the range tests, so a category named in it keeps that class even if
    // its value lies inside a range. Whatever matches neither is plain, which makes the ranges
    // dependent on the order of the category values.
    switch (category) {
    case CategoryHighSpeedTrack:
    case CategoryMaglevTrack:
    case CategoryShoreWorks: return kShapeClassFixedTrack;
    case CategoryParks:
    case CategorySchool: return kShapeClassParkOrSchool;
    case CategoryStationConcourse: return kShapeClassBuilding;
    default: break;
    }
    if (category >= CategoryCondominiums && category <= CategoryFactory) return kShapeClassBuilding;
    if (category >= CategoryMaterialYard && category <= CategoryUnderConstruction) return kShapeClassBuilding;
    return kShapeClassPlain;
}

// Ownership is asked only for buildings; parks, schools and fixed tracks keep their class whoever
// owns the cell.
int ShapeClassAt(const CWorldGrid& grid, int x, int y, int level) {
    const int shape = CategoryShapeClass(grid.GetCellCategory(level, x, y));
    if (shape == kShapeClassBuilding && !grid.cellFlags.IsOwned(x, y)) return kShapeClassUnownedBuilding;
    return shape;
}

// Direction affects only the ground sides: a 5 x 2 type becomes 2 x 5 at directions 1 and 3.
// Callers that want just the height can therefore pass 0. A type without a record keeps the
// defaults of Footprint.
Footprint TypeFootprint(int category, int subtype, int direction) {
    Footprint f;
    if (const StructureTypeRecord* type = TypeRecord(category, subtype)) {
        f.width = type->footprintWidth;
        f.depth = type->footprintDepth;
        f.height = type->heightLevels;
    }
    if (direction & 1) std::swap(f.width, f.depth);
    return f;
}

// An unknown type gets no flags, so the placement rules treat it as having none of the special
// permissions.
std::uint8_t TypeFlags(int category, int subtype) {
    const StructureTypeRecord* type = TypeRecord(category, subtype);
    return type ? type->flags : 0;
}

// 0 is also the answer off the map or without land, so it cannot reveal a bad cell; callers to
// whom that matters test OnMap themselves.
int GroundLevelAt(int x, int y) {
    const CLand* land = Land();
    return land && OnMap(x, y) ? land->Cell(x, y).groundLevel : 0;
}

// Over water this is the sea's level, not that of the bed, which GroundLevelAt gives.
int SurfaceLevelAt(int x, int y) { return IsWetCell(x, y) ? kSeaLevel : GroundLevelAt(x, y); }

// Either of the two low bits of waterClass makes the cell wet; the higher bits are ignored here.
bool IsWetCell(int x, int y) {
    const CLand* land = Land();
    return land && OnMap(x, y) && (land->Cell(x, y).waterClass & 3) != 0;
}

bool IsSlopedCell(int x, int y) {
    const CLand* land = Land();
    return land && OnMap(x, y) && land->Cell(x, y).sloped == 1;
}

bool IsShoreCell(int x, int y) {
    const CLand* land = Land();
    if (!land || !OnMap(x, y) || (land->Cell(x, y).waterClass & 3) == 0) return false;
    int high = 0;
    for (int k = 0; k < 4; ++k)
        if (land->Height(x + (k == 1 || k == 2), y + (k >= 2)) >= kSeaSurface) ++high;
    // The loop visits the corners (0, 0), (1, 0), (1, 1) and (0, 1). Three or four of them at or
    // above the sea surface rule the cell out; there is no lower limit, so a wet cell with none
    // passes too.
    return high <= 2;
}

// Fits in two ways: the tile is an exact slope that starts at this level, rising along or against
// the travel direction, or the ground lies above the level so that the portal is inside the hill.
// The size is tested here because the land comes from the caller and not through Land().
int TunnelPortalFits(const CLand& land, int x, int y, int level, int direction) {
    if (land.cells.size() != kLandCellCount) return 0;
    if (x < 0 || x >= CWorldGrid::kSide || y < 0 || y >= CWorldGrid::kSide) return 0;
    const int base = kHeightsPerLevel * level;
    // Travel +y, +x, -y, -x rises toward the slope directions 2, 3, 0, 1.
    const int rising = (direction + 2) & 3;
    if (SlopeTileFacing(land, x, y, rising, base) == 1 || SlopeTileFacing(land, x, y, direction & 3, base) == 1)
        return 1;
    return land.Cell(x, y).groundLevel > level ? 1 : 0;
}

// Demands an exact match of all four corner heights, so flat, twisted or steeper tiles fail. For
// direction 2 and base height 12 the corners must be 12, 12, 16, 16. Corners at x + 1 and y + 1
// are read even for the last row and column, hence the test of the height array's own size.
int SlopeTileFacing(const CLand& land, int x, int y, int direction, int baseHeight) {
    if (!OnMap(x, y) || land.heights.size() != kLandHeightCount) return 0;
    // Corners 0 (x, y), 1 (x + 1, y), 2 (x + 1, y + 1), 3 (x, y + 1) less the
    // base: the side the tile rises toward is one level up.
    static constexpr int kRise[4][4] = {
        {4, 4, 0, 0}, // toward -y
        {4, 0, 0, 4}, // toward -x
        {0, 0, 4, 4}, // toward +y
        {0, 4, 4, 0}, // toward +x
    };
    const int* want = kRise[direction & 3];
    const int corner[4] = {land.Height(x, y), land.Height(x + 1, y), land.Height(x + 1, y + 1), land.Height(x, y + 1)};
    for (int k = 0; k < 4; ++k)
        if (corner[k] - baseHeight != want[k]) return 0;
    return 1;
}

// Gives the level of the tile's flat part even when a single corner is raised or sunk.
int PlateauLevel(const CLand& land, int x, int y) {
    if (!OnMap(x, y) || land.cells.size() != kLandCellCount) return 0;
    const LandCell& cell = land.Cell(x, y);
    // Shapes 2 to 5: three corners level, corner (shape - 2) off them.
    if (cell.shape >= 2 && cell.shape <= 5) {
        const int odd = cell.shape - 2;
        // Despite its name this is a corner index, not a level. Shape 4 has corner 2 off, so
        // corner 3 at (x, y + 1) is read; shape 5 has corner 3 off and wraps round to corner 0.
        const int level = (odd + 1) & 3; // any corner but the odd one
        const int cx = x + (level == 1 || level == 2);
        const int cy = y + (level >= 2);
        return land.Height(cx, cy) / 4;
    }
    return cell.groundLevel;
}

// --- roads ---

int CanBuildOverCell(const CWorldGrid& grid, int x, int y) {
    // Judges whether a road may go on the column's ground cell, with 0 for refused. Only track and
    // too much road nearby refuse; other structures in the cell are not looked at here.
    if (!OnMap(x, y)) return 0;
    const int ground = GroundLevelAt(x, y);
    const CellRecord& c = *grid.CellAt(ground, x, y);
    if (c.category == CategoryTrack) {
        if (IsLevelCrossingCell(c)) return 0;
        if (!IsRoadCrossableTrack(c.subtype)) return 0;
    } else if (c.category == CategoryContinuation) {
        // The raw record says only that this cell continues something; the grid's lookups resolve
        // it to the owner. A slope piece covers more than its anchor cell, so its other cells must
        // refuse too.
        if (grid.GetCellCategory(ground, x, y) == CategoryTrack &&
            grid.GetCellSubtype(ground, x, y) == kTrackSlopePiece)
            return 0;
    }
    // Prevents solid 2 x 2 blocks of road. For cell (10, 10), corner 0 looks at (11, 10), (10, 11)
    // and (11, 11); if all three are road surface, a road here would complete the square.
    for (int corner = 0; corner < 4; ++corner) {
        bool square = true;
        for (int k = 0; k < 3 && square; ++k)
            square = IsRoadSurfaceAt(grid, x + kSquareDx[corner][k], y + kSquareDy[corner][k]);
        if (square) return 0;
    }
    return 1;
}

// Returns a row of kRoadMasks. Road to the north and south alone gives row 10, a straight with
// direction 0. The answer is -1 only when no neighbour counts as road.
int RoadShapeAt(const CWorldGrid& grid, int x, int y) {
    std::array<bool, 4> road{};
    for (int side = 0; side < 4; ++side) road[std::size_t(side)] = NeighbourIsRoad(grid, x, y, side);
    for (int shape = 0; shape < int(std::size(kRoadMasks)); ++shape) {
        bool match = true;
        for (int side = 0; side < 4 && match; ++side)
            match = road[std::size_t(side)] == (kRoadMasks[shape].need[std::size_t(side)] == kRoad);
        if (match) return shape;
    }
    return -1;
}

// Call it after the cell at the given level has changed: a road's shape depends on its four
// neighbours, so a change can alter the cell itself and each of them, but nothing further away.
void UpdateRoadShapes(CWorldGrid& grid, int level, int x, int y) {
    struct Spot {
        int x, y, level;
    };
    // The cell itself, then north, west, south and east at their ground
    // levels; re-shaped from the last collected to the first.
    std::array<Spot, 5> spots{};
    // At most five spots are collected, the cell and four sides, which is just what the array
    // holds. Cells off the map or without a road surface are dropped by collect.
    int count = 0;
    const auto collect = [&](int cx, int cy, int cl) {
        if (!OnMap(cx, cy) || !OnLevels(cl)) return;
        if (GetTrackCellKind(*grid.CellAt(cl, cx, cy)) == -1) return;
        spots[std::size_t(count++)] = {cx, cy, cl};
    };
    collect(x, y, level);
    for (const int side : {kNorth, kWest, kSouth, kEast}) {
        const int nx = x + kSideDx[side];
        const int ny = y + kSideDy[side];
        collect(nx, ny, GroundLevelAt(nx, ny));
    }
    GridNeighbours& neighbours = GetGridNeighbours();
    for (int i = count - 1; i >= 0; --i) {
        const Spot s = spots[std::size_t(i)];
        const int shape = RoadShapeAt(grid, s.x, s.y);
        // A road with no road neighbour keeps the shape and direction it already has.
        if (shape < 0) continue;
        CellRecord& c = *grid.CellAt(s.level, s.x, s.y);
        if (c.category == CategoryRoad) {
            c.subtype = kRoadMasks[shape].subtype;
            c.direction = kRoadMasks[shape].direction;
            c.marks = 0;
            // The record is written first, so the neighbour structure is told the new shape. Its
            // arguments run x, level, y.
            neighbours.RoadCellChanged(s.x, s.level, s.y, c.subtype, c.direction);
        } else if (shape >= kFirstStraightShape) {
            // A level crossing's record is left as it is, since its subtype and direction are not
            // road shapes. It is only reported, and only when its neighbours form a straight.
            neighbours.RoadCellChanged(s.x, s.level, s.y, c.subtype, c.direction);
        }
    }
}

// --- column tests ---

int IsColumnBlockedForStructure(const CWorldGrid& grid, int category, int subtype, int x, int y, int level) {
    // 0 means not blocked, and that is also the answer off the map. Only the listed categories
    // block; roads and ordinary buildings do not.
    if (!OnMap(x, y)) return 0;
    const int height = TypeFootprint(category, subtype, 0).height;
    // Tests each level the new structure would fill, limited to the grid's levels: with height 3
    // at level 4 these are 4, 5 and 6.
    for (int l = level; l < level + height && l <= kTopLevel; ++l) {
        if (l < 0) continue;
        switch (grid.GetCellCategory(l, x, y)) {
        case CategoryStation:
        case CategoryTrack:
        case CategoryHighSpeedTrack:
        case CategoryMaglevTrack:
        case CategoryParks:
        case CategorySchool: return 1;
        default: break;
        }
    }
    return 0;
}

// 1 when the structure on the column's ground reaches the level and is a
// park, school, high-speed or maglev track or shore work; or the cell at the
// level is a station's main part or support (with the platform-end flag the
// pillar too); or the cell at the level is high-speed or maglev track (the
// second form: any track).
int IsLevelInStructure2(const CWorldGrid& grid, int x, int y, int level, int platformEnd) {
    // platformEnd has three settings: -1 ignores ordinary track and pillars, 0 adds ordinary
    // track, and 1 adds station pillars as well.
    if (!OnMap(x, y) || !OnLevels(level)) return 0;
    const int ground = GroundLevelAt(x, y);
    const int groundOwner = grid.GetCellCategory(ground, x, y);
    if (groundOwner != CategoryEmpty) {
        const int shape = CategoryShapeClass(groundOwner);
        if (shape == kShapeClassParkOrSchool || shape == kShapeClassFixedTrack) {
            const int height = TypeFootprint(groundOwner, grid.GetCellSubtype(ground, x, y), 0).height;
            // The upper bound is exclusive: ground 3 with height 2 covers levels 3 and 4.
            if (ground <= level && level < ground + height) return 1;
        }
    }
    const int owner = grid.GetCellCategory(level, x, y);
    if (owner == CategoryStation) {
        const int s = grid.GetCellSubtype(level, x, y);
        if (s <= kLastStationMainPart || s == kStationGroundSupport || s == kStationMiddleSupport) return 1;
        if (platformEnd == 1 && s == kStationPillar) return 1;
    }
    if (owner == CategoryHighSpeedTrack || owner == CategoryMaglevTrack) return 1;
    if (platformEnd >= 0 && owner == CategoryTrack) return 1;
    return 0;
}

int IsLevelInStructure(const CWorldGrid& grid, int x, int y, int level) {
    // The first form knows no platform end and leaves ordinary track alone.
    return IsLevelInStructure2(grid, x, y, level, -1);
}

// A first field of 4 reports an object, followed by its base level and category. With nothing
// found the caller's mode comes back in that field, and mode 1 skips the search altogether.
// Ordinary track counts as nothing.
GroundObjectRecord FindGroundObjectAtLevel(const CWorldGrid& grid, int x, int y, int level, int mode) {
    if (mode == 1) return {1, kSeaLevel, 0, -1};
    const GroundObjectRecord none{mode, kSeaLevel, 0, -1};
    if (!OnMap(x, y) || !OnLevels(level)) return none;
    const int ground = SurfaceLevelAt(x, y);
    // Below the surface only the cell at that level is examined, because a structure standing on
    // the surface does not reach down to it.
    if (level < ground) {
        const int owner = grid.GetCellCategory(level, x, y);
        if (owner != CategoryEmpty && owner != CategoryTrack) return {4, ground, owner, -1};
        return none;
    }
    const int owner = grid.GetCellCategory(ground, x, y);
    if (owner != CategoryEmpty && owner != CategoryTrack) {
        int height = TypeFootprint(owner, grid.GetCellSubtype(ground, x, y), 0).height;
        // A ski slope is taken as one level taller than its type record says.
        if (owner == CategorySkiSlope) ++height;
        if (ground + height - 1 >= level) return {4, ground, owner, -1};
        return none;
    }
    // Catches a ski slope that is based one level below the surface of this column. With the
    // surface at 5, levels 5 and 6 still count as part of it.
    if (ground >= kSeaLevel && grid.GetCellCategory(ground - 1, x, y) == CategorySkiSlope && ground + 1 >= level)
        return {4, ground - 1, CategorySkiSlope, -1};
    return none;
}

// Answers 1 when a structure of more than one cell reaches past the view's cut, even if the cell
// asked about is itself on the near side.
int CrossesViewCut(const CWorldGrid& grid, int x, int y, int level) {
    if (!OnMap(x, y) || !OnLevels(level)) return 0;
    ViewCutAway cut;
    if (!GameToolView().CutAway(cut)) return 0;
    const CellRecord& c = *grid.CellAt(level, x, y);
    if (c.category == CategoryEmpty || c.category == CategoryTrack) return 0;
    int ax = x, ay = y;
    if (c.category == CategoryContinuation) {
        // A continuation's offsets lead to the anchor, whose record holds the type and direction
        // needed for the footprint.
        ax += c.offsetX;
        ay += c.offsetY;
        if (!OnMap(ax, ay)) return 0;
    }
    const CellRecord& anchor = *grid.CellAt(level, ax, ay);
    const Footprint f = TypeFootprint(anchor.category, anchor.subtype, anchor.direction);
    if (f.width * f.depth <= 1) return 0;
    const ViewTransformFn toView = InverseViewTransformTable[std::size_t(cut.direction & 3)];
    for (int i = 0; i < f.depth; ++i)
        for (int j = 0; j < f.width; ++j) {
            // The anchor is the largest corner, so the footprint extends toward smaller
            // coordinates: a 2 x 3 one at (20, 30) covers x 19 to 20 and y 28 to 30. Each cell is
            // turned into view coordinates, where the cut is given. The last row or column itself
            // does not count as crossing.
            int vx = 0, vy = 0;
            toView(ax - j, ay - i, vx, vy);
            if (cut.cutsX && vx > cut.lastX) return 1;
            if (cut.cutsY && vy > cut.lastY) return 1;
        }
    return 0;
}

// Only subtype 0 has an offset; direction 1 gives (1, -3). Other subtypes get (0, 0), but the
// direction is returned for them as well. There is no bounds test, so the cell must be on the map
// and the level valid.
int GetCellEntranceOffset(const CWorldGrid& grid, int x, int y, int level, int& dx, int& dy) {
    static constexpr int kDx[4] = {-1, 1, -3, -2};
    static constexpr int kDy[4] = {1, -3, -2, -1};
    const CellRecord& c = *grid.CellAt(level, x, y);
    dx = dy = 0;
    if (c.subtype == 0) {
        dx = kDx[c.direction & 3];
        dy = kDy[c.direction & 3];
    }
    return c.direction;
}

// --- the track cell tests' view of the world ---

CellRecord GridTrackCellContext::RawCell(int level, int x, int y) const { return *grid_.CellAt(level, x, y); }
int GridTrackCellContext::OwnerCategory(int level, int x, int y) const { return grid_.GetCellCategory(level, x, y); }
// The leading :: is essential: without it the name would find this member, which hides the free
// function.
int GridTrackCellContext::IsLevelInStructure(int x, int y, int level) const {
    return ::IsLevelInStructure(grid_, x, y, level);
}
// Hands over the whole byte, not just the wet bits; off the map it is 0, which reads as dry.
int GridTrackCellContext::LandClassByte(int x, int y) const {
    const CLand* land = Land();
    return land && OnMap(x, y) ? land->Cell(x, y).waterClass : 0;
}
int GridTrackCellContext::LandGroundLevel(int x, int y) const { return GroundLevelAt(x, y); }
int GridTrackCellContext::LevelRelation(int x, int y, int level) const {
    const CLand* land = Land();
    return land && OnMap(x, y) ? land->ClassifyCellAtLevel(x, y, 0, level) : 2;
}

// --- the placement check ---

namespace {

// Categories that need not stand on the ground: station, the tracks, road,
// underground mall, marina, port, ski slope and material yard.
bool StandsOnGround(int category) {
    // Both range tests rest on the order of the category values, so a category inserted between
    // station and underground mall is exempt from the ground rule without further change.
    if (category < CategoryTrees || category > CategoryCompanyBuildings) return false;
    if (category >= CategoryStation && category <= CategoryUndergroundMall) return false;
    return category != CategoryMarina && category != CategoryPort && category != CategorySkiSlope &&
        category != CategoryMaterialYard;
}

// The forest's slope rule: subtype 13 faces the other way.
constexpr std::uint8_t kBackFacingForest = 13;
bool ForestFacesSlope(int subtype, int direction, int x, int y) {
    const CLand* land = Land();
    if (!land) return false;
    // For subtype 13, direction 1 becomes 3. The slope must also start at the cell's own ground
    // level.
    const int facing = subtype == kBackFacingForest ? (direction + 2) & 3 : direction & 3;
    return SlopeTileFacing(*land, x, y, facing, kHeightsPerLevel * GroundLevelAt(x, y)) == 1;
}

// The land test of one column; false refuses.
bool LandAllows(int c, int s, int r, int level, int x, int y, std::uint8_t flags) {
    // The tests are ordered: the ground rule first, then water, then slope. A wet cell is decided
    // entirely within its branch and never reaches the slope rules.
    const int ground = GroundLevelAt(x, y);
    const bool forestOffGround = c == CategoryForest && (flags & (kStructureFlagPlacement4 | kStructureFlagPlacement5));
    if (StandsOnGround(c) && level != ground && !forestOffGround) return false;
    // A material yard may lie at or below the ground, but not above it.
    if (c == CategoryMaterialYard && ground < level) return false;
    if (IsWetCell(x, y)) {
        if (c == CategoryTrack) {
            if (level > kSeaLevel) return true;
            const int below = s == kTrackSlopePiece ? 2 : 1;
            // Track at or below sea level must pass under the bed. With the bed at level 3, an
            // ordinary piece may lie at level 2 at most, and a slope piece, which needs one level
            // more, at 1.
            return ground - below >= level;
        }
        if (flags & kStructureFlagShoreWorks) return level == kSeaLevel;
        if ((flags & kStructureFlagPlacement4) && c != CategoryForest) return true;
        if (c == CategoryForest) return ForestFacesSlope(s, r, x, y);
        return false;
    }
    if (c == CategoryShoreWorks && (flags & kStructureFlagShoreWorks)) return false;
    if (IsSlopedCell(x, y)) {
        // Without the flag a structure may only pass above a slope. One bound to the ground has
        // level equal to ground here, so this refuses it.
        if (!(flags & kStructureFlagPlacement5)) return ground < level;
        if (c != CategoryForest) return false;
        return ForestFacesSlope(s, r, x, y);
    }
    return true;
}

} // namespace

// Besides answering, this records the footprint's cells in the shared lists, so a plain check has
// side effects. A refusal returns at once, leaving the cells collected so far marked as refused.
// The result otherwise only moves from free to clear first, and never back.
int CBuildTool::CheckPlacement(
    CWorldGrid& grid, int category, int subtype, int direction, int x, int y, int level, int length) {
    GridNeighbours& lists = GetGridNeighbours();
    const auto refuse = [&] {
        lists.SetChangedCellsRefused();
        return kPlacementRefused;
    };
    const auto collect = [&](int cx, int cy, int cl) {
        lists.AddChangedCell(cx, cy, cl);
        lists.AddPendingCell(cx, cy, cl);
    };
    Footprint f = TypeFootprint(category, subtype, 0);
    // The long width has to be set before the swap below, since a station's length lies along the
    // unrotated width.
    if (category == CategoryStation && length > kShortStationLength) f.width = kLongStationLength;
    if (direction & 1) std::swap(f.width, f.depth);
    // Checked for the whole height before the loops, so the cell reads below stay within the
    // grid's levels.
    if (level < 0 || level + f.height - 1 > kTopLevel) return refuse();
    const std::uint8_t flags = TypeFlags(category, subtype);
    const bool newShares = category == CategoryTrack && (flags & kStructureFlagSharedTrack);
    int result = kPlacementFree;
    for (int i = 0; i < f.depth; ++i) {
        for (int j = 0; j < f.width; ++j) {
            const int cx = x - j;
            const int cy = y - i;
            if (!OnMap(cx, cy)) return refuse();
            if (!LandAllows(category, subtype, direction, level, cx, cy, flags)) return refuse();
            const int ground = GroundLevelAt(cx, cy);
            if (category == CategoryTrack) {
                const int owner = grid.GetCellCategory(ground, cx, cy);
                if (owner != CategoryEmpty && owner != CategoryTrack) {
                    // A building is asked through its ground cell, where its type gives the full
                    // height. With ground 2 and height 3 the top is 5: track at level 4 needs
                    // clearing first, track at level 5 passes over. The ground cell is what gets
                    // collected.
                    const int top = ground + TypeFootprint(owner, grid.GetCellSubtype(ground, cx, cy), 0).height;
                    if (top > level) {
                        collect(cx, cy, ground);
                        result = kPlacementClearFirst;
                    }
                }
            }
            for (int l = level; l < level + f.height; ++l) {
                const CellRecord& cell = *grid.CellAt(l, cx, cy);
                if (cell.category == CategoryEmpty) {
                    // Empty cells are listed at the base level only, so a tall structure marks its
                    // footprint once and not on each level.
                    if (l == level) lists.AddChangedCell(cx, cy, l);
                    continue;
                }
                const int owner = grid.GetCellCategory(l, cx, cy);
                if (owner == CategoryTrack) {
                    const int piece = grid.GetCellSubtype(l, cx, cy);
                    const bool oldShares = (TypeFlags(CategoryTrack, piece) & kStructureFlagSharedTrack) != 0;
                    if (newShares && oldShares) {
                        // Two shareable pieces may use one cell, but the second piece already
                        // stored there has to be shareable too; otherwise the cell must be cleared
                        // first. When they can share, the cell goes into neither list.
                        const std::uint8_t second = cell.extraPiece1;
                        if (second != CellRecord::kNoExtraPiece &&
                            !(TypeFlags(CategoryTrack, second) & kStructureFlagSharedTrack)) {
                            collect(cx, cy, l);
                            result = kPlacementClearFirst;
                        }
                        continue;
                    }
                    // Only track and stations may ask for existing track to be cleared; any other
                    // category is refused by it.
                    if (category != CategoryTrack && category != CategoryStation) return refuse();
                    collect(cx, cy, l);
                    result = kPlacementClearFirst;
                    continue;
                }
                if (owner == CategoryStation) {
                    // Only a station's main part may replace an existing station; other station
                    // parts and all other categories are refused.
                    if (category != CategoryStation || subtype > kLastStationMainPart) return refuse();
                    collect(cx, cy, l);
                    result = kPlacementClearFirst;
                    continue;
                }
                const int shape = CategoryShapeClass(owner);
                // Parks, schools and fixed tracks are never offered for clearing. Any other owner
                // that gets this far, roads included, can be cleared first.
                if (shape == kShapeClassParkOrSchool || shape == kShapeClassFixedTrack) return refuse();
                collect(cx, cy, l);
                result = kPlacementClearFirst;
            }
        }
    }
    return result;
}
