/*
 * Moves ships over the sea grid, keeps them listed in the cells they cover, draws them, and saves
 * and loads them. BeginVoyage turns a cell path into a route of straight legs and cut corners, and
 * Step then runs the state machine: Sail gives way to Blocked when the water ahead is taken,
 * Blocked to Turn once a detour is found, and Turn back to Sail. World position and the per-view
 * positions and headings are kept side by side. Sea cells link to entries stored inside the ship,
 * so its footprint must come off before it is reset or destroyed. LoadFrom checks nothing itself;
 * ShipRecordRules::IsRunnable holds those tests.
 */
#include "transport/Ship.h"

#include "core/MapViewPlace.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/MeshCache.h"
#include "gfx/PaletteState.h"
#include "gfx/RenderTarget.h"
#include "gfx/RenderView.h"
#include "gfx/ScreenPrimitives.h"
#include "platform/gpux/Math2D.h"
#include "platform/os/ByteIO.h"
#include "world/WorldGrid.h"
#include "core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kShipLevel = 2;
// A blocked ship looks again after this many steps.
constexpr int kBlockedRecheck = 120;
// The look-ahead runs this many steps ahead of the ship.
constexpr float kLookAheadSteps = 240.0f;
// A turn ends when view 0's yaw is this close to its target.
constexpr float kTurnDone = 0.001f;
// Corners are cut by curves from 90 % of the way to the corner.
constexpr float kCornerCut = 0.1f;
// The on-screen test: offsets around the ship's view position by footprint
// kind, each the origin of a tile box.
constexpr float kOnScreenX[2] = {95.0f, 158.0f};
constexpr float kOnScreenY[2] = {66.0f, 111.0f};
// Side of the square that picks a ship with the pointer, in screen pixels at zoom 1.
constexpr float kPickSide = 128.0f;

// The picture: models at this scale, seen from above at the camera's pitch
// (degrees) and distance; the hull is model 0 and the lights model 1.
constexpr float kModelScale = 2.8f;
constexpr float kCameraPitch = -52.0f;
constexpr float kCameraDistance = 100.0f;
constexpr std::size_t kHullModel = 0;
constexpr std::size_t kLightsModel = 1;
// The models face the other way from the headings.
constexpr float kModelTurn = kPi;
// Without a palette state the ship is lit plain white.
constexpr uint32_t kPlainLight = 0xFFFFFFFFu;
// The sprite is drawn white (the textured quad puts its corners half a
// pixel up and left itself).
constexpr uint32_t kSpriteColour = 0xFFFFFFFFu;

// Quadratic Bezier: starts at a, ends at c and is only pulled towards b. Halfway it gives a/4 +
// b/2 + c/4.
float Curve(float a, float b, float c, float t) {
    return (1.0f - t) * (1.0f - t) * a + 2.0f * t * (1.0f - t) * b + t * t * c;
}
// Heading 0 points towards smaller y and grows towards larger x: from (0,0), a target at (0,-1)
// gives 0 and one at (1,0) gives pi/2.
float Yaw(ViewPoint from, ViewPoint to) { return std::atan2(to.x - from.x, -(to.y - from.y)); }

// Map rows run along negative Z, hence the tests on -Z. The upper bounds are exclusive so that
// CellOf on an accepted position cannot yield a cell past the last one.
bool OnMapPosition(float X, float Z) {
    return IsFiniteValue(X) && IsFiniteValue(Z) && X >= 0.0f && -Z >= 0.0f && X < kSeaSide * kSeaUnitsPerCell &&
        -Z < kSeaSide * kSeaUnitsPerCell;
}
bool OnMapCell(SeaPoint p) { return CShipManager::OnSea(p.x, p.y); }

} // namespace

// ------------------------------------------------------------ the record

// Class fields as the record holds them: the container ship's port copy at
// 0, its container count at 12, cargo timer 16, abort flag 20, sub-phase 24;
// the fleet-1 ship's current area at 28 and visited flags at 32.
namespace {
constexpr std::size_t kContainersAt = 12, kCargoTimerAt = 16, kSubPhaseAt = 24;
// The cargo timer counts down to -1, where a ship whose container could not
// be moved leaves it.
constexpr int32_t kCargoTimerSpent = -1;
constexpr std::size_t kAreaAt = 28, kVisitedAt = 32;
// The visited flags follow the area word directly.
static_assert(kVisitedAt == kAreaAt + sizeof(std::int32_t));
// Accepted area numbers are 0 to 15.
constexpr int kAreas = 16;
} // namespace

// Decides whether a loaded record can be run without reading outside its route or the map. What is
// required depends on the state, because some states keep a stale route or segment that they do
// not read.
bool ShipRecordRules::IsRunnable(const ShipRecord& r) {
    if (r.kind != 0 && r.kind != 1) return false;
    const int32_t lastState = r.kind == 0 ? kShipUnloading : kShipLeaving;
    if (r.state < kShipSailing || r.state > lastState) return false;
    // The step counter of every state: a blocked ship's wait for its next
    // look (the longest), the planning's pause, the cruise's legs and the
    // day a ship lying off leaves on all count within it.
    if (r.counter < 0 || r.counter > kBlockedRecheck) return false;
    // The class fields share one block whose layout depends on the kind, so they are read by
    // offset and only for the kind at hand. For kind 1, subPhase stays 0.
    os::ByteReader fields(r.kindFields);
    int32_t subPhase = 0;
    if (r.kind == 0) {
        const PortEntry port = ReadPortEntry(fields);
        fields.seek(kContainersAt);
        const int16_t containers = fields.i16();
        fields.seek(kCargoTimerAt);
        const int32_t cargoTimer = fields.i32();
        fields.seek(kSubPhaseAt);
        subPhase = fields.i32();
        if (!OnMapCell({port.x, port.y}) || port.direction > 3 || subPhase < 0 || subPhase > 3) return false;
        if (containers < 0 || containers > kContainerFullLoad || cargoTimer < kCargoTimerSpent ||
            cargoTimer > kContainerCargoSteps)
            return false;
    } else {
        fields.seek(kAreaAt);
        const int32_t area = fields.i32();
        if (area < 0 || area >= kAreas) return false;
    }
    // Berthing turns towards the quay (sub-phases 0 and 1) with the finished
    // leg still in its route; only its move along the pair (3) reads it.
    // Leaving the berth reads its route while it turns (1) and moves (3).
    const bool readsRoute = (r.state >= kShipSailing && r.state <= kShipTurning) ||
        (r.kind == 0 && r.state == kShipBerthing && subPhase == 3) ||
        (r.kind == 0 && r.state == kShipUnberthing && (subPhase == 1 || subPhase == 3));
    // A turn aims at a new route's first leg and starts it at segment 0 when
    // it ends, so the segment it holds meanwhile is the finished route's.
    const bool readsSegment = readsRoute && r.state != kShipTurning;
    // A leg needs two points; Sail and MoveAlongPair both work on a pair.
    if (readsRoute && r.path.size() < 2) return false;
    // Sail reads route[segment] and route[segment + 1], so with 5 points segment 3 is the last one
    // accepted. The negative test must come first, since the cast would turn -1 into a huge index.
    if (readsSegment && (r.pathIndex < 0 || std::size_t(r.pathIndex) + 1 >= r.path.size())) return false;
    if (!OnMapCell(r.home) || !OnMapCell(r.cell)) return false;
    // The blend (t) is a fraction of a leg or a turn: a step moves the ship to
    // the point it names, so one outside 0..1 would put it off the map.
    if (!FiniteFloats(r.position) || !FiniteFloats(r.lookAhead) || !FiniteFloats(r.headings) ||
        !FiniteFloats(r.targetHeadings) || !(r.t >= 0.0f && r.t <= 1.0f) || !FiniteViewPoints(r.screenPoints) ||
        !FiniteViewPoints(r.screenOffsets))
        return false;
    // Elements 0 and 2 are X and Z. The look-ahead is tested too because Blocked turns it into a
    // cell and asks about that cell before Sail has computed a new one.
    if (!OnMapPosition(r.position[0], r.position[2]) || !OnMapPosition(r.lookAhead[0], r.lookAhead[2])) return false;
    for (const RoutePoint& p : r.path)
        if (!OnMapCell({p.cellX, p.cellY}) || !IsFiniteValue(p.Y) || !OnMapPosition(p.X, p.Z) ||
            !FiniteViewPoints(p.view))
            return false;
    return true;
}

// ------------------------------------------------------------ the ship

CShip::CShip(CShipManager& owner) : manager(owner) {}

// The cells' lists point at entries inside this object, so they are unlinked first; otherwise the
// lists would keep pointers into freed memory.
CShip::~CShip() {
    TakeFootprint();
    manager.RemoveFromSea(this);
    ReleaseResources();
}

// The order of names matters: Render takes model 0 as the hull and model 1 as the lights. If one
// model is missing, all are given back. If only the target or the view fails, the models stay
// loaded but Render draws nothing.
void CShip::CreatePicture(std::span<const char* const> names, int side, float heightOffset) {
    ReleaseResources();
    CMeshCache* meshes = SingletonTable.meshCache;
    if (!meshes) return;
    for (const char* name : names) {
        CMeshItem* model = meshes->GetByBaseName(name, kModelScale);
        if (!model) {
            ReleaseResources();
            return;
        }
        models.push_back(model);
    }
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (!d3d || !d3d->device) return;
    auto target = std::make_unique<CRenderTarget>();
    if (!target->Create(d3d->device, side, side, gpu::Format::A8R8G8B8)) return;
    auto view = std::make_unique<CRenderView>();
    if (!view->CreateOrtho(side, side)) return;
    view->pitch = kCameraPitch;
    view->yaw = 0.0f;
    view->distance = kCameraDistance;
    view->heightOffset = heightOffset;
    view->UpdateCamera();
    // Both are handed over together, after everything has succeeded. Render tests only renderView
    // before it uses renderTarget, so one must not be set without the other.
    renderTarget = std::move(target);
    renderView = std::move(view);
}

void CShip::ReleaseResources() {
    renderView.reset();
    renderTarget.reset();
    if (CMeshCache* meshes = SingletonTable.meshCache)
        for (CMeshItem* model : models) meshes->Release(model);
    models.clear();
}

// Returns the ship to its idle state for reuse. Models, render target and view are left alone, so
// the next voyage need not create the picture again.
void CShip::Reset() {
    TakeFootprint();
    fleet = -1;
    kind = 0;
    state = kShipIdle;
    voyageId = 0;
    route.clear();
    segment = 0;
    lookAhead = {};
    blend = 0.0f;
    speed = 0.5f;
    position = {};
    viewPos = {};
    viewOffset = {};
    yaw = {};
    targetYaw = {};
    cell = {};
    counter = 0;
    start = {};
    outbound = 0;
    hornHandle = kNoHornHandle;
    highlight = 0;
}

// Runs n steps and flags only the last one, so that work needed just for display is not repeated
// for each step. It stops with 0 as soon as a state reports that the ship has left. With n of 0
// nothing moves, but the footprint and the picture are refreshed.
int CShip::Step(int n) {
    for (int i = 1; i <= n; ++i)
        if (!RunState(i == n)) return 0;
    if (state != kShipPlanning) {
        // The footprint is renewed once per call, not per step: the old cells are released before
        // the new ones are linked, because PutFootprint reuses the same entries.
        TakeFootprint();
        PutFootprint();
    }
    if (n == 0 && (fleet != 0 || state != kShipPlanning)) RenderCurrentView();
    return 1;
}

int CShip::RunState(bool last) {
    switch (state) {
    case kShipIdle: return 0;
    case kShipSailing: return Sail(last);
    case kShipBlocked: return Blocked(last);
    case kShipTurning: return Turn(last);
    default: return ClassState(last);
    }
}

int CShip::StartToPort(int32_t, const PortEntry&) { return 0; }
int CShip::Start(int32_t) { return 0; }

// Returns 1 when the ship sets sail, 0 when the path is empty or its first cell is not passable.
// The route is replaced before that test, so a refused ship already holds the new one while its
// state is unchanged.
int CShip::BeginVoyage(int32_t id, const std::vector<SeaPoint>& path) {
    BuildRoute(path, nullptr);
    if (route.empty() || !IsPassable(route.front().cellX, route.front().cellY)) return 0;
    state = kShipSailing;
    PlaceAt(route.front());
    segment = 0;
    blend = 0.0f;
    voyageId = id;
    return 1;
}

// An idle ship is left as it is, so repeated calls do no harm. Reset comes last because it clears
// the state tested above.
int CShip::Remove() {
    if (state != kShipIdle) {
        TakeFootprint();
        manager.RemoveFromSea(this);
        Reset();
    }
    return 1;
}

// Draws the ship into its own texture, which DrawPart later puts on the map. The heading turns the
// models, not the camera. The heading and the count are recorded even when there is no view to
// draw into.
void CShip::Render(float heading) {
    renderedYaw = heading;
    ++renderCount;
    if (!renderView || !renderView->BeginRender(*renderTarget)) return;
    const CPaletteState* palette = SingletonTable.paletteState;
    const gpu::Matrix world = gpux::MatrixRotationY(heading + kModelTurn);
    SetAmbientLight(*renderView, palette ? palette->lightColour.shade : kPlainLight);
    CRenderView::CallWithView1(*renderView, *models[kHullModel], world);
    if (CMeshItem* cargo = CargoModel()) CRenderView::CallWithView1(*renderView, *cargo, world);
    // The lights model is drawn after lighting is switched off, so the ambient shade does not
    // darken it; it appears only while the palette's light level is above 0.
    SetLightingOff(*renderView);
    if (palette && palette->lightColour.level > 0)
        CRenderView::CallWithView1(*renderView, *models[kLightsModel], world);
    renderView->EndRender();
}

// Renumbers a footprint part for the current view direction, so that 0 is the same corner as seen
// in every view. With n = 3, part 0 comes from stored part 0 in view 0, part 2 in view 1, part 8
// in view 2 and part 6 in view 3.
int CShip::PartInView(int part) const {
    const int n = FootprintSide(kind);
    const int row = part / n, column = part % n;
    switch (manager.ViewDirection()) {
    case 1: return (n - 1 - column) * n + row;
    case 2: return n * n - 1 - part;
    case 3: return column * n + (n - 1 - row);
    default: return part;
    }
}

// Called for one footprint part but draws the whole ship. The first part to arrive draws it and
// sets the flag; later parts return, except the one numbered 0 in this view, which draws
// regardless. The flag belongs to the fleet, not to the single ship, and is set even if the
// drawing below is then skipped.
void CShip::DrawPart(const ShipFootprintEntry& entry, float scale) {
    if (fleet != 0 && fleet != 1) return;
    int& drawn = manager.drawnThisFrame[std::size_t(fleet)];
    if (PartInView(entry.part) != 0 && drawn != 0) return;
    drawn = 1;
    const MapViewPlace* view = manager.Neighbours().View();
    gpu::TexturePtr texture;
    if (!view || !view->HasActiveRecord() || !renderTarget || !renderTarget->GetTexture(&texture)) return;
    const ViewPoint& p = viewPos[std::size_t(manager.ViewDirection())];
    float x = 0.0f, y = 0.0f;
    view->ViewToScreen(p.x, p.y, x, y);
    const float side = float(renderTarget->GetWidth()) * scale;
    DrawScreenQuadTextured(kSpriteColour, x - side / 2, y - side / 2, 0.0f, side, side, texture);
}

// Tests a square centred on the ship, not its outline. At zoom 1 it reaches 64 pixels to each
// side.
bool CShip::IsUnderPoint(float x, float y) const {
    const MapViewPlace* view = manager.Neighbours().View();
    if (!view || state == kShipIdle) return false;
    const ViewPoint& p = viewPos[std::size_t(manager.ViewDirection())];
    float sx = 0.0f, sy = 0.0f;
    view->ViewToScreen(p.x, p.y, sx, sy);
    const float half = kPickSide * view->ViewZoom() / 2.0f;
    return std::fabs(x - sx) <= half && std::fabs(y - sy) <= half;
}

// Tests four tile boxes around the ship, and one in view is enough. A ship of kind 0 at (500, 300)
// tests the origins (405, 234), (405, 366), (595, 234) and (595, 366).
bool CShip::IsOnScreen() const {
    const MapViewPlace* view = manager.Neighbours().View();
    if (!view || !view->HasActiveRecord()) return false;
    const ViewPoint& p = viewPos[std::size_t(manager.ViewDirection())];
    const std::size_t k = kind == 1 ? 1 : 0;
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f}) {
            const int h = int(p.x + sx * kOnScreenX[k]), v = int(p.y + sy * kOnScreenY[k]);
            if (view->TileBoxInView(h, v)) return true;
        }
    return false;
}

// The casts cut off the fraction, which rounds down only for positions on the map, where X and -Z
// are not negative. It undoes CellPoint: cell (3, 5) has its centre at X = 3.5 and Z = -5.5 cell
// sizes, which gives (3, 5) again.
SeaPoint CShip::CellOf(float X, float Z) {
    return {int16_t(int(X / kSeaUnitsPerCell)), int16_t(int(-Z / kSeaUnitsPerCell))};
}

// Gives the centre of a cell in world units and as a map pixel for each view direction. Without a
// map view, the view points keep their default values.
RoutePoint CShip::CellPoint(int x, int y) const {
    RoutePoint p;
    p.X = float(x) * kSeaUnitsPerCell + kSeaUnitsPerCell / 2;
    p.Z = -(float(y) * kSeaUnitsPerCell + kSeaUnitsPerCell / 2);
    p.cellX = int16_t(x);
    p.cellY = int16_t(y);
    if (const MapViewPlace* view = manager.Neighbours().View())
        for (int v = 0; v < kViewCount; ++v) {
            int vx = 0, vy = 0, px = 0, py = 0;
            // The cell is first turned into view v's own coordinates, as the pixel lookup works on
            // those.
            InverseViewTransformTable[std::size_t(v)](x, y, vx, vy);
            view->CellMapPixel(vx, vy, kShipLevel, v, px, py);
            p.view[std::size_t(v)] = {float(px), float(py)};
        }
    return p;
}

RoutePoint CShip::CurrentPoint() const {
    RoutePoint p;
    p.X = position[0];
    p.Y = position[1];
    p.Z = position[2];
    p.view = viewPos;
    p.cellX = cell.x;
    p.cellY = cell.y;
    return p;
}

// The cell is worked out from the position, not copied from the point, and viewOffset then holds
// how far the ship lies from that cell's centre in each view.
void CShip::PlaceAt(const RoutePoint& point) {
    position = {point.X, point.Y, point.Z};
    cell = CellOf(point.X, point.Z);
    viewPos = point.view;
    const RoutePoint centre = CellPoint(cell.x, cell.y);
    for (std::size_t v = 0; v < kViewCount; ++v)
        viewOffset[v] = {viewPos[v].x - centre.view[v].x, viewPos[v].y - centre.view[v].y};
}

// Uses the ship's cell for the offsets, so the cell must already match the new position, as in
// MoveAlongPair.
void CShip::SetViewPositions(const RoutePoint& a, const RoutePoint& b, float t) {
    const RoutePoint centre = CellPoint(cell.x, cell.y);
    for (std::size_t v = 0; v < kViewCount; ++v) {
        viewPos[v] = {Lerp(a.view[v].x, b.view[v].x, t), Lerp(a.view[v].y, b.view[v].y, t)};
        viewOffset[v] = {viewPos[v].x - centre.view[v].x, viewPos[v].y - centre.view[v].y};
    }
}

// Replaces each inner point by three: a curve start, the corner as control point and a curve end.
// A path of 3 cells becomes 5 points: start, 90 % of the way to the corner, the corner, 10 %
// beyond it, and the end. Straight-on inner points are treated the same way.
void CShip::BuildRoute(const std::vector<SeaPoint>& path, const RoutePoint* startPoint) {
    std::vector<RoutePoint> points;
    points.reserve(path.size());
    for (const SeaPoint& p : path) points.push_back(CellPoint(p.x, p.y));
    // A ship already under way starts from where it lies, not from its cell's centre, so it does
    // not jump.
    if (startPoint && !points.empty()) points.front() = *startPoint;
    route.clear();
    if (points.empty()) return;
    route.push_back(points.front());
    auto between = [](const RoutePoint& from, const RoutePoint& corner) {
        RoutePoint q;
        q.X = Lerp(corner.X, from.X, kCornerCut);
        q.Y = Lerp(corner.Y, from.Y, kCornerCut);
        q.Z = Lerp(corner.Z, from.Z, kCornerCut);
        for (std::size_t v = 0; v < kViewCount; ++v)
            q.view[v] = {
                Lerp(corner.view[v].x, from.view[v].x, kCornerCut), Lerp(corner.view[v].y, from.view[v].y, kCornerCut)};
        const SeaPoint c = CellOf(q.X, q.Z);
        q.cellX = c.x;
        q.cellY = c.y;
        return q;
    };
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        route.push_back(between(points[i - 1], points[i]));
        RoutePoint corner = points[i];
        corner.control = 1;
        route.push_back(corner);
        route.push_back(between(points[i + 1], points[i]));
    }
    if (points.size() > 1) route.push_back(points.back());
}

void CShip::AimAt(const std::array<ViewPoint, kViewCount>& from, const RoutePoint& to) {
    for (std::size_t v = 0; v < kViewCount; ++v) targetYaw[v] = Yaw(from[v], to.view[v]);
}

// Expects the ship to lie at the route's first point. The blend is cleared because it now measures
// the turn instead of a leg.
int CShip::AimAtNextPoint() {
    if (route.size() > 1) AimAt(viewPos, route[1]);
    blend = 0.0f;
    return 1;
}

// Each step blends from the yaw already reached, with a growing blend, so the turn ends sooner
// than a linear one would. At a rate of 0.25 the remaining angle falls to 75 %, 37.5 %, about 9 %
// and then 0. View 0 alone decides whether the turn may end early.
bool CShip::TurnTowardsTarget(float rate) {
    blend = std::clamp(blend + rate, 0.0f, 1.0f);
    for (std::size_t v = 0; v < kViewCount; ++v) {
        // Shifts the yaw by a full circle so that the ship turns the short way. From 3.0 to -3.0
        // the yaw first becomes about -3.28, leaving a turn of 0.28 instead of 6.
        if (targetYaw[v] - yaw[v] > kPi) yaw[v] += 2 * kPi;
        if (targetYaw[v] - yaw[v] < -kPi) yaw[v] -= 2 * kPi;
        yaw[v] = Lerp(yaw[v], targetYaw[v], blend);
    }
    return blend >= 1.0f || std::fabs(yaw[0] - targetYaw[0]) < kTurnDone;
}

int CShip::Turn(bool last) {
    if (TurnTowardsTarget(TurnRate())) {
        segment = 0;
        blend = 0.0f;
        state = kShipSailing;
    }
    if (last) RenderCurrentView();
    return 1;
}

// Moves the ship one step along its current leg, where blend runs from 0 to 1. A leg is a straight
// pair of points, or three points when the second is a curve's control point.
int CShip::Sail(bool last) {
    const std::size_t c = std::size_t(std::max(segment, 0));
    if (c + 1 >= route.size()) {
        // A route already run to its end: the leg is over.
        return OnLegEnd(segment) ? 1 : (Remove(), 0);
    }
    const RoutePoint& p0 = route[c];
    const RoutePoint& p1 = route[c + 1];
    const bool curve = p1.control == 1 && c + 2 < route.size();
    const RoutePoint& p2 = curve ? route[c + 2] : p1;
    // A curve is measured along its two control legs, which is never shorter than the curve
    // itself, so corners are taken at or slightly below the set speed.
    const float length = curve ? std::hypot(p1.X - p0.X, p1.Z - p0.Z) + std::hypot(p2.X - p1.X, p2.Z - p1.Z)
                               : std::hypot(p1.X - p0.X, p1.Z - p0.Z);
    // A leg of length 100 at speed 0.5 gives 0.005 per step, or 200 steps. A leg without length is
    // finished at once instead of dividing by zero.
    const float delta = length > 0.0f ? speed / length : 1.0f;
    blend = std::min(blend + delta, 1.0f);
    // The look-ahead stops at the end of the leg: with 0.005 per step it would be 1.2 ahead, so it
    // is held at 1 from the start.
    const float ahead = std::clamp(blend + kLookAheadSteps * delta, 0.0f, 1.0f);
    auto at = [&](float a, float b, float e, float t) { return curve ? Curve(a, b, e, t) : Lerp(a, b, t); };
    position[0] = at(p0.X, p1.X, p2.X, blend);
    position[2] = at(p0.Z, p1.Z, p2.Z, blend);
    lookAhead = {at(p0.X, p1.X, p2.X, ahead), 0.0f, at(p0.Z, p1.Z, p2.Z, ahead)};
    cell = CellOf(position[0], position[2]);
    const bool ended = blend >= 1.0f;
    // A curve uses up two points, so the next leg starts at its end point and not at the control
    // point.
    const std::size_t next = c + (curve ? 2 : 1);
    // Views are worked out only on the last step of a batch, or when the whole route ends, since
    // whatever follows starts from these positions, such as the turn that AimAt computes.
    if (last || (ended && next + 1 >= route.size())) {
        const RoutePoint centre = CellPoint(cell.x, cell.y);
        for (std::size_t v = 0; v < kViewCount; ++v) {
            const ViewPoint a = p0.view[v], b = p1.view[v], e = p2.view[v];
            viewPos[v] = {at(a.x, b.x, e.x, blend), at(a.y, b.y, e.y, blend)};
            viewOffset[v] = {viewPos[v].x - centre.view[v].x, viewPos[v].y - centre.view[v].y};
            // Once the look-ahead has reached the leg's end the heading is kept; at the end itself
            // both points coincide and give no direction.
            if (ahead < 1.0f) yaw[v] = Yaw(viewPos[v], {at(a.x, b.x, e.x, ahead), at(a.y, b.y, e.y, ahead)});
        }
        if (IsOnScreen()) RenderCurrentView();
    }
    if (ended) {
        // The segment is advanced before OnLegEnd sees it, and a false answer takes the ship off
        // the sea. The references p0, p1 and p2 point into the route, so they must not be used
        // after this call if it rebuilds the route.
        segment = int32_t(next);
        if (!OnLegEnd(segment)) {
            Remove();
            return 0;
        }
        blend = 0.0f;
        return 1;
    }
    // Only straight legs are tested for obstacles. Segment and blend are left untouched when the
    // ship stops, so it can resume the same leg where it stands.
    if (!curve) {
        const SeaPoint look = CellOf(lookAhead[0], lookAhead[2]);
        if (!IsPassable(look.x, look.y) || manager.HoldsOtherShip(look.x, look.y, this)) {
            state = kShipBlocked;
            counter = 0;
        }
    }
    return 1;
}

int CShip::Blocked(bool last) {
    // The counter starts at 0 and must exceed 120, so the look falls on the 121st waiting step.
    // Between steps it stays within 0 to 120, the range IsRunnable accepts.
    if (++counter > kBlockedRecheck) {
        counter = 0;
        const SeaPoint look = CellOf(lookAhead[0], lookAhead[2]);
        if (!IsPassable(look.x, look.y) || manager.HoldsOtherShip(look.x, look.y, this)) {
            std::vector<SeaPoint> path;
            const SeaPoint goal = route.empty() ? cell : SeaPoint{route.back().cellX, route.back().cellY};
            if (manager.FindPath(Strict(), cell, goal, path, 1, kShipSearchDistance, this)) {
                // The new route starts at the ship's exact place. The segment still belongs to the
                // old route until Turn sets it to 0, so nothing may read it while turning.
                const RoutePoint here = CurrentPoint();
                BuildRoute(path, &here);
                AimAtNextPoint();
                state = kShipTurning;
                AfterBlockedCheck(1);
            } else {
                AfterBlockedCheck(0);
            }
        } else {
            // The results are 1 for a new route, 0 for none found and -1 for a way that is clear
            // again. In the last case the state is not changed here; leaving the wait is up to
            // AfterBlockedCheck.
            AfterBlockedCheck(-1);
        }
    }
    if (last && IsOnScreen()) RenderCurrentView();
    return 1;
}

// Moves between the route's first two points only, ignoring segment, and returns true on arrival.
// Unlike Sail it also moves Y and updates every view on each step. A route too short to move along
// counts as arrived.
bool CShip::MoveAlongPair(float step) {
    if (route.size() < 2) return true;
    blend = std::min(blend + step, 1.0f);
    const RoutePoint& a = route[0];
    const RoutePoint& b = route[1];
    position = {Lerp(a.X, b.X, blend), Lerp(a.Y, b.Y, blend), Lerp(a.Z, b.Z, blend)};
    cell = CellOf(position[0], position[2]);
    SetViewPositions(a, b, blend);
    return blend >= 1.0f;
}

void CShip::HornIfDue(int hornKind) {
    // A non-negative draw gives 1000 to 2000, of which 1998, 1999 and 2000 sound the horn: 3 in
    // 1001, or about one call in 334. A horn still sounding is not started again.
    const int r = GameRandom() % 1001 + 1000;
    if (r >= 1998 && !manager.Neighbours().IsSoundPlaying(hornHandle))
        hornHandle = manager.Neighbours().PlayHorn(cell.x, cell.y, kShipLevel, hornKind);
}

// Links one entry per covered cell, numbered row by row; with a side of 3 these are parts 0 to 8
// around the ship's cell. Any earlier footprint must have been taken off first, as its entries are
// overwritten here.
void CShip::PutFootprint() {
    const int r = FootprintSide(kind) / 2;
    footprintCount = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            // At the map's edge several entries fall on the same cell: at column 0, both dx = -1
            // and dx = 0 give 0. Each is linked and counted separately, and TakeFootprint removes
            // them one by one.
            const int x = std::clamp(cell.x + dx, 0, kSeaLastCell), y = std::clamp(cell.y + dy, 0, kSeaLastCell);
            ShipFootprintEntry& e = footprint[std::size_t(footprintCount)];
            e = {int16_t(x), int16_t(y), footprintCount, nullptr, nullptr, this};
            SeaCell& c = manager.Cell(x, y);
            e.prev = c.tail;
            if (c.tail)
                c.tail->next = &e;
            else
                c.head = &e;
            c.tail = &e;
            ++c.shipCount;
            ++footprintCount;
        }
}

// Uses the coordinates stored in the entries, not the ship's present cell, so it still finds the
// right lists after the ship has moved. With no footprint laid it does nothing.
void CShip::TakeFootprint() {
    for (int i = 0; i < footprintCount; ++i) {
        ShipFootprintEntry& e = footprint[std::size_t(i)];
        SeaCell& c = manager.Cell(e.x, e.y);
        (e.prev ? e.prev->next : c.head) = e.next;
        (e.next ? e.next->prev : c.tail) = e.prev;
        if (c.shipCount) --c.shipCount;
        e = ShipFootprintEntry{};
    }
    footprintCount = 0;
}

bool CShip::FootprintContains(int x, int y) const {
    return std::any_of(footprint.begin(), footprint.begin() + footprintCount,
        [&](const ShipFootprintEntry& e) { return e.x == x && e.y == y; });
}

namespace {
// Where a ship keeps the fields of its saved record.
const MoverRecordMembers<CShip, ShipRecord> kShipRecordMembers{&CShip::state, &CShip::voyageId, &CShip::counter,
    &CShip::start, &CShip::outbound, &CShip::position, &CShip::cell, &CShip::viewPos, &CShip::viewOffset, &CShip::yaw,
    &CShip::targetYaw, &CShip::lookAhead, &CShip::blend, &CShip::segment, &CShip::route};
} // namespace

void CShip::SaveTo(os::ByteWriter& out) const {
    ShipRecord r;
    // The record's kind is the ship's fleet, not its member kind, which selects the footprint
    // size.
    r.kind = fleet;
    SaveMoverFields(*this, r, kShipRecordMembers);
    SaveClassFields(r.kindFields);
    r.Write(out);
}

// The common fields go first because the container ship's class fields depend on the loaded state.
// The new footprint is not laid here but by the next Step.
void CShip::LoadFrom(const ShipRecord& r) {
    TakeFootprint();
    LoadMoverFields(*this, r, kShipRecordMembers);
    LoadClassFields(r.kindFields);
}

// ------------------------------------------------------------ class fields

void CShipType2::SaveClassFields(std::span<uint8_t, kShipClassFieldsSize> out) const {
    os::ByteWriter w(out);
    // Fills the bytes that belong to the container ship's fields, so that the area lands at offset
    // 28, where IsRunnable and the loader look for it.
    w.zeros(kAreaAt);
    w.i32(area);
    w.bytes(visited.data(), visited.size());
}

void CShipType2::LoadClassFields(std::span<const uint8_t, kShipClassFieldsSize> in) {
    os::ByteReader r(in);
    r.seek(kAreaAt);
    area = r.i32();
    r.bytes(visited.data(), visited.size());
    // The wait counter is not part of the record, so a loaded ship starts its wait afresh.
    waitCounter = 0;
}

void CContainerShip::SaveClassFields(std::span<uint8_t, kShipClassFieldsSize> out) const {
    os::ByteWriter w(out);
    WritePortEntry(w, port);
    w.i16(containers);
    // Padding that puts the cargo timer at offset 16; the loader skips the same two bytes.
    w.i16(0);
    w.i32(cargoTimer);
    w.i32(abort);
    w.i32(subPhase);
}

void CContainerShip::LoadClassFields(std::span<const uint8_t, kShipClassFieldsSize> in) {
    os::ByteReader r(in);
    port = ReadPortEntry(r);
    containers = r.i16();
    r.skip(2);
    cargoTimer = r.i32();
    abort = r.i32();
    subPhase = r.i32();
    approachRoute.clear();
    approachAttempt = 0;
    // The approach is not in the record, so the berth is looked up again, after the port has been
    // read and before the approach is used below.
    FindBerth();
    // The reach map is not saved: a ship still planning its way in needs it.
    if (state == kShipPlanning) manager.MarkReachable(approach.x, approach.y);
}
