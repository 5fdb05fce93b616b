#include "world/WorldGrid.h"

#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "core/WholeMapScan.h"
#include "platform/os/ByteIO.h"
#include "platform/os/MemoryPages.h"
#include "world/StructureTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace {

bool IsLevelCrossing(const CellRecord& c) {
    return c.category == CategoryTrack && c.subtype >= kLevelCrossingRaised && c.subtype <= kLevelCrossingLowered;
}

// Most of a grid is empty cells. The whole-grid scans pass over them
// kEmptyRun at a time: a run is empty when every category byte in it is 0.
constexpr std::size_t kEmptyRun = 8;
static_assert(CWorldGrid::kSide % kEmptyRun == 0, "a run never crosses a row");

bool IsEmptyRun(const CellRecord* run) {
    std::uint8_t any = 0;
    for (std::size_t k = 0; k < kEmptyRun; ++k) any |= run[k].category;
    return any == 0;
}

// A row of cells as the grid makes them empty. Rows like it are passed over
// with one comparison: most rows of most levels are such rows.
constexpr std::size_t kRowBytes = std::size_t(CWorldGrid::kSide) * sizeof(CellRecord);
constexpr std::size_t kLevelBytes = CWorldGrid::kLevelCellCount * sizeof(CellRecord);
const std::array<std::uint8_t, kRowBytes>& EmptyRow() {
    static const std::array<std::uint8_t, kRowBytes> row = [] {
        std::array<std::uint8_t, kRowBytes> bytes{};
        const CellRecord empty{};
        for (std::size_t at = 0; at < kRowBytes; at += sizeof empty) std::memcpy(&bytes[at], &empty, sizeof empty);
        return bytes;
    }();
    return row;
}
bool IsEmptyRow(const void* row) { return std::memcmp(row, EmptyRow().data(), kRowBytes) == 0; }

} // namespace

int GetTrackCellKind(const CellRecord& cell) {
    if (cell.category == CategoryRoad) return 10;
    if (IsLevelCrossing(cell)) return 0;
    return -1;
}

void CellArrayDeleter::operator()(CellRecord* cells) const noexcept { ::operator delete(static_cast<void*>(cells)); }

CellArray AllocateCellArray(CellArrayFill fill) {
    constexpr std::size_t kBytes = CWorldGrid::kCellCount * sizeof(CellRecord);
    CellArray cells(static_cast<CellRecord*>(::operator new(kBytes, std::nothrow)));
    if (!cells || fill == CellArrayFill::Unwritten) return cells;
    // Written whole below: its pages are made present in one call.
    os::MakePagesPresent(cells.get(), kBytes);
    // One empty cell, then the part filled so far copied behind itself until
    // the array is full: 21 block copies instead of a store a field.
    auto* const bytes = reinterpret_cast<unsigned char*>(cells.get());
    const CellRecord empty{};
    std::memcpy(bytes, &empty, sizeof empty);
    for (std::size_t filled = sizeof empty; filled < kBytes; filled *= 2)
        std::memcpy(bytes + filled, bytes, std::min(filled, kBytes - filled));
    return cells;
}

// Every array is written once: the cells as empty cells, the masks and the
// flag grid as zeros. The cell array is 8 MB, and every test world makes one.
CWorldGrid::CWorldGrid()
    : cells_(AllocateCellArray(CellArrayFill::Empty)), levelMasks_(new std::uint16_t[kLevelCellCount]()),
      columnsDue_(new std::uint8_t[kLevelCellCount]()), factoryColumnBits_(kLevelCellCount / 64) {
    if (!cells_) throw std::bad_alloc();
    TraceLifecycle("+CWorldGrid");
    changes_.Move();
}

CWorldGrid::~CWorldGrid() { TraceLifecycle("-CWorldGrid"); }

void CWorldGrid::TakeRowChanges() const {
    std::uint8_t changed = 0;
    for (std::uint8_t& row : rowsDue_) {
        changed |= row;
        row &= std::uint8_t(~kRowChanged);
    }
    if (changed & kRowChanged) changes_.Move();
}

// Every column's mask and factory are made again.
void CWorldGrid::MarkAllLevelsDue() {
    std::fill_n(columnsDue_.get(), kLevelCellCount, std::uint8_t(kLevelMaskDue | kFactoryDue));
    allFactoriesDue_ = true;
}

bool CWorldGrid::ColumnHoldsFactory(std::size_t column) const {
    for (int level = 0; level < kLevels; ++level)
        if (cells_[std::size_t(level) * kLevelCellCount + column].category == CategoryFactory) return true;
    return false;
}

KV_WHOLE_MAP_SCAN const std::vector<std::uint16_t>& CWorldGrid::FactoryColumns() {
    const auto take = [this](std::size_t column) {
        columnsDue_[column] &= std::uint8_t(~kFactoryDue);
        const std::uint64_t bit = std::uint64_t{1} << (column % 64);
        std::uint64_t& word = factoryColumnBits_[column / 64];
        word = ColumnHoldsFactory(column) ? word | bit : word & ~bit;
    };
    if (allFactoriesDue_) {
        allFactoriesDue_ = false;
        for (std::size_t column = 0; column < kLevelCellCount; ++column) take(column);
    } else {
        for (std::size_t y = 0; y < kSide; ++y) {
            if (!(rowsDue_[y] & kRowFactoryDue)) continue;
            const std::size_t row = y * kSide;
            for (std::size_t column = row; column < row + kSide; ++column)
                if (columnsDue_[column] & kFactoryDue) take(column);
        }
    }
    for (std::uint8_t& row : rowsDue_) row &= std::uint8_t(~kRowFactoryDue);
    factoryColumns_.clear();
    for (std::size_t w = 0; w < factoryColumnBits_.size(); ++w)
        for (std::uint64_t bits = factoryColumnBits_[w]; bits != 0; bits &= bits - 1)
            factoryColumns_.push_back(std::uint16_t(w * 64 + std::size_t(std::countr_zero(bits))));
    return factoryColumns_;
}

int CWorldGrid::GetTrackCellKindAt(int level, int y, int x) const {
    if (x < 0 || x >= kSide || y < 0 || y >= kSide || level < 0 || level >= kLevels) return -1;
    return GetTrackCellKind(*CellAt(level, x, y));
}

void CWorldGrid::ClearMarks(std::span<const TrainCarCell> firstTrainCars) {
    // Marks only: no cell becomes empty or stops being so.
    changes_.Move();
    for (CellRecord& c : std::span<CellRecord>(cells_.get(), kCellCount))
        if (c.marks == 1) c.marks = 0;
    for (const TrainCarCell& car : firstTrainCars) {
        if (car.skip) continue;
        if (car.x < 0 || car.x >= kSide || car.y < 0 || car.y >= kSide || car.level < 0 || car.level >= kLevels)
            continue;
        CellAt(car.level, car.x, car.y)->marks = 1;
    }
}

void CWorldGrid::EraseAll() {
    for (int level = 0; level < kLevels; ++level)
        for (int y = 0; y < kSide; ++y) {
            // Erasing never adds a cell, so a row that is empty now stays so.
            if (IsEmptyRow(CellAt(level, 0, y))) continue;
            for (int x = 0; x < kSide; ++x) {
                const CellRecord& c = *CellAt(level, x, y);
                if (c.category == CategoryEmpty || c.category == CategoryContinuation) continue;
                const bool crossing = IsLevelCrossing(c);
                (void)ClearObject(x, y, level, 1); // the category removed is not needed
                // Removing a level crossing leaves its road; the second
                // removal takes the road.
                if (crossing) (void)ClearObject(x, y, level, 1);
            }
        }
    // Continuation cells whose anchor was never a structure have nothing left
    // to lead to; the grid is empty afterwards either way.
    const std::span<CellRecord> all = Cells();
    for (std::size_t row = 0; row < kCellCount; row += kSide) {
        if (IsEmptyRow(&all[row])) continue;
        for (std::size_t i = row; i < row + kSide; ++i)
            if (all[i].category == CategoryContinuation) EraseCellRecord(all[i]);
    }
}

bool CWorldGrid::ValidateCells(std::span<const CellRecord> grid, const CStructureTable& types) {
    return ValidateLevels({reinterpret_cast<const std::uint8_t*>(grid.data()), grid.size_bytes()}, types);
}

KV_WHOLE_MAP_SCAN bool CWorldGrid::ValidateLevels(std::span<const std::uint8_t> bytes, const CStructureTable& types) {
    if (bytes.empty() || bytes.size() % kLevelBytes != 0 || bytes.size() > kSection10Size) return false;
    const int levels = int(bytes.size() / kLevelBytes);
    const auto record = [&bytes](std::size_t index) {
        CellRecord c;
        std::memcpy(&c, bytes.data() + index * sizeof(CellRecord), sizeof c);
        return c;
    };
    for (int level = 0; level < levels; ++level)
        for (int y = 0; y < kSide; ++y) {
            if (IsEmptyRow(bytes.data() + CellIndex(level, 0, y) * sizeof(CellRecord))) continue;
            for (int x = 0; x < kSide; ++x) {
                // Empty cells are always valid.
                if (x % int(kEmptyRun) == 0) {
                    std::uint8_t any = 0;
                    for (std::size_t k = 0; k < kEmptyRun; ++k)
                        any |= bytes[(CellIndex(level, x, y) + k) * sizeof(CellRecord)];
                    if (any == 0) {
                        x += int(kEmptyRun) - 1;
                        continue;
                    }
                }
                const CellRecord c = record(CellIndex(level, x, y));
                if (c.category > CategoryShoreWorks) return false;
                if (c.category == CategoryEmpty) continue;
                if (c.category == CategoryContinuation) {
                    const int ax = x + c.offsetX;
                    const int ay = y + c.offsetY;
                    if (ax >= kSide || ay >= kSide) return false;
                    const std::uint8_t target = record(CellIndex(level, ax, ay)).category;
                    if (target == CategoryEmpty || target == CategoryContinuation) return false;
                    continue;
                }
                if (types.GetTypeNumber(c.category, c.subtype) == kNoStructureType) return false;
                if (IsSecondaryPartCell(c)) {
                    int mx = x, my = y;
                    MoveToMainPart(c, mx, my);
                    if (mx < 0 || mx >= kSide || my < 0 || my >= kSide) return false;
                }
            }
        }
    return true;
}

int CWorldGrid::WriteSection10(std::span<std::uint8_t> destination) const {
    if (destination.size() != kSection10Size || !cells_) return 0;
    os::ByteWriter writer(destination);
    writer.bytes(cells_.get(), kSection10Size);
    return writer.ok() ? 1 : 0;
}

std::span<const std::uint8_t> CWorldGrid::Section10Bytes() const {
    if (!cells_) return {};
    return {reinterpret_cast<const std::uint8_t*>(cells_.get()), kSection10Size};
}

int CWorldGrid::Load(std::span<const std::uint8_t> source, CStructureTable& types) {
    if (source.size() != kSection10Size) return 0;
    // The file's cells are checked where they are, before anything is
    // copied, so a refused file costs no copy and leaves the grid as it was.
    if (!ValidateLevels(source, types)) return 0;
    if (!cells_) cells_ = AllocateCellArray(CellArrayFill::Unwritten); // every byte is copied in next
    if (!cells_) return 0;
    changes_.Move();
    MarkAllLevelsDue();
    os::ByteReader reader(source);
    if (!reader.bytes(cells_.get(), kSection10Size)) return 0;
    ReseedTimedStructures(types);
    return 1;
}

void CWorldGrid::TakeValidatedCells(CellArray incoming, CStructureTable& types) {
    if (!incoming) return;
    changes_.Move();
    MarkAllLevelsDue();
    cells_ = std::move(incoming);
    ReseedTimedStructures(types);
}

bool CWorldGrid::CopyValidatedCells(
    std::span<const CellRecord> incoming, CStructureTable& types, CellsStamp handedAt, CellsStamp& stampAfter) {
    if (incoming.size() != kCellCount) return false;
    if (Stamp() != handedAt) {
        if (!cells_) cells_ = AllocateCellArray(CellArrayFill::Unwritten); // every byte is copied in next
        if (!cells_) return false;
        changes_.Move();
        MarkAllLevelsDue();
        std::memcpy(static_cast<void*>(cells_.get()), incoming.data(), incoming.size_bytes());
    }
    ReseedTimedStructures(types);
    stampAfter = Stamp();
    return true;
}

int CWorldGrid::Load(std::span<const std::uint8_t> source) {
    CStructureTable* types = SingletonTable.structureTable;
    return types ? Load(source, *types) : 0;
}

// Every lit structure gets new random light times, column by column (y * 256
// + x) and level by level upward, so the highest one of a column wins.
// Walking a column touches 16 levels 512 KiB apart, so a first pass reads
// the levels in memory order and notes the columns that hold a lit
// structure; only those are walked, still in column order, which keeps the
// random draws and their order as they were. The first pass is kept for the
// cells it was made for: cells taken again unchanged skip it.
void CWorldGrid::ReseedTimedStructures(CStructureTable& types) {
    constexpr std::size_t kColumns = std::size_t(kSide) * kSide;
    if (!types.GetTimedRecord(0)) return;
    TakeRowChanges();
    if (litColumnsAt_ != changes_.Count() || litColumnsTypes_ != &types) FindLitColumns(types);
    for (const std::uint16_t column : litColumns_) {
        if (!types.GetTimedRecord(int(column))) return;
        for (int level = 0; level < kLevels; ++level) {
            const CellRecord& c = cells_[std::size_t(level) * kColumns + column];
            if (c.category == CategoryEmpty || c.category == CategoryContinuation) continue;
            const StructureTypeRecord* type = types.GetRecord(c.category, c.subtype);
            if (type && (type->flags & kStructureFlagLit)) types.SeedTimedRecord(int(column), c.category, c.subtype);
        }
    }
}

KV_WHOLE_MAP_SCAN void CWorldGrid::FindLitColumns(const CStructureTable& types) {
    constexpr std::size_t kColumns = std::size_t(kSide) * kSide;
    static_assert(kColumns - 1 <= 0xFFFF, "a column number fits 16 bits");
    litColumns_.clear();
    litColumnsAt_ = changes_.Count();
    litColumnsTypes_ = &types;
    // Per (category, subtype): 0 not looked up yet, 1 lit, 2 not lit.
    std::unique_ptr<std::uint8_t[]> litType(new std::uint8_t[std::size_t(kStructureCategoryCount) * 256]());
    const auto isLit = [&](const CellRecord& c) {
        if (c.category >= kStructureCategoryCount) return false; // no type at all
        std::uint8_t& known = litType[std::size_t(c.category) * 256 + c.subtype];
        if (known == 0) {
            const StructureTypeRecord* type = types.GetRecord(c.category, c.subtype);
            known = type && (type->flags & kStructureFlagLit) ? 1 : 2;
        }
        return known == 1;
    };
    // Made at the first lit structure: a grid without one (most loads of a
    // young game) needs no 64 KiB of marks cleared.
    std::unique_ptr<std::uint8_t[]> litColumn;
    for (int level = 0; level < kLevels; ++level) {
        const CellRecord* row = &cells_[CellIndex(level, 0, 0)];
        for (std::size_t i = 0; i < kColumns; i += kEmptyRun) {
            if (i % kSide == 0 && IsEmptyRow(row + i)) {
                i += kSide - kEmptyRun;
                continue;
            }
            if (IsEmptyRun(row + i)) continue;
            for (std::size_t k = i; k < i + kEmptyRun; ++k) {
                const CellRecord& c = row[k];
                if (c.category == CategoryEmpty || c.category == CategoryContinuation) continue;
                if (isLit(c)) {
                    if (!litColumn) litColumn.reset(new std::uint8_t[kColumns]());
                    litColumn[k] = 1;
                }
            }
        }
    }
    if (!litColumn) return;
    for (std::size_t column = 0; column < kColumns; ++column)
        if (litColumn[column]) litColumns_.push_back(std::uint16_t(column));
}

int WriteSection11(std::span<std::uint8_t> destination, const CellFlagGrid& flags) {
    if (destination.size() != CellFlagGrid::kSize) return 0;
    os::ByteWriter writer(destination);
    writer.bytes(flags.Bytes().data(), CellFlagGrid::kSize);
    return writer.ok() ? 1 : 0;
}

int ReadSection11(std::span<const std::uint8_t> source, CellFlagGrid& flags) {
    if (source.size() != CellFlagGrid::kSize) return 0;
    os::ByteReader reader(source);
    std::span<const std::uint8_t> bytes = reader.view(CellFlagGrid::kSize);
    if (!reader.ok()) return 0;
    std::copy(bytes.begin(), bytes.end(), flags.Bytes().begin());
    return 1;
}

void ViewTransform0(int x, int y, int& outX, int& outY) {
    outX = x;
    outY = y;
}
void ViewTransform1(int x, int y, int& outX, int& outY) {
    outX = 255 - y;
    outY = x;
}
void ViewTransform2(int x, int y, int& outX, int& outY) {
    outX = 255 - x;
    outY = 255 - y;
}
void ViewTransform3(int x, int y, int& outX, int& outY) {
    outX = y;
    outY = 255 - x;
}

void InverseViewTransform0(int x, int y, int& outX, int& outY) {
    outX = x;
    outY = y;
}
void InverseViewTransform1(int x, int y, int& outX, int& outY) {
    outX = y;
    outY = 255 - x;
}
void InverseViewTransform2(int x, int y, int& outX, int& outY) {
    outX = 255 - x;
    outY = 255 - y;
}
void InverseViewTransform3(int x, int y, int& outX, int& outY) {
    outX = 255 - y;
    outY = x;
}
