/*
 * Works out what building, removal and land cost, in two halves that share the same small cost
 * functions. The cost functions compute one amount and can book it; the quotes only add up,
 * calling them with post 0. A quote runs in a fixed order: cells are gathered into
 * ChangedCellList, PriceCollectedCells copies them into PricingList, and CostOfCollectedCells
 * turns that copy into the sums of PricingQuote.current. The earlier quote is kept in
 * PricingQuote.previous. Both records are global, so a new pricing replaces the last one.
 */
#include "sim/ConstructionPricing.h"

#include "core/SingletonTable.h"
#include "sim/CompanyAccounts.h"
#include "world/CostTable.h"
#include "sim/LandPrices.h"
#include "core/MoneyMath.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "world/CellRules.h"
#include "world/SpecialTrackPrices.h"
#include "world/StructureTable.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

#include <algorithm>

PricingQuoteRecord PricingQuote;
PricingListRecord PricingList;

namespace {

using money::MulDiv;
using money::SatAdd;
using money::SatMul;

constexpr int kLastCell = kPropertySide - 1;
constexpr int kTopLevel = CWorldGrid::kLevels - 1;
constexpr int kVariantWithHalf = 7;
// Mode 2 makes CostOfFootprint price a single cell whatever the footprint; in CostOfCollectedCells
// it takes the same branch as any mode other than 0 and 3.
constexpr int kSingleCellMode = 2;
constexpr int kRemovalMode = 3;

// The map-edge link's parts by kind.
constexpr std::array<int64_t, 2> kEdgeLinkBaseCost = {59'136'000'000, 991'488'000'000};
constexpr std::array<int64_t, 2> kEdgeLinkWorksCost = {2'656'000'000, 3'872'000'000};
constexpr std::array<int64_t, 2> kEdgeLinkExtraCost = {1'215'400'000, 2'365'700'000};

int64_t TwentyPercent(int64_t amount) { return MulDiv(amount, 20, 100); }
// The result is negative, so a refund is added into a quote's total just like a cost.
int64_t MinusSixtyPercent(int64_t amount) { return MulDiv(amount, -60, 100); }

int Clamp(int v) { return std::clamp(v, 0, kLastCell); }

// A track code priced as a stacked special piece: plain (no family) with a
// known icon class 1..3.
int StackedPieceClass(const CellRecord& cell) {
    if (cell.category != CategoryTrack) return 0;
    if (GetTrackTypeInfo(cell.subtype).family != -1) return 0;
    const int icon = CommandToIconIndex(cell.subtype);
    return icon >= 1 && icon <= 3 ? icon : 0;
}

// 20 % of the special pieces stacked in a column from a level on, walking
// by step until a cell does not qualify.
int64_t StackedPiecesCharge(const CWorldGrid& grid, int x, int y, int from, int step) {
    // Each piece is priced at its own level, so its height over the ground counts. A start outside
    // the levels gives 0. The caller must have checked that x and y lie on the map.
    int64_t sum = 0;
    for (int level = from; level >= 0 && level <= kTopLevel; level += step) {
        const int icon = StackedPieceClass(*grid.CellAt(level, x, y));
        if (icon == 0) break;
        sum = SatAdd(sum, TwentyPercent(GetHeightScaledCost(level, 0, kSpecialTrackCostCategory, icon, x, y)));
    }
    return sum;
}

// The start of every pricing: what was quoted becomes the previous quote.
void KeepPreviousQuote(bool withLevelCost) {
    QuoteValues& previous = PricingQuote.previous;
    const QuoteValues& current = PricingQuote.current;
    // PriceCollectedCells passes false because PricePendingCells has by then written the new level
    // cost into current; copying it would overwrite the older value in previous.
    const int64_t levelCost = previous.levelCostSum;
    previous = current;
    if (!withLevelCost) previous.levelCostSum = levelCost;
}

void AddToQuote(QuoteValues& q, int64_t structure, int64_t land, int64_t refund) {
    q.structureSum = SatAdd(q.structureSum, structure);
    q.landSum = SatAdd(q.landSum, land);
    q.refundSum = SatAdd(q.refundSum, refund);
}

} // namespace

// ------------------------------------------------------------ costs

int64_t GetLevelScaledCost(int category, int subtype, int d, int post) {
    // GetHeightScaledCost passes the levels above (+) or below (-) the ground as d. With c = 100,
    // d = 1 gives 100 * 3 * 2 = 600, d = 2 gives 800, d = -1 gives 1,600 and d = -2 gives 2,400.
    const int64_t c = GetStoredCost(category, subtype);
    int64_t amount = c;
    if (d > 0)
        amount = SatMul(SatMul(c, int64_t(d) + 2), 2);
    else if (d < 0)
        amount = SatMul(c, 8 * -int64_t(d) + 8);
    if (post == 1) PostExpenseByType(category, amount);
    return amount;
}

// Size scales the base by (size + 3) / 4. With base 1,000, size 1 gives 1,000 and size 5 gives 250
// * 8 = 2,000, which variant 7 raises to 3,000. A category below 1 costs 0. The booking goes to
// the railway expenses whatever the category.
int64_t GetBuildCost(int category, int subtype, int d, int post, int variant, int size) {
    int64_t base = 0;
    if (category >= 1) {
        // Subtypes 1 and 2 pay at most the factor of one level up, however high they stand; depths
        // below the ground are not capped.
        const int capped = subtype == 1 || subtype == 2 ? std::min(d, 1) : d;
        base = GetLevelScaledCost(category, subtype, capped, 0);
    }
    int64_t amount = SatMul(base / 4, int64_t(size) + 3);
    if (variant == kVariantWithHalf) amount = SatAdd(amount, amount / 2);
    if (post == 1) BookAccountExpense(kRailwayExpenses, amount);
    return amount;
}

int64_t GetHeightScaledCost(int level, int post, int category, int subtype, int x, int y) {
    // Ground lower than kPropertyLowestLevel counts as that level.
    const int ground = std::max(GroundLevelAt(x, y), kPropertyLowestLevel);
    return GetLevelScaledCost(category, subtype, level - ground, post);
}

int64_t ChargeTwentyPercentOfHeightCost(int level, int post, int category, int subtype, int x, int y) {
    int64_t amount = TwentyPercent(GetHeightScaledCost(level, 0, category, subtype, x, y));
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (grid && OnPropertyMap(x, y)) {
        // The walks start one level below and one above, so the piece at the level itself, already
        // priced from category and subtype, is not charged twice.
        amount = SatAdd(amount, StackedPiecesCharge(*grid, x, y, level - 1, -1));
        amount = SatAdd(amount, StackedPiecesCharge(*grid, x, y, level + 1, +1));
    }
    if (post == 1) PostExpenseByType(category, amount);
    return amount;
}

int64_t ChargeTwentyPercent(int category, int post, int subtype) {
    const int64_t amount = TwentyPercent(GetStoredCost(category, subtype));
    if (post == 1) PostExpenseByType(category, amount);
    return amount;
}

int64_t ChargeTwentyPercentOfCost(int category, int subtype, int d, int variant, int size, int post) {
    // Post 0 keeps the full build cost out of the railway expenses; only the 20 % is booked, to
    // the business expenses.
    const int64_t amount = category < 1 ? 0 : TwentyPercent(GetBuildCost(category, subtype, d, 0, variant, size));
    if (post == 1) BookAccountExpense(kBusinessExpenses, amount);
    return amount;
}

int64_t CostOfArea(int direction, int category, int subtype, int post, int x, int y) {
    int w, h;
    GetStructureFootprint(direction, category, subtype, w, h);
    if (w < 1 || h < 1) w = h = 1;
    // The clamp keeps the sum on the map; a footprint over the edge counts
    // the edge cells again.
    int64_t amount = 0;
    // x and y are the corner with the highest coordinates: a 2 by 3 footprint at (10, 10) covers x
    // 9..10 and y 8..10.
    for (int cx = x - w + 1; cx <= x; ++cx)
        for (int cy = y - h + 1; cy <= y; ++cy)
            amount = SatAdd(amount, int64_t(GetLandPrice(Clamp(cx), Clamp(cy))) * kPropertyUnitYen);
    if (post == 1) BookAccountExpense(kBusinessExpenses, amount);
    return amount;
}

int64_t RefundSixtyPercentOfLand(int direction, int category, int subtype, int post, int x, int y) {
    const int64_t amount = MulDiv(CostOfArea(direction, category, subtype, 0, x, y), 60, 100);
    if (post == 1) BookAccountRevenue(kBusinessRevenue, amount);
    return amount;
}

// Each flag in parts adds its own amount. Kind 1 takes the second entry of the tables, any other
// kind the first: kind 0 with base, works and extra costs 59,136,000,000 + 2,656,000,000 +
// 1,215,400,000 = 63,007,400,000.
int64_t GetEdgeLinkCost(int post, int kind, int parts, int vertical, int x, int y) {
    const std::size_t k = kind == 1 ? 1 : 0;
    int64_t amount = 0;
    if (parts & kEdgeLinkBase) amount = SatAdd(amount, kEdgeLinkBaseCost[k]);
    if (parts & kEdgeLinkWorks) amount = SatAdd(amount, kEdgeLinkWorksCost[k]);
    if (parts & kEdgeLinkStrip) {
        // The strip is two cells wide and crosses the whole map. Pricing it runs a quote in mode
        // 0, so PricingQuote and PricingList change even when post is 0.
        const int64_t strip =
            vertical ? PriceCellRange(x, 0, x + 1, kLastCell, 0) : PriceCellRange(0, y, kLastCell, y + 1, 0);
        amount = SatAdd(amount, strip);
    }
    if (parts & kEdgeLinkExtra) amount = SatAdd(amount, kEdgeLinkExtraCost[k]);
    if (post == 1) BookAccountExpense(kRailwayExpenses, amount);
    return amount;
}

// ------------------------------------------------------------ quotes

int64_t PriceCellRange(int x0, int y0, int x1, int y1, int mode) {
    KeepPreviousQuote(true);
    CollectChangedCellsRange(Clamp(x0), Clamp(y0), Clamp(x1), Clamp(y1));
    return PriceCollectedCells(mode);
}

int64_t CostOfFootprint(int direction, int category, int subtype, int mode, int x, int y, int level) {
    KeepPreviousQuote(true);
    int w = 1, h = 1;
    if (mode != kSingleCellMode) {
        GetStructureFootprint((direction + CurrentViewRotation()) & 3, category, subtype, w, h);
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    if (category == CategoryAirport) {
        // The shift must come before the rectangle is formed, because x and y are its far corner.
        x += kAirportAnchorOffset;
        y += kAirportAnchorOffset;
    }
    CollectChangedCellsInRect(Clamp(x - w + 1), Clamp(y - h + 1), Clamp(x), Clamp(y), level);
    return PriceCollectedCells(mode);
}

int64_t PricePendingCells() {
    int64_t levelCost = 0;
    for (const PendingCellEntry& e : PendingCellList.entries) {
        if (e.used == 0 || e.last == 1) break;
        const int category = e.values[0];
        const int code = e.values[1];
        if (category == CategoryAirport) PricingQuote.airport = 1;
        const TrackTypeInfo info = GetTrackTypeInfo(code);
        // A code with a family is priced by its index in that family's own cost category; a plain
        // one by its icon class in the special category.
        const int costCategory = info.family >= 0 ? kTrackFamilyCostCategory + info.family : kSpecialTrackCostCategory;
        const int costSubtype = info.family >= 0 ? info.index : CommandToIconIndex(code);
        levelCost = SatAdd(levelCost, GetHeightScaledCost(e.level, 0, costCategory, costSubtype, e.x, e.y));
        AddChangedCell(e.x, e.y, e.level);
    }
    // The level costs stay outside the returned total; a caller that needs them reads levelCostSum
    // from the quote.
    PricingQuote.current.levelCostSum = levelCost;
    return PriceCollectedCells(kRemovalMode);
}

int64_t PriceCollectedCells(int mode) {
    KeepPreviousQuote(false);
    PricingQuote.airport = 0;
    if (ChangedCellList.refused) {
        // A refused collection empties the list and zeroes the quote except levelCostSum. The
        // returned 0 alone does not tell a refusal from an empty list.
        PricingList.count = 0;
        PricingList.entries.fill(ChangedCellEntry{});
        QuoteValues& q = PricingQuote.current;
        q.total = q.structureSum = q.landSum = q.refundSum = 0;
        q.count = 0;
        return 0;
    }
    const int count = std::clamp(ChangedCellList.count, 0, kChangedCellCapacity);
    // CostOfCollectedCells stops at the first unused entry, not at count, so without this clearing
    // the leftovers of a longer list would be priced too.
    PricingList.entries.fill(ChangedCellEntry{});
    for (int i = 0; i < count; ++i) {
        const ChangedCellEntry& e = ChangedCellList.entries[std::size_t(i)];
        PricingList.entries[std::size_t(i)] = e;
        if (e.kind == CategoryAirport) PricingQuote.airport = 1;
    }
    PricingList.count = count;
    return CostOfCollectedCells(mode);
}

// Prices PricingList as it stands and leaves previous alone, so the same cells can be priced again
// in another mode.
int64_t CostOfCollectedCells(int mode) {
    QuoteValues& q = PricingQuote.current;
    q.total = q.structureSum = q.landSum = q.refundSum = 0;
    int priced = 0;
    for (const ChangedCellEntry& e : PricingList.entries) {
        if (e.used == 0) break;
        const int c = e.kind, s = e.subKind, x = e.x, y = e.y, level = e.level;
        const int64_t land = CostOfArea(0, c, s, 0, x, y);
        const int64_t structure = ChargeTwentyPercent(c, 0, s);
        const int64_t refund = MinusSixtyPercent(land);
        const bool standing = QueryCellStructure(level, x, y) != 0;
        // A material yard counts as owned whatever the grid answers, so mode 0 adds no land price
        // for a standing one.
        const bool owned = IsCellOwned(level, x, y) != 0 || c == CategoryMaterialYard;
        const bool plainGround = c >= 1 && c < kStructureCategoryCount && c != CategoryStation && c != CategoryTrack;
        if (mode == 0) {
            if (standing)
                AddToQuote(q, structure, owned ? 0 : land, 0);
            else if (c != CategoryStation && c != CategoryTrack && c < kTrackFamilyCostCategory)
                AddToQuote(q, 0, land, 0);
        } else if (mode == kRemovalMode) {
            // With land at 1,000,000, an owned standing cell adds the structure charge and
            // -600,000. One that is not owned adds the land as well, so 400,000 of it remains.
            if (standing && owned)
                AddToQuote(q, structure, 0, refund);
            else if (standing || plainGround)
                AddToQuote(q, structure, land, refund);
        } else {
            if (standing && owned)
                AddToQuote(q, 0, 0, refund);
            else if (standing || (plainGround && c != CategoryAirport))
                AddToQuote(q, structure, land, refund);
        }
        // Entries that added nothing to the sums are counted too.
        ++priced;
    }
    q.total = SatAdd(SatAdd(q.structureSum, q.landSum), q.refundSum);
    q.count = priced;
    return q.total;
}

void ResetPricingQuote() {
    PricingQuote = PricingQuoteRecord{};
    PricingList = PricingListRecord{};
}
