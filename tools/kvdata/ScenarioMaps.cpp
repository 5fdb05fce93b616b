// The land and the towns of the built-in scenarios.
//
// Heights are in quarter levels: 12 is dry land three levels up, 8 the
// beach at the sea level, 4 shallow water, 0 the open sea. The view of a new game opens on the
// map's middle, so every map keeps its town there.
//
// A town is laid out by a seeded generator: its streets first (a main
// street each way and a grid of side streets that thins outward), then
// buildings along the streets, densest and tallest at the centre, houses
// further out, then fields, trees and woods around it. Everything is put
// through CWorldGrid::PutObject (whose road shaping gives each road piece
// its final shape) or the composites' placing (the port), after the same
// footprint checks the game's tools make: dry, level, empty ground. Then
// the game's own station-area development grows each map's main towns for
// some game days (TownGrowth.h). The test courses are left as laid: their
// railways are what they are for.
#include "tools/kvdata/ScenarioMaps.h"

#include "tools/kvdata/TestCourses.h"
#include "tools/kvdata/TownGrowth.h"

#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "transport/StationList.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvdata {

namespace {

// ------------------------------------------------------------ land shapes

constexpr int kOpenSea = 0; // deep enough for ships: no coast texture
constexpr int kWater = 4;
constexpr int kBeach = 8;
constexpr int kDry = 12;

// A fixed hash of a lattice point: 0 to 1.
double Hash(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

// Smooth value noise of the given cell size: 0 to 1.
double Noise(int x, int y, int size, int seed) {
    const int gx = x / size, gy = y / size;
    const double fx = double(x % size) / size, fy = double(y % size) / size;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(gx, gy, seed), b = Hash(gx + 1, gy, seed);
    const double c = Hash(gx, gy + 1, seed), d = Hash(gx + 1, gy + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

double Distance(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

// Row 0: the sea along the east side, a beach, then land rising gently
// toward the west.
int SeasideHeight(int x, int y) {
    const double coast = 139 + 4 * std::sin(y / 19.0) + 2 * std::sin(y / 7.0);
    if (x > coast + 6) return kOpenSea;
    if (x > coast + 3) return kWater;
    if (x > coast - 3) return kBeach;
    const double inland = std::max(0.0, (coast - 40 - x) / 6.0);
    return kDry + int(std::min(12.0, inland) * Noise(x, y, 24, 1));
}

// Row 1: a valley among mountains, with a lake east of the village.
int HotSpringHeight(int x, int y) {
    if (Distance(x, y, 146, 114) < 9) return kWater;
    const double d = Distance(x, y, 128, 130);
    const double rise = std::max(0.0, d - 26) * 0.7;
    return std::min(48, kDry + int(rise * (0.6 + 0.8 * Noise(x, y, 20, 2))));
}

// Row 2: a straight canal across the map, west to east, between two flat
// banks.
constexpr int kCanalNorth = 126, kCanalSouth = 130;
int CanalHeight(int, int y) { return y >= kCanalNorth && y <= kCanalSouth ? kWater : kDry; }

// Row 3: flat land.
int PlainHeight(int, int) { return kDry; }

// Row 4: gentle hills, the village's middle level.
int FarmHeight(int x, int y) {
    const double hills = Noise(x, y, 40, 4) * 12 + Noise(x, y, 13, 5) * 4;
    const double flat = std::clamp((Distance(x, y, 128, 128) - 14) / 20, 0.0, 1.0);
    return kDry + int(hills * flat);
}

// Row 5: a large bay opening to the east edge.
int BayHeight(int x, int y) {
    const double bay = Distance(x, y, 184, 128) - (52 + 6 * std::sin(y / 11.0));
    // The shore drops steeply into the open sea, so that ships come in to
    // the quay.
    if (bay < -2 || (x > 200 && std::abs(y - 128) < 70)) return kOpenSea;
    if (bay < 2) return kBeach;
    return kDry;
}

// Rows 6 and 7: flat land for the courses.
int CourseHeight(int, int) { return kDry; }

// Row 8: flat land for the course with a pond under its north line, east
// of the north station, a wooded hill on a terrace across its south line,
// west of the south station, and a ridge of hills west of the loop.
constexpr int kPondWest = 137, kPondEast = 147, kPondNorth = 111, kPondSouth = 121;
// The terrace spans the corners from beyond the falling slope's top to
// beyond the rising one's, a level above the ground; the cells at its two
// edges slope down to the ground under the track's first and last cells
// there. The hill on it rises a level a corner from the third corner in on
// each side to a crest two levels over the terrace.
constexpr int kTerraceWest = kHillFallAnchor + 2, kTerraceEast = kHillRiseAnchor - 4;
constexpr int kTerraceRim = 2, kHillRise = 3;
// The rows of corners that carry the whole terrace; beyond them it falls
// a level a row to the ground.
constexpr int kTerraceNorth = 134, kTerraceSouth = 148;
constexpr int kRidgeMiddle = 64;
int HillCourseHeight(int x, int y) {
    if (x >= kPondWest && x <= kPondEast && y >= kPondNorth && y <= kPondSouth) return kWater;
    if (x >= kTerraceWest && x <= kTerraceEast) {
        const int inward = std::min(x - kTerraceWest, kTerraceEast - x);
        const int terrace = kDry + kHeightsPerLevel * (1 + std::clamp(inward - kTerraceRim, 0, kHillRise));
        const int outside = std::max({0, kTerraceNorth - y, y - kTerraceSouth});
        return std::max(kDry, terrace - kHeightsPerLevel * outside);
    }
    const double ridge = std::max(0.0, 14 - std::abs(x - double(kRidgeMiddle))) * 1.6;
    return kDry + int(std::min(20.0, ridge) * (0.7 + 0.3 * Noise(x, y, 30, 8)));
}

// ------------------------------------------------------------ placing

// A small random source of fixed sequence.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int Below(int n) { return int(Next() % std::uint32_t(n)); }
    double Unit() { return double(Next() & 0xFFFFFF) / double(0x1000000); }

private:
    std::uint32_t state_;
};

struct Piece {
    int category;
    int subtype;
};

// Whether a structure anchored at (x, y) finds dry, level, empty ground
// under every cell of its footprint and room above it.
bool FitsGround(const CWorldGrid& grid, const Piece& piece, int direction, int x, int y) {
    const Footprint f = TypeFootprint(piece.category, piece.subtype, direction);
    if (f.width <= 0 || f.depth <= 0) return false;
    const int level = GroundLevelAt(x, y);
    if (level < kSeaLevel || level + f.height > CWorldGrid::kLevels) return false;
    for (int i = 0; i < f.depth; ++i)
        for (int j = 0; j < f.width; ++j) {
            const int cx = x - j, cy = y - i;
            if (cx < 0 || cy < 0 || cx >= kMapSide || cy >= kMapSide) return false;
            if (IsWetCell(cx, cy) || IsSlopedCell(cx, cy) || GroundLevelAt(cx, cy) != level) return false;
            for (int l = level; l < level + f.height; ++l)
                if (grid.GetRawCategory(l, cx, cy) != CategoryEmpty) return false;
        }
    return true;
}

bool Put(CWorldGrid& grid, const Piece& piece, int direction, int x, int y) {
    if (!FitsGround(grid, piece, direction, x, y)) return false;
    return grid.PutObject(piece.category, piece.subtype, direction, x, y, GroundLevelAt(x, y), 0, 0) != 0;
}

void PutRoad(CWorldGrid& grid, int x, int y, int direction) {
    if (x < 0 || y < 0 || x >= kMapSide || y >= kMapSide) return;
    if (IsWetCell(x, y) || IsSlopedCell(x, y)) return;
    const int level = GroundLevelAt(x, y);
    if (grid.GetRawCategory(level, x, y) != CategoryEmpty) return;
    (void)grid.PutObject(CategoryRoad, 0, direction, x, y, level, 0, 0);
}

bool IsRoad(const CWorldGrid& grid, int x, int y) {
    if (x < 0 || y < 0 || x >= kMapSide || y >= kMapSide) return false;
    return grid.GetCellCategory(GroundLevelAt(x, y), x, y) == CategoryRoad;
}

bool NextToRoad(const CWorldGrid& grid, int x, int y, int reach) {
    for (int d = 1; d <= reach; ++d)
        if (IsRoad(grid, x + d, y) || IsRoad(grid, x - d, y) || IsRoad(grid, x, y + d) || IsRoad(grid, x, y - d))
            return true;
    return false;
}

// The pieces of each ring of a town, from its centre outward.
constexpr Piece kCentrePieces[] = {{CategoryMidRiseBuildings, 0}, {CategoryMidRiseBuildings, 1},
    {CategoryMidRiseBuildings, 2}, {CategoryMidRiseBuildings, 3}, {CategoryDepartmentStores, 1},
    {CategoryDepartmentStores, 3}, {CategoryLowRiseBuildings, 6}, {CategoryLowRiseBuildings, 1},
    {CategoryLowRiseBuildings, 3}};
constexpr Piece kInnerPieces[] = {{CategoryLowRiseBuildings, 0}, {CategoryLowRiseBuildings, 1},
    {CategoryLowRiseBuildings, 2}, {CategoryLowRiseBuildings, 4}, {CategoryLowRiseBuildings, 5},
    {CategoryLowRiseBuildings, 7}, {CategoryConvenienceStores, 0}, {CategoryFamilyRestaurant, 0},
    {CategoryDepartmentStores, 4}, {CategoryHouses, 1}, {CategoryHouses, 2}};
constexpr Piece kHousePieces[] = {{CategoryHouses, 0}, {CategoryHouses, 3}, {CategoryHouses, 0}, {CategoryHouses, 3},
    {CategoryHouses, 1}, {CategoryVillas, 0}, {CategoryConvenienceStores, 1}};
constexpr Piece kFieldPieces[] = {
    {CategoryFields, 0}, {CategoryFields, 1}, {CategoryFields, 4}, {CategoryFields, 2}, {CategoryFields, 3}};
constexpr Piece kResortPieces[] = {{CategoryHotSpringInns, 0}, {CategoryHotSpringInns, 1}, {CategoryGuesthouses, 0},
    {CategoryGuesthouses, 1}, {CategoryHouses, 0}, {CategoryHouses, 3}};

// The rows on each side of a growth station's platform whose cells are
// built on once it is gone.
constexpr int kLotRowsEachSide = 2;

struct Town {
    int cx, cy;
    int radius;      // the houses' reach
    int centre;      // the dense centre's reach
    int streetEvery; // the side streets' spacing
    std::uint32_t seed;
    bool resort = false;
};

template<std::size_t N>
const Piece& Pick(Random& random, const Piece (&pieces)[N]) {
    return pieces[std::size_t(random.Below(int(N)))];
}

// The streets: a main street each way through the centre and side streets
// every few cells inside most of the radius.
void LayStreets(CWorldGrid& grid, const Town& town, Random& random) {
    for (int d = -town.radius; d <= town.radius; ++d) {
        PutRoad(grid, town.cx + d, town.cy, 1);
        PutRoad(grid, town.cx, town.cy + d, 0);
    }
    const int reach = town.radius * 3 / 4;
    for (int k = town.streetEvery; k <= reach; k += town.streetEvery)
        for (int sign : {-1, 1}) {
            const int length = reach - k / 2 - random.Below(3);
            if (random.Below(5) > 0)
                for (int d = -length; d <= length; ++d) PutRoad(grid, town.cx + d, town.cy + sign * k, 1);
            if (random.Below(5) > 0)
                for (int d = -length; d <= length; ++d) PutRoad(grid, town.cx + sign * k, town.cy + d, 0);
        }
}

// Buildings along the streets: every cell near a road in the town's
// radius is tried once, in a seeded order, with a piece of its ring.
void RaiseBuildings(CWorldGrid& grid, const Town& town, Random& random) {
    const int r = town.radius + 2;
    for (int pass = 0; pass < 2; ++pass)
        for (int y = town.cy - r; y <= town.cy + r; ++y)
            for (int x = town.cx - r; x <= town.cx + r; ++x) {
                const double d = Distance(x, y, town.cx, town.cy);
                if (d > town.radius || !NextToRoad(grid, x, y, 2)) continue;
                // Fewer buildings toward the edge.
                if (random.Unit() > 1.15 - d / town.radius) continue;
                const Piece& piece = town.resort ? Pick(random, kResortPieces)
                    : d < town.centre            ? Pick(random, kCentrePieces)
                    : d < town.centre * 2        ? Pick(random, kInnerPieces)
                                                 : Pick(random, kHousePieces);
                (void)Put(grid, piece, random.Below(4), x, y);
            }
}

// Fields in patches around the town, and trees and woods between them.
void SurroundWithFarmland(CWorldGrid& grid, const Town& town, int reach, Random& random) {
    const int r = town.radius + reach;
    for (int y = town.cy - r; y <= town.cy + r; ++y)
        for (int x = town.cx - r; x <= town.cx + r; ++x) {
            const double d = Distance(x, y, town.cx, town.cy);
            if (d < town.radius - 3 || d > r) continue;
            // Patches of one crop, 6 cells a side, some left as meadow.
            const double patch = Hash(x / 6, y / 6, int(town.seed));
            if (patch < 0.55) {
                const Piece& field = kFieldPieces[std::size_t(Hash(x / 6, y / 6, int(town.seed) + 7) * 4.99)];
                (void)Put(grid, field, 0, x, y);
            } else if (patch < 0.7 && random.Below(3) == 0) {
                (void)Put(grid, {CategoryTrees, random.Below(6)}, 0, x, y);
            } else if (patch > 0.9) {
                (void)Put(grid, {CategoryWoods, random.Below(4)}, 0, x, y);
            }
        }
}

// A town laid out; with `growth`, a station for the development to grow it
// from is put by its centre once its streets are laid.
void BuildTown(CWorldGrid& grid, const Town& town, int farmland, TownGrowth* growth = nullptr) {
    Random random(town.seed);
    LayStreets(grid, town, random);
    if (growth) growth->AddTown({town.cx, town.cy});
    RaiseBuildings(grid, town, random);
    if (farmland > 0) SurroundWithFarmland(grid, town, farmland, random);
}

// Woods on the higher ground: forest on the slopes over the given level.
void PlantWoods(CWorldGrid& grid, int aboveLevel, std::uint32_t seed) {
    Random random(seed);
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x) {
            if (GroundLevelAt(x, y) <= aboveLevel || IsWetCell(x, y) || random.Below(3) == 0) continue;
            const int level = GroundLevelAt(x, y);
            if (grid.GetRawCategory(level, x, y) != CategoryEmpty) continue;
            (void)grid.PutObject(CategoryForest, random.Below(8), 0, x, y, level, 0, 0);
        }
}

// A port on the first shore cell near (x, y) that takes one, searched
// outward ring by ring.
void BuildPort(CWorldGrid& grid, int x, int y) {
    for (int ring = 0; ring < 24; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                for (int direction = 0; direction < 4; ++direction)
                    if (PlacePort(1, grid, direction, x + dx, y + dy, kSeaLevel, 0) == kPlacementFree) {
                        (void)PlacePort(0, grid, direction, x + dx, y + dy, kSeaLevel, 1);
                        return;
                    }
            }
}

// ------------------------------------------------------------ the maps

// The game days the development grows the towns of a scenario map after
// their layout.
constexpr int kGrowthDays = 14;

// The towns grown; the lots their growth stations stood on then get
// buildings of a town's inner ring, so that no empty strip is left by the
// centre.
void Grow(CWorldGrid& grid, TownGrowth& growth, std::uint32_t seed) {
    Random random(seed);
    for (const CourseCell& lot : growth.Grow(kGrowthDays, seed))
        for (int y = lot.y - kLotRowsEachSide; y <= lot.y + kLotRowsEachSide; ++y)
            for (int x = lot.x - kShortPlatform; x <= lot.x + 1; ++x)
                (void)Put(grid, Pick(random, kInnerPieces), random.Below(4), x, y);
}

void BuildSeaside(CWorldGrid& grid) {
    BuildPort(grid, 140, 134);
    const Town city{118, 128, 22, 7, 5, 100};
    TownGrowth growth(grid);
    BuildTown(grid, city, 26, &growth);
    Grow(grid, growth, city.seed);
}

void BuildHotSpring(CWorldGrid& grid) {
    Town village{124, 132, 12, 0, 5, 101, true};
    TownGrowth growth(grid);
    BuildTown(grid, village, 10, &growth);
    PlantWoods(grid, 4, 201);
    Grow(grid, growth, village.seed);
}

void BuildCanal(CWorldGrid& grid) {
    // A town on each bank; the banks by the middle stay free for a bridge.
    const Town north{128, 112, 14, 5, 5, 102}, south{128, 145, 14, 5, 5, 103};
    TownGrowth growth(grid);
    BuildTown(grid, north, 16, &growth);
    BuildTown(grid, south, 16, &growth);
    Grow(grid, growth, north.seed);
}

void BuildPlain(CWorldGrid& grid) {
    const Town town{128, 128, 9, 0, 5, 104};
    TownGrowth growth(grid);
    BuildTown(grid, town, 14, &growth);
    constexpr struct { int x, y; } kVillages[] = {{60, 70}, {196, 60}, {70, 196}, {190, 186}, {128, 40}, {40, 130}};
    std::uint32_t seed = 110;
    for (const auto& v : kVillages) BuildTown(grid, {v.x, v.y, 6, 0, 6, seed++}, 10);
    Grow(grid, growth, town.seed);
}

void BuildFarmVillage(CWorldGrid& grid) {
    const Town village{128, 128, 10, 3, 6, 105};
    TownGrowth growth(grid);
    BuildTown(grid, village, 40, &growth);
    PlantWoods(grid, 5, 205);
    Grow(grid, growth, village.seed);
}

void BuildBay(CWorldGrid& grid) {
    BuildPort(grid, 132, 140);
    const Town city{112, 128, 24, 10, 5, 106};
    TownGrowth growth(grid);
    BuildTown(grid, city, 20, &growth);
    Grow(grid, growth, city.seed);
}

// The hill course: the railway first, then the village inside the loop.
void BuildHillCourse(CWorldGrid& grid) {
    LayHillCourse(grid);
    BuildTown(grid, {131, 128, 8, 0, 5, 109}, 8);
    PlantWoods(grid, 4, 208);
}

// The loop course: the railway first, then the village inside the loop,
// whose streets and houses keep clear of the track.
void BuildLoopCourse(CWorldGrid& grid) {
    LayLoopCourse(grid);
    BuildTown(grid, {131, 128, 8, 0, 5, 107}, 8);
}

void BuildJunctionCourse(CWorldGrid& grid) {
    LayJunctionCourse(grid);
    BuildTown(grid, {131, 128, 8, 0, 5, 108}, 8);
}

const std::array<ScenarioMap, kScenarioCount> kMaps = {{
    {"うみかぜ市", "うみかぜ鉄道", "東に海と港、中心街から住宅と畑へ続く臨海都市です。", SeasideHeight, BuildSeaside,
        12},
    {"ゆけむり村", "ゆけむり電鉄", "山に囲まれた谷の温泉村。湖のそばからリゾートを目指します。", HotSpringHeight,
        BuildHotSpring, 16},
    {"ふたみ市", "ふたみ交通", "まっすぐな運河が北と南の町を隔てています。橋を架けて結びましょう。", CanalHeight,
        BuildCanal, 20},
    {"ひろの町", "ひろの鉄道", "平らな土地に村と畑が点在する、自由に遊べるマップです。", PlainHeight, BuildPlain, 8},
    {"あかるい村", "あかるい鉄道", "なだらかな丘と畑に囲まれた明るい農村です。", FarmHeight, BuildFarmVillage, 10},
    {"なぎさ市", "なぎさ臨海鉄道", "大きな湾に面した港町。水辺の街を育てます。", BayHeight, BuildBay, 18},
    {"テスト町", "テスト鉄道", "二つの駅を結ぶ環状線を列車が走ります。運転を試すための平らなコースです。", CourseHeight,
        BuildLoopCourse, 5},
    {"テスト町", "テスト鉄道", "環状線からポイントで分かれる線と三つ目の駅、ダイヤで走る二本の列車があります。",
        CourseHeight, BuildJunctionCourse, 5},
    {"テスト町", "テスト鉄道", "池に架かる長い橋を渡る環状線と、西に丘のあるコースです。", HillCourseHeight,
        BuildHillCourse, 5},
}};

} // namespace

const std::array<ScenarioMap, kScenarioCount>& ScenarioMaps() { return kMaps; }

} // namespace kvdata
