#pragma once
// The world grid: 16 levels of 256 x 256 cells, each an 8-byte CellRecord that
// names the structure standing in it, the per-column ownership flags, the view
// transforms, and the saved-game sections of both grids.
//
// A structure that covers several cells lives in its anchor (the cell with the
// largest x and y); its other cells are continuation cells that lead to it.
// Ports, airports, factories and material yards are made of a main part and
// secondary parts whose cells lead to the main part. The resolving accessors
// below apply these rules in one place. They are the hottest lookups of the
// game and check no bounds: the cells they follow are validated when a grid is
// loaded and kept valid by the operations that write structures.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/ChangeStamp.h"
#include "world/BuildToolState.h"

class CStructureTable;

// Category codes shared by cells (byte 0) and structure types.
enum StructureCategory : std::uint8_t {
    CategoryEmpty = 0,
    CategoryTrees = 1,
    CategoryWoods = 2,
    CategoryForest = 3,
    CategoryFields = 4,
    CategoryStation = 5,
    CategoryTrack = 6,
    CategoryHighSpeedTrack = 7,
    CategoryMaglevTrack = 8,
    CategoryRoad = 9,
    CategoryUndergroundMall = 10,
    CategoryHouses = 11,
    CategoryVillas = 12,
    CategoryCondominiums = 13,
    CategoryGuesthouses = 14,
    CategoryHotels = 15,
    CategoryHotSpringInns = 16,
    CategoryLowRiseBuildings = 17,
    CategoryMidRiseBuildings = 18,
    CategoryHighRiseBuildings = 19,
    CategorySkyscrapers = 20,
    CategoryConvenienceStores = 21,
    CategoryFamilyRestaurant = 22,
    CategoryDepartmentStores = 23,
    CategorySportsHalls = 24,
    CategoryStadiums = 25,
    CategoryAquarium = 26,
    CategoryMarina = 27,
    CategoryPort = 28,
    CategoryExhibitionHall = 29,
    CategoryTowers = 30,
    CategoryGolfCourses = 31,
    CategorySkiSlope = 32,
    CategoryShrines = 33,
    CategoryAirport = 34,
    CategoryAttractions = 35,
    CategoryFactory = 36,
    CategoryParks = 37,
    CategoryStationConcourse = 38,
    CategorySchool = 39,
    CategoryMaterialYard = 40,
    CategoryCompanyBuildings = 41,
    CategoryUnderConstruction = 42,
    CategoryContinuation = 43,
    CategoryShoreWorks = 44,
};

// Track subtypes the grid itself knows about.
inline constexpr std::uint8_t kLevelCrossingRaised = 52;
inline constexpr std::uint8_t kLevelCrossingHalfway = 53;
inline constexpr std::uint8_t kLevelCrossingLowered = 54;

// One cell of the grid. Byte 4 and 5 are the unsigned offsets of a
// continuation cell toward its anchor, or the sign-magnitude offsets of a
// secondary part toward its main part; on a track cell byte 4 belongs to the
// train operation (its level-crossing mark) and the grid leaves it alone.
struct CellRecord {
    std::uint8_t category = 0;                // StructureCategory; 0 empty, 43 continuation
    std::uint8_t subtype = 0;                 // subtype within the category
    std::uint8_t direction = 0;               // quarter turns 0..3
    std::uint8_t marks = 0;                   // train slot + 1 on track/station cells; yard block bits
    std::uint8_t offsetX = 0;                 // byte 4
    std::uint8_t offsetY = 0;                 // byte 5
    std::uint8_t extraPiece1 = kNoExtraPiece; // a second track piece sharing the cell
    std::uint8_t extraPiece2 = kNoExtraPiece; // a third one

    static constexpr std::uint8_t kNoExtraPiece = 0xFF;
};
static_assert(sizeof(CellRecord) == 8, "a grid cell is 8 bytes");

// An array of the grid's kCellCount cells, as the grid holds it and as a
// save's reader stages it. Its storage comes from the allocation function
// itself, not from a new-expression: CellRecord is an aggregate, so storage
// an allocation function hands out holds its objects, and making the 8 MB
// array runs no member initialiser a field at a time (8 M single-byte
// stores, each one checked in the sanitized builds).
struct CellArrayDeleter {
    void operator()(CellRecord* cells) const noexcept;
};
using CellArray = std::unique_ptr<CellRecord[], CellArrayDeleter>;
enum class CellArrayFill : std::uint8_t {
    Empty,     // every cell CellRecord{}
    Unwritten, // for a caller that writes every byte before reading any
};
// Null without memory.
[[nodiscard]] CellArray AllocateCellArray(CellArrayFill fill);

// The empty cell every cleared cell becomes (byte 4 included: a clearing
// operation also drops the train operation's crossing mark).
inline void EraseCellRecord(CellRecord& cell) { cell = CellRecord{}; }

// An offset byte of a secondary part: bit 7 is the sign, bits 0..6 the
// magnitude (0x85 is -5).
inline constexpr int DecodeSignMagnitude(std::uint8_t b) { return (b & 0x80) ? -int(b & 0x7F) : int(b & 0x7F); }
inline constexpr std::uint8_t EncodeSignMagnitude(int v) {
    return v < 0 ? std::uint8_t(0x80 | ((-v) & 0x7F)) : std::uint8_t(v & 0x7F);
}

// Whether a cell is a secondary part of a port, airport, factory or material
// yard (those lead to their main part).
inline constexpr bool IsSecondaryPartCell(const CellRecord& c) {
    switch (c.category) {
    case CategoryPort: return c.subtype >= 1;
    case CategoryAirport: return c.subtype >= 4;
    case CategoryFactory: return c.subtype >= 3;
    case CategoryMaterialYard: return (c.offsetX | c.offsetY) != 0;
    default: return false;
    }
}

// Road cell: 10; level crossing: 0; anything else: -1.
int GetTrackCellKind(const CellRecord& cell);

// One byte per map column (index y * 256 + x). Bit 0: the structure of the
// column belongs to the player's company. Bits 1..7 are carried as they are.
class CellFlagGrid {
public:
    static constexpr std::size_t kSize = 256 * 256;

    bool IsOwned(int x, int y) const { return (bytes_[Index(x, y)] & 1) != 0; }
    void SetOwned(int x, int y) { bytes_[Index(x, y)] |= 1; }
    void ClearOwned(int x, int y) { bytes_[Index(x, y)] &= std::uint8_t(~1u); }
    void Clear() { bytes_.fill(0); }

    std::uint8_t Get(int x, int y) const { return bytes_[Index(x, y)]; }
    std::span<const std::uint8_t, kSize> Bytes() const { return bytes_; }
    std::span<std::uint8_t, kSize> Bytes() { return bytes_; }

private:
    static std::size_t Index(int x, int y) { return std::size_t(y) * 256 + std::size_t(x); }
    std::array<std::uint8_t, kSize> bytes_{};
};

// A cell under a car of the first train, for CWorldGrid::ClearMarks.
struct TrainCarCell {
    int x = 0;
    int y = 0;
    int level = 0;
    bool skip = false; // the car's skip flag: passed over
};

class CWorldGrid {
public:
    static constexpr int kSide = 256;
    static constexpr int kLevels = 16;
    static constexpr std::size_t kLevelCellCount = std::size_t(kSide) * kSide;
    static constexpr std::size_t kCellCount = std::size_t(kLevels) * kLevelCellCount;
    static constexpr std::size_t kSection10Size = kCellCount * sizeof(CellRecord); // 8,388,608
    static constexpr std::size_t kSection11Size = CellFlagGrid::kSize;             // 65,536

    // Allocates the cell array and fills it with empty cells (bytes 6 and 7
    // 0xFF, the rest 0); the flag grid starts cleared.
    CWorldGrid();
    virtual ~CWorldGrid();
    CWorldGrid(const CWorldGrid&) = delete;
    CWorldGrid& operator=(const CWorldGrid&) = delete;

    // Record number of (x, y, level): level-major, then row, then column.
    static std::size_t CellIndex(int level, int x, int y) {
        return (std::size_t(level) * kSide + std::size_t(y)) * kSide + std::size_t(x);
    }
    // The writable accessors count as a change of the cells (see Stamp);
    // read through a const grid where nothing is written.
    CellRecord* CellAt(int level, int x, int y) {
        MarkColumnDue(x, y); // moves the stamp
        return &cells_[CellIndex(level, x, y)];
    }
    const CellRecord* CellAt(int level, int x, int y) const { return &cells_[CellIndex(level, x, y)]; }
    std::span<CellRecord> Cells() {
        changes_.Move();
        MarkAllLevelsDue();
        return {cells_.get(), kCellCount};
    }
    std::span<const CellRecord> Cells() const { return {cells_.get(), kCellCount}; }
    // Whether the grid holds its cell array (it does from construction on).
    bool HasCells() const { return cells_ != nullptr; }

    // Names the cells as they are now: the stamp moves whenever they may
    // have changed, and no two grids of a process share one. While it stands
    // still the cells are as they were, so a reader that handed the grid its
    // cells can tell that they are still the ones handed. Cells and every
    // operation that writes cells move it at once; a writable CellAt only
    // marks its row, and the stamp moves here, when it is asked after such
    // writes. So asking writes the counter although the call is const: the
    // grid is asked from the main thread only.
    using CellsStamp = ChangeStamp;
    CellsStamp Stamp() const {
        TakeRowChanges();
        return changes_.Stamp();
    }

    // The levels at which the column (x, y) holds a cell that is not empty
    // (bit L for level L): the map walk asks it instead of reading sixteen
    // cells 512 KB apart. The grid keeps a mask per column and makes it
    // again, from the column's cells, when the column was handed out
    // writable (CellAt, ResolveCell, Cells) or loaded since it was last
    // asked. A writable cell pointer must not be kept across this call.
    std::uint16_t OccupiedLevels(int x, int y) {
        const std::size_t column = ColumnIndex(x, y);
        if (columnsDue_[column] & kLevelMaskDue) {
            columnsDue_[column] &= std::uint8_t(~kLevelMaskDue);
            levelMasks_[column] = ScanColumnLevels(x, y);
        }
        return levelMasks_[column];
    }
    // The same mask read from the cells themselves.
    std::uint16_t ScanColumnLevels(int x, int y) const {
        std::uint16_t mask = 0;
        for (int level = 0; level < kLevels; ++level)
            if (cells_[CellIndex(level, x, y)].category != CategoryEmpty) mask |= std::uint16_t(1u << level);
        return mask;
    }
    // The columns (y * 256 + x) in which some level holds a factory cell, in
    // column order. The grid keeps the set as its cells change: a column
    // handed out writable (CellAt, ResolveCell) since the last call is looked
    // at again, and every column once the whole array was handed out or
    // loaded; the rest are known. The list stays valid until the next call.
    // As with OccupiedLevels, a writable cell pointer must not be kept
    // across this call.
    const std::vector<std::uint16_t>& FactoryColumns();

    // Returns the cell at the position and moves the coordinates one step
    // toward its owner: an empty cell sets all three to -1; a continuation
    // cell moves to its anchor (the cell returned is still the continuation
    // cell); a secondary part moves to its main part. Callers that need the
    // owner of a continuation cell call it again on the new coordinates.
    CellRecord* ResolveCell(int& x, int& y, int& level) {
        CellRecord* cell = CellAt(level, x, y); // a writable access: the stamp moves
        (void)std::as_const(*this).ResolveCell(x, y, level);
        return cell;
    }
    // The same step on a grid that is only read.
    const CellRecord* ResolveCell(int& x, int& y, int& level) const {
        const CellRecord* cell = CellAt(level, x, y);
        if (cell->category == CategoryEmpty) {
            x = y = level = -1;
        } else if (cell->category == CategoryContinuation) {
            x += cell->offsetX;
            y += cell->offsetY;
        } else if (IsSecondaryPartCell(*cell)) {
            MoveToMainPart(*cell, x, y);
        }
        return cell;
    }

    // Byte 0, 1 or 2 of the owning cell (continuation to anchor, then a
    // secondary part to its main part); 0 when the owner is empty.
    std::uint8_t GetCellCategory(int level, int x, int y) const { return OwnerCell(level, x, y).category; }
    std::uint8_t GetCellSubtype(int level, int x, int y) const {
        const CellRecord& c = OwnerCell(level, x, y);
        return c.category == CategoryEmpty ? 0 : c.subtype;
    }
    std::uint8_t GetCellDirection(int level, int x, int y) const {
        const CellRecord& c = OwnerCell(level, x, y);
        return c.category == CategoryEmpty ? 0 : c.direction;
    }

    // Bytes 0 and 1 of the cell itself.
    std::uint8_t GetRawCategory(int level, int x, int y) const { return CellAt(level, x, y)->category; }
    std::uint8_t GetRawSubtype(int level, int x, int y) const { return CellAt(level, x, y)->subtype; }

    // GetTrackCellKind at a position (note the order level, y, x); -1 off the
    // map or outside levels 0..15. This one checks its arguments.
    int GetTrackCellKindAt(int level, int y, int x) const;

    // Clears every train mark (byte 3 equal to 1) on all levels, then marks
    // the cells under the first train's cars (cars with the skip flag and
    // cells off the grid are passed over). The caller hands the cars of train
    // slot 0 when that slot is in use and active, else nothing.
    void ClearMarks(std::span<const TrainCarCell> firstTrainCars = {});

    // Removes every structure: level by level, row by row, column by column,
    // each cell that is neither empty nor a continuation cell is removed with
    // ClearObject (record flag 1); a level crossing is removed twice, as
    // removing one leaves its road behind.
    void EraseAll();

    // Writes a structure anchored at (x, y, level), clearing what stands in
    // its way, and tells the neighbours of every cell written. The offsets
    // are used only by secondary parts (stored sign-magnitude). Non-zero when
    // written or merged into a shared track cell; 0 when a road is refused.
    int PutObject(int category, int subtype, int direction, int x, int y, int level, int offsetX, int offsetY);
    // Removes the whole structure that any of its cells belongs to and tells
    // the neighbours; recordFlag 1 also frees a station's record. Returns the
    // category removed (0 for an empty cell, which changes nothing).
    int ClearObject(int x, int y, int level, int recordFlag);
    // Writes a block (width along x and depth along y before the direction
    // turns them) like PutObject, without telling the neighbours of the
    // cells it writes; lit types get fixed light times.
    void PutBlock(int category, int subtype, int width, int depth, int height, int direction, int x, int y, int level,
        int typeFlags);

    // Section 10: the cell array as it is.
    static constexpr std::size_t GetSection10Size() { return kSection10Size; }
    int WriteSection10(std::span<std::uint8_t> destination) const;
    // The bytes WriteSection10 writes, where they are (empty without cells).
    [[nodiscard]] std::span<const std::uint8_t> Section10Bytes() const;
    // The reader of section 10. Refuses (0, grid unchanged) a source of the
    // wrong size or any bad cell: a category above 44; a structure cell whose
    // (category, subtype) has no type; a continuation cell whose anchor lies
    // off the map or is empty or a continuation cell itself; a secondary part
    // whose main part lies off the map. On success takes the cells and
    // re-seeds the night lights of every lit structure; returns 1.
    int Load(std::span<const std::uint8_t> source, CStructureTable& types);
    // The same with the structure table of the running world (0 without one).
    int Load(std::span<const std::uint8_t> source);

    // The validity test the reader applies, for a cell array of one or more
    // whole levels (at most kLevels; the levels are checked each on its own,
    // as no cell leads to another level). False for any other size.
    static bool ValidateCells(std::span<const CellRecord> cells, const CStructureTable& types);
    // The reader's second half for a caller that has already run
    // ValidateCells on `incoming` (kCellCount records) with the same table:
    // takes the cells without checking them again and re-seeds the night
    // lights (a null array changes nothing). Cells that did not pass
    // ValidateCells must never reach it: the resolving accessors follow their
    // offsets unchecked.
    void TakeValidatedCells(CellArray incoming, CStructureTable& types);
    // The same for cells that stay with the caller (kCellCount records):
    // they are copied into the grid's own array, and the stamp the grid
    // answers afterwards is returned. Cells the caller knows to be the ones
    // it handed over when the grid answered `handedAt` are not copied again
    // while the grid's stamp still is `handedAt`. The night lights are
    // re-seeded either way. False (the grid unchanged) without memory for
    // the array.
    [[nodiscard]] bool CopyValidatedCells(
        std::span<const CellRecord> incoming, CStructureTable& types, CellsStamp handedAt, CellsStamp& stampAfter);

    // The per-column ownership flags (section 11).
    CellFlagGrid cellFlags;

    // 1 while a structure is being written into the grid, 0 otherwise.
    int writeInProgress = 0;

    // The construction tools' state.
    BuildToolState tool;

private:
    // The cell array (kCellCount records), owned.
    CellArray cells_;
    // Moved by the operations that write cells, and by Stamp for the cells
    // handed out writable since (see rowsDue_).
    mutable ChangeCounter changes_;
    // OccupiedLevels' masks, and per column 1 while its mask is to be made
    // again from the cells.
    std::unique_ptr<std::uint16_t[]> levelMasks_;
    // Per column, what is to be made again from its cells: its level mask
    // (kLevelMaskDue) and whether it holds a factory (kFactoryDue).
    static constexpr std::uint8_t kLevelMaskDue = 1;
    static constexpr std::uint8_t kFactoryDue = 2;
    std::unique_ptr<std::uint8_t[]> columnsDue_;
    // Per row, what CellAt handed out writable in it since it was last
    // looked at: kRowChanged until the stamp has moved for it, kRowFactoryDue
    // until FactoryColumns has looked at the row's due columns (the only
    // rows where one can be due).
    static constexpr std::uint8_t kRowChanged = 1;
    static constexpr std::uint8_t kRowFactoryDue = 2;
    mutable std::array<std::uint8_t, kSide> rowsDue_{};
    bool allFactoriesDue_ = false;
    // One bit per column holding a factory, and FactoryColumns' list of them.
    std::vector<std::uint64_t> factoryColumnBits_;
    std::vector<std::uint16_t> factoryColumns_;
    static std::size_t ColumnIndex(int x, int y) { return std::size_t(y) * kSide + std::size_t(x); }
    // Every writable access takes it: two stores of constants, no test and
    // no counter read and written again. The row's store is volatile so that
    // it stays one store where it is: a caller writing cells in a loop would
    // otherwise have it moved past the loop and the loop's last cell written
    // a second time behind it.
    void MarkColumnDue(int x, int y) {
        *static_cast<volatile std::uint8_t*>(&rowsDue_[std::size_t(y)]) = kRowChanged | kRowFactoryDue;
        columnsDue_[ColumnIndex(x, y)] = kLevelMaskDue | kFactoryDue;
    }
    // Moves the stamp once if some row was handed out writable since the
    // last call.
    void TakeRowChanges() const;
    void MarkAllLevelsDue();
    bool ColumnHoldsFactory(std::size_t column) const;
    // The columns (y * 256 + x) that hold a lit structure, in column order,
    // as the last re-seeding found them at change count litColumnsAt_ with
    // the structure table litColumnsTypes_: a re-seeding of cells that have
    // not changed since walks only these.
    std::vector<std::uint16_t> litColumns_;
    std::uint64_t litColumnsAt_ = 0;
    const CStructureTable* litColumnsTypes_ = nullptr;

    static void MoveToMainPart(const CellRecord& cell, int& x, int& y) {
        const int dx = DecodeSignMagnitude(cell.offsetX);
        const int dy = DecodeSignMagnitude(cell.offsetY);
        if (cell.category == CategoryMaterialYard) {
            x += dx;
            y += dy;
        } else {
            x -= dx;
            y -= dy;
        }
    }
    const CellRecord& OwnerCell(int level, int x, int y) const {
        const CellRecord* cell = CellAt(level, x, y);
        if (cell->category == CategoryContinuation) {
            x += cell->offsetX;
            y += cell->offsetY;
            cell = CellAt(level, x, y);
        }
        if (IsSecondaryPartCell(*cell)) {
            MoveToMainPart(*cell, x, y);
            cell = CellAt(level, x, y);
        }
        return *cell;
    }
    // ValidateCells on the cells' bytes as they are stored.
    static bool ValidateLevels(std::span<const std::uint8_t> bytes, const CStructureTable& types);
    void ReseedTimedStructures(CStructureTable& types);
    void FindLitColumns(const CStructureTable& types);
};

// The map's side in cells, and whether a column lies on it: the one bounds
// test every world, simulation and view file uses.
inline constexpr int kMapSide = CWorldGrid::kSide;
[[nodiscard]] constexpr bool OnMap(int x, int y) { return x >= 0 && x < kMapSide && y >= 0 && y < kMapSide; }
// Whether a level lies within the grid's levels.
[[nodiscard]] constexpr bool OnLevels(int level) { return level >= 0 && level < CWorldGrid::kLevels; }

// Section 11: the flag grid as it is. The writer and reader refuse (0) a span
// of any other size; a refused read leaves the flags unchanged.
inline constexpr std::size_t GetSection11Size() { return CWorldGrid::kSection11Size; }
int WriteSection11(std::span<std::uint8_t> destination, const CellFlagGrid& flags);
int ReadSection11(std::span<const std::uint8_t> source, CellFlagGrid& flags);

// The four view directions turn a view cell into a map cell:
// 0 (x, y); 1 (255 - y, x); 2 (255 - x, 255 - y); 3 (y, 255 - x).
using ViewTransformFn = void (*)(int x, int y, int& outX, int& outY);
void ViewTransform0(int x, int y, int& outX, int& outY);
void ViewTransform1(int x, int y, int& outX, int& outY);
void ViewTransform2(int x, int y, int& outX, int& outY);
void ViewTransform3(int x, int y, int& outX, int& outY);
inline constexpr std::array<ViewTransformFn, 4> ViewTransformTable = {
    ViewTransform0, ViewTransform1, ViewTransform2, ViewTransform3};
// And back from a map cell to the view cell of each direction.
void InverseViewTransform0(int x, int y, int& outX, int& outY);
void InverseViewTransform1(int x, int y, int& outX, int& outY);
void InverseViewTransform2(int x, int y, int& outX, int& outY);
void InverseViewTransform3(int x, int y, int& outX, int& outY);
inline constexpr std::array<ViewTransformFn, 4> InverseViewTransformTable = {
    InverseViewTransform0, InverseViewTransform1, InverseViewTransform2, InverseViewTransform3};
