#pragma once
// The ships: a container ship that calls at the player's ports in turn and a
// second ship that cruises the sea four times a year.
//
// The manager keeps a sea map with one SeaCell per map cell (what may float
// there, which ship stands on it), the registry of ports, the two fleets of
// one ship each, the list of ships at sea, the quarterly voyage schedule and
// the timing of the ships' steps. It follows the land and the world grid
// through their notifications and never searches them while ships move.
//
// Coordinates: sea cell (x, y), both 0 to 255, the map indexed [y][x]. The
// eight neighbour directions are, in order, (0, −1), (+1, −1), (+1, 0),
// (+1, +1), (0, +1), (−1, +1), (−1, 0), (−1, −1).
//
// Saved-game section 19 (little-endian): version 7, the section's size, the
// number N of ship records and P of ports, the voyage counter, the next and
// the current port id, the 12 monthly schedule words; then P port entries of
// 12 bytes and N ship records (Ship.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class MapViewPlace;
class CShip;
struct ShipFootprintEntry;
namespace os {
class ByteReader;
class ByteWriter;
} // namespace os

inline constexpr int kSeaSide = 256;
inline constexpr int kSeaLastCell = kSeaSide - 1;
inline constexpr int kSeaDirections = 8;
inline constexpr std::array<int, kSeaDirections> kSeaDirX = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr std::array<int, kSeaDirections> kSeaDirY = {-1, -1, 0, 1, 1, 1, 0, -1};

// SeaCell flag bits.
inline constexpr uint8_t kSeaLand = 1;         // the land cell is not water
inline constexpr uint8_t kSeaShapeWater = 2;   // water whose land cell carries a shape index
inline constexpr uint8_t kSeaObjectLevel2 = 4; // an object on grid level 2
inline constexpr uint8_t kSeaObjectLevel3 = 8; // an object on grid level 3
inline constexpr uint8_t kSeaNearObstacle = 16;
inline constexpr uint8_t kSeaEnclosed = 32; // water not connected to the map's edge
inline constexpr uint8_t kSeaFloodMark = 128;
// What a ship that does not test strictly ignores: level-3 objects and the
// nearness of obstacles.
inline constexpr uint8_t kSeaLenientMask = 0xE7;

// Section 19.
inline constexpr uint32_t kShipSectionVersion = 7;
inline constexpr std::size_t kShipSectionHeaderSize = 52;
inline constexpr std::size_t kPortEntrySize = 12;
inline constexpr int kShipMonths = 12;

// Game milliseconds per ship step, normally and with the half-speed option.
inline constexpr uint32_t kShipPeriod = 30'000;
inline constexpr uint32_t kShipHalfSpeedPeriod = 15'000;
// At most this many steps per frame; the rest of the time is dropped.
inline constexpr uint32_t kShipMostSteps = 64;
// The route searches of the ships give up past this distance.
inline constexpr int kShipSearchDistance = 512;

struct SeaCell {
    uint8_t flags = 0;
    uint8_t shipCount = 0;     // footprint entries linked on the cell
    uint8_t obstacleCount = 0; // obstacle cells in the 3 × 3 square around it, at most 255
    ShipFootprintEntry* head = nullptr;
    ShipFootprintEntry* tail = nullptr;
    int16_t x = 0, y = 0;
};

// A cell of a route search's path.
struct SeaPoint {
    int16_t x = 0, y = 0;
    friend bool operator==(const SeaPoint&, const SeaPoint&) = default;
    // As saved: x, y.
    static constexpr std::size_t kSavedSize = 4;
    template<typename Io, typename Self>
    static void Fields(Io& io, Self& p) {
        io.i16(p.x);
        io.i16(p.y);
    }
};

struct PortEntry {
    int16_t x = 0, y = 0; // the port's main cell
    int32_t id = 0;
    uint8_t direction = 0; // 0 to 3, from the world cell
    // 1 at registration; the container ship sets it to 0 when the port can
    // take no more containers and to 1 when it has none left to load.
    uint8_t cargoFlag = 1;
    // 1 once a container ship failed to find a way in; skipped afterwards.
    uint8_t closed = 0;
    uint8_t zero = 0;
};
// A port entry as section 19 and the container ship's record hold it.
PortEntry ReadPortEntry(os::ByteReader& in);
void WritePortEntry(os::ByteWriter& out, const PortEntry& port);

// What the ships need of their neighbours that are not the land and the
// grid: the positional sounds, the port's cargo job, the port costs and the
// map view. The game's own is used unless a test puts in another.
class ShipNeighbours {
public:
    virtual ~ShipNeighbours() = default;
    // Plays a horn (kind 0 the container ship's, 1 the other ship's) at a
    // cell on a level; the id of the sound's handle, kNoHornHandle when none.
    virtual int PlayHorn(int x, int y, int level, int kind);
    // Whether the sound engine still knows a handle.
    virtual bool IsSoundPlaying(int handle);
    // Moves one container at a port's main cell through the manager's cargo
    // job, into the port (unload 1) or out of it (unload 0); a result below
    // 1 means the port cannot take or give one.
    virtual int MoveContainer(int x, int y, int level, int unload);
    // Books the hourly cost of a port cell.
    virtual void ChargePortCost(int x, int y);
    // The map view the ships place themselves in; null when there is none.
    virtual const MapViewPlace* View();
};
inline constexpr int kNoHornHandle = -1;

class CShipManager {
public:
    CShipManager();
    virtual ~CShipManager();
    CShipManager(const CShipManager&) = delete;
    CShipManager& operator=(const CShipManager&) = delete;

    // Builds the manager afresh: maps cleared, no ship at sea, each fleet
    // given its ship, no ports, schedule clear. Does not read the land: the
    // sea map stays empty until BuildSeaMap, RebuildSeaArea or the cell
    // notifications fill it.
    virtual void Reset();

    // The frame's advance in game milliseconds: runs the steps that are due
    // (at most 64, the rest dropped); an advance of 0 gives every ship a
    // step of 0, which refreshes its footprint and picture.
    void AccumulateTime(int64_t advance);
    void SetHalfSpeed(int on);
    // The hourly step: fleet-1 voyages in the quarter months, the horn of
    // that ship lying off, a container voyage to the current port, and the
    // port costs at even hours.
    void OnHour(int month, int hour);
    // The year's end: each year allows four fleet-1 voyages again.
    void ClearSchedule();
    // Turns every ship at sea to the new view direction.
    void SetView(int view);
    void SetViewDirection(int view) { SetView(view); }

    // The world grid wrote an object into a cell, or is about to clear one.
    void OnCellSet(int level, int x, int y);
    void OnCellCleared(int level, int x, int y);
    // The land recomputed a rectangle of its cells.
    void RebuildSeaArea(int x, int y, int width, int height);
    // The whole sea map from the land and the world grid; removes every
    // ship standing on it first.
    void BuildSeaMap();

    // A path over the sea from start to goal: every cell, or with simplify
    // 1 the corners of a path whose straight legs are clear. Searches no
    // farther than maxDistance (< 0: no limit); with a ship, cells held by
    // ships of another voyage are avoided. 1 when found.
    [[nodiscard]] int FindPath(int strict, SeaPoint start, SeaPoint goal, std::vector<SeaPoint>& route, int simplify,
        int maxDistance, const CShip* ship);
    [[nodiscard]] bool IsLineClear(SeaPoint from, SeaPoint to, int strict, const CShip* ship) const;
    [[nodiscard]] bool IsSeaCellPassable(int x, int y, int strict) const;
    [[nodiscard]] int GetShipCount(int x, int y) const;
    // 1 when a cell holds a footprint entry of a ship of another voyage
    // than ship's (any ship when ship is null).
    [[nodiscard]] bool HoldsOtherShip(int x, int y, const CShip* ship) const;
    void MarkReachable(int x, int y);
    [[nodiscard]] bool IsReachable(int x, int y) const;

    void RegisterPort(int x, int y, int direction);
    void UnregisterPort(int x, int y);
    void AdvanceCurrentPort();
    [[nodiscard]] PortEntry* FindPort(int32_t id);
    void SetPortCargoFlag(int32_t id, int value);
    void SetPortClosed(int32_t id, int value);
    const std::vector<PortEntry>& Ports() const { return ports_; }
    int32_t CurrentPortId() const { return currentPortId_; }
    int32_t NextPortId() const { return nextPortId_; }
    void SetNextPortId(int32_t id) { nextPortId_ = id; }

    // The ship at position index of the ships at sea; null past their end.
    [[nodiscard]] CShip* GetShip(std::size_t index) const;
    std::size_t ShipsAtSea() const { return atSea_.size(); }
    // The fleet's ship (each fleet has one); null when its creation failed.
    [[nodiscard]] CShip* FleetShip(int fleet) const;
    // 1 when the fleet's first ship is at sea and its cell is in view.
    [[nodiscard]] int QueryFleet(int fleet) const;
    // 1 when a ship at sea lies under the screen point; its highlight is set.
    [[nodiscard]] int HitTest(float x, float y);
    // Draws, head to tail, the part of every ship whose footprint covers the
    // cell, at the map layer's scale.
    void ForEachInCell(int x, int y, float scale);
    void RemoveAll();

    // Section 19.
    void GetSaveSize(uint64_t& size) const;
    [[nodiscard]] int Save(std::span<uint8_t> destination, uint64_t size) const;
    // Rebuilds the sea map, then takes the ships and ports of a section
    // that passed CheckSection (an empty one: no ships, no ports). 0 and
    // every ship removed when the records do not fit.
    [[nodiscard]] int Load(std::span<const uint8_t> source);
    // Everything the reader relies on, told without changing anything: the
    // header and the ports fit, the ports lie on the map, each ship record
    // fits and is one the ships can run, at most one a fleet.
    [[nodiscard]] static int CheckSection(std::span<const uint8_t> source);

    // The sea map's cells row by row, cell (x, y) at y * kSeaSide + x; null
    // when the manager has no map.
    const SeaCell* Cells() const { return sea_ ? sea_->data() : nullptr; }
    SeaCell& Cell(int x, int y) { return (*sea_)[std::size_t(y) * kSeaSide + std::size_t(x)]; }
    const SeaCell& Cell(int x, int y) const { return (*sea_)[std::size_t(y) * kSeaSide + std::size_t(x)]; }
    static bool OnSea(int x, int y) { return x >= 0 && x < kSeaSide && y >= 0 && y < kSeaSide; }

    void MarkObstacle(int x, int y);
    void ReleaseObstacle(int x, int y);

    // The ships' bookkeeping.
    void AddToSea(CShip* ship);
    void RemoveFromSea(CShip* ship);
    int ViewDirection() const { return view_; }
    ShipNeighbours& Neighbours() { return *neighbours_; }
    // Puts in the neighbours the ships talk to; null puts the game's back.
    void SetNeighbours(ShipNeighbours* neighbours);

    uint32_t period = kShipPeriod;
    uint32_t accumulator = 0;
    int32_t voyageCounter = 0;
    std::array<uint16_t, kShipMonths> schedule{};
    // Per fleet: a ship drew its picture this frame.
    std::array<int, 2> drawnThisFrame{};

private:
    // Land and grid facts of a cell: water, with a shape index, objects on
    // levels 2 and 3.
    struct CellFacts {
        bool water = false;
        bool shapeIndex = false;
        bool level2 = false;
        bool level3 = false;
    };
    CellFacts ReadCell(int x, int y) const;
    bool WalkTowardGoal(int strict, SeaPoint start, SeaPoint goal, int maxDistance, const CShip* ship);

    std::unique_ptr<std::array<SeaCell, kSeaSide * kSeaSide>> sea_;
    std::unique_ptr<std::array<uint16_t, kSeaSide * kSeaSide>> distance_;
    std::unique_ptr<std::array<uint8_t, kSeaSide * kSeaSide>> reach_;
    // The queue of the walks over the sea map (MarkReachable, FindPath),
    // kept between walks.
    std::unique_ptr<std::array<SeaPoint, kSeaSide * kSeaSide>> walkQueue_;
    std::vector<CShip*> atSea_;
    std::array<std::unique_ptr<CShip>, 2> fleets_;
    std::vector<PortEntry> ports_;
    int32_t nextPortId_ = 0;
    int32_t currentPortId_ = 0;
    int view_ = 0;
    ShipNeighbours* neighbours_;
};
