#include "transport/ShipManager.h"

#include "core/WholeMapScan.h"
#include "core/LifecycleTrace.h"
#include "core/MapViewPlace.h"
#include "core/PlacedSounds.h"
#include "core/SingletonTable.h"
#include "platform/os/ByteIO.h"
#include "platform/os/MemoryPages.h"
#include "sim/CompanyAccounts.h"
#include "transport/Ship.h"
#include "world/BuildJob.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>
#include <utility>

// ------------------------------------------------------------ neighbours

// A horn is a point sound of the game sound's point player (kind 0 the
// container ship setting out, 1 the horn); its id is the handle.
int ShipNeighbours::PlayHorn(int x, int y, int level, int kind) {
    const int32_t id = GamePlacedSounds().PlayPointSound(kind, x, y, level);
    return id == kNullSoundId ? kNoHornHandle : id;
}
bool ShipNeighbours::IsSoundPlaying(int handle) {
    return handle != kNoHornHandle && GamePlacedSounds().PointSoundKind(handle) != -1;
}
// A container is one unit of material: unloading delivers it into the port
// yards near the port cell, loading takes one from them, at once (no time
// gate). The answer is the number moved: 0 when the yards are full or empty.
int ShipNeighbours::MoveContainer(int x, int y, int level, int unload) {
    CBuildJob job;
    job.mode = unload ? CBuildJob::kDeliver : CBuildJob::kTake;
    job.filter = kMaterialFromPorts;
    job.total = 1;
    job.period = 0;
    job.x = std::int16_t(x);
    job.y = std::int16_t(y);
    job.level = std::int16_t(level);
    job.Reset();
    (void)job.Advance();
    return job.moved;
}
void ShipNeighbours::ChargePortCost(int x, int y) { (void)::ChargePortCost(1, x, y, 2); }
const MapViewPlace* ShipNeighbours::View() { return GameMapView(); }

namespace {

ShipNeighbours g_gameShipNeighbours;

constexpr int kPortCategory = CategoryPort;
constexpr int kStructureLevel = 2;
constexpr int kUpperLevel = 3;

// Quarter months, when the fleet-1 ship sails, and its horn hours while it
// lies off.
bool IsVoyageMonth(int month) { return month == 1 || month == 4 || month == 7 || month == 10; }

float Distance(SeaPoint a, SeaPoint b) { return std::hypot(float(a.x - b.x), float(a.y - b.y)); }

// The voyage and port numbers run on past the top of their type into the
// negative ones instead of overflowing: a saved game may hold any value.
int32_t IdAfter(int32_t id) { return int32_t(uint32_t(id) + 1u); }

// The direction (0 to 7) of a step between neighbouring cells.
int StepDirection(SeaPoint from, SeaPoint to) {
    const int dx = (to.x > from.x) - (to.x < from.x);
    const int dy = (to.y > from.y) - (to.y < from.y);
    for (int d = 0; d < kSeaDirections; ++d)
        if (kSeaDirX[std::size_t(d)] == dx && kSeaDirY[std::size_t(d)] == dy) return d;
    return -1;
}

} // namespace

// ------------------------------------------------------------ lifecycle

CShipManager::CShipManager() : neighbours_(&g_gameShipNeighbours) {
    TraceLifecycle("+CShipManager");
    Reset();
}

CShipManager::~CShipManager() {
    // The ships unlink their footprints from the map before it goes.
    atSea_.clear();
    for (auto& ship : fleets_) ship.reset();
    TraceLifecycle("-CShipManager");
}

void CShipManager::SetNeighbours(ShipNeighbours* neighbours) {
    neighbours_ = neighbours ? neighbours : &g_gameShipNeighbours;
}

namespace {

// Empties a cell of the sea map and gives it its coordinates. Field by
// field: assigning a whole SeaCell{} becomes a memset call per cell in the
// address-checked builds.
[[gnu::always_inline]] inline void ClearSeaCell(SeaCell& c, int x, int y) {
    c.flags = 0;
    c.shipCount = 0;
    c.obstacleCount = 0;
    c.head = nullptr;
    c.tail = nullptr;
    c.x = int16_t(x);
    c.y = int16_t(y);
}

// Empties every cell of the sea map, each keeping its own coordinates.
KV_WHOLE_MAP_SCAN void ClearSeaCells(std::array<SeaCell, kSeaSide * kSeaSide>& sea) {
    SeaCell* c = sea.data();
    for (int y = 0; y < kSeaSide; ++y)
        for (int x = 0; x < kSeaSide; ++x, ++c) ClearSeaCell(*c, x, y);
}

} // namespace

KV_WHOLE_MAP_SCAN void CShipManager::Reset() {
    atSea_.clear();
    for (auto& ship : fleets_) ship.reset();
    // A map not made yet is made, its pages present in one call: the maps
    // are written whole below.
    const auto make = [](auto& map) {
        if (map) return;
        map.reset(new (std::nothrow) typename std::remove_reference_t<decltype(map)>::element_type);
        if (map) os::MakePagesPresent(map.get(), sizeof *map);
    };
    make(sea_);
    make(distance_);
    make(reach_);
    if (!walkQueue_) walkQueue_.reset(new (std::nothrow) std::array<SeaPoint, kSeaSide * kSeaSide>);
    if (sea_) ClearSeaCells(*sea_);
    if (distance_) distance_->fill(0);
    if (reach_) reach_->fill(0);
    fleets_[0].reset(new (std::nothrow) CContainerShip(*this));
    fleets_[1].reset(new (std::nothrow) CShipType2(*this));
    period = kShipPeriod;
    accumulator = 0;
    voyageCounter = 0;
    ports_.clear();
    nextPortId_ = 0;
    currentPortId_ = 0;
    schedule.fill(0);
    drawnThisFrame.fill(0);
}

// ------------------------------------------------------------ timing

void CShipManager::AccumulateTime(int64_t advance) {
    const uint32_t add = uint32_t(std::clamp<int64_t>(advance, 0, UINT32_MAX));
    accumulator += add;
    uint32_t n = 0;
    bool step = true;
    if (accumulator >= period) {
        n = std::min(accumulator / period, kShipMostSteps);
        accumulator = 0;
    } else if (add != 0) {
        step = false;
    }
    if (step) {
        for (std::size_t i = 0; i < atSea_.size();) {
            CShip* ship = atSea_[i];
            // A ship that ends its voyage has left the list; one that says
            // so but is still there is passed over rather than run again.
            if (ship->Step(int(n)) || (i < atSea_.size() && atSea_[i] == ship)) ++i;
        }
    }
    drawnThisFrame.fill(0);
}

void CShipManager::SetHalfSpeed(int on) { period = on ? kShipHalfSpeedPeriod : kShipPeriod; }

void CShipManager::OnHour(int month, int hour) {
    const bool quarter = IsVoyageMonth(month);
    CShip* cruiser = FleetShip(1);
    if (quarter && hour >= 6 && hour <= 8 && (schedule[std::size_t(month - 1)] & 1) == 0 && cruiser &&
        cruiser->state == kShipIdle && cruiser->Start(voyageCounter)) {
        schedule[std::size_t(month - 1)] |= 1;
        AddToSea(cruiser);
        voyageCounter = IdAfter(voyageCounter);
    }
    if (quarter && (hour == 12 || hour == 21) && cruiser && cruiser->state == kShipLyingOff)
        (void)neighbours_->PlayHorn(cruiser->cell.x, cruiser->cell.y, kStructureLevel, 1);
    if (!ports_.empty() && currentPortId_ != -1) {
        if (const PortEntry* port = FindPort(currentPortId_)) {
            CShip* container = FleetShip(0);
            bool started = false;
            if (!port->closed) {
                if (container && container->state == kShipIdle) {
                    const PortEntry copy = *port;
                    if (container->StartToPort(voyageCounter, copy)) {
                        AddToSea(container);
                        voyageCounter = IdAfter(voyageCounter);
                        started = true;
                    }
                } else {
                    started = true; // the ship is busy: nothing to do this hour
                }
            }
            if (!started) AdvanceCurrentPort();
        }
    }
    if (hour % 2 == 0)
        for (const PortEntry& port : ports_) neighbours_->ChargePortCost(port.x, port.y);
}

void CShipManager::ClearSchedule() { schedule.fill(0); }

void CShipManager::SetView(int view) {
    view_ = view & 3;
    for (CShip* ship : atSea_) ship->Render(ship->yaw[std::size_t(view_)]);
}

// ------------------------------------------------------------ the sea map

[[gnu::always_inline]] inline KV_WHOLE_MAP_SCAN CShipManager::CellFacts CShipManager::ReadCell(int x, int y) const {
    CellFacts facts;
    const CLand* land = SingletonTable.land;
    if (!land || land->cells.empty()) {
        facts.water = true;
    } else if (x < land->CellsPerSide() && y < land->CellsPerSide()) {
        const LandCell& c = land->cells[std::size_t(y) * std::size_t(land->CellsPerSide()) + std::size_t(x)];
        facts.water = (c.waterClass & kLandUnderWater) != 0;
        facts.shapeIndex = c.coastTexture != kNoCoastTexture;
    }
    if (const CWorldGrid* grid = SingletonTable.worldGrid; grid && grid->HasCells()) {
        facts.level2 = grid->GetRawCategory(kStructureLevel, x, y) != CategoryEmpty;
        facts.level3 = grid->GetRawCategory(kUpperLevel, x, y) != CategoryEmpty;
    }
    return facts;
}

KV_WHOLE_MAP_SCAN void CShipManager::MarkObstacle(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            SeaCell& c = Cell(std::clamp(x + dx, 0, kSeaLastCell), std::clamp(y + dy, 0, kSeaLastCell));
            if (c.obstacleCount == 255) continue;
            ++c.obstacleCount;
            c.flags |= kSeaNearObstacle;
        }
}

void CShipManager::ReleaseObstacle(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            SeaCell& c = Cell(std::clamp(x + dx, 0, kSeaLastCell), std::clamp(y + dy, 0, kSeaLastCell));
            if (!(c.flags & kSeaNearObstacle)) continue;
            if (c.obstacleCount) --c.obstacleCount;
            if (c.obstacleCount == 0) c.flags &= uint8_t(~kSeaNearObstacle);
        }
}

namespace {

// One row of the sea map as bits: cell x is bit x % 64 of word x / 64. The
// row helpers work in place on plain arrays and are always inlined, so that
// the rows stay in registers; a row passed by value would be copied through
// the address checker's memcpy in the checked builds.
constexpr int kRowWords = kSeaSide / 64;
using SeaRow = uint64_t[kRowWords];
// Eight doubling steps of FillAlongRow cross a row of 256 cells.
static_assert(kSeaSide == 256 && kRowWords == 4);

#define KV_ROW_HELPER [[gnu::always_inline]] inline KV_WHOLE_MAP_SCAN

// out = the row moved by K cells (1 to 255) toward higher x; cells moved
// past the end are lost.
template<int K>
KV_ROW_HELPER void TowardHigher(const SeaRow& r, SeaRow& out) {
    constexpr int kWordShift = K / 64, kBitShift = K % 64;
    for (int i = kRowWords - 1; i >= 0; --i) {
        uint64_t v = 0;
        if (i >= kWordShift) v = r[i - kWordShift] << kBitShift;
        if constexpr (kBitShift != 0)
            if (i - kWordShift > 0) v |= r[i - kWordShift - 1] >> (64 - kBitShift);
        out[i] = v;
    }
}

// out = the row moved by K cells (1 to 255) toward lower x.
template<int K>
KV_ROW_HELPER void TowardLower(const SeaRow& r, SeaRow& out) {
    constexpr int kWordShift = K / 64, kBitShift = K % 64;
    for (int i = 0; i < kRowWords; ++i) {
        uint64_t v = 0;
        if (i + kWordShift < kRowWords) v = r[i + kWordShift] >> kBitShift;
        if constexpr (kBitShift != 0)
            if (i + kWordShift + 1 < kRowWords) v |= r[i + kWordShift + 1] << (64 - kBitShift);
        out[i] = v;
    }
}

// One step of FillAlongRow: K cells farther each way.
template<int K>
KV_ROW_HELPER void FillStep(SeaRow& high, SeaRow& low, SeaRow& highOpen, SeaRow& lowOpen) {
    SeaRow moved;
    TowardHigher<K>(high, moved);
    for (int i = 0; i < kRowWords; ++i) high[i] |= highOpen[i] & moved[i];
    TowardLower<K>(low, moved);
    for (int i = 0; i < kRowWords; ++i) low[i] |= lowOpen[i] & moved[i];
    TowardHigher<K>(highOpen, moved);
    for (int i = 0; i < kRowWords; ++i) highOpen[i] &= moved[i];
    TowardLower<K>(lowOpen, moved);
    for (int i = 0; i < kRowWords; ++i) lowOpen[i] &= moved[i];
}

// Adds to row the seeds and every open cell joined to one of them along the
// row by open cells. Each step doubles the distance covered, so eight steps
// cross the row: a cell is reached when the cells between it and a reached
// cell that far away are all open.
KV_ROW_HELPER void FillAlongRow(const SeaRow& seeds, const SeaRow& open, SeaRow& row) {
    SeaRow high, low, highOpen, lowOpen;
    for (int i = 0; i < kRowWords; ++i) {
        high[i] = low[i] = seeds[i];
        highOpen[i] = lowOpen[i] = open[i];
    }
    [&]<int... kStep>(std::integer_sequence<int, kStep...>) KV_WHOLE_MAP_SCAN {
        (FillStep<1 << kStep>(high, low, highOpen, lowOpen), ...);
    }
    (std::make_integer_sequence<int, 8>());
    for (int i = 0; i < kRowWords; ++i) row[i] |= high[i] | low[i];
}

#undef KV_ROW_HELPER

} // namespace

namespace {

using SeaRows = std::array<SeaRow, kSeaSide>;

// The flood from the map's edge: it starts at the cells of `reached` (every
// edge cell that is not land) and spreads to the eight neighbours of a
// reached cell that are open (neither land nor water with a shape index).
// A row takes what its neighbour rows and itself reach, then fills along
// its open runs. Sweeps alternate downward and upward until one changes
// nothing, which takes two for open sea; a winding channel takes one sweep
// per turn back against the sweep's direction.
KV_WHOLE_MAP_SCAN void FloodFromEdges(const SeaRows& open, SeaRows& reached) {
    const auto update = [&](int y) KV_WHOLE_MAP_SCAN {
        // The row's own reached cells and its neighbour rows', widened by a
        // cell each way, give the open cells that join the flood.
        SeaRow near, high, low, seeds;
        uint64_t any = 0;
        for (int i = 0; i < kRowWords; ++i) {
            near[i] = reached[std::size_t(y)][i];
            if (y > 0) near[i] |= reached[std::size_t(y - 1)][i];
            if (y < kSeaLastCell) near[i] |= reached[std::size_t(y + 1)][i];
            any |= near[i];
        }
        if (!any) return false;
        TowardHigher<1>(near, high);
        TowardLower<1>(near, low);
        SeaRow& row = reached[std::size_t(y)];
        const SeaRow& rowOpen = open[std::size_t(y)];
        // Seeds the row holds already add nothing: the open cells beside
        // its reached cells are among the seeds, so they were reached too.
        uint64_t fresh = 0;
        for (int i = 0; i < kRowWords; ++i) {
            seeds[i] = (near[i] | high[i] | low[i]) & rowOpen[i];
            fresh |= seeds[i] & ~row[i];
        }
        if (!fresh) return false;
        FillAlongRow(seeds, rowOpen, row);
        return true;
    };
    for (bool downward = true;; downward = !downward) {
        bool changed = false;
        for (int i = 0; i < kSeaSide; ++i) changed |= update(downward ? i : kSeaLastCell - i);
        if (!changed) break;
    }
}

} // namespace

KV_WHOLE_MAP_SCAN void CShipManager::BuildSeaMap() {
    if (!sea_) return;
    // Only the fleets' ships stand on the map.
    for (const auto& ship : fleets_)
        if (ship && !ship->Footprint().empty()) (void)ship->Remove();
    // Every cell is cleared and given its own flags first; the obstacle
    // marks, which reach into the neighbours, follow once all are cleared,
    // in the pass that also takes the rows of the flood.
    SeaCell* c = sea_->data();
    for (int y = 0; y < kSeaSide; ++y)
        for (int x = 0; x < kSeaSide; ++x, ++c) {
            ClearSeaCell(*c, x, y);
            const CellFacts facts = ReadCell(x, y);
            if (facts.water) {
                if (facts.shapeIndex) c->flags |= kSeaShapeWater;
                if (facts.level2) c->flags |= kSeaObjectLevel2;
                if (facts.level3) c->flags |= kSeaObjectLevel3;
            } else {
                c->flags |= kSeaLand;
            }
        }
    SeaRows open{}, reached{};
    c = sea_->data();
    for (int y = 0; y < kSeaSide; ++y)
        for (int i = 0; i < kRowWords; ++i) {
            uint64_t openBits = 0, landBits = 0;
            for (int bit = 0; bit < 64; ++bit, ++c) {
                const uint8_t flags = c->flags;
                const int x = i * 64 + bit;
                if (flags & kSeaLand) {
                    landBits |= uint64_t(1) << bit;
                    MarkObstacle(x, y);
                    continue;
                }
                if (flags & kSeaShapeWater) {
                    MarkObstacle(x, y);
                } else {
                    openBits |= uint64_t(1) << bit;
                }
                if (flags & kSeaObjectLevel2) MarkObstacle(x, y);
            }
            open[std::size_t(y)][i] = openBits;
            // The flood starts at the edge's cells that are not land.
            uint64_t edge = ~uint64_t(0);
            if (y != 0 && y != kSeaLastCell) edge = (i == 0 ? 1 : 0) | (i == kRowWords - 1 ? uint64_t(1) << 63 : 0);
            reached[std::size_t(y)][i] = edge & ~landBits;
        }
    FloodFromEdges(open, reached);
    // Water the flood did not reach is enclosed.
    c = sea_->data();
    for (int y = 0; y < kSeaSide; ++y)
        for (int i = 0; i < kRowWords; ++i) {
            const uint64_t bits = reached[std::size_t(y)][i];
            for (int bit = 0; bit < 64; ++bit, ++c)
                if (!(c->flags & kSeaLand) && !(bits >> bit & 1)) c->flags |= kSeaEnclosed;
        }
}

void CShipManager::RebuildSeaArea(int x, int y, int width, int height) {
    if (!sea_) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(int64_t(x) + width, int64_t(kSeaSide)),
              y1 = std::min(int64_t(y) + height, int64_t(kSeaSide));
    for (int cy = y0; cy < y1; ++cy)
        for (int cx = x0; cx < x1; ++cx) {
            SeaCell& c = Cell(cx, cy);
            c.flags &= kSeaObjectLevel2 | kSeaEnclosed | kSeaFloodMark;
            const CellFacts facts = ReadCell(cx, cy);
            if (facts.water && !facts.shapeIndex) continue;
            c.flags |= facts.water ? kSeaShapeWater : kSeaLand;
            MarkObstacle(cx, cy);
        }
}

void CShipManager::OnCellSet(int level, int x, int y) {
    if (!sea_ || !OnSea(x, y)) return;
    if (level == kStructureLevel) Cell(x, y).flags |= kSeaObjectLevel2;
    if (level == kUpperLevel) Cell(x, y).flags |= kSeaObjectLevel3;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (grid && grid->HasCells() && level >= 0 && level < CWorldGrid::kLevels) {
        const CellRecord& c = *grid->CellAt(level, x, y);
        if (c.category == kPortCategory && c.subtype == 0) RegisterPort(x, y, c.direction);
    }
    if (level == kStructureLevel) MarkObstacle(x, y);
}

void CShipManager::OnCellCleared(int level, int x, int y) {
    if (!sea_ || !OnSea(x, y)) return;
    if (level == kStructureLevel) Cell(x, y).flags &= uint8_t(~kSeaObjectLevel2);
    if (level == kUpperLevel) Cell(x, y).flags &= uint8_t(~kSeaObjectLevel3);
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (grid && grid->HasCells() && level >= 0 && level < CWorldGrid::kLevels) {
        const CellRecord& c = *grid->CellAt(level, x, y);
        if (c.category == kPortCategory && c.subtype == 0) UnregisterPort(x, y);
    }
    if (level == kStructureLevel) ReleaseObstacle(x, y);
}

bool CShipManager::IsSeaCellPassable(int x, int y, int strict) const {
    if (!sea_ || !OnSea(x, y)) return false;
    const uint8_t flags = Cell(x, y).flags;
    return (strict ? flags : uint8_t(flags & kSeaLenientMask)) == 0;
}

int CShipManager::GetShipCount(int x, int y) const { return sea_ && OnSea(x, y) ? Cell(x, y).shipCount : 0; }

void CShipManager::ForEachInCell(int x, int y, float scale) {
    if (!sea_ || !OnSea(x, y)) return;
    for (const ShipFootprintEntry* e = Cell(x, y).head; e; e = e->next) e->ship->DrawPart(*e, scale);
}

bool CShipManager::HoldsOtherShip(int x, int y, const CShip* ship) const {
    if (!sea_ || !OnSea(x, y)) return false;
    for (const ShipFootprintEntry* e = Cell(x, y).head; e; e = e->next)
        if (!ship || e->ship->voyageId != ship->voyageId) return true;
    return false;
}

KV_WHOLE_MAP_SCAN void CShipManager::MarkReachable(int x, int y) {
    if (!reach_ || !sea_) return;
    reach_->fill(0);
    if (!OnSea(x, y) || !walkQueue_) return;
    // Each cell is marked before it is queued, so the walk queue never
    // outgrows the map.
    SeaPoint* const q = walkQueue_->data();
    uint8_t* const reach = reach_->data();
    const SeaCell* const cells = sea_->data();
    std::size_t head = 0, tail = 0;
    q[tail++] = {int16_t(x), int16_t(y)};
    reach[std::size_t(y) * kSeaSide + std::size_t(x)] = 1;
    while (head < tail) {
        const SeaPoint p = q[head++];
        for (int d = 0; d < kSeaDirections; ++d) {
            const int nx = p.x + kSeaDirX[std::size_t(d)], ny = p.y + kSeaDirY[std::size_t(d)];
            if (!OnSea(nx, ny)) continue;
            const std::size_t at = std::size_t(ny) * kSeaSide + std::size_t(nx);
            if (reach[at] || (cells[at].flags & (kSeaLand | kSeaShapeWater))) continue;
            reach[at] = 1;
            q[tail++] = {int16_t(nx), int16_t(ny)};
        }
    }
}

bool CShipManager::IsReachable(int x, int y) const {
    return reach_ && OnSea(x, y) && (*reach_)[std::size_t(y) * kSeaSide + std::size_t(x)] != 0;
}

// ------------------------------------------------------------ route search

bool CShipManager::IsLineClear(SeaPoint from, SeaPoint to, int strict, const CShip* ship) const {
    const float x0 = float(from.x) * kSeaUnitsPerCell + kSeaUnitsPerCell / 2;
    const float y0 = float(from.y) * kSeaUnitsPerCell + kSeaUnitsPerCell / 2;
    const float x1 = float(to.x) * kSeaUnitsPerCell + kSeaUnitsPerCell / 2;
    const float y1 = float(to.y) * kSeaUnitsPerCell + kSeaUnitsPerCell / 2;
    float t = 0.0f;
    for (int i = 0; i < 100; ++i, t += 0.01f) {
        const float px = x0 + (x1 - x0) * t, py = y0 + (y1 - y0) * t;
        if (px < 0 || py < 0) return false;
        const int cx = int(px / kSeaUnitsPerCell), cy = int(py / kSeaUnitsPerCell);
        if (!OnSea(cx, cy)) return false;
        const uint8_t flags = Cell(cx, cy).flags;
        if ((strict ? flags : uint8_t(flags & kSeaLenientMask)) != 0) return false;
        if (ship && HoldsOtherShip(cx, cy, ship)) return false;
    }
    return true;
}

// The breadth-first walk of FindPath from start until it reaches goal,
// numbering each cell it reaches by its distance from start plus 1 in the
// distance map (cleared beforehand). Past maxDistance it gives up. It reads
// the maps through plain pointers and queues its cells in the walk queue,
// each at most once; its comparisons, per cell of a walk that may cover the
// whole sea, stay out of the fuzzer's coverage hooks (its result does not).
KV_WHOLE_MAP_SCAN bool CShipManager::WalkTowardGoal(
    int strict, SeaPoint start, SeaPoint goal, int maxDistance, const CShip* ship) {
    uint16_t* const distances = distance_->data();
    const SeaCell* const cells = sea_->data();
    SeaPoint* const queue = walkQueue_->data();
    // A cell passes as IsSeaCellPassable says.
    const uint8_t blocking = strict ? uint8_t(0xFF) : kSeaLenientMask;
    std::size_t tail = 0;
    queue[tail++] = start;
    distances[std::size_t(start.y) * kSeaSide + std::size_t(start.x)] = 1;
    for (std::size_t head = 0; head < tail; ++head) {
        const SeaPoint cur = queue[head];
        const int d = distances[std::size_t(cur.y) * kSeaSide + std::size_t(cur.x)] + 1;
        for (int k = 0; k < kSeaDirections; ++k) {
            const int nx = cur.x + kSeaDirX[std::size_t(k)], ny = cur.y + kSeaDirY[std::size_t(k)];
            if (!OnSea(nx, ny)) continue;
            const std::size_t at = std::size_t(ny) * kSeaSide + std::size_t(nx);
            if ((cells[at].flags & blocking) != 0 || distances[at] != 0) continue;
            if (ship && cells[at].head && HoldsOtherShip(nx, ny, ship)) continue;
            distances[at] = uint16_t(std::min(d, 0xFFFF));
            queue[tail++] = {int16_t(nx), int16_t(ny)};
            if (nx == goal.x && ny == goal.y) return true;
        }
        if (maxDistance >= 0 && maxDistance < d) return false;
    }
    return false;
}

int CShipManager::FindPath(int strict, SeaPoint start, SeaPoint goal, std::vector<SeaPoint>& route, int simplify,
    int maxDistance, const CShip* ship) {
    if (!IsSeaCellPassable(start.x, start.y, strict) || !IsSeaCellPassable(goal.x, goal.y, strict)) return 0;
    if (!walkQueue_) return 0;
    distance_->fill(0);
    route.clear();
    if (!WalkTowardGoal(strict, start, goal, maxDistance, ship)) return 0;
    auto dist = [this](int x, int y) { return (*distance_)[std::size_t(y) * kSeaSide + std::size_t(x)]; };

    // Back from the goal: among the neighbours one nearer the start, the one
    // nearest the goal, the first in direction order on a tie.
    std::vector<SeaPoint> back{goal};
    SeaPoint cur = goal;
    while (dist(cur.x, cur.y) > 1) {
        const int want = dist(cur.x, cur.y) - 1;
        SeaPoint best{};
        float bestDistance = 0.0f;
        bool any = false;
        for (int k = 0; k < kSeaDirections; ++k) {
            const int nx = cur.x + kSeaDirX[std::size_t(k)], ny = cur.y + kSeaDirY[std::size_t(k)];
            if (!OnSea(nx, ny) || dist(nx, ny) != want) continue;
            const SeaPoint n{int16_t(nx), int16_t(ny)};
            const float dn = Distance(n, goal);
            if (!any || dn < bestDistance) {
                best = n;
                bestDistance = dn;
                any = true;
            }
        }
        if (!any) return 0;
        back.push_back(best);
        cur = best;
    }
    route.assign(back.rbegin(), back.rend());

    if (simplify == 1) {
        std::vector<SeaPoint> kept{route.front()};
        int lastDirection = -1;
        for (std::size_t i = 0; i + 1 < route.size(); ++i) {
            const int direction = StepDirection(route[i], route[i + 1]);
            if (i > 0 && direction != lastDirection) kept.push_back(route[i]);
            lastDirection = direction;
        }
        if (route.size() > 1) kept.push_back(route.back());
        route = std::move(kept);
        if (route.size() >= 3)
            for (std::size_t j = 0; j + 1 < route.size(); ++j) {
                std::size_t k = route.size() - 1;
                while (k > j + 1 && !IsLineClear(route[j], route[k], strict, ship)) --k;
                route.erase(route.begin() + std::ptrdiff_t(j + 1), route.begin() + std::ptrdiff_t(k));
            }
    }
    return 1;
}

// ------------------------------------------------------------ ports

void CShipManager::RegisterPort(int x, int y, int direction) {
    if (ports_.empty()) currentPortId_ = nextPortId_;
    ports_.push_back({int16_t(x), int16_t(y), nextPortId_, uint8_t(direction & 3), 1, 0, 0});
    const int32_t next = IdAfter(nextPortId_);
    nextPortId_ = next == -1 ? 0 : next;
}

void CShipManager::UnregisterPort(int x, int y) {
    const auto it =
        std::find_if(ports_.begin(), ports_.end(), [&](const PortEntry& p) { return p.x == x && p.y == y; });
    if (it == ports_.end()) return;
    for (CShip* ship : atSea_)
        if (ship->fleet == 0) {
            auto* container = static_cast<CContainerShip*>(ship);
            if (container->port.id == it->id) {
                container->abort = 1;
                break;
            }
        }
    const int32_t id = it->id;
    if (id == currentPortId_) AdvanceCurrentPort();
    ports_.erase(std::find_if(ports_.begin(), ports_.end(), [&](const PortEntry& p) { return p.id == id; }));
}

void CShipManager::AdvanceCurrentPort() {
    if (ports_.empty()) return;
    const auto it =
        std::find_if(ports_.begin(), ports_.end(), [&](const PortEntry& p) { return p.id == currentPortId_; });
    if (it == ports_.end()) {
        currentPortId_ = ports_.front().id;
        return;
    }
    const std::size_t i = std::size_t(it - ports_.begin());
    currentPortId_ = ports_[(i + 1) % ports_.size()].id;
}

PortEntry* CShipManager::FindPort(int32_t id) {
    const auto it = std::find_if(ports_.begin(), ports_.end(), [&](const PortEntry& p) { return p.id == id; });
    return it == ports_.end() ? nullptr : &*it;
}

void CShipManager::SetPortCargoFlag(int32_t id, int value) {
    if (PortEntry* port = FindPort(id)) port->cargoFlag = uint8_t(value);
}

void CShipManager::SetPortClosed(int32_t id, int value) {
    if (PortEntry* port = FindPort(id)) port->closed = uint8_t(value);
}

// ------------------------------------------------------------ the ships

CShip* CShipManager::GetShip(std::size_t index) const { return index < atSea_.size() ? atSea_[index] : nullptr; }

CShip* CShipManager::FleetShip(int fleet) const {
    return fleet == 0 || fleet == 1 ? fleets_[std::size_t(fleet)].get() : nullptr;
}

void CShipManager::AddToSea(CShip* ship) {
    if (std::find(atSea_.begin(), atSea_.end(), ship) == atSea_.end()) atSea_.push_back(ship);
}

void CShipManager::RemoveFromSea(CShip* ship) { std::erase(atSea_, ship); }

int CShipManager::QueryFleet(int fleet) const {
    const CShip* ship = FleetShip(fleet);
    const MapViewPlace* view = neighbours_->View();
    if (!ship || ship->state == kShipIdle || !view) return 0;
    int vx = 0, vy = 0;
    InverseViewTransformTable[std::size_t(view_)](ship->cell.x, ship->cell.y, vx, vy);
    return view->IsCellInView(vx, vy) ? 1 : 0;
}

int CShipManager::HitTest(float x, float y) {
    for (CShip* ship : atSea_)
        if (ship->IsUnderPoint(x, y)) {
            ship->highlight = 1;
            return 1;
        }
    return 0;
}

void CShipManager::RemoveAll() {
    while (!atSea_.empty()) {
        CShip* ship = atSea_.front();
        ship->Remove();
        RemoveFromSea(ship); // a ship already idle leaves the list as well
    }
}

// ------------------------------------------------------------ section 19

PortEntry ReadPortEntry(os::ByteReader& in) {
    PortEntry p;
    p.x = in.i16();
    p.y = in.i16();
    p.id = in.i32();
    p.direction = in.u8();
    p.cargoFlag = in.u8();
    p.closed = in.u8();
    p.zero = in.u8();
    return p;
}

void WritePortEntry(os::ByteWriter& out, const PortEntry& p) {
    out.i16(p.x);
    out.i16(p.y);
    out.i32(p.id);
    out.u8(p.direction);
    out.u8(p.cargoFlag);
    out.u8(p.closed);
    out.u8(0);
}

void CShipManager::GetSaveSize(uint64_t& size) const {
    size = kShipSectionHeaderSize + kPortEntrySize * ports_.size();
    for (const CShip* ship : atSea_) size += ship->GetSaveSize();
}

int CShipManager::Save(std::span<uint8_t> destination, uint64_t size) const {
    os::ByteWriter out(destination);
    out.u32(kShipSectionVersion);
    out.u32(uint32_t(size));
    out.u32(uint32_t(atSea_.size()));
    out.u32(uint32_t(ports_.size()));
    out.i32(voyageCounter);
    out.i32(nextPortId_);
    out.i32(currentPortId_);
    for (const uint16_t word : schedule) out.u16(word);
    for (const PortEntry& p : ports_) WritePortEntry(out, p);
    for (const CShip* ship : atSea_) ship->SaveTo(out);
    return out.ok() && out.pos() == size && size == destination.size() ? 1 : 0;
}

namespace {

struct SectionHeader {
    uint32_t version = 0, size = 0, ships = 0, ports = 0;
    int32_t voyageCounter = 0, nextPortId = 0, currentPortId = 0;
    std::array<uint16_t, kShipMonths> schedule{};
};

bool ReadHeader(os::ByteReader& in, SectionHeader& h) {
    h.version = in.u32();
    h.size = in.u32();
    h.ships = in.u32();
    h.ports = in.u32();
    h.voyageCounter = in.i32();
    h.nextPortId = in.i32();
    h.currentPortId = in.i32();
    for (uint16_t& word : h.schedule) word = in.u16();
    return in.ok();
}

} // namespace

int CShipManager::CheckSection(std::span<const uint8_t> source) {
    if (source.empty()) return 1;
    os::ByteReader in(source);
    SectionHeader h;
    if (!ReadHeader(in, h)) return 0;
    if (h.version != kShipSectionVersion) return 1;
    if (h.size != uint32_t(source.size())) return 0;
    if (kShipSectionHeaderSize + kPortEntrySize * uint64_t(h.ports) > source.size()) return 0;
    for (uint32_t i = 0; i < h.ports; ++i) {
        const PortEntry p = ReadPortEntry(in);
        if (!OnSea(p.x, p.y) || p.direction > 3) return 0;
    }
    if (h.ships > 2) return 0;
    std::array<bool, 2> taken{};
    for (uint32_t i = 0; i < h.ships; ++i) {
        ShipRecord record;
        if (!record.Read(in) || !record.IsRunnable() || taken[std::size_t(record.kind)]) return 0;
        taken[std::size_t(record.kind)] = true;
    }
    return in.atEnd() ? 1 : 0;
}

int CShipManager::Load(std::span<const uint8_t> source) {
    BuildSeaMap();
    RemoveAll();
    ports_.clear();
    nextPortId_ = 0;
    currentPortId_ = 0;
    schedule.fill(0);
    if (source.empty()) return 1;
    os::ByteReader in(source);
    SectionHeader h;
    if (!ReadHeader(in, h)) return 0;
    if (h.version != kShipSectionVersion) return 1;
    if (kShipSectionHeaderSize + kPortEntrySize * uint64_t(h.ports) > source.size()) return 0;
    voyageCounter = h.voyageCounter;
    nextPortId_ = h.nextPortId;
    currentPortId_ = h.currentPortId;
    schedule = h.schedule;
    for (uint32_t i = 0; i < h.ports; ++i) ports_.push_back(ReadPortEntry(in));
    bool ok = h.ships <= 2;
    for (uint32_t i = 0; ok && i < h.ships; ++i) {
        ShipRecord record;
        CShip* ship = nullptr;
        ok = record.Read(in) && record.IsRunnable() && (ship = FleetShip(record.kind)) && ship->state == kShipIdle;
        if (!ok) break;
        ship->LoadFrom(record);
        AddToSea(ship);
    }
    if (!ok || !in.atEnd()) {
        RemoveAll();
        return 0;
    }
    return 1;
}
