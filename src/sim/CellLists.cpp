// The changed-cell and pending-cell lists of the construction checks.
#include "sim/CellLists.h"

#include "core/SingletonTable.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <utility>

ChangedCellListRecord ChangedCellList;
PendingCellListRecord PendingCellList;

namespace {

constexpr int kCheckRefused = 2; // the placement check's refusal

bool OnGrid(int x, int y, int level) { return OnMap(x, y) && level >= 0 && level < CWorldGrid::kLevels; }

int FindChanged(int x, int y, int level) {
    // The clamp keeps the scan inside the array even when the record holds a count out of range.
    const int n = std::clamp(ChangedCellList.count, 0, kChangedCellCapacity);
    for (int i = 0; i < n; ++i) {
        const ChangedCellEntry& e = ChangedCellList.entries[std::size_t(i)];
        if (e.x == x && e.y == y && e.level == level) return i;
    }
    return -1;
}

} // namespace

void AddChangedCell(int x, int y, int level) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnGrid(x, y, level)) return;
    if (ChangedCellList.count < 0 || ChangedCellList.count >= kChangedCellCapacity) return;
    // Continuation cell to its anchor, then a secondary part to its main
    // part; a step that would leave the map stops at the cell it came from.
    const CellRecord* cell = grid->CellAt(level, x, y);
    // Two steps at most, so links that lead in a circle cannot hang the loop. A cell that resolves
    // to itself ends the walk too.
    for (int step = 0; step < 2; ++step) {
        if (cell->category != CategoryContinuation && !IsSecondaryPartCell(*cell)) break;
        int ox = x, oy = y, ol = level;
        grid->ResolveCell(ox, oy, ol);
        if (!OnGrid(ox, oy, ol) || (ox == x && oy == y)) break;
        x = ox;
        y = oy;
        cell = grid->CellAt(level, x, y);
    }
    // Tested after the walk, with the owner's coordinates, so a structure touched on nine of its
    // cells is entered once.
    if (FindChanged(x, y, level) >= 0) return;
    ChangedCellEntry& e = ChangedCellList.entries[std::size_t(ChangedCellList.count++)];
    e.used = 1;
    e.kind = cell->category;
    // A yard's size comes from its marks: 0x04 gives sub kind 14, whatever the subtype says.
    e.subKind = cell->category == CategoryMaterialYard ? MaterialYardSizeClass(cell->marks) : cell->subtype;
    e.x = std::uint8_t(x);
    e.y = std::uint8_t(y);
    e.level = std::uint8_t(level);
}

// The old entries stay in the array; the count alone decides which of them are searched.
void ClearChangedCellList() {
    ChangedCellList.count = 0;
    ChangedCellList.refused = 0;
}

int FindChangedCell(int x, int y, int level) { return FindChanged(x, y, level) >= 0 ? 1 : 0; }

// The clear also drops the refused flag, so SetChangedListRefused has to come after the
// collecting. Once 2,500 entries are in, further owners are dropped without a sign.
void CollectChangedCellsInRect(int x1, int y1, int x2, int y2, int level) {
    ClearChangedCellList();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = std::max(y1, 0); y <= std::min(y2, CWorldGrid::kSide - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, CWorldGrid::kSide - 1); ++x) AddChangedCell(x, y, level);
}

void CollectChangedCellsRange(int x1, int y1, int x2, int y2) {
    ClearChangedCellList();
    const CLand* land = SingletonTable.land;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = std::max(y1, 0); y <= std::min(y2, CWorldGrid::kSide - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, CWorldGrid::kSide - 1); ++x)
            AddChangedCell(x, y, land ? land->GetCellHeight(x, y) : 0);
}

void SetChangedListRefused(int result) {
    // Other results leave the flag alone, so a refusal holds until the list is cleared, even if a
    // later check passes.
    if (result == kCheckRefused) ChangedCellList.refused = 1;
}

void AddPendingCell(int used, int value0, int value1, int value2, int x, int y, int level, int last) {
    PendingCellListRecord& list = PendingCellList;
    if (list.count < 0 || list.count >= kPendingCellCapacity) return;
    if (FindPendingCell(x, y, level)) return;
    PendingCellEntry& e = list.entries[std::size_t(list.count++)];
    e.used = std::uint8_t(used);
    e.values = {std::uint8_t(value0), std::uint8_t(value1), std::uint8_t(value2)};
    e.x = std::uint8_t(x);
    e.y = std::uint8_t(y);
    e.level = std::uint8_t(level);
    e.last = std::uint8_t(last);
    // Writes the end mark behind the new entry, over whatever a longer earlier list left there.
    // With 520 entries this is index 520, the extra slot.
    list.entries[std::size_t(list.count)] = PendingCellEntry{};
}

void ClearPendingCellList() {
    PendingCellList.count = 0;
    // Zeroing the first slot is enough for a reader that stops at used = 0, and AddPendingCell
    // renews the mark as the list grows.
    PendingCellList.entries[0] = PendingCellEntry{};
}

// Compares the coordinates alone, so an entry added with used = 0 still blocks a second one for
// its cell.
int FindPendingCell(int x, int y, int level) {
    const int n = std::clamp(PendingCellList.count, 0, kPendingCellCapacity);
    for (int i = 0; i < n; ++i) {
        const PendingCellEntry& e = PendingCellList.entries[std::size_t(i)];
        if (e.x == x && e.y == y && e.level == level) return 1;
    }
    return 0;
}
