/*
 * Keeps the fixed array of station records in step with the station blocks in the world grid. A
 * cell is resolved to its station's anchor, and the anchor's coordinates lead to the record.
 * CheckConstruction judges a footprint and, when it lies over one station that can be rebuilt,
 * leaves that station in StationRebuildTarget; AddStation in mode 1 reads it from there, so the
 * check has to come first. Changes to the grid and notices to the station development go through
 * the StationWorld set in g_world. Records are saved as raw bytes and are checked in full before a
 * load replaces them.
 */
#include "transport/StationList.h"

#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "platform/os/TextCodec.h"
#include "sim/StationDevelopment.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "world/CellRules.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

// Filled by CStationList::Init and zero until then.
std::int32_t StationLayoutCounts[kMaxStationLines] = {};
StationRebuildTargetRecord StationRebuildTarget;

namespace {

constexpr int kStationTypes = 4;
// Track pieces a platform line may cover: the straight pieces along x and
// along y; the piece every line of a station's cross-section shows.
constexpr int kStraightAlongX1 = 32, kStraightAlongX2 = 42;
constexpr int kStraightAlongY1 = 37, kStraightAlongY2 = 47;
constexpr int kLineTrackPiece = 32;
// Ground structures a station may not be dug under or built into.
constexpr std::array<int, 5> kBlockingGroundCategories = {
    CategoryHighSpeedTrack, CategoryMaglevTrack, CategoryParks, CategorySchool, CategoryShoreWorks};
// Quarter levels per grid level.
constexpr int kQuartersPerLevel = 4;
// A rebuild needs at least this many cells of the old building row under
// the new one.
constexpr int kRebuildRowCells = 5;

StationWorld g_gameWorld;
// Not null at any time: SetStationWorld puts g_gameWorld back when it is given null, so the calls
// below need no test.
StationWorld* g_world = &g_gameWorld;

// Adds the level range to the global two-coordinate test, so a cell that passes can index the grid
// in all three dimensions.
bool OnMap(int x, int y, int level) { return ::OnMap(x, y) && level >= 0 && level < CWorldGrid::kLevels; }

// --- the layout tables ---

// Base subtype by type (0 to 3) for platforms of 5 and of 7 cells.
constexpr int kBaseSubtype[kStationTypes][2] = {{5, 21}, {8, 24}, {14, 30}, {11, 27}};

using LayoutList = std::array<StationLayoutEntry, kStationLayoutEntries>;
using LayoutTables = std::array<std::array<LayoutList, kMaxStationLines>, kStationTypes * 2>;

constexpr LayoutList MakeLayout(int lines, int s) {
    LayoutList list{};
    int at = 0;
    for (int r = lines; r >= 1; --r) {
        if (r % 2 == 1) {
            list[std::size_t(at++)] = {CategoryStation, s + 2, 0, -r};
            list[std::size_t(at++)] = {CategoryTrack, kLineTrackPiece, 0, -r};
            list[std::size_t(at++)] = {CategoryStation, s + 1, 0, -r};
        } else {
            list[std::size_t(at++)] = {CategoryStation, s + 1, 1, -r};
            list[std::size_t(at++)] = {CategoryTrack, kLineTrackPiece, 0, -r};
            list[std::size_t(at++)] = {CategoryStation, s + 2, 1, -r};
        }
    }
    list[std::size_t(at)] = {CategoryStation, s, 0, 0};
    return list;
}

// The first index is type * 2 + longForm and the second is the line count less one.
// GetStationLayout computes the same indexes, so the two must change together.
constexpr LayoutTables MakeLayoutTables() {
    LayoutTables tables{};
    for (int type = 0; type < kStationTypes; ++type)
        for (int longForm = 0; longForm < 2; ++longForm)
            for (int n = 1; n <= kMaxStationLines; ++n)
                tables[std::size_t(type * 2 + longForm)][std::size_t(n - 1)] =
                    MakeLayout(n, kBaseSubtype[type][longForm]);
    return tables;
}

// Evaluated at compile time, so a layout that outgrew kStationLayoutEntries would stop the build
// instead of writing past the list.
constexpr LayoutTables kLayouts = MakeLayoutTables();

// --- the grid ---

// The anchor a station cell resolves to, with its record; false when the cell
// is off the map or does not resolve to a station anchor.
bool ResolveStationAnchor(int& x, int& y, int& level, const CellRecord*& anchor) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnMap(x, y, level)) return false;
    grid->ResolveCell(x, y, level);
    // The resolved position is tested again because it is about to index the grid.
    if (!OnMap(x, y, level)) return false;
    anchor = grid->CellAt(level, x, y);
    return anchor->category == CategoryStation;
}

// The row position of a cell in the station whose anchor cell is given.
int RowPosition(const CellRecord& anchor, int anchorX, int anchorY, int x, int y) {
    // AddStation places the block with subtype lineCount - 1, so this gives the line count back.
    const int lines = anchor.subtype + 1;
    switch (anchor.direction) {
    case 0: return anchorY - y;
    case 1: return anchorX - x;
    case 2: return lines - (anchorY - y);
    case 3: return lines - (anchorX - x);
    default: return 0;
    }
}

// Turns each char into one unit without decoding, which is right for the ASCII text it gets from
// AddStation.
std::u16string Widen(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// Clears the whole field first, so no rest of a longer old name stays in the record or reaches the
// saved bytes. At most kStationNameUnits - 1 units are copied, which leaves a terminating zero.
void SetName(StationRecord& r, const std::u16string& name) {
    std::fill(std::begin(r.Name), std::end(r.Name), u'\0');
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kStationNameUnits - 1), r.Name);
}

// Only two lengths are stored: anything up to kShortPlatform becomes short and anything above it
// long. CheckSection refuses other lengths on load.
int NormalisedLength(int length) {
    if (length < kShortPlatform) return kShortPlatform;
    if (length == kShortPlatform) return kShortPlatform;
    return kLongPlatform;
}

} // namespace

// --- neighbours ---

// The world grid takes the blocks and the station-area development hears of
// the tiles; the track layer tells whether a train stands on a track cell.
void StationWorld::PutStationBlock(int subtype, int length, int width, int direction, int x, int y, int level) {
    if (CWorldGrid* grid = SingletonTable.worldGrid)
        grid->PutBlock(
            CategoryStation, subtype, length, width, 1, direction, x, y, level, TypeFlags(CategoryStation, subtype));
}
// The station tool's footprint pieces come with the station tool; the block
// leaves the grid here, its record stays.
void StationWorld::ClearStationBlock(int x, int y, int level) {
    if (CWorldGrid* grid = SingletonTable.worldGrid) (void)grid->ClearObject(x, y, level, 0);
}
// Without a grid the track counts as free.
int StationWorld::IsTrackOccupied(int x, int y, int level, int carTest) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    return grid ? ::IsTrackOccupied(*grid, x, y, level, carTest) : 0;
}
// Without a fleet there are no trains to find, so the station counts as empty and a rebuild is not
// held up.
int StationWorld::IsStationEmptyOfTrains(int x, int y, int level) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    return fleet ? fleet->IsStationEmptyOfTrains(x, y, level) : 1;
}
void StationWorld::OnTilePlaced(int category, int subtype, int x, int y, int level) {
    if (CStationDevelopment* development = SingletonTable.stationDevelopment)
        development->OnTilePlaced(category, subtype, x, y, level, 0);
}
void StationWorld::OnTileRemoved(int x, int y, int level) {
    if (CStationDevelopment* development = SingletonTable.stationDevelopment) development->OnTileRemoved(x, y, level);
}

// The pointer is kept, not the object, so a world given here must outlive its use or be replaced
// first; null goes back to the game's own.
void SetStationWorld(StationWorld* world) { g_world = world ? world : &g_gameWorld; }
StationWorld& GetStationWorld() { return *g_world; }

std::span<StationRecord> GameStationRecords() {
    CStationList* stations = SingletonTable.stationList;
    return stations ? std::span<StationRecord>(stations->Records) : std::span<StationRecord>();
}

// --- the layout ---

const StationLayoutEntry* GetStationLayout(int lineCount, int type, int length) {
    if (lineCount < kMinStationLines || lineCount > kMaxStationLines) return nullptr;
    const int t = type >= 1 && type <= 3 ? type : 0;
    const int longForm = length == kLongPlatform ? 1 : 0;
    return kLayouts[std::size_t(t * 2 + longForm)][std::size_t(lineCount - 1)].data();
}

int GetPlatformPositionAt(int x, int y, int level, int* direction) {
    // ResolveStationAnchor overwrites x and y with the anchor, so the cell asked for is kept for
    // the subtraction.
    const int cellX = x, cellY = y;
    const CellRecord* anchor = nullptr;
    // The direction is left unwritten on this path; callers must look at the result before using
    // it.
    if (!ResolveStationAnchor(x, y, level, anchor)) return -1;
    if (direction) *direction = anchor->direction;
    return RowPosition(*anchor, x, y, cellX, cellY);
}

int IsStationAnchorLineCell(int x, int y, int level) {
    int direction = 0;
    const int row = GetPlatformPositionAt(x, y, level, &direction);
    if (row < 0) return 0;
    return row == 0 || direction > 3 ? 1 : 0;
}

// --- the list ---

CStationList::CStationList() { TraceLifecycle("+CStationList"); }

CStationList::~CStationList() { TraceLifecycle("-CStationList"); }

// Clearing Flags frees the slot, and the anchor at -1 matches no cell of the map. Kind and
// LineCount keep their old values; AddStation sets both when it takes the slot again.
void CStationList::ResetRecord(StationRecord& r) {
    r.Flags = 0;
    r.AnchorX = r.AnchorY = r.AnchorLevel = -1;
    r.Index = -1;
    SetName(r, u"Station");
    std::memset(&r.Data, 0, sizeof r.Data);
}

void CStationList::Init() {
    for (StationRecord& r : Records) ResetRecord(r);
    for (int n = 1; n <= kMaxStationLines; ++n) {
        // The number of entries depends on the line count alone, so type 0 with a short platform
        // stands for all types and lengths.
        const StationLayoutEntry* list = GetStationLayout(n, 0, kShortPlatform);
        int count = 0;
        while (count < kStationLayoutEntries && list[count].category != 0) ++count;
        StationLayoutCounts[n - 1] = count;
    }
}

void CStationList::Release() {
    for (StationRecord& r : Records) ResetRecord(r);
    for (int slot = 0; slot < kStationTrainSlots; ++slot) ClearTrainEntries(slot);
}

StationRecord* CStationList::FindByCell(int x, int y, int level) { return FindStationAnchoredAt(Records, x, y, level); }

// Accepts a cell anywhere in the station, not just the anchor. The result is -1 both when there is
// no station and when a station block has no record; CheckConstruction relies on the second case.
int CStationList::StationIndexAtCell(int x, int y, int level) const {
    const CellRecord* anchor = nullptr;
    if (!ResolveStationAnchor(x, y, level, anchor)) return -1;
    for (int i = 0; i < kStationRecords; ++i) {
        const StationRecord& r = Records[i];
        if (r.InUse() && r.AnchorX == x && r.AnchorY == y && r.AnchorLevel == level) return i;
    }
    return -1;
}

// Gives -1 for null, for a pointer outside Records and for a free slot, and works from the
// address, not from the stored Index.
int CStationList::IndexOf(const StationRecord* record) const {
    if (!record || record < Records || record >= Records + kStationRecords) return -1;
    return record->InUse() ? int(record - Records) : -1;
}

int CStationList::CountFree() const {
    int used = 0;
    for (const StationRecord& r : Records)
        if (r.InUse()) ++used;
    return kStationRecords - used;
}

// Slots out of range are ignored. A cleared TrainStation holds 0, which is also the index of the
// first record, so that value alone does not show that a train is at a station.
void CStationList::ClearTrainEntries(int slot) {
    if (slot < 0 || slot >= kStationTrainSlots) return;
    TrainStation[slot] = 0;
    TrainLine[slot] = 0;
    TrainStopTime[slot] = 0;
    for (auto& times : TrainTimes) times[slot] = 0;
}

// Returns 0 for a free site, kStationRebuild when the footprint may replace a station, and
// otherwise the reasons against building. Nothing in the grid changes. The corner shift is done on
// local copies of x and y, so a caller that passes a corner other than 0 must work out the anchor
// itself before AddStation.
std::uint16_t CStationList::CheckConstruction(
    int length, int corner, int kind, int lineCount, int direction, int x, int y, int level) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return kStationBlocked;
    const CLand* land = SingletonTable.land;
    const CStructureTable* types = SingletonTable.structureTable;

    // 1. Extents.
    const bool alongX = StationAxisAlongX(direction);
    // The extra row is the building row: a length of 5 with 3 lines along x covers 5 by 4 cells.
    const int extentX = alongX ? length : lineCount + 1;
    const int extentY = alongX ? lineCount + 1 : length;
    // 2. The anchor from the corner given.
    if (corner == 1 || corner == 2) x += extentX - 1;
    // The anchor is the cell with the largest x and y. For that 5 by 4 block, corner 2 at (10, 20)
    // moves it to (14, 23), and left and top come back to 10 and 20.
    if (corner == 2 || corner == 3) y += extentY - 1;
    const int left = x - extentX + 1, top = y - extentY + 1;
    // 3. The building row: the row or column through the anchor for
    // directions 0 and 1, the farthest one for 2 and 3.
    const auto inBuildingRow = [&](int cx, int cy) {
        switch (direction) {
        case 0: return cy == y;
        case 1: return cx == x;
        case 2: return cy == top;
        case 3: return cx == left;
        default: return false;
        }
    };

    // 4. Every cell of the block.
    std::uint16_t flags = 0;
    bool found = false;
    bool rebuild = true;
    int firstStation = -1;
    for (int cy = top; cy <= y; ++cy) {
        for (int cx = left; cx <= x; ++cx) {
            // Stops at once, since the lookups below would index outside the map; flags found so
            // far are kept.
            if (!OnMap(cx, cy, level)) return std::uint16_t(flags | kStationBlocked);
            // The terrain tests are skipped unless both arrays have their full size, because the
            // indexes below are bounded by the map and not by the arrays.
            if (land && land->cells.size() == kLandCellCount && land->heights.size() == kLandHeightCount) {
                const LandCell& cell = land->cells[std::size_t(cy) * CWorldGrid::kSide + std::size_t(cx)];
                // Heights belong to cell corners, so their rows are one longer than the rows of
                // cells.
                const std::size_t corner0 = std::size_t(cy) * (CWorldGrid::kSide + 1) + std::size_t(cx);
                const int lowest = land->heights[corner0 + std::size_t(kCornerOffsets[cell.lowestCorner & 3])];
                // Rounds the lowest corner up to a whole level: a height of 9 quarters gives (9 +
                // 3) / 4 = 3, so levels up to 3 are blocked under a slope, while 8 gives 2.
                if (cell.sloped == 1 && (lowest + kQuartersPerLevel - 1) / kQuartersPerLevel >= level)
                    flags |= kStationBlocked;
                const int g = cell.groundLevel;
                if (g < CWorldGrid::kLevels) {
                    const int category = grid->GetCellCategory(g, cx, cy);
                    if (std::find(kBlockingGroundCategories.begin(), kBlockingGroundCategories.end(), category) !=
                        kBlockingGroundCategories.end()) {
                        const int subtype = grid->GetCellSubtype(g, cx, cy);
                        const int height = types ? types->GetHeightLevels(category, subtype) : 1;
                        // A structure fills its ground level and those above it: with g = 4 and a
                        // height of 2, levels 4 and 5 are blocked.
                        if (level >= g && level <= g + height - 1) flags |= kStationBlocked;
                    }
                }
            }
            const int category = grid->GetCellCategory(level, cx, cy);
            const int subtype = grid->GetCellSubtype(level, cx, cy);
            if (category == CategoryTrack) {
                // Track may lie where the platform lines go, if it is straight along the station
                // and has no train on it. The building row takes no track at all.
                if (inBuildingRow(cx, cy)) {
                    flags |= kStationBuildingTrack;
                } else {
                    const bool straight = alongX ? subtype == kStraightAlongX1 || subtype == kStraightAlongX2
                                                 : subtype == kStraightAlongY1 || subtype == kStraightAlongY2;
                    if (!straight)
                        flags |= kStationTrackAcross;
                    else if (g_world->IsTrackOccupied(cx, cy, level, 1))
                        flags |= kStationTrainInside;
                }
            } else if (category == CategoryStation && subtype <= kMaxStationLines - 1) {
                // The subtype limit above admits the values AddStation places, 0 to
                // kMaxStationLines - 1.
                const int index = StationIndexAtCell(cx, cy, level);
                if (!found) {
                    found = true;
                    // May be -1 for a block without a record; rebuild is then false, which keeps
                    // step 5 from using it as an index.
                    firstStation = index;
                    // A station cell without a record of its own cannot be
                    // rebuilt and stands in the way.
                    if (index < 0 || grid->GetCellDirection(level, cx, cy) != direction ||
                        Records[index].Kind != kind) {
                        flags |= kStationInTheWay;
                        rebuild = false;
                    }
                } else if (index != firstStation) {
                    // The footprint touches a second station, and a rebuild can replace only one.
                    flags |= kStationInTheWay;
                    rebuild = false;
                }
            }
        }
    }

    // 5. A footprint over one station alone, of its kind and direction.
    if (found && rebuild && flags == 0) {
        int rowCells = 0;
        // Counts cells where the new building row meets the old one. A row of 7 shifted along
        // itself by 2 still shares 5 and passes; shifted by 3 it shares 4 and is refused.
        for (int cy = top; cy <= y; ++cy)
            for (int cx = left; cx <= x; ++cx)
                if (inBuildingRow(cx, cy) && grid->GetCellCategory(level, cx, cy) == CategoryStation &&
                    IsStationAnchorLineCell(cx, cy, level))
                    ++rowCells;
        if (rowCells < kRebuildRowCells) return kStationInTheWay;
        const StationRecord& r = Records[firstStation];
        // Written even when a train then forbids the rebuild, so the return value, not this
        // record, tells whether AddStation may run in mode 1.
        StationRebuildTarget = {firstStation, r.AnchorX, r.AnchorY, r.AnchorLevel};
        return g_world->IsStationEmptyOfTrains(r.AnchorX, r.AnchorY, r.AnchorLevel) ? kStationRebuild
                                                                                    : kStationTrainInside;
    }
    return flags;
}

// Expects the anchor cell, the one with the largest x and y, and does not repeat the checks of
// CheckConstruction. Mode 1 moves and resizes the station in StationRebuildTarget; other modes
// take the first free record. Returns 1 when the block was placed and 0 when nothing was changed.
int CStationList::AddStation(int mode, int kind, int lineCount, int length, int direction, int x, int y, int level) {
    if (lineCount < kMinStationLines || lineCount > kMaxStationLines) return 0;
    const bool rebuild = mode == 1;
    if (!rebuild && CountFree() == 0) return 0;
    length = NormalisedLength(length);

    int index = -1;
    if (rebuild) {
        index = StationRebuildTarget.index;
        if (index < 0 || index >= kStationRecords || !Records[index].InUse()) return 0;
        const StationRebuildTargetRecord target = StationRebuildTarget;
        // The old block goes before the new one is put, because the two overlap and a later
        // clearing could hit the new block. The old position comes from the target, as the record
        // is about to get the new one.
        g_world->ClearStationBlock(target.x, target.y, target.level);
        g_world->OnTileRemoved(target.x, target.y, target.level);
        StationRecord& r = Records[index];
        // Name, timetable, Index and the remaining data survive a rebuild. Kind needs no update,
        // since CheckConstruction demands the same kind.
        r.LineCount = lineCount;
        r.AnchorX = x;
        r.AnchorY = y;
        r.AnchorLevel = level;
        r.Data.PlatformLength = length;
    } else {
        // Ends inside Records because CountFree found a free slot above.
        while (Records[++index].InUse()) {}
        StationRecord& r = Records[index];
        r.Kind = kind;
        r.AnchorX = x;
        r.AnchorY = y;
        r.AnchorLevel = level;
        r.Flags |= kStationInUse;
        r.LineCount = lineCount;
        r.Data.PlatformLength = length;
        char name[32];
        // Names count from 1 while records count from 0, so record 0 becomes "Station 001".
        std::snprintf(name, sizeof name, "Station %03d", index + 1);
        SetName(r, Widen(name));
        r.Index = index;
        // The slot may have belonged to a removed station, and RemoveStation leaves the timetable
        // alone, so it is set up afresh here.
        if (CStationTimetable* timetables = SingletonTable.stationTimetable)
            if (StationTimetableRecord* timetable = timetables->Record(index)) CStationTimetable::Init(*timetable);
    }

    g_world->PutStationBlock(lineCount - 1, length, StationWidthTable[lineCount], direction, x, y, level);
    g_world->OnTilePlaced(CategoryStation, lineCount - 1, x, y, level);
    // Stop entries naming this index date from before the change. For index 0 the match also takes
    // slots already cleared, where clearing again changes nothing.
    for (int slot = 0; slot < kStationTrainSlots; ++slot)
        if (TrainStation[slot] == index) ClearTrainEntries(slot);
    return 1;
}

// Frees the record and the train entries that name it; the block in the grid is not touched here.
int CStationList::RemoveStation(int x, int y, int level) {
    StationRecord* r = FindByCell(x, y, level);
    if (!r) return 0;
    // Taken from the address before ResetRecord sets the stored Index to -1.
    const int index = int(r - Records);
    g_world->OnTileRemoved(x, y, level);
    ResetRecord(*r);
    for (int slot = 0; slot < kStationTrainSlots; ++slot)
        if (TrainStation[slot] == index) ClearTrainEntries(slot);
    return 1;
}

// --- section 15 ---

int CStationList::WriteSection(std::span<std::uint8_t> destination) const {
    if (destination.size() != kStationSectionSize) return 0;
    std::memcpy(destination.data(), Records, kStationSectionSize);
    return 1;
}

// Accepts wide records (flag 1) or the older narrow ones (flag 0) and changes nothing. One bad
// record in use refuses the whole section; free records are not looked at beyond their flags.
int CStationList::CheckSection(std::span<const std::uint8_t> source, int wideFlag) {
    const std::size_t recordSize = wideFlag == 1 ? sizeof(StationRecord) : kOldStationRecordSize;
    if (wideFlag != 0 && wideFlag != 1) return 0;
    if (source.size() != recordSize * kStationRecords) return 0;
    // Both formats keep the seven leading fields and the data bytes in the
    // same order; only the name between them differs in width.
    const std::size_t dataAt =
        wideFlag == 1 ? offsetof(StationRecord, Data) : kOldStationRecordSize - sizeof(StationData);
    for (int i = 0; i < kStationRecords; ++i) {
        const std::uint8_t* at = source.data() + std::size_t(i) * recordSize;
        StationRecord head;
        // Copies only up to the name, the part that sits at the same offsets in both formats.
        std::memcpy(&head, at, offsetof(StationRecord, Name));
        if (!head.InUse()) continue;
        // Copies the value out by bytes, since the source need not be aligned for a 32-bit read.
        const auto field = [&](std::size_t offset) {
            std::int32_t value = 0;
            std::memcpy(&value, at + dataAt + offset, sizeof value);
            return value;
        };
        const std::int32_t platformLength = field(offsetof(StationData, PlatformLength));
        if (!OnMap(head.AnchorX, head.AnchorY, head.AnchorLevel)) return 0;
        if (head.LineCount < kMinStationLines || head.LineCount > kMaxStationLines) return 0;
        if (platformLength != kShortPlatform && platformLength != kLongPlatform) return 0;
        // The passengers counted by the trains' stops, from 0 up.
        if (field(offsetof(StationData, BoardedToday)) < 0 || field(offsetof(StationData, AlightedToday)) < 0 ||
            field(offsetof(StationData, AlightedTotal)) < 0)
            return 0;
    }
    return 1;
}

// Replaces whole records, not just their names. The check runs first, so a refused section leaves
// the present records as they were.
int CStationList::LoadNames(std::span<const std::uint8_t> source, int wideFlag) {
    if (!CheckSection(source, wideFlag)) return 0;
    if (wideFlag == 1) {
        std::memcpy(static_cast<void*>(Records), source.data(), kStationSectionSize);
        // Saved bytes may fill the name to its end, so the last unit is forced to zero.
        for (StationRecord& r : Records) r.Name[kStationNameUnits - 1] = 0;
    } else {
        constexpr std::size_t kOldNameBytes = 128;
        for (int i = 0; i < kStationRecords; ++i) {
            const std::uint8_t* at = source.data() + std::size_t(i) * kOldStationRecordSize;
            StationRecord& r = Records[i];
            std::memcpy(&r, at, offsetof(StationRecord, Name));
            // The last byte of the old field counts as its end.
            SetName(r, os::AnsiToUtf16({at + offsetof(StationRecord, Name), kOldNameBytes - 1}));
            std::memcpy(&r.Data, at + offsetof(StationRecord, Name) + kOldNameBytes, sizeof r.Data);
        }
    }
    // Train entries are not in the section and refer to records by index, so those left from
    // before would point at the wrong stations.
    for (int slot = 0; slot < kStationTrainSlots; ++slot) ClearTrainEntries(slot);
    return 1;
}
