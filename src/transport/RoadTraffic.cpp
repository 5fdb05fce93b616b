/*
 * Runs the road vehicles on a mirror of the map's road cells: it spawns, routes, steps, saves,
 * loads and draws them. OnRoadCellChanged fills one mirror cell from a map piece and RebuildGrid
 * refills the whole mirror; vehicles link entries into those cells, so they come off before a cell
 * is cleared. The pools made in the constructor own the vehicles, and the active list points at
 * the running ones, which Tick steps. Load checks the whole section, empties the road and rebuilds
 * the mirror before it takes a vehicle. DrawCell shows the entries linked to a cell and stores the
 * crossing light, which holds until the next stepping.
 */
#include "transport/RoadTraffic.h"

#include "core/LifecycleTrace.h"
#include "core/MapViewPlace.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "core/WholeMapScan.h"
#include "gfx/D3DDevice.h"
#include "gfx/PaletteState.h"
#include "gfx/ScreenPrimitives.h"
#include "platform/os/ByteIO.h"
#include "sim/BusinessCycle.h"
#include "sim/PassengerPool.h"
#include "sim/StationDevelopment.h"
#include "transport/RoadSprites.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Sides 0..3 of a piece that has an exit there, by [shape][direction].
constexpr std::uint8_t kExitTable[4][4][4] = {
    {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}},
    {{1, 1, 0, 0}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}},
    {{1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 0}},
    {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
};

// The lanes of each piece: [shape][direction][entry side] → moves
// {exit side, turn}, in the order junction choices number them.
using M = RoadMove;
// Count 0 stands for "no way in on this side". GetRoadMoves hands out a reference to this object
// for arguments out of range, so it has to keep static lifetime.
constexpr RoadMoves None{};
constexpr RoadMoves One(M a) { return {{a, M{}, M{}}, 1}; }
constexpr RoadMoves Two(M a, M b) { return {{a, b, M{}}, 2}; }
constexpr RoadMoves Three(M a, M b, M c) { return {{a, b, c}, 3}; }
// Indexed by entry side. A vehicle that comes in by side 0 heads for side 2, so it leaves by 1
// turning left (heading + 3), by 3 turning right (heading + 1), or by 2 going straight on.
constexpr RoadMoves kCrossingMoves[4] = {
    Three({1, 1}, {3, 2}, {2, 0}),
    Three({2, 1}, {0, 2}, {3, 0}),
    Three({3, 1}, {1, 2}, {0, 0}),
    Three({0, 1}, {2, 2}, {1, 0}),
};
// Has to agree with kExitTable: a side without an exit has None, and each move leaves by a side
// that has one, never by the entry side. T junction direction 0 lacks side 2, so its third entry
// is None and no other entry leads to 2. Saved vehicles hold a choice as an index into these
// lists, so reordering the moves changes what old saves mean.
constexpr RoadMoves kMoveTable[4][4][4] = {
    // straight
    {{One({2, 0}), None, One({0, 0}), None}, {None, One({3, 0}), None, One({1, 0})},
        {One({2, 0}), None, One({0, 0}), None}, {None, One({3, 0}), None, One({1, 0})}},
    // curve
    {{One({1, 1}), One({0, 2}), None, None}, {One({3, 2}), None, None, One({0, 1})},
        {None, None, One({3, 1}), One({2, 2})}, {None, One({2, 1}), One({1, 2}), None}},
    // T junction
    {{Two({1, 1}, {3, 2}), Two({0, 2}, {3, 0}), None, Two({0, 1}, {1, 0})},
        {Two({3, 2}, {2, 0}), None, Two({3, 1}, {0, 0}), Two({0, 1}, {2, 2})},
        {None, Two({2, 1}, {3, 0}), Two({3, 1}, {1, 2}), Two({2, 2}, {1, 0})},
        {Two({1, 1}, {2, 0}), Two({2, 1}, {0, 2}), Two({1, 2}, {0, 0}), None}},
    // crossing
    {{kCrossingMoves[0], kCrossingMoves[1], kCrossingMoves[2], kCrossingMoves[3]},
        {kCrossingMoves[0], kCrossingMoves[1], kCrossingMoves[2], kCrossingMoves[3]},
        {kCrossingMoves[0], kCrossingMoves[1], kCrossingMoves[2], kCrossingMoves[3]},
        {kCrossingMoves[0], kCrossingMoves[1], kCrossingMoves[2], kCrossingMoves[3]}},
};

// A range test: a subtype numbered between the two constants counts as a crossing too.
bool IsCrossingSubtype(int subtype) { return subtype >= kLevelCrossingRaised && subtype <= kLevelCrossingLowered; }

// The sprite sheets, in the order of CRoadTraffic::spriteTextures.
constexpr const char* kSpriteSheets[7] = {
    "Graphics\\vehicle\\tr_h01_p01.tga",
    "Graphics\\vehicle\\tr_h02_p01.tga",
    "Graphics\\vehicle\\sd_h01_p01.tga",
    "Graphics\\vehicle\\sd_h02_p01.tga",
    "Graphics\\vehicle\\tr_h01_p01_m.tga",
    "Graphics\\vehicle\\sd_h01_p01_m.tga",
    "Graphics\\vehicle\\sig_light.tga",
};

// The game's own neighbours.
RoadTrafficNeighbours g_gameNeighbours;

// The per-record limits a saved vehicle must keep.
struct RecordLimits {
    // Running totals over all records of one section, raised by RecordAcceptable. Held to the pool
    // sizes, they ensure that Load finds a vehicle for each record.
    int cars = 0;
    int trucks = 0;
};

// The ranges of a record's fields: sides 0..3; turn codes, with "no wish"
// where a field may hold it; a junction choice indexes a piece's moves, and
// a next exit side and choice are -1 until chosen; the appearance is a
// sprite sheet of the vehicles (0..3); a parked truck counts at most two
// steps down. The wait counter only counts up from 0 (and stops at the top
// of its type); at most three lifetime samples wait to be added up. The
// lifetime and the sample sum go with the economy, below 0 too, and stop
// at their type's ends.
bool IsSide(std::int32_t side) { return side >= 0 && side < kRoadSides; }
bool IsTurn(std::int32_t turn) { return turn >= kTurnStraight && turn <= kTurnRight; }
bool IsTurnOrNoWish(std::int32_t turn) { return IsTurn(turn) || turn == kNoTurnWish; }
// The bound is the capacity of a move list, so 0 to 2.
bool IsChoice(std::int32_t choice) { return choice >= 0 && choice < int(RoadMoves{}.moves.size()); }
bool IsAppearance(std::int32_t appearance) { return appearance >= 0 && appearance < kRoadAppearances; }
constexpr std::int32_t kNotChosen = -1;
constexpr std::int32_t kMostParkSteps = 2;
constexpr std::int32_t kMostHeldSamples = 3;

// Checks the first 18 bytes of a 32-byte cell entry. The fields are read in their saved order and
// in.ok() is asked once at the end, which covers a short record. A position equal to the length is
// accepted: that entry has crossed its cell and GetRoadSpriteFrame shows nothing for it.
bool EntryAcceptable(os::ByteReader& in) {
    const std::uint8_t position = in.u8();
    const std::uint8_t length = in.u8();
    const std::uint8_t heading = in.u8();
    const std::uint8_t exitSide = in.u8();
    const std::int32_t turn = in.i32();
    const std::int32_t appearance = in.i32();
    const std::int16_t x = in.i16();
    const std::int16_t y = in.i16();
    const std::int16_t level = in.i16();
    return in.ok() && IsSide(heading) && IsSide(exitSide) && IsTurn(turn) && IsAppearance(appearance) && length >= 6 &&
        length <= 8 && position <= length && CRoadTraffic::OnMap(x, y, level);
}

// The vehicle's own fields past its kind and state: its turn, heading and
// exit, its cell, the choices made for this cell and the next, and the
// counters its steps count on.
bool VehicleFieldsAcceptable(std::span<const std::uint8_t> record) {
    // The offsets are the saved layout: seven 4-byte fields fill bytes 0 to 27, two 32-byte
    // entries 28 to 91, and the entry count and ring start 92 to 99. The seeks to 100 and 112 pass
    // over what is checked elsewhere or not at all.
    os::ByteReader in(record);
    in.skip(8); // size, kind
    const std::int32_t appearance = in.i32();
    in.skip(4); // state
    const std::int32_t turn = in.i32();
    const std::int32_t heading = in.i32();
    const std::int32_t exitSide = in.i32();
    // Jumps over the two entries and the ring fields, which RecordAcceptable checks itself.
    if (!in.seek(100)) return false;
    const std::int16_t x = in.i16();
    const std::int16_t y = in.i16();
    const std::int16_t level = in.i16();
    if (!in.seek(112)) return false;
    const std::int32_t choice = in.i32();
    const std::int32_t waitCounter = in.i32();
    in.skip(4); // sample sum
    const std::int32_t sampleCount = in.i32();
    const std::int32_t wishedTurn = in.i32();
    const std::int32_t nextExitSide = in.i32();
    const std::int32_t nextChoice = in.i32();
    return in.ok() && IsAppearance(appearance) && IsTurnOrNoWish(turn) && IsSide(heading) && IsSide(exitSide) &&
        CRoadTraffic::OnMap(x, y, level) && IsChoice(choice) && IsTurnOrNoWish(wishedTurn) &&
        (nextExitSide == kNotChosen || IsSide(nextExitSide)) && (nextChoice == kNotChosen || IsChoice(nextChoice)) &&
        waitCounter >= 0 && sampleCount >= 0 && sampleCount <= kMostHeldSamples;
}

// One saved vehicle: 1 when it may be loaded; size is its record size.
bool RecordAcceptable(std::span<const std::uint8_t> rest, std::size_t& size, RecordLimits& limits) {
    // The declared size is tested against the bytes left before anything is cut from them, because
    // first() with a larger count is undefined. The caller moves on by this size, so it is set
    // before the deeper checks.
    os::ByteReader sizeField(rest);
    const std::uint32_t declared = sizeField.u32();
    if (!sizeField.ok() || declared < kRoadVehicleRecordSize || declared > rest.size()) return false;
    size = declared;
    const std::span<const std::uint8_t> record = rest.first(declared);
    os::ByteReader in(record);
    in.skip(4);
    const std::int32_t kind = in.i32();
    in.skip(4); // appearance
    const std::int32_t state = in.i32();
    if (kind != kRoadVehicleCar && kind != kRoadVehicleTruck) return false;
    if (state < kRoadVehicleMoving || state > kRoadVehicleWaitingBehind) return false;
    if (!in.seek(92)) return false;
    const std::int32_t entryCount = in.i32();
    const std::int32_t ringStart = in.i32();
    // The start must be 0 or 1, and at most two entries are in use, because the ring has two
    // slots.
    if (entryCount < 0 || entryCount > 2 || (ringStart != 0 && ringStart != 1)) return false;
    for (int i = 0; i < entryCount; ++i) {
        // Visits the entries in ring order. With start 1 and count 2 it reads slot 1 at byte 60,
        // then slot 0 at byte 28; a slot not in use is left unchecked, as its bytes mean nothing.
        os::ByteReader entry(record.subspan(28 + 32 * std::size_t((ringStart + i) & 1), 32));
        if (!EntryAcceptable(entry)) return false;
    }
    if (!VehicleFieldsAcceptable(record)) return false;
    // A car's check ends here; the fields from byte 140 on are read for trucks alone.
    if (kind == kRoadVehicleCar) return ++limits.cars <= CRoadTraffic::kCarPoolSize;
    if (++limits.trucks > CRoadTraffic::kTruckPoolSize) return false;
    if (!in.seek(140)) return false;
    const std::int32_t mode = in.i32();
    const std::int32_t points = in.i32();
    const std::int32_t routeIndex = in.i32();
    const std::int32_t parkCounter = in.i32();
    const std::int32_t trips = in.i32();
    if (mode < kTruckRoaming || mode > kTruckParkedAtEnd || points < 0) return false;
    if (parkCounter < 0 || parkCounter > kMostParkSteps || trips < 0) return false;
    // The size must match the point count exactly. The product is taken in 64 bits, so a huge
    // count cannot wrap round to a matching size, and the loop below stays within the record.
    if (declared != kRoadVehicleRecordSize + kRoadRoutePointSize * std::uint64_t(points)) return false;
    // A truck on a route needs two points at least, a start and an end.
    if (mode != kTruckRoaming && points < 2) return false;
    // The index must name a point of the route. The one exception is a roaming truck without
    // points, whose index is not looked at.
    if (!(mode == kTruckRoaming && points == 0) && (routeIndex < 0 || routeIndex >= points)) return false;
    if (!in.seek(kRoadVehicleRecordSize)) return false;
    for (std::int32_t i = 0; i < points; ++i) {
        const std::int16_t x = in.i16();
        const std::int16_t y = in.i16();
        const std::int16_t level = in.i16();
        if (!in.ok() || !CRoadTraffic::OnMap(x, y, level)) return false;
    }
    return true;
}

} // namespace

// Gives the moves open to a vehicle that enters by the side. Arguments out of range give the empty
// list, so a caller that goes by count needs no test of its own.
const RoadMoves& GetRoadMoves(int shape, int direction, int entrySide) {
    if (shape < 0 || shape > 3 || direction < 0 || direction > 3 || entrySide < 0 || entrySide > 3) return None;
    return kMoveTable[shape][direction][entrySide];
}

int RoadPieceHasExit(int shape, int direction, int side) {
    if (shape < 0 || shape > 3 || direction < 0 || direction > 3 || side < 0 || side > 3) return 0;
    return kExitTable[shape][direction][side];
}

// ------------------------------------------------------------ neighbours

bool RoadTrafficNeighbours::IsCellVisible(int x, int y) {
    // Without a map view no cell counts as visible. The cell is first turned into the view's own
    // coordinates, since IsCellInView is asked in those; the mask keeps the direction within the
    // four transforms.
    const MapViewPlace* view = GameMapView();
    if (!view) return false;
    int vx = 0, vy = 0;
    InverseViewTransformTable[std::size_t(view->ViewDirection() & 3)](x, y, vx, vy);
    return view->IsCellInView(vx, vy);
}

// The road cells around the station the development is stepping; none
// without the development.
int RoadTrafficNeighbours::CollectRoadCells(std::span<RoadPoint> out) {
    CStationDevelopment* development = SingletonTable.stationDevelopment;
    return development ? development->FindTrafficCells(out) : 0;
}

// The economy index plus one for each thousand in the passenger pool at the cell: a pool sum of
// 3000 adds 3.
std::int32_t RoadTrafficNeighbours::LifetimeSample(int x, int y) {
    return GetEconomyIndex() + SumPassengerPool(x, y, 0, 0) / 1000;
}

// Does nothing while there is no traffic manager.
void SpawnStationAreaTraffic(std::uint32_t amount) {
    if (CRoadTraffic* traffic = SingletonTable.roadTraffic) traffic->SpawnAroundStation(amount);
}

// ------------------------------------------------------------ the manager

CRoadTraffic::CRoadTraffic() : neighbours(&g_gameNeighbours) {
    TraceLifecycle("+CRoadTraffic");
    active.reserve(kMostActive);
    cars.reserve(kCarPoolSize);
    trucks.reserve(kTruckPoolSize);
    // Every vehicle is made once and used again. The active list and the cell entries hold plain
    // pointers to them, so they stay allocated until Release.
    for (int i = 0; i < kCarPoolSize; ++i) cars.push_back(std::make_unique<CRoadVehicleB>(*this));
    for (int i = 0; i < kTruckPoolSize; ++i) trucks.push_back(std::make_unique<CRoadVehicleA>(*this));
    grid = core::MakeZeroedArray<RoadTrafficCell>(std::size_t(kLevels) * kSide * kSide);
    filledMark.assign(std::size_t(kLevels) * kSide * kSide, false);
    distance.assign(std::size_t(kSide) * kSide, 0);
    LoadTextures();
}

CRoadTraffic::~CRoadTraffic() {
    Release();
    TraceLifecycle("-CRoadTraffic");
}

void CRoadTraffic::LoadTextures() {
    // Without a device all sheets stay empty, and DrawSheetFrame skips an empty sheet, so the
    // traffic can run undrawn.
    if (!SingletonTable.d3dDevice) return;
    const gpu::Format format = SingletonTable.d3dDevice->GetTextureFormat();
    for (std::size_t i = 0; i < spriteTextures.size(); ++i) {
        gpu::TexturePtr texture;
        // A sheet that does not load stays empty and is not drawn.
        const gpu::Result result = ::LoadTexture(kSpriteSheets[i], format, texture, nullptr, nullptr);
        if (gpu::Succeeded(result))
            spriteTextures[i] = std::move(texture);
        else
            ReportTextureNotLoaded("roadtraffic", "road vehicle picture", kSpriteSheets[i], result);
    }
}

void CRoadTraffic::Release() {
    // The active list and the cell lists point into the pools: they go
    // first.
    active.clear();
    // These pointers lead into the grid, which is freed just below.
    crossings.clear();
    for (auto& t : spriteTextures) t.reset();
    grid.reset();
    filledCells = {};
    filledMark = {};
    // An empty distance array also makes FindRoute return 0 from now on.
    distance = {};
    cars.clear();
    trucks.clear();
}

// The replacement is not owned: Release leaves it alone, so it has to outlive its use here. Null
// goes back to the game's own.
void CRoadTraffic::SetNeighbours(RoadTrafficNeighbours* replacement) {
    neighbours = replacement ? replacement : &g_gameNeighbours;
}

// Takes y before x, while CellAt takes x before y; mixing them up compiles without a word. A cell
// that is no road has no exits.
int CRoadTraffic::CanExit(int level, int y, int x, int side) const {
    const RoadTrafficCell* c = CellAt(level, x, y);
    return c && c->category == kRoadTrafficCategory ? RoadPieceHasExit(c->shape, c->direction, side) : 0;
}

int CRoadTraffic::IsRoadCell(int level, int y, int x) const {
    const RoadTrafficCell* c = CellAt(level, x, y);
    return c && c->category == kRoadTrafficCategory ? 1 : 0;
}

// Keeps the order of the rest and moves later vehicles down one place, which the loop in Tick
// counts on. A vehicle not in the list changes nothing.
void CRoadTraffic::EraseActive(CRoadVehicle* vehicle) {
    const auto it = std::find(active.begin(), active.end(), vehicle);
    if (it != active.end()) active.erase(it);
}

// Searches from the end of the pool and reserves nothing: the car stays free until the caller
// places or loads it, so a second call before that gives the same car.
CRoadVehicleB* CRoadTraffic::TakeCar() {
    for (auto it = cars.rbegin(); it != cars.rend(); ++it)
        if ((*it)->IsFree()) return it->get();
    return nullptr;
}

CRoadVehicleA* CRoadTraffic::TakeTruck() {
    for (auto it = trucks.rbegin(); it != trucks.rend(); ++it)
        if ((*it)->IsFree()) return it->get();
    return nullptr;
}

// Gathers time until a period is full, then moves each active vehicle by the number of whole
// periods. Shorter advances add up over several calls.
void CRoadTraffic::Tick(std::int64_t advance) {
    accumulator += static_cast<std::uint32_t>(advance);
    if (accumulator < period) return;
    // The cap keeps a long pause from turning into a great jump of the traffic.
    const int n = static_cast<int>(std::min<std::uint32_t>(accumulator / period, kMostStepsPerTick));
    // The remainder is dropped and not carried over: with a period of 100, a total of 250 gives 2
    // steps and the last 50 are lost.
    accumulator = 0;
    for (std::size_t i = 0; i < active.size();) {
        // A vehicle that left the road has erased itself; the next one has
        // moved up to this position.
        if (active[i]->Step(n) == 1) ++i;
    }
    // Drawing sets a crossing's light again through SetCrossingLight. After each stepping the
    // value falls back to clear, so a crossing that is not drawn before the next one counts as
    // clear.
    for (RoadTrafficCell* c : crossings) c->light = kCrossingClear;
}

// Time already gathered is kept and measured against the new period at the next Tick.
void CRoadTraffic::SetHalfSpeed(bool on) { period = on ? kHalfSpeedPeriod : kPeriod; }

// Any flag other than 0 turns to 0, so the flags are 0 or 1 after one swap whatever a save held.
void CRoadTraffic::SwapJunctionPhase() {
    for (std::uint8_t& flag : junctionPhase) flag = flag == 0 ? 1 : 0;
}

void CRoadTraffic::SpawnAroundStation(std::uint32_t amount) {
    std::array<RoadPoint, kSpawnCells> cells{};
    // The clamp keeps the random index below inside the array whatever count the neighbour
    // reports; the test for 0 after it avoids a remainder by zero.
    const int found = std::clamp(neighbours->CollectRoadCells(cells), 0, kSpawnCells);
    if (found == 0) return;
    // One attempt per thousand, but at least one: 500 gives 1 and 3500 gives 3, up to the cap. An
    // attempt that meets an unsuitable cell is used up, so fewer cars may appear.
    const int attempts = static_cast<int>(std::clamp<std::uint32_t>(amount / 1000, 1, kMostSpawnAttempts));
    for (int attempt = 0; attempt < attempts; ++attempt) {
        CRoadVehicleB* car = TakeCar();
        // With the pool used up, further attempts could not succeed either.
        if (!car) return;
        const RoadPoint at = cells[std::size_t(GameRandom() % found)];
        const RoadTrafficCell* c = CellAt(at);
        if (!c) continue;
        if (GetBlockCount(at.x, at.y) > kCrowdedBlock) continue;
        // The cell has to be an empty straight piece. The same cell can be drawn twice in one
        // call, and the entry count then turns down one where a car already stands.
        if (c->category == kRoadTrafficCategory && c->shape == kRoadStraight && c->entryCount == 0 &&
            car->Place(at, amount) == 1)
            active.push_back(car);
    }
}

// Returns how many trucks were really added, which may be fewer than count: the list may be full,
// the pool used up, or no route found within the limit.
int CRoadTraffic::AddVehicles(RoadPoint from, RoadPoint to, int count, int trips) {
    if (active.size() >= std::size_t(kMostActive)) return 0;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        if (active.size() >= std::size_t(kMostActive)) continue;
        CRoadVehicleA* truck = TakeTruck();
        if (!truck) break;
        // The route is written straight into the truck. A truck whose route or start fails is
        // never listed; if it is still free, the next round takes it again.
        if (FindRoute(from, to, truck->route, kTruckRouteLimit) == 1 && truck->StartRoute(nullptr, true) > 0) {
            truck->trips = trips;
            // Counts the truck in the block of its cell, so this has to come after StartRoute has
            // succeeded.
            AddBlockCount(truck->cell.x, truck->cell.y, 1);
            active.push_back(truck);
            ++added;
        }
    }
    return added;
}

// Also drops the entry list, so the vehicles linked there must be gone first, or their entries
// would still belong to a cell that no longer knows them.
void CRoadTraffic::ClearCell(RoadTrafficCell& c) { c = RoadTrafficCell{}; }

// A cell is listed once at most, however often it is reported.
void CRoadTraffic::AddCrossing(RoadTrafficCell* c) {
    if (std::find(crossings.begin(), crossings.end(), c) == crossings.end()) crossings.push_back(c);
}

// Lays a road piece or level crossing into the mirror, replacing what the cell held. Vehicles are
// taken off first, because clearing the cell loses its entry list.
void CRoadTraffic::OnRoadCellChanged(int x, int y, int level, int subtype, int direction) {
    RoadTrafficCell* c = CellAt(level, x, y);
    if (!c) return;
    if (c->category == kRoadTrafficCategory) RemoveVehiclesAtCell(level, x, y);
    ClearCell(*c);
    const std::size_t index = std::size_t(c - grid.get());
    // The mark keeps each index in filledCells once, so RebuildGrid can clear just the cells ever
    // filled instead of the whole grid.
    if (!filledMark[index]) {
        filledMark[index] = true;
        filledCells.push_back(std::uint32_t(index));
    }
    if (IsCrossingSubtype(subtype)) {
        c->shape = kRoadStraight;
        // The road crosses the track a quarter turn away from it: direction 0 becomes 1, whose
        // straight piece has its exits at sides 1 and 3, and direction 3 becomes 0.
        c->direction = std::uint8_t((direction + 1) & 3);
        c->crossing = 1;
        c->light = kCrossingClear;
        AddCrossing(c);
    } else {
        // The masks keep shape and direction within 0 to 3, the bounds of the exit and move
        // tables.
        c->shape = std::uint8_t(subtype & 3);
        c->direction = std::uint8_t(direction & 3);
    }
    c->category = kRoadTrafficCategory;
    c->x = std::int16_t(x);
    c->y = std::int16_t(y);
    c->level = std::int16_t(level);
}

// Takes every vehicle with an entry in the cell off the road and resets the cell, which is then no
// longer a road cell until OnRoadCellChanged fills it again.
void CRoadTraffic::RemoveVehiclesAtCell(int level, int x, int y) {
    RoadTrafficCell* c = CellAt(level, x, y);
    if (!c || c->category != kRoadTrafficCategory) return;
    // Each removal unlinks every entry of its vehicle, wherever they lie.
    for (int i = c->entryCount; i > 0 && c->head; --i) c->head->vehicle->Remove();
    // Has to come before ClearCell, which resets the crossing flag tested here.
    if (c->crossing) std::erase(crossings, c);
    ClearCell(*c);
}

namespace {

// The indices, in storage order (level, y, x), of the grid cells the mirror
// takes: roads and level crossings.
KV_WHOLE_MAP_SCAN std::vector<std::uint32_t> FindRoadCells(std::span<const CellRecord> cells) {
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellRecord& w = cells[i];
        // The world files a level crossing under track, so road cells alone would leave gaps in
        // the roads there.
        if (w.category == CategoryRoad || (w.category == CategoryTrack && IsCrossingSubtype(w.subtype)))
            found.push_back(std::uint32_t(i));
    }
    return found;
}

} // namespace

// Clears the mirror and fills it from the world grid. Running vehicles are removed in the process,
// since the cells they stand on go away.
void CRoadTraffic::RebuildGrid() {
    if (!grid) return;
    // Only running vehicles stand on the mirror: with none (a load has just
    // removed them all) there is nothing to take off cell by cell.
    if (!active.empty())
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int level = 0; level < kLevels; ++level) RemoveVehiclesAtCell(level, x, y);
    // Only reported cells were ever filled; running vehicles link their
    // entries into those alone, and every one of them is off the road now.
    for (const std::uint32_t index : filledCells) {
        ClearCell(grid[index]);
        filledMark[index] = false;
    }
    filledCells.clear();
    crossings.clear();
    const CWorldGrid* world = SingletonTable.worldGrid;
    // Without a world the mirror is left empty.
    if (!world || !world->HasCells()) return;
    // The scan over the whole map is repeated only when the world's stamp has moved; otherwise the
    // list found last time is still right.
    if (world->Stamp() != roadCellsStamp) {
        roadCells = FindRoadCells(world->Cells());
        roadCellsStamp = world->Stamp();
    }
    for (const std::uint32_t index : roadCells) {
        const CellRecord& w = world->Cells()[index];
        // Undoes the storage order level, y, x. With a side of 100, index 20305 gives x 5, y 3 and
        // level 2.
        const int x = int(index % kSide);
        const int y = int(index / kSide % kSide);
        const int level = int(index / CWorldGrid::kLevelCellCount);
        OnRoadCellChanged(x, y, level, w.subtype, w.direction);
    }
}

// A breadth-first search over road cells of one level. Each cell reached gets its number of cells
// from the start, counting the start as 1, so 0 means not reached. On success the route holds both
// ends, from start to goal; a failed search leaves it empty. A goal equal to the start returns 0,
// as the start is already numbered. A negative maxDistance sets no limit.
int CRoadTraffic::FindRoute(RoadPoint start, RoadPoint goal, std::vector<RoadPoint>& route, int maxDistance) {
    if (distance.empty() || start.level != goal.level || !IsRoadCell(start.level, start.y, start.x) ||
        !IsRoadCell(goal.level, goal.y, goal.x))
        return 0;
    std::fill(distance.begin(), distance.end(), std::uint16_t{0});
    const auto at = [&](int x, int y) -> std::uint16_t& { return distance[std::size_t(y) * kSide + std::size_t(x)]; };
    route.clear();
    // The route array serves as the queue; front is the next point to take.
    std::size_t front = 0;
    route.push_back(start);
    at(start.x, start.y) = 1;
    bool found = false;
    while (!found && front < route.size()) {
        const RoadPoint cur = route[front++];
        const int d = at(cur.x, cur.y) + 1;
        for (int w = 0; w < kRoadSides && !found; ++w) {
            const int nx = cur.x + kRoadSideDx[std::size_t(w)];
            const int ny = cur.y + kRoadSideDy[std::size_t(w)];
            // A cell already numbered is passed over: the search goes outwards in order, so its
            // first number is its smallest.
            if (!OnMap(nx, ny, cur.level) || !CanExit(cur.level, ny, nx, OppositeSide(w)) || at(nx, ny) != 0) continue;
            at(nx, ny) = std::uint16_t(d);
            route.push_back({std::int16_t(nx), std::int16_t(ny), cur.level});
            if (nx == goal.x && ny == goal.y) found = true;
        }
        // With a limit of 5, the search goes on while cells numbered 4 hand out 5. It stops after
        // the first cell numbered 5, whose neighbours got 6, unless the goal was among them.
        if (!found && maxDistance >= 0 && maxDistance < d) break;
    }
    route.clear();
    if (!found) return 0;
    // Walks back from the goal, each step to a neighbour one nearer the
    // start, preferring the one nearest the goal (the lower side on a tie).
    std::vector<RoadPoint> backward;
    RoadPoint cur = goal;
    backward.push_back(goal);
    // A goal numbered 4 lies three steps from the start, which gives a route of four points.
    const int steps = at(goal.x, goal.y) - 1;
    for (int i = 0; i < steps; ++i) {
        const int want = at(cur.x, cur.y) - 1;
        RoadPoint chosen = cur;
        float best = 0.0f;
        bool any = false;
        for (int w = 0; w < kRoadSides; ++w) {
            const int nx = cur.x + kRoadSideDx[std::size_t(w)];
            const int ny = cur.y + kRoadSideDy[std::size_t(w)];
            if (!OnMap(nx, ny, cur.level) || at(nx, ny) != want) continue;
            const float dx = float(nx - goal.x), dy = float(ny - goal.y);
            const float dist = std::sqrt(dx * dx + dy * dy);
            if (!any || dist < best) {
                chosen = {std::int16_t(nx), std::int16_t(ny), cur.level};
                best = dist;
                any = true;
            }
        }
        // The route was emptied above, so the caller gets no half route.
        if (!any) return 0;
        backward.push_back(chosen);
        cur = chosen;
    }
    route.assign(backward.rbegin(), backward.rend());
    return 1;
}

// Counts vehicles per square block of cells, all levels together, and returns the new count, or -1
// off the map. With blocks of 10 cells and 30 blocks to a row, cell (25, 41) falls in block 4 x 30
// + 2 = 122.
int CRoadTraffic::AddBlockCount(int x, int y, int delta) {
    if (!OnMap(x, y, 0)) return -1;
    std::int16_t& count = blockCounts[std::size_t((y / kBlockSide) * kBlocksPerRow + x / kBlockSide)];
    // The count stops at 0: 1 with a delta of -3 gives 0.
    count = std::int16_t(std::max(0, count + delta));
    return count;
}

// Must find the block by the same arithmetic as AddBlockCount.
int CRoadTraffic::GetBlockCount(int x, int y) const {
    if (!OnMap(x, y, 0)) return -1;
    return blockCounts[std::size_t((y / kBlockSide) * kBlocksPerRow + x / kBlockSide)];
}

// ------------------------------------------------------------ section 18

std::uint64_t CRoadTraffic::GetSaveSize() const {
    // The header plus the size each active vehicle gives for itself. Save succeeds only with a
    // destination of exactly this size.
    std::uint64_t size = kSectionHeaderSize;
    for (const CRoadVehicle* v : active) size += v->GetSaveSize();
    return size;
}

int CRoadTraffic::Save(std::span<std::uint8_t> destination, std::uint64_t& written) const {
    // Counts the bytes done so far, also when Save gives up part way.
    written = 0;
    if (destination.size() < kSectionHeaderSize) return 0;
    os::ByteWriter out(destination.first(kSectionHeaderSize));
    out.u32(kSectionVersion);
    // The header states the size of the whole destination, and CheckSection later compares it with
    // the bytes it is given. That is why a destination with room to spare fails at the end.
    out.u32(static_cast<std::uint32_t>(destination.size()));
    out.u32(static_cast<std::uint32_t>(active.size()));
    for (std::uint8_t flag : junctionPhase) out.u8(flag);
    written = kSectionHeaderSize;
    for (const CRoadVehicle* v : active) {
        const std::size_t size = v->GetSaveSize();
        // Compared with the room left, so a vehicle never writes past the destination.
        if (size > destination.size() - written) return 0;
        v->SaveTo(destination.subspan(std::size_t(written), size));
        written += size;
    }
    return written == destination.size() ? 1 : 0;
}

// Writes a section without vehicles: the header alone, with count 0 and the starting junction
// phases. It passes CheckSection, since its declared size is the header's.
int CRoadTraffic::WriteFreshSection(std::span<std::uint8_t> destination) {
    if (destination.size() != kSectionHeaderSize) return 0;
    os::ByteWriter out(destination);
    out.u32(kSectionVersion);
    out.u32(static_cast<std::uint32_t>(kSectionHeaderSize));
    out.u32(0);
    for (std::uint8_t flag : kFreshPhase) out.u8(flag);
    return out.ok() ? 1 : 0;
}

int CRoadTraffic::CheckSection(std::span<const std::uint8_t> source) {
    // No bytes at all are accepted and load as an empty road.
    if (source.empty()) return 1;
    if (source.size() < kSectionHeaderSize) return 0;
    os::ByteReader in(source);
    const std::uint32_t version = in.u32();
    const std::uint32_t declaredSize = in.u32();
    const std::uint32_t count = in.u32();
    // Another version loads as no vehicles.
    if (version != kSectionVersion) return 1;
    if (declaredSize != static_cast<std::uint32_t>(source.size())) return 0;
    // Turns down a count beyond both pools before any record is read; RecordAcceptable then holds
    // cars and trucks to their own pools.
    if (count > std::uint32_t(kCarPoolSize + kTruckPoolSize)) return 0;
    std::size_t offset = kSectionHeaderSize;
    RecordLimits limits;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t size = 0;
        if (!RecordAcceptable(source.subspan(offset), size, limits)) return 0;
        // A record's size is never more than the bytes left, so the offset stays within the
        // source.
        offset += size;
    }
    // Bytes left over after the last record make the section invalid.
    return offset == source.size() ? 1 : 0;
}

void CRoadTraffic::RemoveAll() {
    while (!active.empty()) {
        // Takes the first vehicle anew each round, because Remove changes the list.
        CRoadVehicle* v = active.front();
        // Remove erases the vehicle from the list; a free one could not.
        if (v->Remove() != 1) active.erase(active.begin());
    }
    // Load counts its vehicles from 0 again, so nothing may be left over from the old ones.
    ClearBlockCounts();
}

int CRoadTraffic::Load(std::span<const std::uint8_t> source) {
    // The whole section is checked before anything changes, so a refused one leaves the running
    // traffic as it was.
    if (!CheckSection(source)) return 0;
    // Vehicles go before the rebuild, which then need not walk the map to take them off. The
    // rebuild in turn comes before the records, so that the vehicles find their road cells.
    RemoveAll();
    RebuildGrid();
    if (source.empty()) return 1;
    os::ByteReader in(source);
    // For another version, as for an empty section, the road stays empty and the junction phases
    // keep their values.
    if (in.u32() != kSectionVersion) return 1;
    in.skip(4);
    const std::uint32_t count = in.u32();
    for (std::uint8_t& flag : junctionPhase) flag = in.u8();
    std::size_t offset = kSectionHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> record = source.subspan(offset);
        os::ByteReader head(record);
        head.skip(4);
        CRoadVehicle* v = nullptr;
        // The kind picks the pool. The check let only cars and trucks through, so whatever is no
        // car is a truck.
        if (head.i32() == kRoadVehicleCar)
            v = TakeCar();
        else
            v = TakeTruck();
        if (!v) { // the check counted the pools; kept for safety
            RemoveAll();
            return 0;
        }
        // Moves on by what LoadFrom reports, which has to equal the record size the check went by,
        // or the next record is read from the wrong place.
        offset += v->LoadFrom(record);
        active.push_back(v);
        AddBlockCount(v->cell.x, v->cell.y, 1);
    }
    return 1;
}

// ------------------------------------------------------------ drawing

namespace {

// The sheets of the night lights: trucks' for textures 0 and 1, cars' for 2
// and 3; the signal sheet.
constexpr std::size_t kTruckLights = 4;
constexpr std::size_t kCarLights = 5;
constexpr std::size_t kSignalSheet = 6;

// The defaults are full white and no night light, which is how sprites are drawn without a
// palette.
struct SpriteLight {
    std::uint32_t ambient = 0xFFFFFFFFu;
    std::uint8_t night = 0;
};

SpriteLight CurrentLight() {
    const CPaletteState* palette = SingletonTable.paletteState;
    if (!palette) return {};
    return {palette->lightColour.shade, palette->lightColour.level};
}

// One frame of a sheet of `rows` rows of 64-pixel frames, as a quad of 64 x
// zoom pixels whose top lies 19 x zoom above the tile's position. Additive
// when lit (the blend factors are put back afterwards).
void DrawSheetFrame(const gpu::TexturePtr& texture, int frame, int rows, float x, float y, float zoom,
    std::uint32_t colour, bool additive) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device || !texture || frame < 0) return;
    // Frame 11 on a sheet of two rows lies in column 3, row 1, so u0 is 3/8 and v0 is 1/2.
    const float u0 = float(frame % kRoadFramesPerRow) / float(kRoadFramesPerRow);
    const float v0 = float(frame / kRoadFramesPerRow) / float(rows);
    const float du = 1.0f / float(kRoadFramesPerRow), dv = 1.0f / float(rows);
    const float side = float(kRoadFrameSide) * zoom;
    // The extra half pixel lines up texel centres with pixel centres for vertices given in screen
    // coordinates, as Direct3D 9 needs; without it the picture blurs.
    const float left = x - 0.5f, top = y - float(kRoadFrameTop) * zoom - 0.5f;
    const std::array<ScreenVertex, 4> quad = {{
        {left, top, 0, 1, colour, u0, v0},
        {left + side, top, 0, 1, colour, u0 + du, v0},
        {left, top + side, 0, 1, colour, u0, v0 + dv},
        {left + side, top + side, 0, 1, colour, u0 + du, v0 + dv},
    }};
    // The device refuses only state, stage and slot numbers out of range;
    // these are fixed ones in range.
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    (void)device->SetRenderState(gpu::kRsSrcBlend, additive ? gpu::kBlendOne : gpu::kBlendSrcAlpha);
    (void)device->SetRenderState(gpu::kRsDestBlend, additive ? gpu::kBlendOne : gpu::kBlendInvSrcAlpha);
    (void)device->SetTexture(0, texture);
    (void)device->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
    (void)device->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
    (void)device->SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse);
    (void)device->SetFVF(kScreenVertexFvf);
    // The corners are ordered top left, top right, bottom left, bottom right, so that a strip of
    // two triangles covers the quad.
    gfx_detail::SubmitDraw(
        *device, gpu::PrimitiveType::TriangleStrip, 2, quad.data(), 4, sizeof(ScreenVertex), nullptr, 0);
    if (additive) {
        (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
        (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
    }
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
}

// Puts the level in all four bytes: 128 gives 0x80808080. Used as the colour of an additive draw,
// it sets how much of the light picture is added.
std::uint32_t Grey(std::uint8_t level) {
    return std::uint32_t(level) << 24 | std::uint32_t(level) << 16 | std::uint32_t(level) << 8 | level;
}

} // namespace

void CRoadTraffic::DrawVehicleSprite(int frame, int appearance, float x, float y, float zoom) const {
    // Also keeps an appearance from reaching the light and signal sheets, which share the texture
    // array.
    if (appearance < 0 || appearance >= kRoadAppearances) return;
    const SpriteLight light = CurrentLight();
    DrawSheetFrame(spriteTextures[std::size_t(appearance)], frame, kRoadFramesPerRow, x, y, zoom, light.ambient, false);
    // The lights are added on top of the vehicle drawn just before, so the order matters. At level
    // 0 they would add nothing and are left out.
    if (light.night != 0)
        DrawSheetFrame(spriteTextures[appearance < 2 ? kTruckLights : kCarLights], frame, kRoadFramesPerRow, x, y, zoom,
            Grey(light.night), true);
}

// Draws the post and then its lamp over it, for T junctions and crossroads; other pieces have no
// post frame and return early.
void CRoadTraffic::DrawJunctionSignal(const RoadTrafficCell& c, float x, float y, float zoom) const {
    const MapViewPlace* place = GameMapView();
    const int view = place ? place->ViewDirection() & 3 : 0;
    const int post = SignalPostFrame(c, view);
    if (post < 0) return;
    const SpriteLight light = CurrentLight();
    DrawSheetFrame(spriteTextures[kSignalSheet], post, kSignalFrameRows, x, y, zoom, light.ambient, false);
    // The lamp is never dimmer than 128, so it shows by day too: a night level of 40 gives 128,
    // one of 200 stays 200.
    DrawSheetFrame(spriteTextures[kSignalSheet], SignalLampFrame(c, view, junctionPhase[0]), kSignalFrameRows, x, y,
        zoom, Grey(std::max<std::uint8_t>(light.night, 128)), true);
}

// Draws the cell's vehicles in the order of its entry list, then the signal over them. It also
// stores the crossing value, so drawing changes state that outlasts the frame.
void CRoadTraffic::DrawCell(int level, int y, int x, float screenX, float screenY, int crossingValue, float zoom) {
    RoadTrafficCell* c = CellAt(level, x, y);
    if (!c || c->category != kRoadTrafficCategory) return;
    const MapViewPlace* place = GameMapView();
    const int view = place ? place->ViewDirection() & 3 : 0;
    for (const RoadCellEntry* e = c->head; e; e = e->next) {
        const int frame = GetRoadSpriteFrame(*c, *e, view);
        // A negative frame means that the entry has crossed its cell or that its lane shows
        // nothing at this position.
        if (frame >= 0) DrawVehicleSprite(frame, e->appearance, screenX, screenY, zoom);
    }
    DrawJunctionSignal(*c, screenX, screenY, zoom);
    SetCrossingLight(level, y, x, crossingValue);
}

// Cells without a level crossing are left alone. The value is kept as its low byte and lasts until
// Tick next steps the vehicles.
void CRoadTraffic::SetCrossingLight(int level, int y, int x, int crossingValue) {
    RoadTrafficCell* c = CellAt(level, x, y);
    if (!c || c->category != kRoadTrafficCategory) return;
    if (c->crossing) c->light = static_cast<std::uint8_t>(crossingValue & 0xFF);
}
