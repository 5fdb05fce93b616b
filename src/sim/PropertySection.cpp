// Section 7 of a saved game: the property grid, the land prices, the yearly
// tally block, the passenger pool, the business step and its tallies.
#include "core/SingletonTable.h"
#include "platform/os/ByteIO.h"
#include "sim/CellLists.h"
#include "sim/LandPrices.h"
#include "sim/PassengerPool.h"
#include "sim/PropertyGrid.h"
#include "world/CellRules.h"
#include "world/StructureTable.h"

#include <algorithm>

namespace {

constexpr std::size_t kPropertyCellSize = sizeof(PropertyCell);
constexpr std::size_t kYearlyTallyEntriesSize = kYearlyTallyLength * sizeof(int64_t);
constexpr std::size_t kReservedSize = 32;
constexpr int kHighestDirection = 3;

static_assert(kPropertyGridOffset + kPropertyCellCount * kPropertyCellSize == kLandPriceGridOffset);
static_assert(kLandPriceGridOffset + kPropertyCellCount * sizeof(int32_t) == kYearlyTallySeriesOffset);
static_assert(kYearlyTallySeriesOffset + kYearlyTallyBlockSize == kPassengerPoolOffset);
static_assert(kYearlyTallyEntriesSize + std::tuple_size_v<decltype(PropertyBusinessRecord::yearlyBlockKept)> ==
    kYearlyTallyBlockSize);
static_assert(kPassengerPoolOffset + kTallyBlockCount * sizeof(int32_t) == kPropertyBusinessOffset);
static_assert(kPropertyBusinessOffset + 16 == kBusinessTallyOffset);
static_assert(kBusinessTallyOffset + kBusinessTallyCount * sizeof(int64_t) == kPropertyReservedOffset);
static_assert(kPropertyReservedOffset + kReservedSize == kPropertyBlockSize);

// A registered cell must name a structure that can stand on the map: the
// yearly appraisal indexes the footprint and cost tables with its bytes.
bool RegisteredKindIsValid(const CStructureTable* types, int category, int subtype, int direction) {
    if (direction > kHighestDirection) return false;
    if (category == CategoryMaterialYard) return subtype >= kFirstMaterialBlock && subtype <= kLastMaterialBlock;
    return types && types->GetTypeNumber(category, subtype) != kNoStructureType;
}

} // namespace

int WritePropertySection(std::span<uint8_t> out) {
    if (out.size() != kPropertyBlockSize) return 0;
    os::ByteWriter w(out);
    for (const PropertyCell& c : PropertyGrid) {
        w.u8(c.registered);
        w.u8(c.category);
        w.u8(c.subtype);
        w.u8(c.direction);
        w.u8(c.level);
        w.u8(c.age);
        w.u16(c.keptBytes);
        w.i32(c.purchaseValue);
        w.i32(c.income);
        w.i32(c.costs);
        w.i32(c.net);
    }
    for (int32_t price : LandPriceGrid) w.i32(price);
    for (int64_t v : YearlyTallySeriesStore()) w.i64(v);
    w.bytes(PropertyBusiness.yearlyBlockKept.data(), PropertyBusiness.yearlyBlockKept.size());
    for (int32_t v : PassengerPool()) w.i32(v);
    w.i32(PropertyBusiness.x);
    w.i32(PropertyBusiness.y);
    w.i64(PropertyBusiness.passValueSum);
    for (int64_t v : PropertyBusiness.tallies) w.i64(v);
    w.zeros(kReservedSize);
    return w.ok() && w.pos() == kPropertyBlockSize ? 1 : 0;
}

int CheckPropertySection(std::span<const uint8_t> in) {
    if (in.size() != kPropertyBlockSize) return 0;
    os::ByteReader r(in);
    if (!r.seek(kPropertyBusinessOffset)) return 0;
    const int32_t x = r.i32();
    const int32_t y = r.i32();
    if (!OnPropertyMap(x, y)) return 0;
    const CStructureTable* types = SingletonTable.structureTable;
    for (std::size_t i = 0; i < kPropertyCellCount; ++i) {
        const std::size_t at = kPropertyGridOffset + i * kPropertyCellSize;
        if (in[at] == 0) continue;
        if (!RegisteredKindIsValid(types, in[at + 1], in[at + 2], in[at + 3])) return 0;
    }
    return r.ok() ? 1 : 0;
}

int ReadPropertySection(std::span<const uint8_t> in) {
    if (!CheckPropertySection(in)) return 0;
    os::ByteReader r(in);
    for (PropertyCell& c : PropertyGrid) {
        c.registered = r.u8();
        c.category = r.u8();
        c.subtype = r.u8();
        c.direction = r.u8();
        c.level = r.u8();
        c.age = r.u8();
        c.keptBytes = r.u16();
        c.purchaseValue = r.i32();
        c.income = r.i32();
        c.costs = r.i32();
        c.net = r.i32();
    }
    for (int32_t& price : LandPriceGrid) price = r.i32();
    for (int64_t& v : YearlyTallySeriesStore()) v = r.i64();
    (void)r.bytes(PropertyBusiness.yearlyBlockKept.data(), PropertyBusiness.yearlyBlockKept.size());
    for (int32_t& v : PassengerPool()) v = r.i32();
    PropertyBusiness.x = r.i32();
    PropertyBusiness.y = r.i32();
    PropertyBusiness.passValueSum = r.i64();
    for (int64_t& v : PropertyBusiness.tallies) v = r.i64();
    return r.ok() ? 1 : 0;
}
