#pragma once
// The two short cell lists that the construction tools fill while they check
// a placement or a removal, and that the construction pricing reads: the
// changed cells (what stands where the structure would go, by owning
// structure) and the pending cells (the cells a run of track would clear).
// Neither list holds a cell twice.
#include <array>
#include <cstdint>

// The size class of a material yard from its anchor's byte 3, where the
// placement sets 2, 4 or 8 for the 2x2, 3x3 and 4x4 yards (the lower bit
// wins): 13, 14 or 15, the yard's structure subtype; 0 without one.
inline constexpr std::uint8_t MaterialYardSizeClass(std::uint8_t marks) {
    if (marks & 0x02) return 13;
    if (marks & 0x04) return 14;
    if (marks & 0x08) return 15;
    return 0;
}

inline constexpr int kChangedCellCapacity = 2'500;
inline constexpr int kPendingCellCapacity = 520;

// A cell by its owning structure: for a continuation cell or a secondary
// part, the owner's cell, category and subtype; for a material yard the sub
// kind is its size class (13, 14, 15, else 0).
struct ChangedCellEntry {
    std::uint8_t used = 0;
    std::uint8_t kind = 0; // the owning cell's category
    std::uint8_t subKind = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t level = 0;
};
static_assert(sizeof(ChangedCellEntry) == 6);

struct ChangedCellListRecord {
    std::array<ChangedCellEntry, kChangedCellCapacity> entries{};
    int32_t count = 0;
    // Set when a placement check refused the placement; the pricing then
    // quotes 0.
    int32_t refused = 0;
};
extern ChangedCellListRecord ChangedCellList;

// Three values whose meaning is the pricing's, the cell as key, and a last
// value (the pricing's end mark).
struct PendingCellEntry {
    std::uint8_t used = 0;
    std::array<std::uint8_t, 3> values{};
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t level = 0;
    std::uint8_t last = 0;
};
static_assert(sizeof(PendingCellEntry) == 8);

struct PendingCellListRecord {
    int32_t count = 0;
    // One slot more than the capacity: the entry after the last is always
    // there and holds used = 0, where a reader of the list stops.
    std::array<PendingCellEntry, kPendingCellCapacity + 1> entries{};
};
extern PendingCellListRecord PendingCellList;

// Enters the structure that owns the cell, once; nothing when the list is
// full, the cell is off the map or there is no world grid.
void AddChangedCell(int x, int y, int level);
// Count and refused flag to 0.
void ClearChangedCellList();
// 1 when (x, y, level) is in the list.
[[nodiscard]] int FindChangedCell(int x, int y, int level);
// Clears the list, then adds every cell of the rectangle (corners in any
// order) at the level.
void CollectChangedCellsInRect(int x1, int y1, int x2, int y2, int level);
// The same with each column at its ground level.
void CollectChangedCellsRange(int x1, int y1, int x2, int y2);
// Sets the refused flag when the placement check's result is 2 (refused).
void SetChangedListRefused(int result);

// Appends an entry unless the list is full or the key is in it already.
void AddPendingCell(int used, int value0, int value1, int value2, int x, int y, int level, int last);
void ClearPendingCellList();
// 1 when the key (x, y, level) is in the list.
[[nodiscard]] int FindPendingCell(int x, int y, int level);
