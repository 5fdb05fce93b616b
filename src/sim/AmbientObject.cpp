/*
 * Moves one ambient object along its path, renders its model into a private texture and draws that
 * texture as a square on the map. Start turns a route into path points through BuildPath; Step
 * then runs sub-steps that dispatch on state, and the movement methods advance t within a segment
 * and pathIndex between segments. Position and cell are updated per sub-step, while screen points,
 * headings and the rendered model are refreshed only when they are needed. When the path runs out,
 * End drops sound, links and active-list entry and resets the object, so a caller that gets 0 must
 * stop using its path. The record checks guard these same invariants for loaded objects.
 */
#include "sim/AmbientObject.h"

#include "core/MapViewPlace.h"
#include "core/PlacedSounds.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/PaletteState.h"
#include "gfx/RenderTarget.h"
#include "gfx/RenderView.h"
#include "gfx/ScreenPrimitives.h"
#include "gfx/ViewConstants.h"
#include "platform/os/ByteIO.h"
#include "sim/AmbientJet.h"
#include "sim/AmbientObjectManager.h"
#include "world/WorldGrid.h"
#include "core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr float kTwoPi = 2.0f * kPi;
// Corner rounding of Start's paths.
constexpr float kStartCornerFactor = 0.1f;
// The blocking look-ahead runs this many steps ahead.
constexpr float kLookAheadSteps = 60.0f;
// A waiting object looks again after this many steps.
constexpr int kWaitRecheck = 120;
// The step counter of every kind and state counts within this: a waiting
// object's (and whale's) wait for its next look, a whale's countdown of the
// regions it explores, and the longest, a parked jet's stand.
constexpr int32_t kMostCounterSteps = std::max<int32_t>(kWaitRecheck, kJetParkedSteps);
// A turn ends when view 0's heading is this close to its target.
constexpr float kTurnDone = 0.001f;
// The time-driven movement: t per step is the speed times this.
constexpr float kTimeStep = 0.005f;
// The on-screen margins by size class, and the map view's rectangle's
// bottom taken back by this much.
constexpr std::array<int, 3> kOnScreenMargin = {64, 128, 256};
constexpr int kOnScreenBottomCut = 594;
constexpr float kPickSide = 128.0f;
// The block of linked cells around the object by size class: 3 × 3, 5 × 5.
constexpr int BlockRadius(int sizeClass) { return sizeClass == 1 ? 2 : 1; }
// The models face the other way from the headings.
constexpr float kCameraPitch = -52.0f;
// Without a palette state the objects are lit plain white.
constexpr uint32_t kPlainLight = 0xFFFFFFFFu;

// Quadratic Bézier blend: t = 0 gives a, t = 1 gives c, and b only pulls the curve towards itself.
// With a = 0, b = 10, c = 10, t = 0.5 gives 7.5.
float Curve(float a, float b, float c, float t) {
    return (1.0f - t) * (1.0f - t) * a + 2.0f * t * (1.0f - t) * b + t * t * c;
}
ViewPoint LerpView(ViewPoint a, ViewPoint b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
ViewPoint CurveView(ViewPoint a, ViewPoint b, ViewPoint c, float t) {
    return {Curve(a.x, b.x, c.x, t), Curve(a.y, b.y, c.y, t)};
}
ViewPoint Midpoint(ViewPoint a, ViewPoint b) { return LerpView(a, b, 0.5f); }
// The screen heading from p towards ahead: the screen's y is stretched by
// its aspect.
float ScreenHeading(ViewPoint p, ViewPoint ahead) {
    // Heading 0 points up the screen and grows to the right, because y runs downwards and the x
    // difference is the first argument. Two equal points give 0, so callers avoid asking when
    // there is no way ahead.
    const float k = ViewConstants.aspect;
    return std::atan2(ahead.x - p.x, k * p.y - k * ahead.y);
}
float HorizontalDistance(const PathPoint& a, const PathPoint& b) {
    return std::hypot(b.position[0] - a.position[0], b.position[2] - a.position[2]);
}
// The cell of a world position (off the grid when it lies outside).
AmbientCellPos CellOfPosition(const std::array<float, 3>& p) {
    // Clamping to one cell outside the grid keeps the int16 conversion in range while an outside
    // position still fails OnGrid. X = 40, Z = −70 gives cell x = 1, y = 2, since Z runs negative
    // as y grows.
    return {int16_t(std::clamp(std::floor(p[0] / kAmbientUnitsPerCell), -1.0f, float(kAmbientSide))),
        int16_t(std::clamp(std::floor(-p[2] / kAmbientUnitsPerCell), -1.0f, float(kAmbientSide))),
        int16_t(std::clamp(std::floor(p[1] / kAmbientUnitsPerCell), -1.0f, float(kAmbientLevels)))};
}
// The cell is worked out from the blended position, so it can differ from the cells of both ends.
// The curve flag stays 0 until the caller sets it.
PathPoint LerpPoint(const PathPoint& a, const PathPoint& b, float t) {
    PathPoint p;
    for (std::size_t i = 0; i < 3; ++i) p.position[i] = Lerp(a.position[i], b.position[i], t);
    for (std::size_t v = 0; v < kViewCount; ++v) p.view[v] = LerpView(a.view[v], b.view[v], t);
    p.cell = CellOfPosition(p.position);
    return p;
}
// The direction is scaled to unit length: (−0.5, −0.5, 1) has length of about 1.225 and becomes
// about (−0.41, −0.41, 0.82).
gpu::Light DefaultLight() {
    gpu::Light light;
    light.type = gpu::kLightDirectional;
    const float x = -0.5f, y = -0.5f, z = 1.0f;
    const float length = std::sqrt(x * x + y * y + z * z);
    light.direction = gpu::Vector3{x / length, y / length, z / length};
    light.diffuse = gpu::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    light.ambient = gpu::ColorValue{0.5f, 0.5f, 0.5f, 1.0f};
    return light;
}
bool OnGrid(AmbientCellPos c) { return OnAmbientGrid(c.x, c.y, c.level); }
// A world position inside the grid's box: its cell is on the grid.
bool PositionOnGrid(const std::array<float, 3>& p) {
    // The box is 8192 units on each side and 512 high, with the upper bounds excluded because 8192
    // would already be cell 256. A NaN coordinate fails the comparisons and is refused.
    constexpr float kSide = kAmbientSide * kAmbientUnitsPerCell, kHeight = kAmbientLevels * kAmbientUnitsPerCell;
    return p[0] >= 0.0f && p[0] < kSide && -p[2] >= 0.0f && -p[2] < kSide && p[1] >= 0.0f && p[1] < kHeight;
}

} // namespace

// ------------------------------------------------------------ the record

bool AmbientKindFieldsValid(int kind, AmbientConstKindFields area) {
    if (kind == kAmbientJet && area[kJetAirportDirectionField] > 3) return false;
    if (kind == kAmbientWhale) {
        // The four bytes are joined lowest first, independent of the host's byte order. Bytes 15,
        // 0, 0, 0 give region 15, which passes; a set top bit gives a negative region, which is
        // refused.
        const int32_t region = int32_t(uint32_t(area[kWhaleRegionField]) | uint32_t(area[kWhaleRegionField + 1]) << 8 |
            uint32_t(area[kWhaleRegionField + 2]) << 16 | uint32_t(area[kWhaleRegionField + 3]) << 24);
        if (region < 0 || region >= kWhaleRegionCount) return false;
    }
    return AmbientKindFieldsExtraCheck(kind, area);
}

// Gate for records read from a save: Load and the movement code index arrays and the path without
// repeating these checks. The range of t is tested as a negated inside test, so a NaN is refused
// too.
bool AmbientRecordRules::IsRunnable(const AmbientObjectRecord& r) {
    // States 1 to 3 are every kind's, 4 to 7 the jet's and the whale's; an
    // idle object is never on the active list.
    if (r.kind < 0 || r.kind >= kAmbientKindCount || r.state < kAmbientMoving || r.state > 7) return false;
    if (r.counter < 0 || r.counter > kMostCounterSteps) return false;
    if (!OnGrid(r.cell) || !OnGrid(r.home)) return false;
    // An empty path has no valid element, so only index 0 is accepted for it; with 5 points the
    // index may be 0 to 4.
    if (r.path.empty() ? r.pathIndex != 0 : r.pathIndex < 0 || std::size_t(r.pathIndex) >= r.path.size()) return false;
    // The movements blend positions between path points by t: with the
    // points and t in range the object never leaves the grid.
    if (!PositionOnGrid(r.position) || !FiniteFloats(r.lookAhead) || !FiniteFloats(r.headings) ||
        !FiniteFloats(r.targetHeadings) || !(r.t >= 0.0f && r.t <= 1.0f) || !FiniteViewPoints(r.screenPoints) ||
        !FiniteViewPoints(r.screenOffsets))
        return false;
    for (const PathPoint& p : r.path)
        if (!OnGrid(p.cell) || !PositionOnGrid(p.position) || !FiniteViewPoints(p.view)) return false;
    return AmbientKindFieldsValid(r.kind, r.kindFields);
}

// ------------------------------------------------------------ the object

CAmbientObject::CAmbientObject(CAmbientObjectManager& owner) : manager(owner) { ResetBase(); }

// The grid's lists chain the nodes stored inside this object, so they must come out before its
// memory goes. ReleaseModel cannot be called from here, because the derived part is already
// destroyed.
CAmbientObject::~CAmbientObject() {
    Unlink();
    ReleaseRenderView();
}

// Unlink runs first, while links and linkCount still describe what is in the grid. The sound id is
// simply forgotten, so a playing sound must be stopped beforehand, as End does. The render view,
// the model, overlay and sizeClass are left as they are.
void CAmbientObject::ResetBase() {
    Unlink();
    kind = -1;
    state = kAmbientIdle;
    id = 0;
    path.clear();
    pathIndex = 0;
    t = 0.0f;
    speed = 0.0f;
    lookAhead = {};
    position = {};
    screenPoints = {};
    screenOffsets = {};
    headings = {};
    targetHeadings = {};
    cell = {};
    counter = 0;
    linkCount = 0;
    links = {};
    home = {};
    exploring = 0;
    sound = kNullSoundId;
    picked = 0;
    light = DefaultLight();
    turnRate = 0.0001f;
    spinPerStep = 0.0f;
}

void CAmbientObject::Reset() { ResetBase(); }

void CAmbientObject::Release() {
    ReleaseRenderView();
    path.clear();
    ReleaseModel();
}

// Sub-steps run one at a time, so a state change made in one takes effect in the next. Only the
// final one gets last = true: Step(3) moves three times but renders at most once. State 3 and
// above go to KindState, so a kind that turns must call Turn from there.
int CAmbientObject::Step(int count) {
    if (count <= 0) {
        Redraw();
        return 1;
    }
    for (int i = 1; i <= count; ++i) {
        const bool last = i == count;
        int result = 1;
        switch (state) {
        case kAmbientIdle: return 0;
        case kAmbientMoving: result = FlightStep(1, last); break;
        case kAmbientWaiting: result = Wait(1, last); break;
        default: result = KindState(1, last); break;
        }
        if (result == 0) return 0;
    }
    return 1;
}

// The square is centred on the object's point: a 128 pixel target at zoom 0.5 covers 64 window
// pixels, starting 32 left of and above it. The on-screen test is the one that gates rendering in
// the movement methods.
void CAmbientObject::Draw(int viewDirection, float zoom) {
    const MapViewPlace* view = manager.View();
    gpu::TexturePtr texture;
    if (!view || !view->HasActiveRecord() || !renderTarget || !renderTarget->GetTexture(&texture)) return;
    const ViewPoint& p = screenPoints[std::size_t(viewDirection & 3)];
    if (!IsOnScreen(p)) return;
    float x = 0.0f, y = 0.0f;
    view->ViewToScreen(p.x, p.y, x, y);
    const float side = float(renderTarget->GetWidth()) * zoom;
    DrawScreenQuadTextured(GetVertexColour(), x - side / 2, y - side / 2, 0.0f, side, side, texture);
}

void CAmbientObject::DrawInCell(const AmbientLinkNode& node, float, float, float c) {
    // The block's cells in the order each view direction draws them.
    static constexpr std::array<std::array<int, 9>, 4> kOrder = {{
        {0, 1, 2, 3, 4, 5, 6, 7, 8},
        {6, 3, 0, 7, 4, 1, 8, 5, 2},
        {8, 7, 6, 5, 4, 3, 2, 1, 0},
        {2, 5, 8, 1, 4, 7, 0, 3, 6},
    }};
    // A 5 × 5 block numbers its nodes up to 24; those above 8 have no entry in the table and draw
    // nothing.
    if (node.index < 0 || node.index > 8) return;
    const int direction = ViewDirection();
    // The table gives the node's turn in the view's drawing order, and turns 7 and 8 come last. In
    // direction 1 these are nodes 3 and 6, in direction 0 nodes 7 and 8.
    const int mapped = kOrder[std::size_t(direction)][std::size_t(node.index)];
    if (mapped == 7 || mapped == 8) Draw(direction, c);
}

int CAmbientObject::StartAtAirport(int32_t, const AmbientAirportRecord&) { return 0; }

// The state changes only after the path and its first cell have passed, so a refused start leaves
// an idle object with an empty path. Neither the grid links nor the manager's active list are
// touched here.
int CAmbientObject::Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) {
    BuildPath(route, mode, nullptr, kStartCornerFactor);
    if (path.empty()) return 0;
    const AmbientCellPos first = path.front().cell;
    if (!OnGrid(first) || manager.CellFlags(first.x, first.y, first.level) != 0) {
        path.clear();
        return 0;
    }
    state = kAmbientMoving;
    PlaceAt(path.front());
    pathIndex = 0;
    t = 0.0f;
    id = serial;
    return 1;
}

int CAmbientObject::StartWhale(int32_t) { return 0; }

// The idle test makes a second call harmless. Reset comes last because it wipes the sound id that
// StopSound needs. It also clears the path, so references to path points are dead once this
// returns.
void CAmbientObject::End() {
    if (state == kAmbientIdle) return;
    StopSound();
    Unlink();
    manager.RemoveFromActive(this);
    Reset();
}

int CAmbientObject::ShowsOnMinimap() const { return 0; }

void CAmbientObject::SetViewDirection(int viewDirection) { DrawModel(headings[std::size_t(viewDirection & 3)]); }

// The square's size depends on the zoom alone, not on the render target: at zoom 0.5 it reaches 32
// pixels to each side of the point, edges included.
int CAmbientObject::HitTest(float x, float y) const {
    const MapViewPlace* view = manager.View();
    if (!view || !view->HasActiveRecord()) return 0;
    const ViewPoint& p = screenPoints[std::size_t(ViewDirection())];
    float sx = 0.0f, sy = 0.0f;
    view->ViewToScreen(p.x, p.y, sx, sy);
    const float half = kPickSide * view->ViewZoom() / 2.0f;
    return std::fabs(x - sx) <= half && std::fabs(y - sy) <= half ? 1 : 0;
}

namespace {
// Where an object keeps the fields of its saved record.
const MoverRecordMembers<CAmbientObject, AmbientObjectRecord> kAmbientRecordMembers{&CAmbientObject::state,
    &CAmbientObject::id, &CAmbientObject::counter, &CAmbientObject::home, &CAmbientObject::exploring,
    &CAmbientObject::position, &CAmbientObject::cell, &CAmbientObject::screenPoints, &CAmbientObject::screenOffsets,
    &CAmbientObject::headings, &CAmbientObject::targetHeadings, &CAmbientObject::lookAhead, &CAmbientObject::t,
    &CAmbientObject::pathIndex, &CAmbientObject::path};
} // namespace

// Must agree with the size the record itself computes, since Save refuses a shorter destination.
// Three path points give 232 + 168 = 400 bytes.
uint64_t CAmbientObject::GetSaveSize() const { return kAmbientRecordBaseSize + kPathPointSize * path.size(); }

std::size_t CAmbientObject::Save(std::span<uint8_t> destination) const {
    AmbientObjectRecord r;
    r.kind = kind;
    SaveMoverFields(*this, r, kAmbientRecordMembers);
    SaveKindFields(r.kindFields);
    // A destination that is too short is left untouched and reported as 0.
    if (destination.size() < r.Size()) return 0;
    r.Write(destination);
    return r.Size();
}

// The member table has no entry for speed, sound or the grid links, so a kind that needs them
// after loading has to set them up itself.
std::size_t CAmbientObject::Load(const AmbientObjectRecord& r) {
    LoadMoverFields(*this, r, kAmbientRecordMembers);
    LoadKindFields(r.kindFields);
    return r.Size();
}

std::array<uint8_t, kAmbientKindFieldsSize> CAmbientObject::KindFields() const {
    std::array<uint8_t, kAmbientKindFieldsSize> area{};
    SaveKindFields(area);
    return area;
}

// Zeroing keeps the saved bytes defined for a kind without fields of its own. A zero area also
// passes the direction and region tests of AmbientKindFieldsValid.
void CAmbientObject::SaveKindFields(AmbientKindFields area) const { std::fill(area.begin(), area.end(), uint8_t(0)); }
void CAmbientObject::LoadKindFields(AmbientConstKindFields) {}

int CAmbientObject::FlightStep(int n, bool last) { return MoveWithBlocking(n, last); }

int CAmbientObject::MoveByDistance(int n, bool last) { return MoveAlong(n, last, false); }

// Here t is the share of the current segment already flown and speed is in world units per step.
// At speed 1 a straight segment of one cell, 32 units, adds 1/32 per step and takes 32 steps.
int CAmbientObject::MoveAlong(int n, bool last, bool blocking) {
    for (int step = 1; step <= n; ++step) {
        const bool lastStep = last && step == n;
        // No movement reads past the path's end.
        if (pathIndex < 0 || std::size_t(pathIndex) + 1 >= path.size()) {
            End();
            return 0;
        }
        const std::size_t i = std::size_t(pathIndex);
        const PathPoint& p0 = path[i];
        const PathPoint& p1 = path[i + 1];
        // A curve needs two more points after this one. A flag too near the path's end is flown as
        // a straight line instead of reading past it.
        const bool curve = p0.curve != 0 && i + 2 < path.size();
        const PathPoint& p2 = curve ? path[i + 2] : p1;
        // Only X and Z count, so a purely vertical segment has length 0 and is finished in one
        // step. A curve is measured along its two control legs, which are longer than a bent
        // curve, so bends are flown a little slower than speed.
        const float length = HorizontalDistance(p0, p1) + (curve ? HorizontalDistance(p1, p2) : 0.0f);
        // A zero-length segment (routes repeat their end points) ends at once.
        const float d = length > 0.0f ? speed / length : 1.0f;
        // Overshoot is cut off at the segment's end and not carried into the next segment.
        t = std::min(1.0f, t + d);
        for (std::size_t k = 0; k < 3; ++k)
            position[k] = curve ? Curve(p0.position[k], p1.position[k], p2.position[k], t)
                                : Lerp(p0.position[k], p1.position[k], t);
        cell = CellOfPosition(position);
        const bool segmentEnded = t >= 1.0f;
        // The per-view points are costly and matter only for drawing, so they are worked out on
        // the last sub-step. They are also needed at a segment's end, because t is about to
        // restart at 0.
        if (lastStep || segmentEnded) {
            for (std::size_t v = 0; v < kViewCount; ++v) {
                auto at = [&](float s) {
                    return curve ? CurveView(p0.view[v], p1.view[v], p2.view[v], s)
                                 : LerpView(p0.view[v], p1.view[v], s);
                };
                screenPoints[v] = at(t);
                // The heading looks one step ahead on the same segment. When that step would reach
                // the end the old heading stays, which also keeps zero-length segments, where d is
                // 1, from snapping it to 0.
                if (spinPerStep == 0.0f && t + d < 1.0f) headings[v] = ScreenHeading(screenPoints[v], at(t + d));
            }
            UpdateScreenOffsets();
        }
        if (spinPerStep != 0.0f)
            for (float& h : headings) h += spinPerStep;
        // The factor may pass 1, which extends the line beyond the segment's end. On a 320 unit
        // segment at speed 1 and t = 0.5 it is 0.5 + 60/320 = 0.6875. Curves leave the old
        // look-ahead point in place.
        if (blocking && !curve) {
            const float ahead = t + kLookAheadSteps * d;
            for (std::size_t k = 0; k < 3; ++k) lookAhead[k] = Lerp(p0.position[k], p1.position[k], ahead);
        }
        if (lastStep && IsOnScreen()) DrawModel(headings[std::size_t(ViewDirection())]);
        if (segmentEnded) {
            t = 0.0f;
            // A curve uses up three points and its last one starts the next segment, hence the
            // step of 2.
            pathIndex += curve ? 2 : 1;
            if (!HasNextPoint(pathIndex)) {
                End();
                return 0;
            }
        }
        // lookAhead is kept as it is, because Wait tests the same point again before letting the
        // object move on.
        if (blocking && !curve && CellStatusAt(lookAhead) != 0) {
            state = kAmbientWaiting;
            counter = 0;
            return 1;
        }
    }
    return 1;
}

// Speed sets the share of a curve per step, not a distance: at speed 1 a curve takes about 200
// steps whatever its length. The curve flags are ignored. The flight runs from the middle of the
// first segment to the middle of the last, so at least three points are needed.
int CAmbientObject::MoveByTime(int n, bool last) {
    for (int step = 1; step <= n; ++step) {
        const bool lastStep = last && step == n;
        if (pathIndex < 0 || std::size_t(pathIndex) + 2 >= path.size()) {
            End();
            return 0;
        }
        const std::size_t i = std::size_t(pathIndex);
        const PathPoint& p0 = path[i];
        const PathPoint& p1 = path[i + 1];
        const PathPoint& p2 = path[i + 2];
        const float d = speed * kTimeStep;
        t = std::min(1.0f, t + d);
        // The curve runs from the middle of P0 P1 through P1 to the middle of
        // P1 P2, so consecutive curves join smoothly.
        for (std::size_t k = 0; k < 3; ++k)
            position[k] = Curve(Lerp(p0.position[k], p1.position[k], 0.5f), p1.position[k],
                Lerp(p1.position[k], p2.position[k], 0.5f), t);
        cell = CellOfPosition(position);
        const bool segmentEnded = t >= 1.0f;
        if (lastStep || segmentEnded) {
            for (std::size_t v = 0; v < kViewCount; ++v) {
                const ViewPoint a = Midpoint(p0.view[v], p1.view[v]), c = Midpoint(p1.view[v], p2.view[v]);
                screenPoints[v] = CurveView(a, p1.view[v], c, t);
                if (spinPerStep == 0.0f && t + d < 1.0f)
                    headings[v] = ScreenHeading(screenPoints[v], CurveView(a, p1.view[v], c, t + d));
            }
            UpdateScreenOffsets();
        }
        if (spinPerStep != 0.0f)
            for (float& h : headings) h += spinPerStep;
        if (lastStep && IsOnScreen()) DrawModel(headings[std::size_t(ViewDirection())]);
        if (segmentEnded) {
            t = 0.0f;
            ++pathIndex;
            // The next curve needs three points from the new index. With four points, indices 0
            // and 1 are flown and the object ends on reaching 2.
            if (std::size_t(pathIndex) + 2 >= path.size()) {
                End();
                return 0;
            }
        }
    }
    return 1;
}

// The test is strictly greater, so in single steps the cell is looked at on the 121st. If it is
// still taken the count starts over, with no limit on the number of tries.
int CAmbientObject::Wait(int n, bool last) {
    counter += n;
    if (counter > kWaitRecheck) {
        counter = 0;
        if (CellStatusAt(lookAhead) == 0) state = kAmbientMoving;
    }
    if (last && IsOnScreen()) DrawModel(headings[std::size_t(ViewDirection())]);
    return 1;
}

// Sets the goal for Turn and restarts t, which Turn uses as its blend weight. The state is not
// changed here, and with fewer than two points the old targets stay.
int CAmbientObject::FaceNextPoint() {
    if (path.size() >= 2)
        for (std::size_t v = 0; v < kViewCount; ++v)
            targetHeadings[v] = ScreenHeading(screenPoints[v], path[1].view[v]);
    t = 0.0f;
    return 1;
}

// Each call closes the share t of the remaining gap, and t itself grows by turnRate, so the turn
// starts gently and speeds up. At the default rate the 100th call closes about 1 % of what is
// left.
int CAmbientObject::Turn(int, bool last) {
    t = std::min(1.0f, t + turnRate);
    for (std::size_t v = 0; v < kViewCount; ++v) {
        float& h = headings[v];
        const float target = targetHeadings[v];
        // Shifting by a full circle picks the shorter way round: from 3 to −3 the heading becomes
        // about −3.28 and turns 0.28 instead of 6. One shift is enough while the gap is below
        // three half circles.
        if (target - h > kPi)
            h += kTwoPi;
        else if (h - target > kPi)
            h -= kTwoPi;
        h = (1.0f - t) * h + t * target;
    }
    // View 0 decides for all four views. The path then starts from its first point, so it must
    // begin where the object stands or the next step will make it jump.
    if (t >= 1.0f || std::fabs(headings[0] - targetHeadings[0]) < kTurnDone) {
        pathIndex = 0;
        t = 0.0f;
        state = kAmbientMoving;
    }
    if (last && IsOnScreen()) DrawModel(headings[std::size_t(ViewDirection())]);
    return 1;
}

int CAmbientObject::KindState(int, bool) { return 1; }

// The size is made signed before subtracting; an empty path gives −1 and so no next point, where
// an unsigned size would wrap round.
int CAmbientObject::HasNextPoint(int index) { return index < int(path.size()) - 1 ? 1 : 0; }

uint32_t CAmbientObject::GetVertexColour() const {
    const CPaletteState* palette = SingletonTable.paletteState;
    return palette ? palette->lightColour.shade : kPlainLight;
}

void CAmbientObject::Redraw() { DrawModel(headings[std::size_t(ViewDirection())]); }

// ------------------------------------------------------------ helpers

int CAmbientObject::CellStatusAt(const std::array<float, 3>& at) const {
    const AmbientCellPos c = CellOfPosition(at);
    // Read only: a cell taken for writing counts as a change of the grid.
    const AmbientCell* grid = std::as_const(manager).CellAt(c.x, c.y, c.level);
    // Off the grid counts as free, so a look-ahead point beyond the map's edge does not hold the
    // object up.
    if (!grid) return 0;
    int flags = grid->flags;
    // Nodes are compared by object id, so the object's own links do not block it. One foreign node
    // settles the matter.
    for (const AmbientLinkNode* n = grid->first; n; n = n->next)
        if (n->owner && n->owner->id != id) {
            flags |= kAmbientOccupied;
            break;
        }
    return flags;
}

// Overwrites the stored id, so a sound that is still playing must be stopped first or nothing here
// can reach it again.
void CAmbientObject::StartSound(int soundKind) {
    PlacedSounds* sounds = manager.Neighbours().PointSounds();
    sound = sounds ? sounds->PlayPointSound(soundKind, cell.x, cell.y, cell.level) : kNullSoundId;
}

int CAmbientObject::UpdateSoundPosition() {
    if (sound == kNullSoundId) return 0;
    if (PlacedSounds* sounds = manager.Neighbours().PointSounds())
        sounds->MovePointSound(sound, cell.x, cell.y, cell.level);
    return 1;
}

void CAmbientObject::StopSound() {
    if (sound == kNullSoundId) return;
    if (PlacedSounds* sounds = manager.Neighbours().PointSounds()) sounds->RemovePointSound(sound);
    sound = kNullSoundId;
}

// An id may still be held after its sound has gone, so the player is asked as well; a negative
// kind means there is none.
bool CAmbientObject::IsSoundPlaying() const {
    if (sound == kNullSoundId) return false;
    const PlacedSounds* sounds = manager.Neighbours().PointSounds();
    return sounds && sounds->PointSoundKind(sound) >= 0;
}

// The margin lets an object whose centre is just outside still count, since its square may reach
// in. For size class 0 and a clip from 0 to 800, x may run from −64 to 864. The clamp keeps an
// unexpected size class inside the margin table.
bool CAmbientObject::IsOnScreen(const ViewPoint& point) const {
    const MapViewPlace* view = manager.View();
    if (!view || !view->HasActiveRecord()) return false;
    const MapViewClip r = view->ActiveClip();
    const int margin = kOnScreenMargin[std::size_t(std::clamp(sizeClass, 0, 2))];
    const int x = int(point.x), y = int(point.y);
    return x >= r.clipLeft - margin && x <= r.clipRight + margin && y >= r.clipTop - margin &&
        y <= r.clipBottom - kOnScreenBottomCut + margin;
}

bool CAmbientObject::IsOnScreen() const { return IsOnScreen(screenPoints[std::size_t(ViewDirection())]); }

// Cell (2, 3) at level 1 gives X = 80, Y = 32, Z = −112: centred across the cell, but at the
// bottom of the level. Without a map view the four map-pixel points stay 0.
PathPoint CAmbientObject::CellPoint(AmbientCellPos c) const {
    PathPoint p;
    p.position = {float(c.x) * kAmbientUnitsPerCell + kAmbientUnitsPerCell / 2, float(c.level) * kAmbientUnitsPerCell,
        -(float(c.y) * kAmbientUnitsPerCell + kAmbientUnitsPerCell / 2)};
    p.cell = c;
    if (const MapViewPlace* view = manager.View())
        for (int v = 0; v < kViewCount; ++v) {
            int vx = 0, vy = 0, px = 0, py = 0;
            InverseViewTransformTable[std::size_t(v)](c.x, c.y, vx, vy);
            view->CellMapPixel(vx, vy, c.level, v, px, py);
            p.view[std::size_t(v)] = {float(px), float(py)};
        }
    return p;
}

PathPoint CAmbientObject::CurrentPoint() const {
    PathPoint p;
    p.position = position;
    p.view = screenPoints;
    p.cell = cell;
    return p;
}

// The cell comes from the position rather than from the point, so the two cannot disagree. Offsets
// are taken last because they depend on both the cell and the screen points; pathIndex and t are
// the caller's to set.
void CAmbientObject::PlaceAt(const PathPoint& point) {
    position = point.position;
    cell = CellOfPosition(position);
    screenPoints = point.view;
    UpdateScreenOffsets();
}

void CAmbientObject::UpdateScreenOffsets() {
    const PathPoint centre = CellPoint(cell);
    for (std::size_t v = 0; v < kViewCount; ++v)
        screenOffsets[v] = {screenPoints[v].x - centre.view[v].x, screenPoints[v].y - centre.view[v].y};
}

// The old path is cleared before the length test, so a route that is too short leaves none behind.
// The start point is put in before the mode is applied, so corner rounding already uses it.
void CAmbientObject::BuildPath(
    const std::vector<AmbientRoutePoint>& route, int mode, const PathPoint* start, float factor) {
    std::vector<PathPoint> points;
    points.reserve(route.size());
    for (const AmbientRoutePoint& r : route) points.push_back(CellPoint(r));
    if (start && !points.empty()) points.front() = *start;
    path.clear();
    if (points.size() < 2) return;
    const std::size_t n = points.size();
    if (mode == 0 || n < 3) {
        path = std::move(points);
        for (PathPoint& p : path) p.curve = 0;
        return;
    }
    if (mode == 2) {
        path = std::move(points);
        // MoveAlong advances by 2 after a curve, so it uses every other flag: five points give
        // curves from 0 and 2. With four points the last stretch, 2 to 3, is straight.
        for (std::size_t i = 0; i < n; ++i) path[i].curve = i + 2 < n ? 1 : 0;
        return;
    }
    // Corner rounding: each inner point becomes the start of a curve short
    // of it, the corner as the curve's control point and the curve's end.
    path.reserve(3 * n);
    path.push_back(points.front());
    path.back().curve = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const PathPoint& corner = points[i];
        // The blend runs from the corner outwards: at factor 0.1 and a 320 unit leg, the curve
        // starts 32 units before the corner. A factor above 0.5 would make the curves of
        // neighbouring corners overlap. Three route points become five path points.
        PathPoint before = LerpPoint(corner, points[i - 1], factor);
        before.curve = 1;
        PathPoint middle = corner;
        middle.curve = 1;
        PathPoint after = LerpPoint(corner, points[i + 1], factor);
        after.curve = 0;
        path.push_back(before);
        path.push_back(middle);
        path.push_back(after);
    }
    path.push_back(points.back());
    path.back().curve = 0;
}

// Both parts are built in locals and taken over only when both succeed, so a failure halfway
// leaves neither. The previous pair is already gone by then.
int CAmbientObject::CreateRenderView(int width, int height) {
    ReleaseRenderView();
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (!d3d || !d3d->device) return 0;
    auto target = std::make_unique<CRenderTarget>();
    if (!target->Create(d3d->device, width, height, gpu::Format::A8R8G8B8)) return 0;
    auto view = std::make_unique<CRenderView>();
    if (!view->CreateOrtho(width, height)) return 0;
    renderTarget = std::move(target);
    renderView = std::move(view);
    spriteWidth = float(width);
    spriteHeight = float(height);
    return 1;
}

void CAmbientObject::ReleaseRenderView() {
    renderView.reset();
    renderTarget.reset();
    spriteWidth = 0.0f;
    spriteHeight = 0.0f;
}

// Needs a render view from CreateRenderView and does nothing without one. The camera fields are
// set before UpdateCamera, which works from them.
void CAmbientObject::SetCamera(float height, float distance, bool lit) {
    if (!renderView) return;
    renderView->pitch = kCameraPitch;
    renderView->yaw = 0.0f;
    renderView->heightOffset = height;
    renderView->distance = distance;
    renderView->UpdateCamera();
    if (lit) renderView->light = light;
}

// Appends to the links in use, so Unlink must come before linking at a new cell. The nodes live in
// the object because the grid chains them directly.
void CAmbientObject::LinkBlock() {
    const int r = BlockRadius(sizeClass);
    int index = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx, ++index) {
            if (linkCount >= kAmbientMostLinks) return;
            AmbientLinkNode& node = links[std::size_t(linkCount)];
            node = AmbientLinkNode{};
            node.x = int16_t(cell.x + dx);
            node.y = int16_t(cell.y + dy);
            node.level = cell.level;
            node.index = index;
            node.owner = this;
            // A refused node's slot is reused by the next cell, while index still counts on, so it
            // stays the cell's place in the block.
            if (manager.LinkNode(node)) ++linkCount;
        }
}

// Setting the count to 0 makes repeated calls harmless, which the reset and the destructor rely
// on.
void CAmbientObject::Unlink() {
    for (int i = 0; i < linkCount; ++i) manager.UnlinkNode(links[std::size_t(i)]);
    linkCount = 0;
}

// The mask keeps the result within 0 to 3, so callers can index the per-view arrays with it
// directly.
int CAmbientObject::ViewDirection() const { return manager.ViewDirection() & 3; }
