#pragma once
// The ambient objects: seasonal and event objects that fly over the city or
// swim along its coast (AmbientObject.h). They carry nobody and change
// nothing in the world; calendar rules start them on fixed dates and hours
// or on the month's event day, they follow a route across the map and
// leave. The manager owns one object of each kind, an ambient cell grid that
// mirrors the world grid with obstacle flags and the lists of the objects
// standing in each cell, the player's airports (which the jet serves and
// which pay an hourly fee), and Santa's trail of stars.
//
// Per frame the game state runs Update: objects move in steps of 30,000
// game milliseconds (15,000 at half speed), at most 64 a frame, the rest of
// the time dropped; a frame that adds no time only renders the objects
// again. The map view calls Draw after the ground and DrawCell from the tile
// pass; the hourly step calls OnHour.
//
// Section 20 of a saved game, little-endian: 8 (layout mark), the expected
// size, number of object records, number of airport records, serial, next
// airport id, chosen airport id, event day, twelve 16-bit whale flags, the
// airport records (16 bytes each), then the active objects' records
// (AmbientObject.h) in active-list order. A block whose first word is not 8
// (an empty one included) is the empty state.
#include "sim/AmbientObject.h"

#include "core/ZeroedArray.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class MapViewPlace;
class PlacedSounds;
struct StationRecord;

// Bits of an ambient cell's flags. A cell is free when they are all 0. The
// occupied bit is never stored: CAmbientObject::CellStatusAt adds it.
enum AmbientCellFlag : uint8_t {
    kAmbientSolid = 1,      // below the land surface, or dry land at level 0
    kAmbientStructure = 2,  // a structure stands in the cell
    kAmbientOccupied = 4,   // another object is linked into the cell
    kAmbientShore = 8,      // level-0 water by steep land, and its neighbours
    kAmbientEnclosed = 16,  // level-0 water the open sea does not reach
    kAmbientFloodMark = 32, // the flood fill's mark while it runs
};

struct AmbientCell {
    uint8_t flags = 0;
    uint8_t nodeCount = 0;
    AmbientLinkNode* first = nullptr;
    AmbientLinkNode* last = nullptr;
};

// Section 20: its layout mark and its header, the whole of an empty block.
inline constexpr uint32_t kAmbientSectionLayout = 8;
inline constexpr std::size_t kAmbientSectionHeaderSize = 56;

// An airport's main part on the map (16 bytes in saved games: x, y, level,
// 2 bytes 0, id, direction, rest hours, 2 bytes 0).
struct AmbientAirportRecord {
    int16_t x = 0, y = 0, level = 0;
    int32_t id = 0;
    uint8_t direction = 0;
    uint8_t restHours = 0; // while above 0 no jet is sent here
};
inline constexpr std::size_t kAmbientAirportSize = 16;
namespace os {
class ByteWriter;
}
// Writes an airport record as section 20 holds it.
void WriteAirportRecord(os::ByteWriter& out, const AmbientAirportRecord& airport);
// The hours an airport rests after its jet has left.
inline constexpr uint8_t kAirportRestHours = 6;

// A star of Santa's trail.
struct AmbientStar {
    std::array<ViewPoint, kViewCount> points{};
    int16_t index = 0; // the star count when it was made; bit 0 the spin's sense
    int16_t life = 0;  // steps left
    int16_t colour = 0;
    int16_t angle = 0; // degrees
    int16_t spin = 0;  // degrees per update
};
inline constexpr std::size_t kAmbientMostStars = 128;
inline constexpr int16_t kAmbientStarLife = 90;

// The flying level of the routes the manager builds, by kind.
inline constexpr std::array<int16_t, kAmbientKindCount> AmbientAltitudeTable = {15, 14, 13, 11, 10, 12, 0};
// The eight neighbour steps (dx, dy), clockwise from straight up.
inline constexpr std::array<std::array<int, 2>, 8> AmbientStepTable = {
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// Game milliseconds per step, and at half speed.
inline constexpr uint32_t kAmbientStepPeriod = 30'000;
inline constexpr uint32_t kAmbientHalfSpeedPeriod = 15'000;
inline constexpr uint32_t kAmbientMostSteps = 64;
// The music of Santa's arrival.
// The calendar rules start objects with routes flown as chains of curves.
inline constexpr int kRouteMode = 2;
// A month's whale flag once the whale has come.
inline constexpr int16_t kWhaleCameFlag = 8;
// The airports' fees are charged from 07:00 to 21:00.
inline constexpr int kFeeFirstHour = 7;
inline constexpr int kFeeLastHour = 21;
// Santa tours up to 16 ranked stations; the UFO, by a 3-in-1,001 chance
// (a draw of 1,998 or more from 1,000..2,000), all of up to 32 when more
// than 8 rank.
inline constexpr int kSantaStations = 16;
inline constexpr int kUfoTourStations = 32;
inline constexpr std::size_t kUfoTourAbove = 8;
inline constexpr int kUfoTourChance = 1998;
// A star's picture is 64 pixels a side at its full size.
inline constexpr float kStarSide = 64.0f;

struct StarColour {
    uint8_t red, green, blue;
};
inline constexpr std::array<StarColour, 7> StarColourTable = {{{255, 255, 255}, {255, 170, 170}, {58, 193, 255},
    {174, 242, 174}, {255, 245, 131}, {155, 55, 255}, {255, 148, 40}}};

// What the manager and the objects need of the rest of the game: the map
// view, the stations, the accounts, the sounds. The game's own is used
// unless a test puts in another.
class AmbientNeighbours {
public:
    virtual ~AmbientNeighbours() = default;
    // The map view the objects place and draw themselves in; null when
    // there is none.
    virtual const MapViewPlace* View();
    // The cells of up to `count` stations of dominant class c (−1 any) by
    // traffic, largest first.
    virtual std::vector<AmbientCellPos> RankedStations(int count, int c);
    // The anchor of the station of class c with the largest size total;
    // false when there is none.
    virtual bool TopStation(int c, AmbientCellPos& out);
    // The hourly fee of an airport cell.
    virtual void ChargeAirportEventCost(int x, int y, int level);
    // A landing's passengers at an airport cell, and the income they bring.
    virtual int32_t PassengersAt(int x, int y);
    virtual void EarnAirportIncome(int32_t count, int x, int y);
    // The game sound's point sounds (null: none are heard).
    virtual PlacedSounds* PointSounds();
    virtual void PlayMusic(int32_t track);
};

// The alpha of Santa and his trail by the clock: full at night, fading out
// in the 3 o'clock hour and in in the 18 o'clock hour, down to a floor of
// 0.4 by day while the day of month is 25 or less and 0 from the 26th.
[[nodiscard]] float AmbientNightAlpha(int day, int hour, int minute);

class CAmbientObjectManager {
public:
    CAmbientObjectManager();
    virtual ~CAmbientObjectManager();
    CAmbientObjectManager(const CAmbientObjectManager&) = delete;
    CAmbientObjectManager& operator=(const CAmbientObjectManager&) = delete;

    // A fresh grid and distance map, one object of each kind, no airports,
    // no stars, clear whale flags, a new event day.
    virtual void Reset();
    // Frees the grid and the distance map and deletes the objects.
    virtual void Clear();

    // The frame's advance in game milliseconds (its low 32 bits count).
    void Update(int64_t frameAdvance);
    // The star trail and the overlay objects over the drawn view.
    void Draw();
    // The objects linked into a cell, drawn at the cell's screen point
    // (a, b) at zoom c; nothing off the grid.
    void DrawCell(int level, int y, int x, float a, float b, float c);
    // The number of link nodes in a cell's list (0 off the grid): the tile
    // pass draws a cell's objects only when it has some.
    [[nodiscard]] int NodeCount(int level, int y, int x) const;
    // The calendar rules of an hour (month 1..12, day, hour 0..23).
    void OnHour(int month, int day, int hour);

    // The index-th active object; null past the list's end.
    [[nodiscard]] CAmbientObject* GetObject(std::size_t index) const;
    // The first idle object of a kind; null when none or for a kind of 7 or
    // more.
    [[nodiscard]] CAmbientObject* GetIdleObject(int kind) const;
    // Puts a started object on the active list (lower objects first, the jet
    // last) and counts the start.
    void Activate(CAmbientObject* object);
    void RemoveFromActive(CAmbientObject* object);
    void MoveToFront(CAmbientObject* object);
    void MoveToBack(CAmbientObject* object);
    [[nodiscard]] std::span<CAmbientObject* const> ActiveObjects() const { return active_; }
    // Ends every active object.
    void EndAll();

    // The world grid wrote a structure into a cell, or is about to clear one
    // (count: its height in levels).
    void OnStructurePlaced(int x, int y, int level);
    void OnStructureRemoved(int count, int x, int y, int level);
    // The land of a rectangle changed: ground and shore flags again.
    void UpdateGridRect(int x, int y, int width, int height);
    // Every cell from the world grid and the land, the open sea marked; the
    // objects linked into cells are ended first. When the world's cells,
    // the structure heights and the land columns are those the grid was
    // last built from, and nothing but the objects' links has changed the
    // grid since, only the links are taken out: the cells are already what
    // a build would make.
    void RebuildGrid();

    // Section 20.
    [[nodiscard]] uint64_t GetSaveSize() const;
    [[nodiscard]] int Save(std::span<uint8_t> destination, uint64_t expectedSize) const;
    // Reads the block first; a block it refuses (0) changes nothing. A taken
    // one rebuilds the grid, ends every object, then takes over the block.
    [[nodiscard]] int Load(std::span<const uint8_t> source);
    // Everything Load refuses, told without changing anything: counts
    // within the bytes left, airports on the map with a direction 0..3,
    // object records an object can run, the size consumed.
    [[nodiscard]] static int CheckSection(std::span<const uint8_t> source);

    // Every active object to a view direction.
    void SetViewDirection(int direction);
    // A path over the free cells of one level from start to goal, built
    // backwards from the goal; with smooth set reduced to the points
    // joined by clear straight lines. limit ≥ 0 stops the search past that
    // distance. 1 when found.
    [[nodiscard]] int FindPath(
        AmbientCellPos start, AmbientCellPos goal, std::vector<AmbientRoutePoint>& route, int smooth, int limit);
    // Whether the straight line between two cell centres crosses only free
    // level-0 cells (100 samples).
    [[nodiscard]] bool LineClear(AmbientCellPos from, AmbientCellPos to) const;
    // Santa's trail: a new star at the screen points (none while 128 exist).
    void AddStar(const std::array<ViewPoint, kViewCount>& points);
    [[nodiscard]] const std::vector<AmbientStar>& Stars() const { return stars_; }
    void SetHalfSpeed(int on);
    // The route of a kind's start into Route(); 0 when it cannot be made.
    [[nodiscard]] int BuildRoute(int kind, int c);
    [[nodiscard]] const std::vector<AmbientRoutePoint>& Route() const { return route_; }

    // The airports.
    void AddAirport(int x, int y, int level, int direction);
    void RemoveAirport(int x, int y, int level);
    // The chosen airport moves to the record after it (the first after the
    // last, or the first when the chosen id has none).
    void NextAirport();
    [[nodiscard]] AmbientAirportRecord* FindAirport(int32_t airportId);
    [[nodiscard]] const std::vector<AmbientAirportRecord>& Airports() const { return airports_; }
    [[nodiscard]] int32_t ChosenAirportId() const { return chosenAirportId_; }
    [[nodiscard]] int32_t NextAirportId() const { return nextAirportId_; }
    void SetNextAirportId(int32_t airportId) { nextAirportId_ = airportId; }
    // A jet left an airport: no jet for the rest hours.
    void SetRestHours(int32_t airportId, uint8_t hours);

    // The ambient grid: a cell, null off the grid. A cell handed out for
    // writing counts as a change the next RebuildGrid builds over.
    [[nodiscard]] AmbientCell* CellAt(int x, int y, int level);
    [[nodiscard]] const AmbientCell* CellAt(int x, int y, int level) const;
    // A cell's flags; 0 off the grid.
    [[nodiscard]] int CellFlags(int x, int y, int level) const;
    // Appends a node to its cell's list (nothing off the grid: false), and
    // takes it out again.
    bool LinkNode(AmbientLinkNode& node);
    void UnlinkNode(AmbientLinkNode& node);

    // The view the objects draw in and its direction and zoom.
    [[nodiscard]] const MapViewPlace* View() const;
    [[nodiscard]] int ViewDirection() const;
    [[nodiscard]] float Zoom() const;

    // The cells of the active objects that show on the minimap.
    [[nodiscard]] std::vector<std::array<int, 2>> MinimapCells() const;

    // The calendar values of the month step and the year's end.
    void SetEventDay(int16_t day) { eventDay_ = day; }
    [[nodiscard]] int16_t EventDay() const { return eventDay_; }
    void ClearWhaleFlags() { whaleFlags_ = {}; }
    [[nodiscard]] const std::array<int16_t, 12>& WhaleFlags() const { return whaleFlags_; }
    // A new event day 1..25.
    [[nodiscard]] static int16_t DrawEventDay();

    [[nodiscard]] int32_t Serial() const { return serial_; }
    [[nodiscard]] uint32_t StepPeriod() const { return stepPeriod_; }

    AmbientNeighbours& Neighbours() { return *neighbours_; }
    // Puts in the neighbours the objects talk to; null puts the game's back.
    void SetNeighbours(AmbientNeighbours* neighbours);
    // Replaces the object of a kind (tests put in recording objects); the
    // old one is deleted. Only while it is idle.
    void ReplaceObject(int kind, std::unique_ptr<CAmbientObject> object);

private:
    struct LandColumn {
        bool known = false; // no land: nothing to say
        bool water = false;
        bool shore = false;
        int solidLevels = 0;
    };
    [[nodiscard]] static LandColumn LandAt(int x, int y);
    void SetLandFlags(int x, int y, const LandColumn& column);
    // What a build of the grid reads, in the form it uses it: the world's
    // cells by their stamp, the height in levels of every structure type
    // (none without a world grid), each column's land (none without land),
    // packed.
    struct GridSources {
        uint64_t worldGrid = 0, worldChange = 0;
        std::vector<uint8_t> structureHeights;
        std::vector<uint8_t> landColumns;
        bool operator==(const GridSources&) const = default;
    };
    [[nodiscard]] static GridSources CurrentGridSources();
    [[nodiscard]] static uint8_t PackLandColumn(const LandColumn& column);
    [[nodiscard]] static LandColumn UnpackLandColumn(uint8_t packed);
    // A cell for the manager's own upkeep of the grid (CellAt counts a
    // hand change); null off the grid.
    [[nodiscard]] AmbientCell* GridCell(int x, int y, int level);
    // The grid may have changed other than by the objects' links: the next
    // RebuildGrid builds.
    void MarkGridChanged() { gridBuilt_ = false; }
    void MarkStructure(int x, int y, int level, int height, bool set);
    [[nodiscard]] int StructureHeight(int x, int y, int level) const;
    void MarkOpenSea();
    void SmoothRoute(std::vector<AmbientRoutePoint>& route) const;
    void RunObjects(int steps);
    void AgeStars(uint32_t steps);
    void DrawStars(gpu::Device& device, const MapViewPlace& view);
    // An entry on a random side of the map and an exit on the opposite one.
    [[nodiscard]] static std::pair<AmbientRoutePoint, AmbientRoutePoint> EdgePair(int level);
    void Tour(AmbientRoutePoint entry, AmbientRoutePoint exit, const std::vector<AmbientCellPos>& stations, int level);
    [[nodiscard]] static int32_t JetAirportId(const CAmbientObject& jet);

    // The grid's cells come zeroed from the allocator, and a cell's place
    // is its index: only the pages of cells that hold something (the ground,
    // structures, objects' links) become resident, not the empty air.
    core::ZeroedArray<AmbientCell> grid_;
    // Whether the grid is what a build from builtFrom_ makes, but for the
    // links in the cells listed in linkedCells_ (each cell whose list an
    // object's link started since; at most kMostLinkedCells, past that the
    // next RebuildGrid builds).
    bool gridBuilt_ = false;
    GridSources builtFrom_;
    std::vector<uint32_t> linkedCells_;
    static constexpr std::size_t kMostLinkedCells = std::size_t(kAmbientSide) * kAmbientSide;
    std::vector<uint16_t> distance_;
    // FindPath's queue, kept so that its room is not made again each search.
    std::vector<std::array<int16_t, 2>> searchQueue_;
    std::vector<CAmbientObject*> active_;
    std::array<std::vector<std::unique_ptr<CAmbientObject>>, kAmbientKindCount> kinds_;
    uint32_t stepPeriod_ = kAmbientStepPeriod;
    uint32_t accumulator_ = 0;
    int32_t serial_ = 0;
    std::vector<AmbientAirportRecord> airports_;
    int32_t nextAirportId_ = 0;
    int32_t chosenAirportId_ = -1;
    std::array<int16_t, 12> whaleFlags_{};
    int16_t eventDay_ = 1;
    gpu::TexturePtr starTexture_;
    std::vector<AmbientStar> stars_;
    std::vector<AmbientRoutePoint> route_;
    AmbientNeighbours gameNeighbours_;
    AmbientNeighbours* neighbours_ = &gameNeighbours_;
};
