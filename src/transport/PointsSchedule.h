#pragma once
// The points schedule: for every points track piece on the map, which way
// each train takes at each minute of the day. Laying a points piece creates
// its record, taking track off the cell removes it; track following asks a
// record which path a train takes now; the points editor sets and clears the
// minutes; the map input draws an arrow on points pieces showing the way set
// for the selected train.
//
// A cell can hold two overlaid track pieces, so up to two records can share
// a cell; they are told apart by their order among the records of that cell
// (the n-th record of the cell, n = 0 or 1).
//
// The records are saved as they lie in memory (saved-game section 14).
#include "core/ChangeStamp.h"
#include "core/ZeroedArray.h"
#include "transport/MinuteBitmap.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

static_assert(std::endian::native == std::endian::little, "the saved records are little-endian memory images");

inline constexpr int kPointsRecords = 500;
inline constexpr int kPointsTrains = 60;
inline constexpr std::uint16_t kPointsInUse = 0x0001;

struct PointsScheduleRecord {
    std::uint16_t Flags;     // kPointsInUse
    std::uint16_t PieceCode; // the points piece's track code; kept when the record is freed
    std::int32_t CellX;
    std::int32_t CellY;
    std::int32_t CellLevel;
    // Per train slot: a set minute takes the piece's second path, a clear
    // one its first.
    std::uint8_t TrainBitmaps[kPointsTrains][kMinuteBitmapBytes];
};
static_assert(sizeof(PointsScheduleRecord) == 10'816);
static_assert(offsetof(PointsScheduleRecord, TrainBitmaps) == 16);

inline constexpr std::size_t kPointsSectionSize = sizeof(PointsScheduleRecord) * kPointsRecords; // 5,408,000

// What the schedule changes outside itself: the train fleet's mask per
// record whose bit n says that train slot n has settings at those points.
// The game's own implementation reaches the fleet; tests put in a fake.
class PointsScheduleFleet {
public:
    virtual ~PointsScheduleFleet() = default;
    // Clears bits 0 to 59 of the fleet's mask of the record.
    virtual void ClearPointsTrainBits(int recordIndex);
};
// Puts in the fleet the schedule calls; null puts the game's own back.
void SetPointsScheduleFleet(PointsScheduleFleet* fleet);

class CPointsSchedule {
public:
    CPointsSchedule();
    virtual ~CPointsSchedule();
    CPointsSchedule(const CPointsSchedule&) = delete;
    CPointsSchedule& operator=(const CPointsSchedule&) = delete;

    // The 500 records: allocated and freed whole. ConstructArray returns 0
    // when memory runs out.
    [[nodiscard]] int ConstructArray();
    void DestroyArray();
    // Every record free (the cell and the bitmaps zero; PieceCode stays).
    void Init();

    // Record i, or null outside 0 to 499 and before ConstructArray.
    PointsScheduleRecord* Record(int index);
    const PointsScheduleRecord* Record(int index) const;

    // The first free record takes the piece at the cell; 0 when all 500 are
    // in use.
    [[nodiscard]] int AddRecord(int x, int y, int level, int pieceCode);
    int CountFree() const;
    // Index of the n-th (from 0) record in use, in index order, whose cell is
    // (x, y, level); -1 when there is none.
    int FindRecord(int n, int x, int y, int level) const;
    PointsScheduleRecord* GetRecord(int n, int x, int y, int level);
    // The schedule of a track piece taken off the cell: two passes, each
    // looking for the (pass + 1)-th record of the cell as the records are at
    // that moment; a record of the piece is freed, and the fleet's train
    // bits of every record found are cleared.
    void RemoveAtCell(int x, int y, int level, int pieceCode);

    // Minutes hour x 60 + minute ... + count - 1 of train t, clamped to the day.
    static void SetMinuteBits(int train, int hour, int minute, PointsScheduleRecord& record, int count);
    static void ClearMinuteBits(int train, int hour, int minute, PointsScheduleRecord& record, int count);
    [[nodiscard]] static int TestMinuteBit(int train, int hour, int minute, const PointsScheduleRecord& record);

    // Saved-game section 14: the records as they lie in memory.
    static constexpr std::size_t GetSectionSize() { return kPointsSectionSize; }
    [[nodiscard]] int WriteSection(std::span<std::uint8_t> destination) const;
    // The bytes WriteSection writes, where they are (empty without records).
    [[nodiscard]] std::span<const std::uint8_t> SectionBytes() const;
    // 1 when the bytes are a schedule the game can run: the right size, and
    // every record in use on the map and of a points piece. Changes nothing.
    [[nodiscard]] static int CheckSection(std::span<const std::uint8_t> source);
    // Takes a section that passes CheckSection; 0 (nothing changes) for one
    // that does not.
    [[nodiscard]] int ReadSection(std::span<const std::uint8_t> source);
    // The same for bytes that passed CheckSection, which are not checked
    // again; records that hold what was handed at `handedAt` (the stamp
    // `after` gave then) and are untouched since already hold those bytes
    // and are not copied again. `after` names the records as the read left
    // them.
    [[nodiscard]] int TakeCheckedSection(
        std::span<const std::uint8_t> source, ChangeStamp handedAt, ChangeStamp& after);

    // Names the records as they are now: every writable access and every
    // operation that writes them moves it (see ChangeStamp).
    ChangeStamp Stamp() const { return changes_.Stamp(); }

private:
    core::ZeroedArray<PointsScheduleRecord> records_;
    ChangeCounter changes_;
};

// The screen offset of a point within its cell (positions in 1/32 cell from
// the cell's corner) for the tile renderer's view direction, as the train
// cars are placed; the float form uses the single-precision factor.
void ProjectCellOffset(int y, int x, double& sx, double& sy);
void ProjectCellOffset(int y, int x, float& sx, float& sy);
// The screen angle in whole degrees 0 to 359 from a to b.
int CarScreenAngle(double ax, double ay, double bx, double by);

// Where the arrow of a points record goes on the screen: the view of the
// tile renderer (zoom, origin, direction) and the cell's projected position.
struct PointsArrowView {
    int viewDirection = 0;
    float zoom = 1.0f;
    int originX = 0;
    int originY = 0;
};

// The three corners of a points record's arrow for train t (before the
// black shadow's offset), drawn as the map input does: its tip points along
// the path the train takes at that minute.
struct PointsArrowShape {
    float x[3]{};
    float y[3]{};
};
[[nodiscard]] bool GetPointsArrowShape(const PointsScheduleRecord& record, int train, int hour, int minute,
    const PointsArrowView& view, PointsArrowShape& out);

// The arrow's triangle turned for a car's screen angle (degrees, as
// CarScreenAngle gives it from the car's front point to its rear point) and
// moved to (placeX, placeY) on the screen: its tip points the way the car's
// front faces. The train's selection marker is this triangle.
[[nodiscard]] PointsArrowShape TurnArrowShape(int angle, float placeX, float placeY);
// The arrow's triangle with its tip along the screen path from a to b (in
// the whole degrees CarScreenAngle gives), moved to (placeX, placeY).
[[nodiscard]] PointsArrowShape ArrowAlongPath(double ax, double ay, double bx, double by, float placeX, float placeY);
// The arrow's triangle untouched, its tip pointing straight down at
// (tipX, tipY) on the screen: the marker over a located cell.
[[nodiscard]] PointsArrowShape DownArrowShape(float tipX, float tipY);
// The light colour of the selection markers (a train's, a located cell's).
inline constexpr std::uint32_t kSelectionMarkerColour = 0xFFE0E0FFu;
// Draws a marker triangle first in black, then 2 pixels left and up in the
// colour.
void DrawMarkerTriangle(const PointsArrowShape& shape, std::uint32_t colour);

// Draws the arrow of one points record for train t at the calendar's
// current minute: first in black, then 2 pixels left and up in the colour.
void DrawPointsArrow(const PointsScheduleRecord& record, int train, std::uint32_t colour);
