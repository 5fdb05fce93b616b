#include "sim/AmbientJet.h"

#include "platform/gpux/Math2D.h"
#include "platform/os/ByteIO.h"
#include "sim/Calendar.h"
#include "core/Numeric.h"

#include <algorithm>
#include <cmath>

namespace {

// The flight speed, and the ground speeds at the ends of each roll.
constexpr float kFlightSpeed = 6.0f;
constexpr float kTouchdownSpeed = 3.0f;
constexpr float kTaxiSpeed = 0.6f;
// The scale at the stand, and the most pitch (20 degrees).
constexpr float kGroundScale = 0.4f;
constexpr float kMostPitch = 0.34906587f;

// The map-edge routes: a route from an edge closer than this is a straight
// line; a longer one comes in from a point this far along the edge, over a
// point on the runway's line kEdgeMiddle short of the runway.
constexpr int kEdgeSwing = 80;
constexpr int kEdgeMiddle = 40;
// The swing goes up the edge below these coordinates along it, else down.
constexpr int kLowSwingBelow = 80, kHighSwingBelow = 176;
constexpr float kEdgeCornerFactor = 0.9f;
constexpr int kLastAmbientCell = kAmbientSide - 1;
// Approach and lift-off points must lie within 0..254.
constexpr int kLastRunwayCell = kAmbientSide - 2;

// The kind area: the airport copy, the phase, the approach flag, the ground
// scale and pitch.
constexpr std::size_t kAirportXAt = 0, kAirportIdAt = 8, kAirportRestAt = 13;
constexpr std::size_t kPhaseAt = 16, kApproachAt = 20, kScaleAt = 28, kPitchAt = 32;
static_assert(kJetAirportDirectionField == 12);
// The pitch is read and written right behind the scale.
static_assert(kPitchAt == kScaleAt + 4);

// The map edge on a side: 0 west (x = 0), 1 south (y = 255), 2 east
// (x = 255), 3 north (y = 0); a point's edge point on it and its distance
// from that edge.
struct EdgeOf {
    AmbientCellPos point;
    int distance;
};
EdgeOf EdgePointOf(int side, AmbientCellPos q) {
    switch (side & 3) {
    case 0: return {{0, q.y, q.level}, q.x};
    case 1: return {{q.x, int16_t(kLastAmbientCell), q.level}, kLastAmbientCell - q.y};
    case 2: return {{int16_t(kLastAmbientCell), q.y, q.level}, kLastAmbientCell - q.x};
    default: return {{q.x, 0, q.level}, q.y};
    }
}

bool OnRunwayGrid(AmbientCellPos c) {
    return c.x >= 0 && c.x <= kLastRunwayCell && c.y >= 0 && c.y <= kLastRunwayCell && c.level >= 0 &&
        c.level < kAmbientLevels;
}

AmbientCellPos Offset(const AmbientAirportRecord& a, const JetOffsets& table) {
    const JetOffset& o = table[std::size_t(a.direction & 3)];
    return {int16_t(a.x + o.dx), int16_t(a.y + o.dy), a.level};
}


} // namespace

CJet::CJet(CAmbientObjectManager& owner) : CAmbientMeshObject(owner, kAmbientJet) {
    CJet::Reset();
    MakePicture();
}

void CJet::Reset() {
    CAmbientMeshObject::Reset();
    phase = kJetToTouchdown;
    airport = AmbientAirportRecord{};
    approach = 0;
    scale = 1.0f;
    pitch = 0.0f;
}

AmbientCellPos CJet::AirportPoint(const JetOffsets& table) const { return Offset(airport, table); }

int CJet::KindState(int n, bool last) {
    switch (state) {
    case kJetLanding: return LandingStep(n, last);
    case kJetTakingOff: return TakeOffStep(n, last);
    case kJetParked: return ParkedStep(n, last);
    case kJetGoingAround: return GoAroundStep(n, last);
    default: return CAmbientMeshObject::KindState(n, last);
    }
}

int CJet::StartAtAirport(int32_t serial, const AmbientAirportRecord& record) {
    airport = record;
    approach = 1;
    const AmbientCellPos approachPoint = AirportPoint(JetApproachPoint);
    if (!OnRunwayGrid(approachPoint) || !OnRunwayGrid(AirportPoint(JetLiftOff)) ||
        EdgePointOf(airport.direction, approachPoint).distance <= 0 || !FlyEdgeRoute(approachPoint, true)) {
        Reset();
        return 0;
    }
    id = serial;
    state = kAmbientMoving;
    StartSound(kJetSound);
    return 1;
}

int CJet::FlyEdgeRoute(AmbientCellPos q, bool arriving) {
    // Arrivals come over the airport's own side, departures leave over the
    // opposite one.
    const int side = arriving ? airport.direction & 3 : (airport.direction + 2) & 3;
    const EdgeOf edge = EdgePointOf(side, q);
    std::vector<AmbientRoutePoint> route;
    const PathPoint here = CurrentPoint();
    if (edge.distance < kEdgeSwing) {
        route =
            arriving ? std::vector<AmbientRoutePoint>{edge.point, q} : std::vector<AmbientRoutePoint>{cell, edge.point};
        BuildPath(route, 0, arriving ? nullptr : &here, 0.0f);
    } else {
        // Swing in from (or out to) a point along the edge, over the
        // runway's line short of the runway.
        const bool alongY = side == 0 || side == 2;
        AmbientCellPos swing = edge.point;
        int16_t& along = alongY ? swing.y : swing.x;
        along = int16_t(along + (along < (side <= 1 ? kLowSwingBelow : kHighSwingBelow) ? kEdgeSwing : -kEdgeSwing));
        static constexpr std::array<std::array<int, 2>, 4> kTowardsEdge = {{{-1, 0}, {0, 1}, {1, 0}, {0, -1}}};
        const auto& toward = kTowardsEdge[std::size_t(side)];
        const AmbientCellPos middle{
            int16_t(q.x + toward[0] * kEdgeMiddle), int16_t(q.y + toward[1] * kEdgeMiddle), q.level};
        route = arriving ? std::vector<AmbientRoutePoint>{swing, middle, q}
                         : std::vector<AmbientRoutePoint>{cell, middle, swing};
        BuildPath(route, 1, arriving ? nullptr : &here, kEdgeCornerFactor);
    }
    if (path.empty()) return 0;
    if (arriving) PlaceAt(path.front());
    pathIndex = 0;
    t = 0.0f;
    speed = kFlightSpeed;
    return 1;
}

void CJet::HeadStraightTo(AmbientCellPos target) {
    const PathPoint here = CurrentPoint();
    BuildPath({cell, target}, 0, &here, 0.0f);
    pathIndex = 0;
    t = 0.0f;
}

int CJet::FlightStep(int n, bool last) {
    if (!MoveByDistance(n, last)) return 0;
    KeepSoundUp(kJetSound);
    return 1;
}

int CJet::HasNextPoint(int index) {
    if (state != kAmbientMoving || index < int(path.size()) - 1) return 1;
    // The end of a flight decides what the jet does next.
    if (approach) {
        approach = 0;
        if (CheckAirspace(true)) {
            state = kJetLanding;
            phase = kJetToTouchdown;
        } else {
            state = kJetGoingAround;
            phase = kJetToGoAround;
        }
        return 1;
    }
    manager.SetRestHours(airport.id, kAirportRestHours);
    manager.NextAirport();
    return 0;
}

float CJet::RollStep(int n, bool last) {
    if (!MoveByDistance(n, last)) return -1.0f;
    return pathIndex >= 1 ? 1.0f : t;
}

int CJet::LandingStep(int n, bool last) {
    switch (phase) {
    case kJetTouchingDown: {
        const float p = RollStep(n, last);
        if (p < 0.0f) return 0;
        speed = std::clamp(kFlightSpeed - (kFlightSpeed - kTouchdownSpeed) * p, kTouchdownSpeed, kFlightSpeed);
        scale = 1.0f - (1.0f - kGroundScale) * p;
        pitch = kMostPitch * p;
        KeepSoundUp(kJetSound);
        if (p >= 1.0f) {
            HeadStraightTo(AirportPoint(JetStand));
            phase = kJetRollingOut;
            StopSound();
        }
        return 1;
    }
    case kJetRollingOut: {
        const float p = RollStep(n, last);
        if (p < 0.0f) return 0;
        speed = std::clamp(kTouchdownSpeed - (kTouchdownSpeed - kTaxiSpeed) * p, kTaxiSpeed, kTouchdownSpeed);
        pitch = kMostPitch * (1.0f - p);
        if (p >= 1.0f) {
            state = kJetParked;
            counter = kJetParkedSteps;
            EarnIncome();
        }
        return 1;
    }
    default:
        // Setting out (and any phase that is not the landing's) starts the
        // roll to the touchdown point; the landing jet is drawn below the
        // others.
        HeadStraightTo(AirportPoint(JetTouchdown));
        phase = kJetTouchingDown;
        manager.MoveToFront(this);
        return 1;
    }
}

void CJet::EarnIncome() {
    AmbientNeighbours& neighbours = manager.Neighbours();
    const int32_t units =
        std::clamp(neighbours.PassengersAt(airport.x, airport.y) / kJetPassengersPerUnit, 0, kJetMostIncomeUnits);
    neighbours.EarnAirportIncome(units, airport.x, airport.y);
}

int CJet::ParkedStep(int n, bool last) {
    counter -= n;
    if (counter <= 0) {
        counter = 0;
        const int hour = GameCalendar.hour;
        if (std::find(JetTakeOffHours.begin(), JetTakeOffHours.end(), hour) != JetTakeOffHours.end()) {
            if (CheckAirspace(false)) {
                state = kJetTakingOff;
                phase = kJetToRunway;
            } else {
                counter = kJetParkedSteps;
            }
        }
    }
    if (last && IsOnScreen()) Redraw();
    return 1;
}

int CJet::TakeOffStep(int n, bool last) {
    switch (phase) {
    case kJetTaxiing: {
        const float p = RollStep(n, last);
        if (p < 0.0f) return 0;
        speed = std::clamp(kTaxiSpeed + (kTouchdownSpeed - kTaxiSpeed) * p, kTaxiSpeed, kTouchdownSpeed);
        pitch = kMostPitch * p;
        if (p >= 1.0f) {
            HeadStraightTo(AirportPoint(JetLiftOff));
            phase = kJetLiftingOff;
            StartSound(kJetSound);
        }
        return 1;
    }
    case kJetLiftingOff: {
        const float p = RollStep(n, last);
        if (p < 0.0f) return 0;
        speed = std::clamp(kTouchdownSpeed + (kFlightSpeed - kTouchdownSpeed) * p, kTouchdownSpeed, kFlightSpeed);
        scale = kGroundScale + (1.0f - kGroundScale) * p;
        pitch = kMostPitch * (1.0f - p);
        if (p >= 1.0f) {
            // Airborne: out over the far edge, drawn above everything again.
            if (!FlyEdgeRoute(cell, false)) {
                End();
                return 0;
            }
            manager.MoveToBack(this);
            state = kAmbientMoving;
        }
        return 1;
    }
    default:
        HeadStraightTo(AirportPoint(JetRunwayStart));
        phase = kJetTaxiing;
        return 1;
    }
}

int CJet::GoAroundStep(int n, bool last) {
    if (phase != kJetGoingAroundOut) {
        HeadStraightTo(AirportPoint(JetLiftOff));
        phase = kJetGoingAroundOut;
        return 1;
    }
    const float p = RollStep(n, last);
    if (p < 0.0f) return 0;
    KeepSoundUp(kJetSound);
    if (p >= 1.0f) {
        // The approach flag is already clear: this flight leaves the map.
        if (!FlyEdgeRoute(cell, false)) {
            End();
            return 0;
        }
        state = kAmbientMoving;
    }
    return 1;
}

int CJet::CheckAirspace(bool landing) const {
    const auto clear = [&](const JetAirspace& a) {
        for (int level = airport.level + kJetAirspaceLowest; level <= airport.level + kJetAirspaceHighest; ++level)
            for (int y = airport.y + a.dy; y < airport.y + a.dy + a.height; ++y)
                for (int x = airport.x + a.dx; x < airport.x + a.dx + a.width; ++x)
                    if (OnAmbientGrid(x, y, level) && manager.CellFlags(x, y, level) != 0) return false;
        return true;
    };
    const std::size_t d = std::size_t(airport.direction & 3);
    if (landing && !clear(JetArrivalAirspace[d])) return 0;
    return clear(JetDepartureAirspace[d]) ? 1 : 0;
}

gpu::Matrix CJet::World(float heading) const {
    // Pitched about the horizontal axis, turned to the heading, scaled.
    const gpu::Matrix turned = gpux::MatrixMultiply(gpux::MatrixRotationX(pitch), CAmbientMeshObject::World(heading));
    return gpux::MatrixMultiply(turned, gpux::MatrixScaling(scale, scale, scale));
}

void CJet::SaveKindFields(AmbientKindFields area) const {
    std::fill(area.begin(), area.end(), uint8_t(0));
    os::ByteWriter out(area);
    out.i16(airport.x);
    out.i16(airport.y);
    out.i16(airport.level);
    out.zeros(kAirportIdAt - 6);
    out.i32(airport.id);
    out.u8(airport.direction);
    out.u8(airport.restHours);
    out.zeros(kPhaseAt - kAirportRestAt - 1);
    out.i32(phase);
    out.i32(approach);
    out.zeros(kScaleAt - kApproachAt - 4);
    out.f32(scale);
    out.f32(pitch);
}

void CJet::LoadKindFields(AmbientConstKindFields area) {
    os::ByteReader in(area);
    airport.x = in.i16();
    airport.y = in.i16();
    airport.level = in.i16();
    (void)in.seek(kAirportIdAt);
    airport.id = in.i32();
    airport.direction = in.u8();
    airport.restHours = in.u8();
    (void)in.seek(kPhaseAt);
    phase = in.i32();
    approach = in.i32();
    (void)in.seek(kScaleAt);
    scale = in.f32();
    pitch = in.f32();
}

bool CJet::KindFieldsRunnable(AmbientConstKindFields area) {
    os::ByteReader in(area);
    AmbientAirportRecord a;
    a.x = in.i16();
    a.y = in.i16();
    a.level = in.i16();
    (void)in.seek(kJetAirportDirectionField);
    a.direction = in.u8();
    (void)in.seek(kPhaseAt);
    const int32_t phase = in.i32();
    (void)in.seek(kScaleAt);
    const float scale = in.f32(), pitch = in.f32();
    static_assert(kAirportXAt == 0);
    // The jet's ground places lie between its approach and lift-off points,
    // which a start requires on the map.
    return in.ok() && a.direction <= 3 && OnRunwayGrid(Offset(a, JetApproachPoint)) &&
        OnRunwayGrid(Offset(a, JetLiftOff)) && phase >= kJetToTouchdown && phase <= kJetGoingAroundOut &&
        IsFiniteValue(scale) && IsFiniteValue(pitch);
}
