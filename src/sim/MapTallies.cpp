// The map tallies' sweep: per block the size values, demand sums and class
// weights of the ground structures from the cost table; map-wide counts and
// the 64-bit values of the track and stations, the ports and the airports.
#include "sim/MapTallies.h"
#include "world/SpecialTrackPrices.h"

#include "core/SingletonTable.h"
#include "sim/BusinessCycle.h"
#include "sim/CellLists.h"
#include "world/CostTable.h"
#include "core/MoneyMath.h"
#include "sim/PassengerPool.h"
#include "sim/Weather.h"
#include "world/Land.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

#include <algorithm>

MapTallyResultsRecord MapTallyResults;
AssetTalliesRecord AssetTallies;


namespace {

using money::ClampToInt32;
using money::SatAdd;

MapTallyWorld g_gameWorld;
MapTallyWorld* g_world = &g_gameWorld;

// Special track pieces the sweep counts: the iron bridge is counted at both
// ends and the tunnel at both portals.
constexpr int kPieceBridge = 4;
constexpr int kPieceTunnel = 121;
// The special pieces that count as a track cell besides the level crossings.
constexpr std::array<int, 5> kTrackCellPieces = {1, kPieceBridge, 5, 6, 7};

// Categories that carry a cost record summed per block: 1..44 without the
// stations and track, which are valued on their own.
constexpr int kFirstSummedCategory = 1;
constexpr int kLastSummedCategory = 44;

// The lowest level a ground structure stands on.
constexpr int kLowestGroundLevel = 2;

// Size classes from the class 6 total: the upper bounds of classes 0..4.
constexpr std::array<int64_t, 5> kSizeClassBounds = {1'000, 5'000, 50'000, 100'000, 150'000};
// Below this the largest class share names no dominant class.
constexpr int32_t kDominantClassMinimum = 1'000;

// Half of a value, as the sweep books the assets it counts.
int64_t HalfValue(int64_t v) { return money::MulDiv(v, 50, 100); }

// The build cost of a station (category 57, its kind as subtype) at a
// level difference d from the ground: the level-scaled cost (d capped at 1)
// for subtypes 1 and 2, else the table cost; divided by 4, times size + 3,
// and half again for the long platform.
int64_t StationBuildCost(int subtype, int d, bool longPlatform, int size) {
    const int64_t c = GetStoredCost(kStationCostCategory, subtype);
    int64_t base = c;
    if (subtype == 1 || subtype == 2) {
        d = std::min(d, 1);
        if (d > 0)
            base = money::SatMul(c, int64_t(d + 2) * 2);
        else if (d < 0)
            base = money::SatMul(c, int64_t(8) * -int64_t(d) + 8);
    }
    int64_t amount = money::SatMul(base / 4, int64_t(size) + 3);
    if (longPlatform) amount = SatAdd(amount, amount / 2);
    return amount;
}

// The sweep only reads the grid: through the const grid, so that it neither
// moves the grid's stamp nor makes the columns' level masks due again.
struct TallySources {
    const CWorldGrid* grid = nullptr;
    const CLand* land = nullptr;
};

int GroundLevel(const TallySources& s, int x, int y) { return s.land ? s.land->GetCellHeight(x, y) : 0; }

void ClearWorkingSums(AssetTalliesRecord& t) {
    const int32_t cx = t.cursorX, cy = t.cursorY, per = t.blocksPerCall;
    t = AssetTalliesRecord{};
    t.cursorX = cx;
    t.cursorY = cy;
    t.blocksPerCall = per;
}

// The fields refreshed at every call, from the owners as they are now.
void RefreshLiveFields() {
    MapTallyResultsRecord& r = MapTallyResults;
    r.pointsRecordsInUse = g_world->PointsRecordsInUse();
    r.stationsInUse = g_world->StationsInUse();
    r.trainsInService = g_world->TrainsInService();
    for (int line = 0; line < kMapEdgeLineCount; ++line)
        r.linesCompleted[std::size_t(line)] = g_world->LineCompleted(line) ? 1 : 0;
}

void TallyStation(AssetTalliesRecord& t, const TallySources& s, const CellRecord& cell, int x, int y, int level) {
    int32_t kind = 0;
    bool longPlatform = false;
    if (!g_world->StationAt(x, y, level, kind, longPlatform)) return;
    t.stations += 1;
    t.platforms += 1 + cell.subtype;
    const int d = level - GroundLevel(s, x, y);
    const int64_t cost = StationBuildCost(kind, d, longPlatform, cell.subtype + 1);
    t.trackStationValue = SatAdd(t.trackStationValue, HalfValue(cost));
}

void TallyTrack(AssetTalliesRecord& t, const CellRecord& cell) {
    const int code = cell.subtype;
    if (GetTrackTypeInfo(code).family < 0) {
        const bool bridge = code == kPieceBridge;
        const bool crossing = code >= kLevelCrossingRaised && code <= kLevelCrossingLowered;
        if (crossing || std::find(kTrackCellPieces.begin(), kTrackCellPieces.end(), code) != kTrackCellPieces.end())
            t.trackCells += 1;
        if (bridge) t.bridges += 1;
        if (crossing) t.levelCrossings += 1;
        if (code == kPieceTunnel) t.tunnels += 1;
        const int icon = CommandToIconIndex(code);
        t.trackStationValue = SatAdd(t.trackStationValue, SpecialTrackPriceTable[std::size_t(icon)].price / 2);
        return;
    }
    // A group spreads over several cells; it counts at the cell that holds
    // its lowest code, once for each group sharing the cell.
    for (const uint8_t piece : {cell.subtype, cell.extraPiece1, cell.extraPiece2}) {
        if (piece == CellRecord::kNoExtraPiece) continue;
        const TrackTypeInfo info = GetTrackTypeInfo(piece);
        if (info.family < 0 || piece != TrackTypeForKind(info.index, info.family)) continue;
        const int64_t cost = GetStoredCost(kTrackFamilyCostCategory + info.family, info.index);
        t.trackStationValue = SatAdd(t.trackStationValue, HalfValue(cost));
        t.trackCells += 1;
    }
}

// The column's ground structure: its counts, values and cost-record sums.
void TallyGround(AssetTalliesRecord& t, const TallySources& s, int x, int y, int block) {
    const int level = std::max(GroundLevel(s, x, y), kLowestGroundLevel);
    const CellRecord& cell = *s.grid->CellAt(level, x, y);
    const int c = cell.category;
    if (c == CategoryEmpty) return;
    int sub = c == CategoryContinuation ? 0 : cell.subtype;
    const bool owned = s.grid->cellFlags.IsOwned(x, y);
    switch (c) {
    case CategoryRoad: t.roads += 1; break;
    case CategoryPort:
        if (!IsSecondaryPartCell(cell)) {
            t.ports += 1;
            if (owned) t.portValue = SatAdd(t.portValue, g_world->AppraisePropertyCell(x, y));
        }
        break;
    case CategoryAirport:
        if (!IsSecondaryPartCell(cell)) {
            t.airports += 1;
            if (owned) t.airportValue = SatAdd(t.airportValue, g_world->AppraisePropertyCell(x, y));
        }
        break;
    case CategoryParks:
    case CategorySchool: t.parksAndSchools += 1; break;
    case CategoryMaterialYard:
        sub = MaterialYardSizeClass(cell.marks);
        if (sub > 0) t.trackStationValue = SatAdd(t.trackStationValue, HalfValue(GetStoredCost(c, sub)));
        break;
    case CategoryCompanyBuildings:
        if (owned && cell.subtype >= 1 && cell.subtype <= 3) t.companyBuildings[cell.subtype - 1u] += 1;
        break;
    default: break;
    }
    if (c < kFirstSummedCategory || c > kLastSummedCategory || c == CategoryStation || c == CategoryTrack) return;
    if (sub >= kCostSubtypeCount) return;
    const CostRecord& rec = GetCostRecord(c, sub);
    const int32_t size = rec.fields[kCostFieldSize];
    t.blockValues[std::size_t(block)] += size;
    const int32_t k = GetCostDemandCategory(c, sub);
    if (k >= 0) t.blockDemand[std::size_t(k)][std::size_t(block)] += size;
    for (int cls = 0; cls < kTallyClassCount; ++cls)
        t.blockClasses[std::size_t(cls)][std::size_t(block)] += rec.fields[kCostFieldClassWeight0 + cls];
    t.class6Total = SatAdd(t.class6Total, rec.fields[kCostFieldClassWeight0 + 6]);
}

// The levels on which any column of the block holds a cell, from the
// grid's kept masks.
std::uint16_t BlockLevels(CWorldGrid& grid, int bx, int by) {
    const int x0 = kTallyBlockSide * bx, y0 = kTallyBlockSide * by;
    std::uint16_t levels = 0;
    for (int y = y0; y < y0 + kTallyBlockSide; ++y)
        for (int x = x0; x < x0 + kTallyBlockSide; ++x) levels |= grid.OccupiedLevels(x, y);
    return levels;
}

void TallyBlock(AssetTalliesRecord& t, const TallySources& s, int bx, int by, std::uint16_t levels) {
    const int block = TallyBlockIndex(bx, by);
    const int x0 = kTallyBlockSide * bx, y0 = kTallyBlockSide * by;
    // Level by level, so that each row of the block is read in one piece;
    // the sums do not depend on the order of the cells. A level no column
    // of the block occupies holds no station and no track.
    for (int level = 0; level < CWorldGrid::kLevels; ++level) {
        if (((levels >> level) & 1u) == 0) continue;
        for (int y = y0; y < y0 + kTallyBlockSide; ++y) {
            const CellRecord* row = s.grid->CellAt(level, x0, y);
            for (int i = 0; i < kTallyBlockSide; ++i) {
                const CellRecord& cell = row[i];
                if (cell.category == CategoryStation)
                    TallyStation(t, s, cell, x0 + i, y, level);
                else if (cell.category == CategoryTrack)
                    TallyTrack(t, cell);
            }
        }
    }
    for (int y = y0; y < y0 + kTallyBlockSide; ++y)
        for (int x = x0; x < x0 + kTallyBlockSide; ++x) TallyGround(t, s, x, y, block);
}

void PublishClasses(MapTallyResultsRecord& r) {
    int32_t largest = 0;
    int first = 0;
    for (int c = 0; c < kClassShareCount; ++c) {
        const int32_t v = r.totals[std::size_t(1 + c)];
        if (c == 0 || v > largest) {
            largest = v;
            first = c;
        }
    }
    const int64_t divisor = std::max<int64_t>(largest, 1);
    for (int c = 0; c < kClassShareCount; ++c) {
        const int64_t share = int64_t(r.totals[std::size_t(1 + c)]) * kClassShareScale / divisor;
        r.classShares[std::size_t(c)] = int32_t(std::clamp<int64_t>(share, 0, kClassShareScale));
    }
    r.dominantClass = largest < kDominantClassMinimum ? 0 : 1 + first;
    r.sizeClass = int32_t(kSizeClassBounds.size());
    for (std::size_t i = 0; i < kSizeClassBounds.size(); ++i) {
        if (r.class6Total < kSizeClassBounds[i]) {
            r.sizeClass = int32_t(i);
            break;
        }
    }
}

// The end of a sweep: everything the working sums hold goes into the results.
void Publish(AssetTalliesRecord& t) {
    MapTallyResultsRecord& r = MapTallyResults;
    r.blockValues = t.blockValues;
    r.blockDemand = t.blockDemand;
    r.blockClasses = t.blockClasses;
    std::array<int64_t, 1 + kTallyClassCount> sums{};
    for (int b = 0; b < kTallyBlockCount; ++b) {
        sums[0] += t.blockValues[std::size_t(b)];
        for (int c = 0; c < kTallyClassCount; ++c)
            sums[std::size_t(1 + c)] += t.blockClasses[std::size_t(c)][std::size_t(b)];
    }
    for (std::size_t i = 0; i < sums.size(); ++i) r.totals[i] = ClampToInt32(sums[i]);
    r.class6Total = t.class6Total;
    r.roads = t.roads;
    r.ports = t.ports;
    r.airports = t.airports;
    r.trackCells = t.trackCells;
    r.levelCrossings = t.levelCrossings;
    r.tunnels = t.tunnels / 2; // a tunnel has two portals
    r.bridges = t.bridges / 2; // a bridge has two ends
    r.stations = t.stations;
    r.platforms = t.platforms;
    r.companyBuildings = t.companyBuildings;
    r.parksAndSchools = t.parksAndSchools;
    int64_t trackValue = t.trackStationValue;
    for (int line = 0; line < kMapEdgeLineCount; ++line)
        if (r.linesCompleted[std::size_t(line)]) trackValue = SatAdd(trackValue, g_world->LineValue(line));
    r.trackStationValue = trackValue;
    r.portValue = t.portValue;
    r.airportValue = t.airportValue;
    PublishClasses(r);
    YearlyTallySeriesStore()[0] = r.class6Total;
    ClearWorkingSums(t);
}

} // namespace

int MapTallyWorld::WeatherCode() { return GetShownPrecipitation(); }
int MapTallyWorld::EconomyIndex() { return GetEconomyIndex(); }

void SetMapTallyWorld(MapTallyWorld* world) { g_world = world ? world : &g_gameWorld; }
MapTallyWorld& GetMapTallyWorld() { return *g_world; }

void TallyMapAssets() {
    const TallySources s{SingletonTable.worldGrid, SingletonTable.land};
    if (!s.grid) return;
    AssetTalliesRecord& t = AssetTallies;
    // A cursor off the block range (never written so) starts the sweep over.
    if (t.cursorX < 0 || t.cursorX >= kTallyBlocksPerSide || t.cursorY < 0 || t.cursorY >= kTallyBlocksPerSide)
        t.cursorX = t.cursorY = 0;
    const int blocks = std::clamp(t.blocksPerCall, 1, kTallyBlockCount);
    RefreshLiveFields();
    for (int n = 0; n < blocks; ++n) {
        if (t.cursorX == 0 && t.cursorY == 0) ClearWorkingSums(t);
        TallyBlock(t, s, t.cursorX, t.cursorY, BlockLevels(*SingletonTable.worldGrid, t.cursorX, t.cursorY));
        if (++t.cursorX < kTallyBlocksPerSide) continue;
        t.cursorX = 0;
        if (++t.cursorY < kTallyBlocksPerSide) continue;
        t.cursorY = 0;
        Publish(t);
    }
}

void RecountAll() {
    AssetTallies.cursorX = 0;
    AssetTallies.cursorY = 0;
    AssetTallies.blocksPerCall = kTallyBlockCount;
    TallyMapAssets();
    AssetTallies.blocksPerCall = 1;
}

void ResetMapTallies() {
    MapTallyResults = MapTallyResultsRecord{};
    AssetTallies = AssetTalliesRecord{};
}

int64_t CountTallyValue() { return MapTallyResults.trackCells; }
