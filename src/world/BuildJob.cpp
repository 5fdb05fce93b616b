#include "world/BuildJob.h"

#include "core/ClockRecords.h"
#include "core/SingletonTable.h"
#include "world/CellRules.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>

int32_t BuildJobStepFlag = 0;
int32_t SiteStepRunning = 0;

namespace {

constexpr int kUnlimited = 1'000;
// The search visits the job's level, then the one above and the one below.
constexpr std::array<int, 3> kLevelOrder = {0, 1, -1};
// Trucks look for a road this many cells along each axis.
constexpr int kRoadReach = 10;
constexpr std::array<std::array<int, 2>, 4> kRoadDirections = {{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};

enum class YardKind { None, MaterialYard, Port, Factory };


YardKind KindOf(int category, int subtype) {
    if (category == CategoryMaterialYard) return YardKind::MaterialYard;
    if (category == CategoryPort && subtype >= kPortMaterialArea) return YardKind::Port;
    if (category == CategoryFactory && subtype >= kFactoryMaterialArea) return YardKind::Factory;
    return YardKind::None;
}
// The subtype a kind's stock of 0 is written with.
int StockBase(YardKind kind) {
    switch (kind) {
    case YardKind::Port: return kPortMaterialArea;
    case YardKind::Factory: return kFactoryMaterialArea;
    default: return 0;
    }
}

// Which kinds a take filter (and SumGridValueAround's mode) counts.
bool TakenFrom(YardKind kind, int filter) {
    if (kind == YardKind::None) return false;
    if (filter == kMaterialFromAllYards) return true;
    if (filter == kMaterialFromPorts) return kind == YardKind::Port;
    return kind == YardKind::MaterialYard;
}
// Which kinds a delivery goes into: factory yards never receive.
bool DeliveredTo(YardKind kind, int filter) {
    if (filter == kMaterialFromAllYards) return kind == YardKind::MaterialYard;
    if (filter == kMaterialFromPorts) return kind == YardKind::Port;
    return false;
}

// Calls visit(x, y) for each cell of the square ring of radius r around
// (cx, cy) that lies on the map: along the top row, down the right column,
// back along the bottom row and up the left column, each cell once. visit
// answers false to stop; so does the walk.
template<typename Visit>
bool WalkRing(int cx, int cy, int r, Visit&& visit) {
    const auto at = [&](int x, int y) { return !OnMap(x, y) || visit(x, y); };
    if (r == 0) return at(cx, cy);
    for (int x = cx - r; x <= cx + r; ++x)
        if (!at(x, cy - r)) return false;
    for (int y = cy - r + 1; y <= cy + r; ++y)
        if (!at(cx + r, y)) return false;
    for (int x = cx + r - 1; x >= cx - r; --x)
        if (!at(x, cy + r)) return false;
    for (int y = cy + r - 1; y > cy - r; --y)
        if (!at(cx - r, y)) return false;
    return true;
}

// The categories KindOf may find a yard in, as bits of a mask of category
// numbers modulo 64.
constexpr std::uint64_t kYardCategoryBits = (std::uint64_t{1} << (CategoryMaterialYard & 63)) |
    (std::uint64_t{1} << (CategoryPort & 63)) | (std::uint64_t{1} << (CategoryFactory & 63));

bool IsTruckRoad(const CellRecord& c) {
    return c.category == CategoryRoad ||
        (c.category == CategoryTrack && c.subtype >= kLevelCrossingRaised && c.subtype <= kLevelCrossingLowered);
}

// The road cell nearest (x, y) within reach along the four axes, at the
// land's ground level; false when there is none.
bool NearestRoad(const CWorldGrid& grid, int x, int y, int& roadX, int& roadY, int& roadLevel) {
    int best = -1;
    for (const auto& d : kRoadDirections)
        for (int k = 1; k <= kRoadReach; ++k) {
            const int cx = x + d[0] * k, cy = y + d[1] * k;
            if (!OnMap(cx, cy)) break;
            const int level = GroundLevelAt(cx, cy);
            if (!OnLevels(level) || !IsTruckRoad(*grid.CellAt(level, cx, cy))) continue;
            const int distance = (cx - x) * (cx - x) + (cy - y) * (cy - y);
            if (best < 0 || distance < best) best = distance, roadX = cx, roadY = cy, roadLevel = level;
        }
    return best >= 0;
}

// Null: the game's own.
MaterialTruckSink* g_trucks = nullptr;

MaterialTruckSink& Trucks() { return g_trucks ? *g_trucks : GameMaterialTrucks(); }

} // namespace

int MaterialStock(int category, int subtype) {
    const YardKind kind = KindOf(category, subtype);
    return kind == YardKind::None ? -1 : subtype - StockBase(kind);
}

// --- the job ---

CBuildJob::CBuildJob() { BuildJobStepFlag = 0; }

int CBuildJob::Advance() {
    const int32_t stepFlag = BuildJobStepFlag;
    BuildJobStepFlag = 0;
    moved = 0;
    if (Finished()) return state;
    CWorldGrid* grid = SingletonTable.worldGrid;
    int64_t advance = PlayState.frameAdvance;
    if (!stepFlag) {
        accumulator += advance;
        if (accumulator >= period)
            accumulator = 0;
        else if (period > 0)
            return 1;
    }

    int want = 1, capacity = 1;
    if (period <= 0) {
        capacity = total;
        want = filter == kMaterialFromAllYards ? total - progress : total;
    }
    if (stepFlag) want = 1;
    if (!grid) return state;

    // One cell served: false ends the search.
    const auto serve = [&](int cx, int cy, int cl) {
        CellRecord& cell = *grid->CellAt(cl, cx, cy);
        const YardKind kind = KindOf(cell.category, cell.subtype);
        const int stock = cell.subtype - StockBase(kind);
        if (mode == kTake) {
            if (!TakenFrom(kind, filter) || stock < 1) return true;
            const int t = std::min(stock, want);
            progress = uint16_t(progress + t);
            moved = int16_t(moved + t);
            want -= t;
            cell.subtype = uint8_t(cell.subtype - t);
            GameMaterialBooks().UnitsTaken(filter, t, cx, cy, cl);
            if (SiteStepRunning == 1 && t > 0) SendMaterialTrucks(*this, cx, cy, cl, t);
            if (progress >= total) {
                state = kComplete;
                return false;
            }
        } else {
            if (!DeliveredTo(kind, filter) || stock > kMostUnitsInCell - 1) return true;
            // A delivery never passes what is still to deliver.
            const int d = std::min({kMostUnitsInCell - stock, capacity, int(progress)});
            progress = uint16_t(progress - d);
            moved = int16_t(moved + d);
            capacity -= d;
            cell.subtype = uint8_t(cell.subtype + d);
            GameMaterialBooks().UnitsDelivered(filter, d, cx, cy, cl);
            if (progress == 0) {
                state = kComplete;
                return false;
            }
        }
        if (period > 0) {
            if (advance - period < period) return false;
            advance = period;
        }
        return true;
    };

    for (const int dl : kLevelOrder) {
        const int cl = level + dl;
        if (!OnLevels(cl)) continue;
        for (int r = 0; r <= kSearchRadius; ++r)
            if (!WalkRing(x, y, r, [&](int cx, int cy) { return serve(cx, cy, cl); })) return state;
    }
    return state;
}

void CBuildJob::Reset() {
    BuildJobStepFlag = 0;
    state = kRunning;
    progress = mode == kTake ? 0 : total;
    accumulator = 0;
    moved = 0;
}

int CBuildJob::Restart() {
    state = kRestarted;
    period = 0;
    if (mode != kTake) total = progress;
    return Advance();
}

void CBuildJob::Write(os::ByteWriter& out) const {
    out.i16(state);
    out.i16(mode);
    out.u16(total);
    out.u16(progress);
    out.i16(filter);
    out.i16(moved);
    out.i32(period);
    out.i64(accumulator);
    out.i16(x);
    out.i16(y);
    out.i16(level);
    out.i16(reserved);
}

void CBuildJob::Read(os::ByteReader& in) {
    state = in.i16();
    mode = in.i16();
    total = in.u16();
    progress = in.u16();
    filter = in.i16();
    moved = in.i16();
    period = in.i32();
    accumulator = in.i64();
    x = in.i16();
    y = in.i16();
    level = in.i16();
    reserved = in.i16();
}

// --- material within reach ---

int SumGridValueAround(int mode, int limit, int x, int y, int level, int radiusCount) {
    if (limit == 0) limit = kUnlimited;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || radiusCount < 1) return 0;
    int sum = 0;
    // The square clipped to the map once, not cell by cell.
    const int firstX = std::max(x - radiusCount + 1, 0), lastX = std::min(x + radiusCount - 1, kMapSide - 1);
    const int firstY = std::max(y - radiusCount + 1, 0), lastY = std::min(y + radiusCount - 1, kMapSide - 1);
    for (const int dl : kLevelOrder) {
        const int cl = level + dl;
        if (!OnLevels(cl)) continue;
        for (int cy = firstY; cy <= lastY && firstX <= lastX; ++cy) {
            // Most rows hold no yard at all: a mask of the row's categories
            // (taken modulo 64, which may only let a row through in vain),
            // made without branches, tells before the cells are looked at.
            const CellRecord* row = grid->CellAt(cl, firstX, cy);
            std::uint64_t categories = 0;
            for (int i = 0; i <= lastX - firstX; ++i) categories |= std::uint64_t{1} << (row[i].category & 63u);
            if ((categories & kYardCategoryBits) == 0) continue;
            for (int cx = firstX; cx <= lastX; ++cx) {
                const CellRecord& cell = *grid->CellAt(cl, cx, cy);
                const YardKind kind = KindOf(cell.category, cell.subtype);
                if (!TakenFrom(kind, mode)) continue;
                sum += cell.subtype - StockBase(kind);
                if (sum >= limit) return limit;
            }
        }
    }
    return std::min(sum, limit);
}

// --- trucks ---

void SetMaterialTruckSink(MaterialTruckSink* sink) { g_trucks = sink; }

void SendMaterialTrucks(const CBuildJob& job, int sourceX, int sourceY, int, int units) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    const CStructureTable* types = SingletonTable.structureTable;
    if (!grid || !OnMap(job.x, job.y) || !OnLevels(job.level)) return;
    // The centre of the site's building: its anchor less half its footprint.
    int centreX = job.x, centreY = job.y;
    const CellRecord& site = *grid->CellAt(job.level, job.x, job.y);
    if (types && types->GetTypeNumber(site.category, site.subtype) != kNoStructureType) {
        centreX -= (types->GetFootprintWidth(site.category, site.subtype, site.direction) - 1) / 2;
        centreY -= (types->GetFootprintDepth(site.category, site.subtype, site.direction) - 1) / 2;
    }
    int fromX = 0, fromY = 0, fromLevel = 0, toX = 0, toY = 0, toLevel = 0;
    if (!OnMap(sourceX, sourceY) || !OnMap(centreX, centreY)) return;
    if (!NearestRoad(*grid, sourceX, sourceY, fromX, fromY, fromLevel)) return;
    if (!NearestRoad(*grid, centreX, centreY, toX, toY, toLevel)) return;
    Trucks().AddVehicles(fromX, fromY, fromLevel, toX, toY, toLevel, units, kMaterialTruckKind);
}
