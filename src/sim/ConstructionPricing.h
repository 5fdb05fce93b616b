#pragma once
// The prices the construction tools show before the player builds or
// demolishes, and the charges they book when the player confirms: build
// costs by type, costs that grow with a piece's height above or below the
// ground, the land under a footprint, 20 % removal charges, 60 % refunds of
// the land, the price of a set of collected cells and of a map-edge link.
//
// Every function follows the booking convention of the accounts: it returns
// its amount (yen, 64 bits) and books it only when its post argument is 1.
// The pricing of collected cells never books: it fills the quote block the
// windows show.
#include "sim/CellLists.h"

#include <array>
#include <cstdint>

// The values of one pricing.
struct QuoteValues {
    int64_t total = 0;
    int64_t structureSum = 0;
    int64_t landSum = 0;
    int64_t refundSum = 0; // negative: what the player gets back
    int32_t count = 0;     // records priced
    int64_t levelCostSum = 0;
};

// The quote block: the last pricing, the one before it and the airport flag
// of the priced list.
struct PricingQuoteRecord {
    QuoteValues current;
    QuoteValues previous;
    int32_t airport = 0; // 1 when a priced record is an airport
};
extern PricingQuoteRecord PricingQuote;

// A copy of the collected cells as they were priced.
struct PricingListRecord {
    std::array<ChangedCellEntry, kChangedCellCapacity> entries{};
    int32_t count = 0;
};
extern PricingListRecord PricingList;

// The cost-table cost scaled by a level difference d: d > 0 gives
// c x (d + 2) x 2, d < 0 gives c x (8 x -d + 8). Booked by category.
int64_t GetLevelScaledCost(int category, int subtype, int d, int post);
// A build cost: the level-scaled cost (d capped at 1 for subtypes 1 and 2;
// 0 for category < 1) div 4 x (size + 3); variant 7 adds half again. Booked
// as railway expenses.
int64_t GetBuildCost(int category, int subtype, int d, int post, int variant, int size);
// The level-scaled cost with d = level - max(ground level, 2).
int64_t GetHeightScaledCost(int level, int post, int category, int subtype, int x, int y);
// 20 % of the height-scaled cost, plus 20 % of the special track pieces
// stacked directly below and above in the column.
int64_t ChargeTwentyPercentOfHeightCost(int level, int post, int category, int subtype, int x, int y);
// 20 % of the cost-table cost, booked by category.
int64_t ChargeTwentyPercent(int category, int post, int subtype);
// 20 % of the unbooked build cost, booked as business expenses.
int64_t ChargeTwentyPercentOfCost(int category, int subtype, int d, int variant, int size, int post);
// The land under a structure's footprint ending at (x, y): the sum of the
// land prices in yen (coordinates clamped to the map). Business expenses.
int64_t CostOfArea(int direction, int category, int subtype, int post, int x, int y);
// 60 % of CostOfArea as business revenue.
int64_t RefundSixtyPercentOfLand(int direction, int category, int subtype, int post, int x, int y);
// A map-edge link: kind 0 or 1, the parts selected by bits (1 base, 2 works,
// 4 the strip of cells across the map, 8 a further part). Railway expenses.
inline constexpr int kEdgeLinkBase = 1, kEdgeLinkWorks = 2, kEdgeLinkStrip = 4, kEdgeLinkExtra = 8;
inline constexpr int kEdgeLinkAllParts = kEdgeLinkBase | kEdgeLinkWorks | kEdgeLinkStrip | kEdgeLinkExtra;
int64_t GetEdgeLinkCost(int post, int kind, int parts, int vertical, int x, int y);

// The pricings of collected cells (never booked): a range of columns at
// their ground level, a structure's footprint, and the pending cells of a
// track run. Each leaves its result in the quote block and returns the
// total.
int64_t PriceCellRange(int x0, int y0, int x1, int y1, int mode);
int64_t CostOfFootprint(int direction, int category, int subtype, int mode, int x, int y, int level);
int64_t PricePendingCells();
// Prices the changed-cell list (0 when its refused flag is set).
int64_t PriceCollectedCells(int mode);
// Prices the pricing list by mode into the quote block.
int64_t CostOfCollectedCells(int mode);

// The quote block and the pricing list back to empty.
void ResetPricingQuote();
