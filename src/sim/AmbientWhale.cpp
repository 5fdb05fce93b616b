#include "sim/AmbientWhale.h"

#include "core/Random.h"
#include "platform/os/ByteIO.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Calendar.h"

#include <algorithm>

namespace {

constexpr float kWhaleAnimationRate = 0.025f;
constexpr float kWhaleDrawScale = 1.0f;
constexpr float kWhaleTurnRate = 0.00005f;
// The whale swims at sea level.
constexpr int16_t kSeaLevel = 0;
// Steps the whale lingers before it wanders when no region is left.
constexpr int32_t kExploreCountdown = 6;
// Paths over the sea: searched this far, corners rounded tightly.
constexpr int kPathLimit = 512;
constexpr float kSeaCornerFactor = 0.1f;
// Its chance sounds while wandering: 5 in 1,001, else 3 more.
constexpr int kWanderSoundChances = 5, kWanderSecondChances = 3;
// A blocked whale looks again after this many steps.
constexpr int kWhaleWaitRecheck = 120;
// The wander: t grows by 0.0025 a step on the time-driven curve, whose t
// per step is its speed times 0.005.
constexpr float kWanderStep = 0.0025f;
constexpr float kWanderSpeed = kWanderStep / 0.005f;
// Wander squares of these sides, tried in one of five orders of their
// places (0 centred on the whale, 1 to 4 the squares whose corner it is).
constexpr std::array<int, 2> kWanderSides = {20, 10};
constexpr std::array<std::array<int, 5>, 5> kWanderOrders = {{
    {0, 1, 4, 2, 3},
    {0, 2, 3, 1, 4},
    {0, 3, 2, 4, 1},
    {0, 4, 1, 3, 2},
    {0, -1, -1, -1, -1},
}};
// A wander route runs through 12 + rand() % 13 cells of the square.
constexpr int kWanderLeastPoints = 12, kWanderPointsRange = 13;
// The square is drawn raised by this many map pixels (× zoom on screen).
constexpr float kDrawRaise = 14.0f;
// The kind area: the region at 24, the visited flags at 44.
constexpr std::size_t kVisitedAt = 44;
static_assert(kWhaleRegionField == 24);

bool OnMapBorder(int x, int y) { return x == 0 || y == 0 || x == kAmbientSide - 1 || y == kAmbientSide - 1; }

} // namespace

CWhale::CWhale(CAmbientObjectManager& owner)
    : CAmbientSkinnedObject(owner, kAmbientWhale, kWhaleAnimationRate, kWhaleDrawScale) {
    CWhale::Reset();
    MakePicture();
}

void CWhale::Reset() {
    CAmbientSkinnedObject::Reset();
    turnRate = kWhaleTurnRate;
    stepCount = 0;
    region = 0;
    visited = {};
}

bool CWhale::FindSeaCell(int r, bool edgeOnly, AmbientCellPos& out) const {
    if (r < 0 || r >= kWhaleRegionCount) return false;
    const int left = (r % kWhaleRegionsAcross) * kWhaleRegionSide, top = (r / kWhaleRegionsAcross) * kWhaleRegionSide;
    std::vector<AmbientCellPos> sea;
    for (int y = top; y < top + kWhaleRegionSide; ++y)
        for (int x = left; x < left + kWhaleRegionSide; ++x)
            if ((!edgeOnly || OnMapBorder(x, y)) && manager.CellFlags(x, y, kSeaLevel) == 0)
                sea.push_back({int16_t(x), int16_t(y), kSeaLevel});
    // A region without free sea has nothing to take.
    if (sea.empty()) return false;
    out = sea[std::size_t(GameRandom()) % sea.size()];
    return true;
}

int CWhale::StartWhale(int32_t serial) {
    const int entry = WhaleBorderRegions[std::size_t(GameRandom()) % WhaleBorderRegions.size()];
    AmbientCellPos sea;
    if (!FindSeaCell(entry, true, sea)) return 0;
    const PathPoint place = CellPoint(sea);
    // It comes in out of sight.
    if (IsOnScreen(place.view[std::size_t(ViewDirection())])) return 0;
    PlaceAt(place);
    home = sea;
    region = entry;
    visited[std::size_t(entry)] = 1;
    counter = kExploreCountdown;
    exploring = 1;
    id = serial;
    state = kWhaleExploring;
    return 1;
}

int CWhale::Step(int count) {
    if (!CAmbientSkinnedObject::Step(count)) return 0;
    // Standing in its block of cells, the tile pass draws it at sea level.
    if (state != kWhaleExploring) {
        Unlink();
        LinkBlock();
    }
    return 1;
}

int CWhale::KindState(int n, bool last) {
    switch (state) {
    case kAmbientTurning: return Turn(n, last);
    case kWhaleExploring: return ExploreStep(n, last);
    case kWhaleWandering: return WanderStep(n, last);
    case kWhaleLeaving: return LeaveStep(n, last);
    default: return CAmbientSkinnedObject::KindState(n, last);
    }
}

void CWhale::Draw(int viewDirection, float zoom) {
    ViewPoint& point = screenPoints[std::size_t(viewDirection & 3)];
    const ViewPoint kept = point;
    point.y -= kDrawRaise;
    CAmbientSkinnedObject::Draw(viewDirection, zoom);
    point = kept;
}

int CWhale::FlightStep(int n, bool last) {
    if (!MoveWithBlocking(n, last)) return 0;
    if (last) StartSoundByChance(kWhaleSound, kFlightSoundChances);
    return 1;
}

bool CWhale::HeadFor(AmbientCellPos goal) {
    std::vector<AmbientRoutePoint> route;
    if (!manager.FindPath(cell, goal, route, 1, kPathLimit)) return false;
    const PathPoint here = CurrentPoint();
    BuildPath(route, 1, &here, kSeaCornerFactor);
    if (path.size() < 2) return false;
    FaceNextPoint();
    pathIndex = 0;
    state = kAmbientTurning;
    return true;
}

int CWhale::ExploreStep(int, bool last) {
    std::vector<int> open;
    for (const int delta : {-kWhaleRegionsAcross, 1, kWhaleRegionsAcross, -1}) {
        const int r = region + delta;
        const bool sameRow = delta == 1 || delta == -1 ? r / kWhaleRegionsAcross == region / kWhaleRegionsAcross : true;
        if (r >= 0 && r < kWhaleRegionCount && sameRow && !visited[std::size_t(r)]) open.push_back(r);
    }
    while (!open.empty()) {
        const std::size_t pick = std::size_t(GameRandom()) % open.size();
        const int r = open[pick];
        open.erase(open.begin() + std::ptrdiff_t(pick));
        // A region without free sea, or none within reach, cannot be taken:
        // it counts as visited so that it is not searched again.
        visited[std::size_t(r)] = 1;
        AmbientCellPos sea;
        if (FindSeaCell(r, false, sea) && HeadFor(sea)) {
            region = r;
            DrawWhenOnScreen(last);
            return 1;
        }
    }
    if (--counter < 0) {
        counter = 0;
        if (!StartWandering()) {
            if (HeadFor(home))
                exploring = 0;
            else
                state = kWhaleLeaving;
        }
    }
    DrawWhenOnScreen(last);
    return 1;
}

bool CWhale::StartWandering() {
    const auto& order = kWanderOrders[std::size_t(GameRandom()) % kWanderOrders.size()];
    for (const int side : kWanderSides)
        for (const int place : order) {
            if (place < 0) break;
            static constexpr std::array<std::array<int, 2>, 5> kCornerOf = {
                {{0, 0}, {-1, -1}, {0, -1}, {-1, 0}, {0, 0}}};
            const int left = place == 0 ? cell.x - side / 2 : cell.x + kCornerOf[std::size_t(place)][0] * side;
            const int top = place == 0 ? cell.y - side / 2 : cell.y + kCornerOf[std::size_t(place)][1] * side;
            bool free = true;
            for (int y = top; free && y < top + side; ++y)
                for (int x = left; free && x < left + side; ++x)
                    free = OnAmbientGrid(x, y, cell.level) && manager.CellFlags(x, y, cell.level) == 0;
            if (!free) continue;
            std::vector<AmbientRoutePoint> route{cell};
            const int points = kWanderLeastPoints + GameRandom() % kWanderPointsRange;
            for (int i = 0; i < points; ++i)
                route.push_back({int16_t(left + GameRandom() % side), int16_t(top + GameRandom() % side), cell.level});
            const PathPoint here = CurrentPoint();
            BuildPath(route, 2, &here, 0.0f);
            pathIndex = 0;
            t = 0.0f;
            state = kWhaleWandering;
            return true;
        }
    return false;
}

int CWhale::WanderStep(int n, bool last) {
    // The route's last curve is not flown to its very end: there the whale
    // turns back to exploring in its months and leaves in the others.
    const bool lastCurve = pathIndex >= 0 && std::size_t(pathIndex) + 3 == path.size();
    if (pathIndex < 0 || std::size_t(pathIndex) + 3 > path.size() || (lastCurve && t + kWanderStep >= 1.0f)) {
        state = IsWhaleMonth(GameCalendar.month) ? kWhaleExploring : kWhaleLeaving;
        DrawWhenOnScreen(last);
        return 1;
    }
    speed = kWanderSpeed;
    const int moved = MoveByTime(n, last);
    speed = AmbientKindTable[kAmbientWhale].speed;
    if (!moved) return 0;
    if (last && (Chance(kWanderSoundChances) || Chance(kWanderSecondChances)) && !IsSoundPlaying())
        StartSound(kWhaleWanderSound);
    return 1;
}

int CWhale::Wait(int n, bool last) {
    counter += n;
    if (counter > kWhaleWaitRecheck) {
        counter = 0;
        if (!IsWhaleMonth(GameCalendar.month))
            state = kWhaleLeaving;
        else if (CellStatusAt(lookAhead) == 0)
            state = kAmbientMoving;
        else if (path.empty() || !HeadFor(path.back().cell))
            state = kWhaleLeaving;
    }
    DrawWhenOnScreen(last);
    return 1;
}

int CWhale::HasNextPoint(int index) {
    if (index < int(path.size()) - 1) return 1;
    // Home again: it ends.
    if (!exploring) return 0;
    // The end of a path decides what the whale does next.
    if (IsWhaleMonth(GameCalendar.month)) {
        pathIndex = 0;
        t = 0.0f;
        counter = kExploreCountdown;
        state = kWhaleExploring;
    } else {
        state = kWhaleLeaving;
    }
    return 1;
}

int CWhale::LeaveStep(int, bool last) {
    if (!IsOnScreen()) {
        End();
        return 0;
    }
    DrawWhenOnScreen(last);
    return 1;
}

void CWhale::DrawWhenOnScreen(bool last) {
    if (last && IsOnScreen()) Redraw();
}

void CWhale::SaveKindFields(AmbientKindFields area) const {
    std::fill(area.begin(), area.end(), uint8_t(0));
    os::ByteWriter out(area);
    out.zeros(kWhaleRegionField);
    out.i32(region);
    out.zeros(kVisitedAt - kWhaleRegionField - 4);
    out.bytes(visited.data(), visited.size());
}

void CWhale::LoadKindFields(AmbientConstKindFields area) {
    os::ByteReader in(area);
    (void)in.seek(kWhaleRegionField);
    region = in.i32();
    (void)in.seek(kVisitedAt);
    (void)in.bytes(visited.data(), visited.size());
}
