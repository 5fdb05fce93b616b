#pragma once
// The station list: the 100 stations of the running game.
//
// A station with n platform lines (1 to 5), platform length L (5 or 7) and
// direction d (0 to 3) is a block of L x (n + 1) cells on one grid level. Its
// axis (the track through it) runs along x for d = 0 and 2, along y for
// d = 1 and 3. The anchor is the block's cell with the largest x and y; it
// carries category 5 (station), subtype n - 1 and direction d, and every
// other cell of the block is a continuation cell leading to it.
//
// The rows across the axis are numbered by their row position: 0 is the
// building row, 1 to n the platform lines. For d = 0 a cell's row position
// is AnchorY - y, for d = 1 AnchorX - x, for d = 2 n - (AnchorY - y), for
// d = 3 n - (AnchorX - x). Every operation reads the direction from the
// station's anchor cell.
//
// The list also keeps a few values per train slot for the trains that stand
// at stations; those are not saved and are filled again when a game starts.
//
// The records (world/StationRecord.h) are saved as they lie in memory
// (saved-game section 15); saves of the older format hold 412-byte records
// with ANSI names.
#include <cstddef>
#include <cstdint>
#include <span>

#include "world/StationRecord.h"
#include "world/StationShape.h"

inline constexpr int kStationTrainSlots = 60;

inline constexpr std::size_t kStationSectionSize = sizeof(StationRecord) * kStationRecords; // 54,000
// The older format: the same fields with an ANSI name of 128 bytes.
inline constexpr std::size_t kOldStationRecordSize = 412;
inline constexpr std::size_t kOldStationSectionSize = kOldStationRecordSize * kStationRecords; // 41,200

// Result flags of CStationList::CheckConstruction.
inline constexpr std::uint16_t kStationBlocked = 0x0001;       // map edge, land or a ground structure
inline constexpr std::uint16_t kStationTrackAcross = 0x0002;   // a line covers track not straight along the axis
inline constexpr std::uint16_t kStationInTheWay = 0x0004;      // another station, or a partial overlap
inline constexpr std::uint16_t kStationTrainInside = 0x0008;   // a train on covered track or in the station
inline constexpr std::uint16_t kStationBuildingTrack = 0x0010; // the building row would cover track
inline constexpr std::uint16_t kStationRefusals = 0x001F;
inline constexpr std::uint16_t kStationRebuild = 0x8000; // the footprint re-covers a station that may be rebuilt

// One structure piece of a station's cross-section; a list ends with an
// entry of category 0.
struct StationLayoutEntry {
    std::int32_t category;
    std::int32_t subtype;
    std::int32_t mirrored;
    std::int32_t rowOffset; // from the building row toward the lines
};
inline constexpr int kStationLayoutEntries = 18;
// The cross-section of a station of the line count, type and platform length;
// null for a line count outside 1 to 5.
const StationLayoutEntry* GetStationLayout(int lineCount, int type, int length);
// Entries before the end of the type-0, length-5 list by line count - 1;
// filled by CStationList::Init.
extern std::int32_t StationLayoutCounts[kMaxStationLines];

// The station that the last CheckConstruction found to be rebuildable and
// its anchor cell; AddStation in rebuild mode works on it.
struct StationRebuildTargetRecord {
    std::int32_t index = -1;
    std::int32_t x = -1;
    std::int32_t y = -1;
    std::int32_t level = -1;
};
extern StationRebuildTargetRecord StationRebuildTarget;

// What the station list asks and tells outside itself of owners that are not
// all built yet: the construction tools, the world grid's block writer and
// eraser, the train fleet and the station-area development. The game's own
// implementation reaches them through the singleton table; tests put in a
// fake.
class StationWorld {
public:
    virtual ~StationWorld() = default;
    // Writes a station's block (category 5, the subtype, length along the
    // axis, width across it, one level, the direction) anchored at the cell.
    virtual void PutStationBlock(int subtype, int length, int width, int direction, int x, int y, int level);
    // Takes a station's footprint pieces and its block off the grid at its
    // anchor, leaving its record.
    virtual void ClearStationBlock(int x, int y, int level);
    // 1 when a train stands on the track piece of the cell (with carTest 1
    // also when a car's end lies inside the piece's cells).
    virtual int IsTrackOccupied(int x, int y, int level, int carTest);
    // 1 when no train stands in the station of the cell.
    virtual int IsStationEmptyOfTrains(int x, int y, int level);
    // The station-area development hears of a station tile placed or
    // removed at its anchor.
    virtual void OnTilePlaced(int category, int subtype, int x, int y, int level);
    virtual void OnTileRemoved(int x, int y, int level);
};
// Puts in the neighbours the list calls; null puts the game's own back.
void SetStationWorld(StationWorld* world);
StationWorld& GetStationWorld();

// Resolves the cell; -1 when it is off the map or not a station cell; else
// stores the anchor's direction (when the pointer is not null) and returns
// the cell's row position (0 for a direction above 3).
int GetPlatformPositionAt(int x, int y, int level, int* direction);
// 1 for a station cell of row position 0 or with a direction above 3.
int IsStationAnchorLineCell(int x, int y, int level);

class CStationList {
public:
    static constexpr int kStationRecords = ::kStationRecords;

    CStationList();
    virtual ~CStationList();
    CStationList(const CStationList&) = delete;
    CStationList& operator=(const CStationList&) = delete;

    // Every record free ("Station", cells -1, data zero; Kind and LineCount
    // stay) and the layout counts made.
    void Init();
    void Release();

    // The in-use record anchored exactly at the cell (the caller resolves it).
    StationRecord* FindByCell(int x, int y, int level);
    // Resolves the cell; the index of the in-use record anchored there, -1
    // off the map, for a cell that is not a station or without a record.
    int StationIndexAtCell(int x, int y, int level) const;
    int IndexOf(const StationRecord* record) const;
    int CountFree() const;

    // Whether a station may be built (0) or rebuilt (kStationRebuild) on the
    // footprint, else the refusal flags. corner -1 or 0: (x, y) is the
    // anchor; 1 to 3 name another corner of the block.
    [[nodiscard]] std::uint16_t CheckConstruction(
        int length, int corner, int kind, int lineCount, int direction, int x, int y, int level);
    // Mode 0 creates a station in the lowest free record, mode 1 rebuilds the
    // station of StationRebuildTarget on the new footprint. 0 when mode 0
    // finds no free record, the rebuild target is not a station, or the line
    // count is outside 1 to 5.
    [[nodiscard]] int AddStation(int mode, int kind, int lineCount, int length, int direction, int x, int y, int level);
    // Frees the station anchored at the cell; 0 when there is none.
    int RemoveStation(int x, int y, int level);

    // Clears the per-train values of one slot.
    void ClearTrainEntries(int slot);

    // Saved-game section 15.
    static constexpr std::size_t GetSectionSize() { return kStationSectionSize; }
    [[nodiscard]] int WriteSection(std::span<std::uint8_t> destination) const;
    // 1 when the bytes are station records the game can run: exactly the
    // size of the format (wideFlag 1 the current one, 0 the older one), and
    // every record in use anchored on the map with 1 to 5 lines, a
    // platform of 5 or 7 cells and no passenger count below 0. Changes
    // nothing.
    [[nodiscard]] static int CheckSection(std::span<const std::uint8_t> source, int wideFlag);
    // Takes a section that passes CheckSection (names cut to end in NUL, old
    // ones converted) and clears the per-train values; 0 (nothing changes)
    // for one that does not.
    [[nodiscard]] int LoadNames(std::span<const std::uint8_t> source, int wideFlag);

    StationRecord Records[kStationRecords]{};
    std::int32_t TrainStation[kStationTrainSlots]{};
    std::int32_t TrainLine[kStationTrainSlots]{};
    std::int64_t TrainStopTime[kStationTrainSlots]{};
    std::int64_t TrainTimes[4][kStationTrainSlots]{};

private:
    void ResetRecord(StationRecord& record);
};
