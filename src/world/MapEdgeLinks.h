#pragma once
// The map-edge lines: two elevated double-track lines that join the map to
// the outside world, a high-speed line (category 7) at level 5 and a maglev
// line (category 8) at level 6. A commissioned line grows one cell inward
// from both map edges at each growth step until the halves meet after 128
// steps; a completed line carries link trains that enter at one edge, cross
// the map and leave at the other, one on each track at a time, in the train
// fleet's slots 60 to 73.
//
// The two records are saved as 224 bytes at offset 7,440 of section 13, 112
// bytes a record (little-endian):
//
//   offset  width        field
//        0  int32        row: the first of the line's two columns or rows
//        4  int32        orientation: 0 along y, 1 along x
//        8  int32        progress: 0 idle, 1..128 growing, -1 complete
//       12  int32        not used
//       16  4 × int16    per (track, slot): 1 while a train runs
//       24  8 bytes      not used
//       32  4 × int32    per (track, slot): the train's fleet slot, or -1
//       48  4 × int32    per (track, slot): its number of cars
//       64  4 × int32    per (track, slot): x of its reference position (1/32 cell)
//       80  4 × int32    per (track, slot): y of its reference position
//       96  4 × int32    per (track, slot): game ms until the next train
//
// The (track, slot) arrays run track-major; only slot 0 of each track runs
// trains.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int kLinkLines = 2;
inline constexpr int kLinkEntries = 4; // (track, slot), track-major
inline constexpr int kFirstLinkTrainSlot = 60;
inline constexpr int kLinkTrainSlots = 14; // 60..73
inline constexpr int kFirstMaglevTrainSlot = 72;
inline constexpr int32_t kNoLinkTrain = -1;
inline constexpr int32_t kLinkComplete = -1;
inline constexpr int32_t kLinkSteps = 128;
inline constexpr int32_t kHighestLinkRow = 254;

struct MapEdgeLinkRecord {
    int32_t row = 0;
    int32_t orientation = 0;
    int32_t progress = 0;
    int32_t unused12 = 0;
    std::array<int16_t, kLinkEntries> active{};
    std::array<uint8_t, 8> unused24{};
    std::array<int32_t, kLinkEntries> train{};
    std::array<int32_t, kLinkEntries> cars{};
    std::array<int32_t, kLinkEntries> x{};
    std::array<int32_t, kLinkEntries> y{};
    std::array<int32_t, kLinkEntries> timer{};
};

// A link train's vehicle and its cars, by fleet slot 60 + i.
struct LinkTrainEntry {
    int32_t vehicleId;
    int32_t cars;
};
extern const std::array<LinkTrainEntry, kLinkTrainSlots> LinkTrainTable;

// What the lines ask of their neighbours: the train fleet's slots 60 to 73
// and their car pictures, the model set, the vehicle catalogue's speed
// grades and the minimap. The game's own (app/MapEdgeNeighbours.cpp)
// answers through the singleton table; tests put in a recorder with
// SetMapEdgeNeighbours.
class MapEdgeNeighbours {
public:
    virtual ~MapEdgeNeighbours() = default;
    // The fleet record of a slot cleared.
    virtual void ClearTrainSlot(int slot);
    // The model set prepared for, or released from, a slot's vehicle.
    virtual void PrepareTrainModel(int slot, int vehicleId);
    virtual void ReleaseTrainModel(int slot);
    // A link train set going: its cars, its direction flag (0 track 0, 1
    // track 1) and every car's flag set.
    virtual void StartTrain(int slot, int cars, int directionFlag);
    // The render records of a slot's cars dropped, submitted, and a car
    // placed on the map with the line's orientation (positions in 1/32 cell,
    // height in 1/32 level).
    virtual void DropCarRenderRecords(int slot);
    virtual void SubmitCarRenderRecords(int slot, int car, int x, int y, int height);
    virtual void PlaceCar(int slot, int car, int x, int y, int height, int orientation);
    // The vehicle's speed grade (20 for an unknown vehicle).
    virtual int SpeedGrade(int vehicleId);
    // The minimap recomputed over a rectangle of cells.
    virtual void RefreshMinimapRect(int x, int width, int y, int height);
};
void SetMapEdgeNeighbours(MapEdgeNeighbours* neighbours);
MapEdgeNeighbours& GetMapEdgeNeighbours();

class CMapEdgeLinks {
public:
    static constexpr std::size_t kSavedSize = 224;
    static constexpr std::size_t kRecordSize = 112;
    // Where the records lie in section 13.
    static constexpr std::size_t kSectionOffset = 7'440;

    CMapEdgeLinks();
    virtual ~CMapEdgeLinks();
    CMapEdgeLinks(const CMapEdgeLinks&) = delete;
    CMapEdgeLinks& operator=(const CMapEdgeLinks&) = delete;

    // At world creation: both lines idle, every entry without a train and
    // its timer a little over an hour; the model set prepared for slots 60
    // to 73 and their travel times set from the vehicles' speed grades. 1.
    int Create();
    // At world teardown: the fleet records of slots 60 to 73 cleared and
    // their models released.
    void Release();
    // At a world reset: the trains of completed lines removed, both lines
    // idle and both project records cleared.
    void Reset();
    // The player commissions a line: an idle record starts at progress 1.
    void StartLink(int record, int row, int orientation);
    // The daily growth step: each growing line lays one pair of cells at
    // both ends.
    void Grow();
    // Every frame from the train fleet's tick: the link trains move, leave
    // and start again.
    void AdvanceTrains();

    // The car count of the entry holding a train slot; 16 when none does.
    [[nodiscard]] int FindLinkCarCount(int trainSlot) const;
    // The cell and level of the front car of an entry's train.
    void GetLinkEndPosition(int record, int track, int slot, int& x, int& y, int& level) const;
    // Game ms per 1/32 cell of a link train's slot (60..73).
    [[nodiscard]] int32_t MsPerStep(int trainSlot) const;

    [[nodiscard]] int SaveTo(std::span<std::uint8_t> destination) const;
    // The 224 bytes of both lines idle as a new world holds them, with the
    // first train's timer at the low end of its spread: what a game without
    // the lines writes, so that it reads back to the same bytes.
    [[nodiscard]] static int SaveIdleTo(std::span<std::uint8_t> destination);
    // 0, with nothing changed, for bytes that CheckBytes refuses.
    [[nodiscard]] int LoadFrom(std::span<const std::uint8_t> source);
    // 1 for 224 bytes whose rows, orientations, progress, trains, cars and
    // active flags are the lines' own, or for 224 zeros (a file saved before
    // the lines were kept: both lines idle).
    [[nodiscard]] static int CheckBytes(std::span<const std::uint8_t> source);

    std::array<MapEdgeLinkRecord, kLinkLines> records{};

private:
    // Both lines idle, no train, the timers a little over an hour.
    void MakeIdle();
    void StartLinkTrain(int record, int track, int slot);
    void RemoveLinkTrain(int record, int entry);
    void LayLinkTrackPair(int record, int x, int y, int orientation);
    std::array<int32_t, kLinkTrainSlots> msPerStep{};
};

// 1 when a line may pass the cell: the land below the line's level − 1 and
// no station or track on the line's level.
[[nodiscard]] int CanLinkUseCell(int record, int x, int y);
// 1 when every cell pair of a line on that row passes CanLinkUseCell.
[[nodiscard]] int CanLinkExtend(int record, int row, int orientation);

// The quote record of each line, the window layer's purchase of it, kept
// in the clock's block of a saved game (208 bytes each). Its fields in
// order: bought (byte 0), positions A and B (4, 8), the side (12; 0 uses A,
// 1 uses B), the quote date year, month and day (16, 20, 24), the state word
// (28; 2 = completed), the countdown of growth steps (32; 128 when quoted),
// then five int64 amounts from 40: base cost, equipment cost, land price,
// fee and total. The rest of the record is kept as read.
inline constexpr std::size_t kLinkGoalRecordSize = 208;
inline constexpr int32_t kLinkGoalCompleted = 2;
inline constexpr int32_t kEdgeLinkQuoteCountdown = 128;
struct EdgeLinkQuoteRecord {
    uint8_t bought = 0;
    int32_t positionA = 0;
    int32_t positionB = 0;
    int32_t side = 0;
    int32_t year = 0, month = 0, day = 0;
    int32_t state = 0;
    int32_t countdown = 0;
    int64_t baseCost = 0;
    int64_t equipmentCost = 0;
    int64_t landPrice = 0;
    int64_t fee = 0;
    int64_t total = 0;
    // The position of the chosen side.
    int32_t Position() const { return side == 0 ? positionA : positionB; }
    friend bool operator==(const EdgeLinkQuoteRecord&, const EdgeLinkQuoteRecord&) = default;
};
// The record of a line (0 or 1); an empty record for any other number.
[[nodiscard]] EdgeLinkQuoteRecord ReadEdgeLinkQuote(int link);
void WriteEdgeLinkQuote(int link, const EdgeLinkQuoteRecord& quote);

// What the economy, the tallies and the growth read of the record: the
// bought flag (the player took the goal), the state word, the completion
// date, the countdown and the line's value (the quote's total).
struct LinkGoalFields {
    int32_t taken = 0; // byte 0 only
    int32_t state = 0;
    int32_t year = 0, month = 0, day = 0;
    int32_t countdown = 0;
    int64_t value = 0;
};
[[nodiscard]] LinkGoalFields GetLinkGoal(int link);
void SetLinkGoal(int link, const LinkGoalFields& fields);
void ClearLinkGoal(int link);
