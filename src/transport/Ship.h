#pragma once
// The two ships of the ship manager (ShipManager.h) and what they have in
// common: routes of straight legs and curved corners, the motion along them,
// turning, waiting when blocked, and the saved record.
//
// Sea units: 32 per cell; the centre of cell (x, y) is X = 32x + 16,
// Z = −(32y + 16); a position maps back to its cell by truncating X ÷ 32 and
// −Z ÷ 32. Each ship also keeps its position in map pixels of each of the
// four view directions, so that it is drawn in any view without projecting
// again. Headings are per view: atan2(Δx, −Δy) of the movement in that
// view's map pixels.
//
// States: 0 idle (in its fleet), 1 sailing, 2 blocked, 3 turning; 4 and up
// belong to the voyages (ShipVoyages.cpp).
//
// Saved record (inside section 19, little-endian): size (212 + 52 × route
// points), fleet, state, voyage id, counter, start cell (x, y 16-bit),
// outbound, 48 bytes of class fields, position X Y Z, cell, four view
// positions, four view offsets, yaw and target yaw per view, look-ahead
// point, blend, number of route points, segment index, the route points.
#include "sim/MoverRecord.h"
#include "transport/ShipManager.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CMeshItem;
class CRenderTarget;
class CRenderView;
namespace os {
class ByteReader;
class ByteWriter;
} // namespace os

inline constexpr float kSeaUnitsPerCell = kMoverUnitsPerCell;
inline constexpr std::size_t kShipRecordBaseSize = 212;
inline constexpr std::size_t kShipClassFieldsSize = 48;
inline constexpr int kMostFootprintParts = 25;
// The container ship's steps between two containers, and its full load.
inline constexpr std::int32_t kContainerCargoSteps = 60;
inline constexpr std::int16_t kContainerFullLoad = 4;
// A footprint's square: 3 × 3 cells for kind 0, 5 × 5 for kind 1.
constexpr int FootprintSide(int kind) { return kind == 1 ? 5 : 3; }

// Ship states.
enum ShipState : int32_t {
    kShipIdle = 0,
    kShipSailing = 1,
    kShipBlocked = 2,
    kShipTurning = 3,
    // The fleet-1 ship: choosing an area, lying off, leaving.
    kShipCruising = 4,
    kShipLyingOff = 5,
    kShipLeaving = 6,
    // The container ship: planning the way in, berthing, leaving the berth,
    // loading, unloading.
    kShipPlanning = 4,
    kShipBerthing = 5,
    kShipUnberthing = 6,
    kShipLoading = 7,
    kShipUnloading = 8,
};

struct RoutePoint {
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    std::array<ViewPoint, kViewCount> view{};
    int16_t cellX = 0, cellY = 0;
    int32_t control = 0; // 1: the control point of a curved corner

    static constexpr std::size_t kSavedSize = 52;
    template<typename Io, typename Self>
    static void Fields(Io& io, Self& p) {
        io.f32(p.X);
        io.f32(p.Y);
        io.f32(p.Z);
        io.views(p.view);
        io.i16(p.cellX);
        io.i16(p.cellY);
        io.i32(p.control);
    }
};

struct ShipFootprintEntry {
    int16_t x = 0, y = 0;
    int32_t part = 0; // row by row from (−r, −r)
    ShipFootprintEntry* prev = nullptr;
    ShipFootprintEntry* next = nullptr;
    CShip* ship = nullptr;
};

inline constexpr std::size_t kRoutePointSize = RoutePoint::kSavedSize;

// A ship's saved record (sim/MoverRecord.h), shared by the ships' save and
// load and by the section check: the kind is the fleet, the id the voyage
// id, home the start cell, away the outbound flag, the area the class
// fields, the screen points and offsets the view positions and offsets, the
// headings the yaw per view, t the blend, the path the route and its index
// the segment. IsRunnable: whether the ships can run the record: fleet,
// state, sub-phase, route where the state reads it, cells on the map, finite
// floats and positions on the map.
struct ShipRecordRules;
using ShipRecord = MoverRecord<SeaPoint, kShipClassFieldsSize, RoutePoint, ShipRecordRules>;
static_assert(ShipRecord::kBaseSize == kShipRecordBaseSize);
struct ShipRecordRules {
    [[nodiscard]] static bool IsRunnable(const ShipRecord& r);
};

class CShip {
public:
    explicit CShip(CShipManager& manager);
    virtual ~CShip();
    CShip(const CShip&) = delete;
    CShip& operator=(const CShip&) = delete;

    // Runs n steps of the current state; 0 when the ship has left the sea.
    int Step(int n);
    virtual int StartToPort(int32_t voyageId, const PortEntry& port);
    virtual int BeginVoyage(int32_t voyageId, const std::vector<SeaPoint>& path);
    virtual int Start(int32_t voyageId);
    // Takes the ship off the sea and makes it idle in its fleet.
    int Remove();
    virtual int ShowsOnMinimap() const { return 0; }
    [[nodiscard]] bool IsUnderPoint(float x, float y) const;
    std::size_t GetSaveSize() const { return kShipRecordBaseSize + kRoutePointSize * route.size(); }
    void SaveTo(os::ByteWriter& out) const;
    // Takes a record that passed ShipRecord::IsRunnable for this ship's
    // fleet.
    void LoadFrom(const ShipRecord& record);
    virtual void Reset();
    // Renders the ship's models turned to a heading into its picture: the
    // hull and the class's cargo lit by the light colour of the moment, then
    // the lights unlit while it is dark. Without a picture only the heading
    // is kept.
    void Render(float yaw);
    // Whether the models loaded and the picture's target and view exist.
    [[nodiscard]] bool HasPicture() const { return renderView != nullptr; }
    const CRenderTarget* Picture() const { return renderTarget.get(); }
    // Draws the picture as a sprite for a footprint cell the map draws: at
    // the cell of the footprint that the current view draws first, or at the
    // first cell of the ship's fleet drawn this frame.
    void DrawPart(const ShipFootprintEntry& entry, float scale);
    // A footprint part's index as the current view numbers the square.
    [[nodiscard]] int PartInView(int part) const;

    // The route from a path of cells; a start point replaces the first.
    void BuildRoute(const std::vector<SeaPoint>& path, const RoutePoint* start);
    int AimAtNextPoint();
    // The ship's current place as a route point.
    RoutePoint CurrentPoint() const;
    // The point of a cell's centre with its view positions.
    RoutePoint CellPoint(int x, int y) const;
    [[nodiscard]] bool IsOnScreen() const;
    [[nodiscard]] bool IsPassable(int x, int y) const { return manager.IsSeaCellPassable(x, y, Strict()); }
    int Strict() const { return fleet == 1 ? 1 : 0; }
    void PlaceAt(const RoutePoint& point);
    // Footprint in and out of the sea map.
    void PutFootprint();
    void TakeFootprint();
    [[nodiscard]] bool FootprintContains(int x, int y) const;
    std::span<const ShipFootprintEntry> Footprint() const { return {footprint.data(), std::size_t(footprintCount)}; }

    CShipManager& manager;
    int32_t fleet = -1;
    int32_t kind = 0; // footprint 0: 3 × 3, 1: 5 × 5
    int32_t state = kShipIdle;
    int32_t voyageId = 0;
    std::vector<RoutePoint> route;
    int32_t segment = 0;
    std::array<float, 3> lookAhead{};
    float blend = 0.0f;
    float speed = 0.5f;
    std::array<float, 3> position{};
    std::array<ViewPoint, kViewCount> viewPos{};
    std::array<ViewPoint, kViewCount> viewOffset{};
    std::array<float, kViewCount> yaw{};
    std::array<float, kViewCount> targetYaw{};
    SeaPoint cell;
    int32_t counter = 0;
    SeaPoint start;
    int32_t outbound = 0;
    int hornHandle = kNoHornHandle;
    int32_t highlight = 0;
    // The heading the picture was last rendered with, and how often.
    float renderedYaw = 0.0f;
    int renderCount = 0;

    // The models by the order of the class's names: the hull first, then
    // the lights, then the cargo stacks.
    std::vector<CMeshItem*> models;

protected:
    // Loads the models by base name (none stay when one fails) and, when
    // they load, creates the picture: a square render target of the side
    // and an orthographic view of it whose camera looks down at the ship.
    void CreatePicture(std::span<const char* const> names, int side, float heightOffset);
    // Releases the picture and the models.
    void ReleaseResources();
    // The cargo model drawn with the hull; none by default.
    virtual CMeshItem* CargoModel() const { return nullptr; }

    // One step of the current state's operation; `last` marks the last step
    // of a batch. Each call is one step: a counter or timer it moves moves
    // by one, so a batch of n steps moves it by n, as n batches of one do.
    int RunState(bool last);
    virtual int Sail(bool last);
    virtual int Blocked(bool last);
    virtual int Turn(bool last);
    virtual int OnLegEnd(int index) = 0;
    // The states from 4 up.
    virtual int ClassState(bool last) = 0;
    // What the class does after the blocked check found a path (found 1),
    // none (found 0), or the look-ahead cell free again (found −1).
    virtual void AfterBlockedCheck(int found) = 0;
    virtual float TurnRate() const = 0;
    // Class fields of the saved record.
    virtual void SaveClassFields(std::span<uint8_t, kShipClassFieldsSize> out) const = 0;
    virtual void LoadClassFields(std::span<const uint8_t, kShipClassFieldsSize> in) = 0;

    // One step of turning towards the target yaw; true when done.
    bool TurnTowardsTarget(float rate);
    // Blends the view positions between two route points.
    void SetViewPositions(const RoutePoint& a, const RoutePoint& b, float t);
    // Moves along the two-point route by a blend step; true at its end.
    bool MoveAlongPair(float step);
    void AimAt(const std::array<ViewPoint, kViewCount>& from, const RoutePoint& to);
    void RenderCurrentView() { Render(yaw[std::size_t(manager.ViewDirection())]); }
    // The sea-unit centre and the cell of a position.
    static SeaPoint CellOf(float X, float Z);
    void HornIfDue(int kind);

    std::array<ShipFootprintEntry, kMostFootprintParts> footprint{};
    int footprintCount = 0;

private:
    std::unique_ptr<CRenderTarget> renderTarget;
    std::unique_ptr<CRenderView> renderView;
};

// The second ship: appears at the map's rim in a quarter month, cruises from
// sea area to neighbouring sea area, lies off the coast for about a week and
// sails back out.
class CShipType2 final : public CShip {
public:
    explicit CShipType2(CShipManager& manager);
    int Start(int32_t voyageId) override;
    void Reset() override;
    // A cell of the area's 64 × 64 block that this ship may come to.
    [[nodiscard]] bool PickDestination(int area, int tries, bool rimOnly, SeaPoint& out);
    // Another voyage's ship stands in this ship's footprint and is not
    // heading into it.
    [[nodiscard]] bool IsOverlapped() const;

    int32_t area = 0;
    std::array<uint8_t, 16> visited{};
    int32_t waitCounter = 0;

protected:
    int Sail(bool last) override;
    int Turn(bool last) override;
    int OnLegEnd(int index) override;
    int ClassState(bool last) override;
    void AfterBlockedCheck(int found) override;
    float TurnRate() const override { return 0.000025f; }
    void SaveClassFields(std::span<uint8_t, kShipClassFieldsSize> out) const override;
    void LoadClassFields(std::span<const uint8_t, kShipClassFieldsSize> in) override;

private:
    // Waits while overlapped; true when the ship may move this step.
    bool MayMove();
    int Cruise();
    int LieOff();
    int Vanish(bool last);
};

// The container ship: sent to the current port, it finds a way in from an
// edge of the map, berths at the quay, unloads or loads containers through
// the port's cargo job, and sails back out over the same edge.
class CContainerShip final : public CShip {
public:
    explicit CContainerShip(CShipManager& manager);
    int StartToPort(int32_t voyageId, const PortEntry& port) override;
    int ShowsOnMinimap() const override { return 1; }
    void Reset() override;

    int32_t subPhase = 0;
    PortEntry port;
    int16_t containers = 0;
    int32_t cargoTimer = 0;
    int32_t abort = 0;
    std::vector<SeaPoint> approachRoute;
    int32_t approachAttempt = 0;
    SeaPoint quay, approach;

protected:
    int Sail(bool last) override;
    int OnLegEnd(int index) override;
    int ClassState(bool last) override;
    void AfterBlockedCheck(int found) override;
    float TurnRate() const override { return 0.0001f; }
    // The stack of the container count, 1 to 4.
    CMeshItem* CargoModel() const override;
    void SaveClassFields(std::span<uint8_t, kShipClassFieldsSize> out) const override;
    void LoadClassFields(std::span<const uint8_t, kShipClassFieldsSize> in) override;

private:
    // The quay and approach cells of the port copy.
    void FindBerth();
    int PlanApproach();
    int Berth();
    int Unberth();
    int MoveCargo(bool unload);
};
