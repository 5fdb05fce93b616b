// The voyages of the two ships, on top of the common motion of Ship.cpp.
#include "transport/Ship.h"

#include "core/MapViewPlace.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "core/WholeMapScan.h"
#include "sim/Calendar.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// The grid level handed to the entrance lookup, the container moves and the departure horn.
constexpr int kVoyageLevel = 2;
// The map is cut into 4 × 4 squares of 64 cells, numbered row by row. Area 6 has column 6 % 4 = 2
// and row 6 / 4 = 1, so it covers x 128 to 191 and y 64 to 127.
constexpr int kVoyageAreaSide = 64;
constexpr int kAreasPerRow = 4;
constexpr int kAreaCount = 16;
// The areas on the map's rim, where the fleet-1 ship appears.
constexpr std::array<int, 12> kRimAreas = {0, 1, 2, 3, 4, 8, 7, 11, 12, 13, 14, 15};
// An area is worth cruising to only with more free water than this.
constexpr int kLeastFreeCells = 127;
constexpr int kDestinationTries = 4;
// Cruise legs before the ship lies off, and how long it waits in a jam.
constexpr int32_t kCruiseLegs = 6;
constexpr int32_t kLongestWait = 2'880;
// The count is tested with >, so a blocked ship that is still overlapped gives up on the 24th
// check.
constexpr int32_t kBlockedWaits = 23;
// Container work: steps between containers, a full load, the approach
// planning's pause and its edge attempts.
constexpr int32_t kCargoSteps = kContainerCargoSteps;
constexpr int16_t kFullLoad = kContainerFullLoad;
// PlanApproach searches one edge on every 60th call, so its four attempts take 240 calls.
constexpr int32_t kPlanningSteps = 60;
constexpr int32_t kEdgeAttempts = 4;
// Candidates fan out from the approach cell's own coordinate; 255 of them reach offsets from −127
// to +127.
constexpr int kEdgeCandidates = 255;
constexpr float kBerthTurnRate = 0.0001f;
constexpr float kBerthMoveRate = 0.01f;

// The models of each ship, hull and lights first; the container ship's
// stacks follow in the order of their container count.
constexpr std::array<const char*, 2> kShipType2Models = {"Model\\ship2\\fu001", "Model\\ship2\\fu001in"};
// CargoModel indexes this list by container count: one container is entry 2, four are entry 5. A
// full load must therefore not exceed the number of stack models listed here.
constexpr std::array<const char*, 6> kContainerShipModels = {"Model\\ship\\fu000", "Model\\ship\\fu000in",
    "Model\\container\\container01", "Model\\container\\container02", "Model\\container\\container03",
    "Model\\container\\container04"};
constexpr std::size_t kFirstContainerModel = 2;
// The pictures' sides; the larger ship's camera looks at a point higher up.
constexpr int kShipType2PictureSide = 512;
constexpr int kContainerShipPictureSide = 256;
constexpr float kShipType2CameraHeight = 14.0f;

// Reads the calendar at the moment of the call, so a fleet-1 ship already at sea notices when its
// month runs out.
bool IsVoyageMonth() {
    const int m = GameCalendar.month;
    return m == 1 || m == 4 || m == 7 || m == 10;
}

// Offsets by port direction: to the approach cell from the quay, and along
// the quay from the port cell.
constexpr int kApproachDx[4] = {0, 1, 0, -1};
constexpr int kApproachDy[4] = {1, 0, -1, 0};
constexpr int kQuayDx[4] = {-1, 0, 1, 0};
constexpr int kQuayDy[4] = {0, 1, 0, -1};

// The map edges a container ship tries for its way in, by port direction
// and attempt: 0 x = 0, 1 x = 255, 2 y = 0, 3 y = 255.
enum Edge { kWest, kEast, kNorth, kSouth };
// Each row holds all four edges, so the order does not decide which are tried. It matters only on
// a full tie, where PlanApproach keeps the earlier route.
constexpr Edge kEdgeOrder[4][4] = {
    {kWest, kEast, kSouth, kNorth},
    {kSouth, kNorth, kEast, kWest},
    {kEast, kWest, kNorth, kSouth},
    {kNorth, kSouth, kWest, kEast},
};

float StraightDistance(SeaPoint a, SeaPoint b) { return std::hypot(float(a.x - b.x), float(a.y - b.y)); }

// Tests the square of side 2r + 1 around the centre. Positions past the map's edge are clamped to
// the nearest edge cell, so a ship can be placed on the rim itself; a centre off the map would be
// clamped too, so callers must rule that out first.
bool FootprintPassable(const CShip& ship, SeaPoint centre, int r) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (!ship.IsPassable(
                    std::clamp(centre.x + dx, 0, kSeaLastCell), std::clamp(centre.y + dy, 0, kSeaLastCell)))
                return false;
    return true;
}

// The sea cell is first turned into view coordinates for the current view direction. Without a
// view or an active record nothing counts as seen.
bool InView(CShipManager& manager, SeaPoint cell) {
    const MapViewPlace* view = manager.Neighbours().View();
    if (!view || !view->HasActiveRecord()) return false;
    int vx = 0, vy = 0;
    InverseViewTransformTable[std::size_t(manager.ViewDirection())](cell.x, cell.y, vx, vy);
    return view->IsCellInView(vx, vy);
}

} // namespace

// ------------------------------------------------------------ fleet 1

CShipType2::CShipType2(CShipManager& owner) : CShip(owner) {
    CShipType2::Reset();
    CreatePicture(kShipType2Models, kShipType2PictureSide, kShipType2CameraHeight);
}

// Start marks its rim area in visited but does not clear the others, so a new voyage relies on
// this reset to make all areas available again.
void CShipType2::Reset() {
    CShip::Reset();
    speed = 0.3f;
    fleet = 1;
    kind = 1;
    area = 0;
    visited.fill(0);
    waitCounter = 0;
}

namespace {

// Counts the free cells of the area from (x0, y0), passable for a ship that
// tests strictly or not and holding no ship, and collects them (with rimOnly
// only those on the map's edge). The scan reads the map directly, and its
// comparisons, per cell of the area, stay out of the fuzzer's coverage hooks.
KV_WHOLE_MAP_SCAN int FreeCellsOfArea(
    const CShipManager& manager, int strict, int x0, int y0, bool rimOnly, std::vector<SeaPoint>& cells) {
    const SeaCell* const sea = manager.Cells();
    if (!sea) return 0;
    // Strict testing lets any flag block. The lenient mask 0xE7 drops bits 8 and 16, so level-3
    // objects and nearby obstacles no longer count.
    const uint8_t blocking = strict ? uint8_t(0xFF) : kSeaLenientMask;
    int seen = 0;
    for (int y = y0; y < y0 + kVoyageAreaSide; ++y)
        for (int x = x0; x < x0 + kVoyageAreaSide; ++x) {
            const SeaCell& c = sea[std::size_t(y) * kSeaSide + std::size_t(x)];
            if ((c.flags & blocking) != 0 || c.shipCount != 0) continue;
            // Counted before the rim filter: the result measures the free water of the whole area,
            // even when only its edge cells are collected.
            ++seen;
            if (rimOnly && x != 0 && y != 0 && x != kSeaLastCell && y != kSeaLastCell) continue;
            cells.push_back({int16_t(x), int16_t(y)});
        }
    return seen;
}

} // namespace

// Draws up to tries random cells of area a and takes the first whose 5 × 5 surroundings are
// passable. The draws are independent, so a cell may come up twice. On failure out is left
// unchanged.
bool CShipType2::PickDestination(int a, int tries, bool rimOnly, SeaPoint& out) {
    if (a < 0 || a >= kAreaCount) return false;
    const int x0 = kVoyageAreaSide * (a % kAreasPerRow), y0 = kVoyageAreaSide * (a / kAreasPerRow);
    std::vector<SeaPoint> cells;
    cells.reserve(std::size_t(kVoyageAreaSide) * kVoyageAreaSide);
    const int seen = FreeCellsOfArea(manager, Strict(), x0, y0, rimOnly, cells);
    // At least 128 free cells are needed. The test for an empty list also protects the modulo
    // below, since an area can have enough water but no free cell on the rim.
    if (seen <= kLeastFreeCells || cells.empty()) return false;
    for (int i = 0; i < tries; ++i) {
        const SeaPoint candidate = cells[std::size_t(GameRandom()) % cells.size()];
        if (FootprintPassable(*this, candidate, 2)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

// Both the choice of cell and the view test come before any change, so a refused start returns 0
// with the ship's state as it was. A cell in view is refused, which keeps the ship from appearing
// before the player's eyes.
int CShipType2::Start(int32_t id) {
    const int rim = kRimAreas[std::size_t(GameRandom() % int(kRimAreas.size()))];
    SeaPoint at;
    if (!PickDestination(rim, kDestinationTries, true, at) || InView(manager, at)) return 0;
    PlaceAt(CellPoint(at.x, at.y));
    state = kShipCruising;
    segment = 0;
    blend = 0.0f;
    yaw.fill(0.0f);
    area = rim;
    visited[std::size_t(rim)] = 1;
    voyageId = id;
    counter = kCruiseLegs;
    // LieOff searches its way home to this cell.
    start = at;
    outbound = 1;
    return 1;
}

// Looks through all footprint entries on the cells this ship covers. Ships of the same voyage are
// ignored, and so is a ship whose route ends inside this footprint: this ship may then sail on and
// free the place. A foreign ship without a route counts as an overlap.
bool CShipType2::IsOverlapped() const {
    for (const ShipFootprintEntry& mine : Footprint())
        for (const ShipFootprintEntry* e = manager.Cell(mine.x, mine.y).head; e; e = e->next) {
            const CShip* other = e->ship;
            if (other == this || other->voyageId == voyageId) continue;
            const bool headingHere =
                !other->route.empty() && FootprintContains(other->route.back().cellX, other->route.back().cellY);
            if (!headingHere) return true;
        }
    return false;
}

// Asked before each sailing or turning step. While overlapped the ship stands still; outside a
// voyage month it starts leaving at once, otherwise on the 2,880th overlapped call in a row. One
// clear call sets the count back to 0.
bool CShipType2::MayMove() {
    if (!IsOverlapped()) {
        waitCounter = 0;
        return true;
    }
    if (!IsVoyageMonth()) {
        state = kShipLeaving;
    } else if (++waitCounter >= kLongestWait) {
        waitCounter = 0;
        state = kShipLeaving;
    }
    return false;
}

int CShipType2::Sail(bool last) {
    // The 1 keeps the ship at sea although it did not move; MayMove may already have changed the
    // state to leaving.
    if (!MayMove()) return 1;
    const int result = CShip::Sail(last);
    if (result && last) HornIfDue(1);
    return result;
}

int CShipType2::Turn(bool last) {
    if (!MayMove()) return 1;
    return CShip::Turn(last);
}

// A found of 0 makes the ship leave. A negative one lets it sail on if nothing overlaps it, and
// otherwise adds to the wait.
void CShipType2::AfterBlockedCheck(int found) {
    if (found == 0) {
        state = kShipLeaving;
    } else if (found < 0) {
        if (!IsOverlapped()) {
            state = kShipSailing;
        } else if (++waitCounter > kBlockedWaits) {
            state = kShipLeaving;
        }
    }
    // Comes after the cases above so that the end of the voyage month overrides even a ship just
    // allowed to sail on.
    if (!IsVoyageMonth()) state = kShipLeaving;
    // The counter is shared with MayMove, so it is cleared as soon as the ship is no longer
    // blocked; the next wait then starts from 0.
    if (state != kShipBlocked) waitCounter = 0;
}

// Leg ends before the route's last point change nothing. At the last point a homeward ship returns
// 0, which ends the voyage, while an outbound one cruises again with a refilled counter or leaves
// if the month has passed.
int CShipType2::OnLegEnd(int index) {
    if (std::size_t(index) + 1 < route.size()) return 1;
    if (!outbound) return 0;
    if (IsVoyageMonth()) {
        segment = 0;
        blend = 0.0f;
        counter = kCruiseLegs;
        state = kShipCruising;
    } else {
        state = kShipLeaving;
    }
    return 1;
}

int CShipType2::ClassState(bool last) {
    switch (state) {
    case kShipCruising: return Cruise();
    case kShipLyingOff: return LieOff();
    case kShipLeaving: return Vanish(last);
    default: return 0;
    }
}

// Picks one unvisited neighbouring area at random and sets course for it. Each call makes a single
// attempt; a failed one leaves the ship in this state to draw again on the next call.
int CShipType2::Cruise() {
    std::array<int, 4> candidates{};
    int count = 0;
    const int row = area / kAreasPerRow;
    for (const int next : {area - kAreasPerRow, area + 1, area + kAreasPerRow, area - 1}) {
        if (next < 0 || next >= kAreaCount || visited[std::size_t(next)]) continue;
        // Stepping sideways must not wrap into another row: from area 3, area + 1 is 4, which lies
        // in row 1 and not in row 0.
        if ((next == area + 1 || next == area - 1) && next / kAreasPerRow != row) continue;
        candidates[std::size_t(count++)] = next;
    }
    SeaPoint goal;
    std::vector<SeaPoint> path;
    if (count > 0) {
        const int next = candidates[std::size_t(GameRandom() % count)];
        if (PickDestination(next, kDestinationTries, false, goal) &&
            manager.FindPath(1, cell, goal, path, 1, kShipSearchDistance, nullptr)) {
            const RoutePoint here = CurrentPoint();
            BuildRoute(path, &here);
            AimAtNextPoint();
            state = kShipTurning;
            // Marked only once a route exists, so an area whose search failed can be drawn again.
            area = next;
            visited[std::size_t(next)] = 1;
            return 1;
        }
    }
    // Counts failed attempts, since a success returns above. Starting from 6, the seventh failure
    // in a row brings it to −1 and the ship lies off.
    if (--counter < 0) {
        state = kShipLyingOff;
        // From here on counter holds the weekday on which lying off began, no longer a number of
        // attempts.
        counter = GameCalendar.weekday;
    }
    return 1;
}

int CShipType2::LieOff() {
    // The weekday before the one stored, which comes round six days later, from noon on. With 2
    // stored, (2 + 6) % 7 = 1.
    if (GameCalendar.weekday == (counter + 6) % 7 && GameCalendar.hour >= 12) {
        std::vector<SeaPoint> path;
        if (manager.FindPath(1, cell, start, path, 1, kShipSearchDistance, nullptr)) {
            const RoutePoint here = CurrentPoint();
            BuildRoute(path, &here);
            AimAtNextPoint();
            state = kShipTurning;
            // Makes OnLegEnd finish the voyage at the end of this route instead of cruising again.
            outbound = 0;
        } else {
            state = kShipLeaving;
        }
    }
    // The state is tested again because a ship that has just set course for home must keep its
    // route even when the month is over.
    if (state == kShipLyingOff && !IsVoyageMonth()) state = kShipLeaving;
    return 1;
}

// The ship stays where it is, still drawn, until it is off the screen, so it is not removed in
// plain sight.
int CShipType2::Vanish(bool last) {
    if (!IsOnScreen()) {
        Remove();
        return 0;
    }
    if (last) RenderCurrentView();
    return 1;
}

// ------------------------------------------------------------ the container ship

CContainerShip::CContainerShip(CShipManager& owner) : CShip(owner) {
    CContainerShip::Reset();
    CreatePicture(kContainerShipModels, kContainerShipPictureSide, 0.0f);
}

CMeshItem* CContainerShip::CargoModel() const {
    // The size check covers a model list that was not filled completely; the index below would
    // otherwise run past its end.
    if (containers < 1 || containers > kFullLoad || models.size() != kContainerShipModels.size()) return nullptr;
    return models[kFirstContainerModel + std::size_t(containers) - 1];
}

void CContainerShip::Reset() {
    CShip::Reset();
    fleet = 0;
    kind = 0;
    subPhase = 0;
    port = PortEntry{};
    containers = 0;
    cargoTimer = 0;
    abort = 0;
    approachRoute.clear();
    approachAttempt = 0;
    quay = approach = {};
}

// Without a grid, or with a port off the map, the offsets stay 0 and the quay is the port cell
// itself. The approach cell lies one step from the quay: for direction 1 it is (quay.x + 1,
// quay.y).
void CContainerShip::FindBerth() {
    int dx = 0, dy = 0;
    if (const CWorldGrid* grid = SingletonTable.worldGrid;
        grid && grid->HasCells() && CShipManager::OnSea(port.x, port.y))
        (void)GetCellEntranceOffset(*grid, port.x, port.y, kVoyageLevel, dx, dy);
    quay = {int16_t(port.x + dx), int16_t(port.y + dy)};
    const int d = port.direction & 3;
    approach = {int16_t(quay.x + kApproachDx[d]), int16_t(quay.y + kApproachDy[d])};
}

// The port, quay and approach are replaced before the test, so they have changed even when the
// start is refused with 0.
int CContainerShip::StartToPort(int32_t id, const PortEntry& entry) {
    port = entry;
    FindBerth();
    if (!CShipManager::OnSea(approach.x, approach.y) || !FootprintPassable(*this, approach, 1)) return 0;
    // Done once per voyage; the edge attempts in PlanApproach ask IsReachable and so skip the path
    // search for cells that cannot lead here.
    manager.MarkReachable(approach.x, approach.y);
    state = kShipPlanning;
    counter = 0;
    voyageId = id;
    cargoTimer = kCargoSteps;
    outbound = 1;
    abort = 0;
    // A port with its flag set gets a full ship to unload; otherwise the ship comes empty to load.
    containers = port.cargoFlag ? kFullLoad : 0;
    approachRoute.clear();
    approachAttempt = 0;
    return 1;
}

// Runs while the ship is not yet under way. It tries one map edge per attempt, keeps the best
// route of the four, and then begins the voyage or closes the port.
int CContainerShip::PlanApproach() {
    if (abort == 1) {
        Remove();
        return 0;
    }
    if (++counter < kPlanningSteps) return 1;
    counter = 0;
    const Edge edge = kEdgeOrder[port.direction & 3][std::size_t(approachAttempt)];
    std::vector<SeaPoint> path;
    for (int k = 0; k < kEdgeCandidates; ++k) {
        // Alternates around the approach cell: k = 0, 1, 2, 3, 4 gives 0, −1, +1, −2, +2.
        const int offset = (k + 1) / 2 * (k % 2 ? -1 : 1);
        SeaPoint candidate;
        switch (edge) {
        case kWest: candidate = {0, int16_t(approach.y + offset)}; break;
        case kEast: candidate = {kSeaLastCell, int16_t(approach.y + offset)}; break;
        case kNorth: candidate = {int16_t(approach.x + offset), 0}; break;
        case kSouth: candidate = {int16_t(approach.x + offset), kSeaLastCell}; break;
        }
        if (!CShipManager::OnSea(candidate.x, candidate.y) || !manager.IsReachable(candidate.x, candidate.y) ||
            manager.GetShipCount(candidate.x, candidate.y) != 0)
            continue;
        if (!manager.FindPath(Strict(), candidate, approach, path, 1, kShipSearchDistance, nullptr)) continue;
        // Fewer route points win; with equal numbers, the start nearer to the approach cell in a
        // straight line.
        const bool better = approachRoute.empty() || path.size() < approachRoute.size() ||
            (path.size() == approachRoute.size() &&
                StraightDistance(path.front(), approach) < StraightDistance(approachRoute.front(), approach));
        if (better) approachRoute = path;
        // The first candidate with a path stands for its edge, whether or not it beat the route
        // kept so far.
        break;
    }
    if (++approachAttempt < kEdgeAttempts) return 1;
    if (!approachRoute.empty()) {
        start = approachRoute.front();
        if (BeginVoyage(voyageId, approachRoute)) return 1;
    }
    // Copied before Remove, so closing the port does not depend on what Remove leaves in the
    // ship's fields. The port is closed before the advance, so that the choice of the next port
    // can already pass over it.
    const int32_t portId = port.id;
    Remove();
    manager.SetPortClosed(portId, 1);
    manager.AdvanceCurrentPort();
    return 0;
}

// An abort on the way out turns the ship back to its starting cell. If no path is found, abort
// stays 1 and the ship goes to the blocked state, so the next sailing step tries again. On the way
// home an abort has no effect and is simply cleared.
int CContainerShip::Sail(bool last) {
    if (abort == 1 && outbound) {
        std::vector<SeaPoint> path;
        if (manager.FindPath(Strict(), cell, start, path, 1, kShipSearchDistance, nullptr)) {
            const RoutePoint here = CurrentPoint();
            BuildRoute(path, &here);
            AimAtNextPoint();
            state = kShipTurning;
            outbound = 0;
            abort = 0;
        } else {
            state = kShipBlocked;
            counter = 0;
        }
        return 1;
    }
    abort = 0;
    const int result = CShip::Sail(last);
    if (result && last) HornIfDue(0);
    return result;
}

void CContainerShip::AfterBlockedCheck(int found) {
    if (found < 0) state = kShipSailing;
}

// The manager moves on to the next port only when the ship has come home, so the current port
// stays the same for the whole voyage. The end of the outward route starts the berthing.
int CContainerShip::OnLegEnd(int index) {
    if (std::size_t(index) + 1 < route.size()) return 1;
    if (!outbound) {
        manager.AdvanceCurrentPort();
        return 0;
    }
    state = kShipBerthing;
    subPhase = 0;
    return 1;
}

int CContainerShip::ClassState(bool) {
    switch (state) {
    case kShipPlanning: return PlanApproach();
    case kShipBerthing: return Berth();
    case kShipUnberthing: return Unberth();
    case kShipLoading: return MoveCargo(false);
    case kShipUnloading: return MoveCargo(true);
    default: return 0;
    }
}

// Turns the ship parallel to the quay in phases 0 and 1, then moves it sideways to the quay in
// phases 2 and 3.
int CContainerShip::Berth() {
    switch (subPhase) {
    case 0: {
        const int d = port.direction & 3;
        const RoutePoint from = CellPoint(port.x, port.y);
        AimAt(from.view, CellPoint(port.x + kQuayDx[d], port.y + kQuayDy[d]));
        subPhase = 1;
        blend = 0.0f;
        break;
    }
    case 1:
        if (TurnTowardsTarget(kBerthTurnRate)) subPhase = 2;
        break;
    case 2:
        // Replaces the sea route with a single leg for MoveAlongPair; the way home is searched
        // afresh in Unberth.
        route = {CurrentPoint(), CellPoint(quay.x, quay.y)};
        segment = 0;
        blend = 0.0f;
        subPhase = 3;
        break;
    default:
        // port is the ship's copy from StartToPort, so this flag is the one that decided whether
        // the ship came full or empty.
        if (MoveAlongPair(kBerthMoveRate)) state = port.cargoFlag ? kShipUnloading : kShipLoading;
        break;
    }
    return 1;
}

// Moves one container each time the timer runs out, until the ship is empty or full or the port
// refuses.
int CContainerShip::MoveCargo(bool unload) {
    if (unload ? containers < 1 : containers >= kFullLoad) {
        state = kShipUnberthing;
        subPhase = 2;
        return 1;
    }
    // The timer must fall below 0, so a value of n lets n calls pass and acts on the next one.
    if (--cargoTimer >= 0) return 1;
    if (manager.Neighbours().MoveContainer(port.x, port.y, kVoyageLevel, unload ? 1 : 0) < 1) {
        // A port that can take no more gets 0, so the next ship comes empty to load; one with
        // nothing left to give gets 1 and is sent a full ship.
        manager.SetPortCargoFlag(port.id, unload ? 0 : 1);
        state = kShipUnberthing;
        subPhase = 2;
        return 1;
    }
    containers = int16_t(containers + (unload ? -1 : 1));
    cargoTimer = kCargoSteps;
    return 1;
}

// The phases run 2, 3, 0, 1: set up the leg to the approach cell, move along it, find the way
// home, turn towards it. MoveCargo must therefore enter with subPhase 2.
int CContainerShip::Unberth() {
    switch (subPhase) {
    case 2:
        route = {CellPoint(quay.x, quay.y), CellPoint(approach.x, approach.y)};
        segment = 0;
        blend = 0.0f;
        subPhase = 3;
        break;
    case 3:
        if (MoveAlongPair(kBerthMoveRate)) subPhase = 0;
        break;
    case 0: {
        std::vector<SeaPoint> path;
        // With no path the phase stays 0, so the ship waits at the approach cell and searches
        // again on the next call.
        if (!manager.FindPath(Strict(), cell, start, path, 1, kShipSearchDistance, nullptr)) break;
        const RoutePoint here = CurrentPoint();
        BuildRoute(path, &here);
        AimAtNextPoint();
        // The segment of the berth's two-point route would name a leg the
        // new route may not have; the turn that follows reads the route.
        segment = 0;
        subPhase = 1;
        break;
    }
    default:
        if (TurnTowardsTarget(kBerthTurnRate)) {
            // Sets the ship exactly on the route's first point, so that sailing begins at segment
            // 0 with no blend left over from berthing.
            PlaceAt(route.front());
            segment = 0;
            blend = 0.0f;
            outbound = 0;
            state = kShipSailing;
            hornHandle = manager.Neighbours().PlayHorn(cell.x, cell.y, kVoyageLevel, 0);
        }
        break;
    }
    return 1;
}
