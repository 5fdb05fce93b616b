#pragma once
// Helpers shared by the development rules' source files.
#include "core/SingletonTable.h"
#include "sim/DevelopmentRules.h"
#include "world/CellRules.h"
#include "world/ConstructionMap.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <cstddef>

namespace devrules {

inline std::size_t Column(int x, int y) { return std::size_t(y) * kMapSide + std::size_t(x); }

inline CWorldGrid* Grid() { return SingletonTable.worldGrid; }

// The cell of a column at its ground level (the column must be on the map).
inline CellRecord& GroundCell(CWorldGrid& grid, int x, int y) { return *grid.CellAt(GroundLevelAt(x, y), x, y); }

// A road (category 9) or a level crossing.
inline bool IsRoadOrCrossing(const CellRecord& cell) { return GetTrackCellKind(cell) != -1; }

// The land's 4-bit variation of a cell; 0 without land or off the map.
inline int VariationAt(int x, int y) {
    const CLand* land = SingletonTable.land;
    if (!land || land->cells.size() != kLandCellCount || !OnMap(x, y)) return 0;
    return land->Cell(x, y).Variation();
}

// A value of one of the development's grids; 0 when the grid is not given.
inline int GridValue(std::span<const std::int32_t> grid, int x, int y) {
    const std::size_t i = Column(x, y);
    return OnMap(x, y) && i < grid.size() ? grid[i] : 0;
}

inline int TimerAt(const DevelopmentRuleContext& ctx, int x, int y) {
    const std::size_t i = Column(x, y);
    return OnMap(x, y) && i < ctx.timers.size() ? ctx.timers[i] : 0;
}
inline void SetTimer(DevelopmentRuleContext& ctx, int x, int y, int value) {
    const std::size_t i = Column(x, y);
    if (OnMap(x, y) && i < ctx.timers.size()) ctx.timers[i] = std::uint16_t(value < 0 ? 0 : value);
}

// A structure of category 19 or 20 is finished (no construction map: no
// site, so finished).
inline bool StageReached(int x, int y, int level) {
    const CConstructionMap* map = SingletonTable.constructionMap;
    return !map || IsConstructionStageReached(x, y, level, *map) != 0;
}
inline bool IsHighRiseCategory(int category) {
    return category == CategoryHighRiseBuildings || category == CategorySkyscrapers;
}

inline int PassengerStock(const DevelopmentRuleContext& ctx) { return ctx.passengerStock ? *ctx.passengerStock : 0; }
// Takes passengers from the stock, which stays at 0 or above.
inline void SpendPassengers(DevelopmentRuleContext& ctx, int amount) {
    if (!ctx.passengerStock) return;
    const std::int64_t left = std::int64_t(*ctx.passengerStock) - amount;
    *ctx.passengerStock = left < 0 ? 0 : std::int32_t(left);
}
// A builder's passenger need: 10 x the cost of the type.
inline int PassengerNeed(int category, int subtype) { return 10 * GetDevelopmentRule(category, subtype).cost; }

} // namespace devrules
