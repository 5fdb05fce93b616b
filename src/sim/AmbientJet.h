#pragma once
// The jet that serves the player's airports in turn. It flies in from the
// map edge on the airport's side to the approach point, lands when the
// airspace over both ends of the runway is clear (else it goes around and
// leaves), rolls to its stand and earns the airport's income from the
// passengers around it, parks for 720 steps, takes off at 08:00, 12:00,
// 16:00 or 20:00 when the departure airspace is clear and leaves over the
// opposite edge; its airport then rests 6 hours and the next airport is
// chosen.
//
// All places are offsets from the airport's main cell by its direction
// 0..3. The jet flies at the airport's level; on the ground it is drawn
// pitched and scaled down (0.4 at the stand), and it shows on the minimap.
#include "sim/AmbientKinds.h"
#include "sim/AmbientObjectManager.h"

#include <array>
#include <cstdint>

// The jet's states beyond the common ones.
enum JetState : int32_t {
    kJetLanding = 4,
    kJetTakingOff = 5,
    kJetParked = 6,
    kJetGoingAround = 7,
};

// The phases of the ground states: landing 0 (set out), 1 (to touchdown),
// 2 (to the stand); take-off 3 (set out), 5 (to the runway start), 4 (to
// lift-off); going around 6 (set out), 7 (to lift-off).
enum JetPhase : int32_t {
    kJetToTouchdown = 0,
    kJetTouchingDown = 1,
    kJetRollingOut = 2,
    kJetToRunway = 3,
    kJetLiftingOff = 4,
    kJetTaxiing = 5,
    kJetToGoAround = 6,
    kJetGoingAroundOut = 7,
};

struct JetOffset {
    int dx, dy;
};
using JetOffsets = std::array<JetOffset, 4>; // by airport direction

inline constexpr JetOffsets JetApproachPoint = {{{-25, -1}, {-1, 14}, {14, -3}, {-3, -25}}};
inline constexpr JetOffsets JetTouchdown = {{{-13, -1}, {-1, 2}, {2, -3}, {-3, -13}}};
inline constexpr JetOffsets JetStand = {{{-5, -1}, {-1, -6}, {-6, -3}, {-3, -5}}};
inline constexpr JetOffsets JetRunwayStart = {{{7, -1}, {-1, -18}, {-18, -3}, {-3, 7}}};
inline constexpr JetOffsets JetLiftOff = {{{35, -1}, {-1, -46}, {-46, -3}, {-3, 35}}};

// An airspace rectangle: offsets of its upper-left cell, width, height.
struct JetAirspace {
    int dx, dy, width, height;
};
inline constexpr std::array<JetAirspace, 4> JetArrivalAirspace = {
    {{-31, -7, 12, 11}, {-7, 8, 11, 12}, {8, -7, 12, 11}, {-7, -31, 11, 12}}};
inline constexpr std::array<JetAirspace, 4> JetDepartureAirspace = {
    {{8, -7, 12, 11}, {-7, -31, 11, 12}, {-31, -7, 12, 11}, {-7, 8, 11, 12}}};
// The airspace is checked at these levels above the airport's.
inline constexpr int kJetAirspaceLowest = 4, kJetAirspaceHighest = 7;

// Steps the jet stands parked before it may leave, and its take-off hours.
inline constexpr int32_t kJetParkedSteps = 720;
inline constexpr std::array<int, 4> JetTakeOffHours = {8, 12, 16, 20};
// Passengers per income unit and the most units a landing earns.
inline constexpr int32_t kJetPassengersPerUnit = 100;
inline constexpr int32_t kJetMostIncomeUnits = 300;

class CJet final : public CAmbientMeshObject {
public:
    explicit CJet(CAmbientObjectManager& manager);

    [[nodiscard]] int StartAtAirport(int32_t serial, const AmbientAirportRecord& record) override;
    [[nodiscard]] int ShowsOnMinimap() const override { return 1; }
    void Reset() override;
    [[nodiscard]] int FlightStep(int n, bool last) override;
    // The end of a flight: landing or going around after the approach,
    // leaving after the departure (see the file comment).
    [[nodiscard]] int HasNextPoint(int index) override;

    virtual int LandingStep(int n, bool last);
    virtual int TakeOffStep(int n, bool last);
    virtual int ParkedStep(int n, bool last);
    virtual int GoAroundStep(int n, bool last);

    // 1 when every cell of the arrival and departure rectangles (landing) or
    // of the departure rectangle alone that lies on the grid is free at the
    // airspace's levels.
    [[nodiscard]] int CheckAirspace(bool landing) const;
    // The airport cell plus a table's offset for its direction.
    [[nodiscard]] AmbientCellPos AirportPoint(const JetOffsets& table) const;

    // Whether a saved kind area holds a jet that can run: its airport cell on
    // the grid, a phase 0..7, a finite scale and pitch.
    [[nodiscard]] static bool KindFieldsRunnable(AmbientConstKindFields area);

    int32_t phase = 0;
    AmbientAirportRecord airport;
    int32_t approach = 0; // 1 while it flies in to land
    float scale = 1.0f;
    float pitch = 0.0f;

protected:
    [[nodiscard]] int KindState(int n, bool last) override;
    void SaveKindFields(AmbientKindFields area) const override;
    void LoadKindFields(AmbientConstKindFields area) override;
    [[nodiscard]] gpu::Matrix World(float heading) const override;

private:
    // The flight between the map edge and a point: arriving at it, or
    // leaving from the jet's cell; 0 when no path could be made.
    int FlyEdgeRoute(AmbientCellPos point, bool arriving);
    // A straight path from the jet's place to a cell, at its start.
    void HeadStraightTo(AmbientCellPos target);
    // One step along the ground path; the progress 0..1 after it, 1 when
    // the segment is done (or the object ended: -1).
    [[nodiscard]] float RollStep(int n, bool last);
    void Land();
    void EarnIncome();
};
