#pragma once
// The road traffic: cars and construction trucks that drive by themselves on
// the road cells, stop at junction signals and level crossings, queue behind
// each other and vanish again.
//
// The traffic keeps its own mirror of the road network (one RoadTrafficCell
// per world cell, fed by the world grid's reports) so that no vehicle ever
// searches the world grid while it moves. Each cell lists the vehicle entries
// standing on it. Two fixed pools hold every vehicle the traffic will ever
// have (768 cars, 256 trucks); the active list holds those on the road, in
// the order they joined, and is stepped on the traffic's own period of the
// frame advance. Saved-game section 18 holds the junction phase and the
// vehicles.
#include "core/ZeroedArray.h"
#include "platform/gpu/Gpu.h"
#include "transport/RoadVehicle.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// One cell of the road mirror.
struct RoadTrafficCell {
    RoadCellEntry* head = nullptr;
    RoadCellEntry* tail = nullptr;
    std::int32_t entryCount = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t level = 0;
    std::uint8_t category = 0; // kRoadTrafficCategory on a traffic cell
    std::uint8_t shape = 0;    // kRoadStraight .. kRoadCrossroads
    std::uint8_t direction = 0;
    std::uint8_t crossing = 0; // 1 on a level crossing
    std::uint8_t light = 0;    // a level crossing's state as last drawn
};

// A traffic cell mirrors a road cell of the grid: its category and shape
// are the grid's (CategoryRoad, kRoadStraight .. kRoadCrossroads).
inline constexpr std::uint8_t kRoadTrafficCategory = CategoryRoad;
// A level crossing's light while no train is near.
inline constexpr std::uint8_t kCrossingClear = 52;

// A vehicle's appearance is one of the first sprite sheets: trucks driving
// back and forward, the two car colours.
inline constexpr int kRoadAppearances = 4;

inline constexpr int kRoadSides = 4;
inline constexpr std::array<int, kRoadSides> kRoadSideDx = {0, 1, 0, -1};
inline constexpr std::array<int, kRoadSides> kRoadSideDy = {-1, 0, 1, 0};
inline constexpr int OppositeSide(int side) { return (side + 2) & 3; }

// A move across a road piece: the exit side and the turn it takes.
struct RoadMove {
    std::int8_t exitSide = -1;
    std::int8_t turn = -1;
};
// The moves of a piece entered through a side: one for straight pieces and
// curves, two for T junctions, three for crossings; none for a side the
// piece has no lane from.
struct RoadMoves {
    std::array<RoadMove, 3> moves{};
    int count = 0;
};
[[nodiscard]] const RoadMoves& GetRoadMoves(int shape, int direction, int entrySide);
// 1 when a road piece of the shape and direction has an exit on the side.
[[nodiscard]] int RoadPieceHasExit(int shape, int direction, int side);

// What the traffic asks of the rest of the game. The game's own answers come
// from the map view, the economy and the station-area development; tests put
// in their own.
class RoadTrafficNeighbours {
public:
    virtual ~RoadTrafficNeighbours() = default;
    // Whether the map cell is shown in the current map view.
    [[nodiscard]] virtual bool IsCellVisible(int x, int y);
    // Up to out.size() road cells around the station the development is
    // processing; the number written.
    [[nodiscard]] virtual int CollectRoadCells(std::span<RoadPoint> out);
    // The lifetime bonus of a car entering a cell: the economy index plus
    // the passengers around it in thousands.
    [[nodiscard]] virtual std::int32_t LifetimeSample(int x, int y);
};

class CRoadTraffic {
public:
    // The mirror has a cell for every cell of the world grid.
    static constexpr int kSide = CWorldGrid::kSide;
    static constexpr int kLevels = CWorldGrid::kLevels;
    static constexpr int kCarPoolSize = 768;
    static constexpr int kTruckPoolSize = 256;
    static constexpr int kMostActive = 1024;
    static constexpr int kBlockSide = 32;
    static constexpr int kBlocksPerRow = kSide / kBlockSide;
    static constexpr int kBlockCount = kBlocksPerRow * kBlocksPerRow;
    static constexpr std::uint32_t kPeriod = 180'000;
    static constexpr std::uint32_t kHalfSpeedPeriod = 90'000;
    static constexpr int kMostStepsPerTick = 64;
    static constexpr int kSpawnCells = 32;
    static constexpr int kMostSpawnAttempts = 20;
    // A block with more vehicles than this gets no new car.
    static constexpr int kCrowdedBlock = 40;
    static constexpr int kTruckRouteLimit = 128;
    static constexpr std::uint32_t kSectionVersion = 2;
    static constexpr std::size_t kSectionHeaderSize = 16;
    static constexpr std::array<std::uint8_t, 4> kFreshPhase = {1, 0, 1, 0};

    CRoadTraffic();
    virtual ~CRoadTraffic();
    CRoadTraffic(const CRoadTraffic&) = delete;
    CRoadTraffic& operator=(const CRoadTraffic&) = delete;

    void Tick(std::int64_t advance);
    void SetHalfSpeed(bool on);
    void SwapJunctionPhase();
    void SpawnAroundStation(std::uint32_t amount);
    // Trucks for a construction site; the number added.
    int AddVehicles(RoadPoint from, RoadPoint to, int count, int trips);
    void OnRoadCellChanged(int x, int y, int level, int subtype, int direction);
    void RemoveVehiclesAtCell(int level, int x, int y);
    void RebuildGrid();
    // Breadth-first search on one level; the route runs from start to goal
    // inclusive. maxDistance < 0 searches without limit.
    [[nodiscard]] int FindRoute(RoadPoint start, RoadPoint goal, std::vector<RoadPoint>& route, int maxDistance);
    int AddBlockCount(int x, int y, int delta);
    [[nodiscard]] int GetBlockCount(int x, int y) const;
    void ClearBlockCounts() { blockCounts.fill(0); }
    // Draws what moves on one cell and keeps a level crossing's value.
    void DrawCell(int level, int y, int x, float screenX, float screenY, int crossingValue, float zoom);
    // Keeps a level crossing's value alone, for a frame that is not drawn.
    void SetCrossingLight(int level, int y, int x, int crossingValue);
    // A frame of a vehicle sheet (appearance 0..3) at a tile's screen
    // position, with its night lights after dark.
    void DrawVehicleSprite(int frame, int appearance, float x, float y, float zoom) const;
    // The post and lamp of a T junction or crossing.
    void DrawJunctionSignal(const RoadTrafficCell& cell, float x, float y, float zoom) const;

    // Saved-game section 18.
    [[nodiscard]] std::uint64_t GetSaveSize() const;
    [[nodiscard]] int Save(std::span<std::uint8_t> destination, std::uint64_t& written) const;
    // Takes a section: refused (0, the traffic unchanged) unless CheckSection
    // takes it. An empty section is no vehicles.
    [[nodiscard]] int Load(std::span<const std::uint8_t> source);
    // Whether a section may be loaded; changes nothing.
    [[nodiscard]] static int CheckSection(std::span<const std::uint8_t> source);
    // The section of a world without traffic: no vehicles, the fresh phase.
    [[nodiscard]] static int WriteFreshSection(std::span<std::uint8_t> destination);

    void Release();

    // Mirror access; null, 0 or -1 off the map (and once released).
    [[nodiscard]] static bool OnMap(int x, int y, int level) {
        return x >= 0 && y >= 0 && level >= 0 && x < kSide && y < kSide && level < kLevels;
    }
    [[nodiscard]] RoadTrafficCell* CellAt(int level, int x, int y) {
        return OnMap(x, y, level) && grid
            ? &grid[(std::size_t(level) * kSide + std::size_t(y)) * kSide + std::size_t(x)]
            : nullptr;
    }
    [[nodiscard]] const RoadTrafficCell* CellAt(int level, int x, int y) const {
        return const_cast<CRoadTraffic*>(this)->CellAt(level, x, y);
    }
    [[nodiscard]] RoadTrafficCell* CellAt(RoadPoint p) { return CellAt(p.level, p.x, p.y); }
    [[nodiscard]] int CanExit(int level, int y, int x, int side) const;
    [[nodiscard]] int IsRoadCell(int level, int y, int x) const;
    [[nodiscard]] bool IsJunction(const RoadTrafficCell* c) const {
        return c && c->category == kRoadTrafficCategory && (c->shape == kRoadJunction || c->shape == kRoadCrossroads);
    }

    // The vehicles on the road, in the order they joined.
    [[nodiscard]] const std::vector<CRoadVehicle*>& Active() const { return active; }
    void AppendActive(CRoadVehicle* vehicle) { active.push_back(vehicle); }
    void EraseActive(CRoadVehicle* vehicle);
    // The last free vehicle of a pool; null when all are in use.
    [[nodiscard]] CRoadVehicleB* TakeCar();
    [[nodiscard]] CRoadVehicleA* TakeTruck();

    RoadTrafficNeighbours& Neighbours() { return *neighbours; }
    // Puts in the neighbours the traffic asks; null puts the game's own back.
    void SetNeighbours(RoadTrafficNeighbours* replacement);

    std::uint32_t period = kPeriod;
    std::uint32_t accumulator = 0;
    std::array<std::uint8_t, 4> junctionPhase = kFreshPhase;
    std::array<std::int16_t, kBlockCount> blockCounts{};
    std::vector<RoadTrafficCell*> crossings;
    // The sprite sheets: trucks forward and back, two car colours, the
    // night lights of trucks and cars, and the junction signals.
    std::array<gpu::TexturePtr, 7> spriteTextures{};

private:
    void ClearCell(RoadTrafficCell& c);
    void AddCrossing(RoadTrafficCell* c);
    void RemoveAll();
    void LoadTextures();

    // 16 x 256 x 256 cells (32 MB), zeroed (the cells' default): only the
    // pages of road cells become resident.
    core::ZeroedArray<RoadTrafficCell> grid;
    // The mirror cells the grid's reports have filled since the last
    // rebuild (each once), so that a rebuild clears those instead of all
    // 16 x 256 x 256 cells.
    std::vector<std::uint32_t> filledCells;
    std::vector<bool> filledMark;
    // The world grid's road and level-crossing cells as the last rebuild
    // found them, and the grid's stamp then: a rebuild over cells that have
    // not changed since (a load's) takes them without a whole-map scan.
    std::vector<std::uint32_t> roadCells;
    CWorldGrid::CellsStamp roadCellsStamp;
    std::vector<std::uint16_t> distance;
    std::vector<CRoadVehicle*> active;
    std::vector<std::unique_ptr<CRoadVehicleB>> cars;
    std::vector<std::unique_ptr<CRoadVehicleA>> trucks;
    RoadTrafficNeighbours* neighbours;
};
