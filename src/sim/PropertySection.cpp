// Section 7 of a saved game: the property grid, the land prices, the yearly
// tally block, the passenger pool, the business step and its tallies.
#include "core/SingletonTable.h"
#include "core/WholeMapScan.h"
#include "platform/os/ByteIO.h"
#include "sim/CellLists.h"
#include "sim/LandPrices.h"
#include "sim/PassengerPool.h"
#include "sim/PropertyGrid.h"
#include "world/CellRules.h"
#include "world/StructureTable.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <type_traits>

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

// On a little-endian machine a property cell in memory is its stored record
// (no padding, the fields in stored order), and the grids of numbers are
// their stored form, so they are copied in one piece there.
constexpr bool kGridsAsStored = std::endian::native == std::endian::little &&
    std::has_unique_object_representations_v<PropertyCell> && offsetof(PropertyCell, category) == 1 &&
    offsetof(PropertyCell, subtype) == 2 && offsetof(PropertyCell, direction) == 3 &&
    offsetof(PropertyCell, level) == 4 && offsetof(PropertyCell, age) == 5 && offsetof(PropertyCell, keptBytes) == 6 &&
    offsetof(PropertyCell, purchaseValue) == 8 && offsetof(PropertyCell, income) == 12 &&
    offsetof(PropertyCell, costs) == 16 && offsetof(PropertyCell, net) == 20;

// The first cell at or after `from` whose stored record is registered;
// kPropertyCellCount when there is none. (Kept out of line: the walk stays
// out of the fuzzer's hooks only as a function of its own.)
[[gnu::noinline]] KV_WHOLE_MAP_SCAN std::size_t NextRegisteredCell(std::span<const uint8_t> in, std::size_t from) {
    const uint8_t* cells = in.data() + kPropertyGridOffset;
    std::size_t i = from;
    // Most cells are not registered: eight of them are tested at once.
    for (; i + 8 <= kPropertyCellCount; i += 8) {
        const uint8_t* c = cells + i * kPropertyCellSize;
        if ((c[0] | c[24] | c[48] | c[72] | c[96] | c[120] | c[144] | c[168]) != 0) break;
    }
    for (; i < kPropertyCellCount; ++i)
        if (cells[i * kPropertyCellSize] != 0) return i;
    return kPropertyCellCount;
}

template<class T, std::size_t N>
void WriteNumbers(os::ByteWriter& w, std::span<const T, N> values) {
    if constexpr (kGridsAsStored) {
        w.bytes(values.data(), values.size_bytes());
    } else {
        for (const T v : values) {
            if constexpr (sizeof(T) == 4)
                w.i32(v);
            else
                w.i64(v);
        }
    }
}

template<class T, std::size_t N>
void ReadNumbers(os::ByteReader& r, std::span<T, N> values) {
    if constexpr (kGridsAsStored) {
        (void)r.bytes(values.data(), values.size_bytes());
    } else {
        for (T& v : values) {
            if constexpr (sizeof(T) == 4)
                v = r.i32();
            else
                v = r.i64();
        }
    }
}

} // namespace

int WritePropertySection(std::span<uint8_t> out) {
    if (out.size() != kPropertyBlockSize) return 0;
    os::ByteWriter w(out);
    if constexpr (kGridsAsStored) {
        w.bytes(PropertyGrid.data(), sizeof PropertyGrid);
    } else {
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
    }
    WriteNumbers(w, std::span<const int32_t, kPropertyCellCount>(LandPriceGrid));
    WriteNumbers(w, std::span<const int64_t, kYearlyTallyLength>(YearlyTallySeriesStore()));
    w.bytes(PropertyBusiness.yearlyBlockKept.data(), PropertyBusiness.yearlyBlockKept.size());
    WriteNumbers(w, std::span<const int32_t, kTallyBlockCount>(PassengerPool()));
    w.i32(PropertyBusiness.x);
    w.i32(PropertyBusiness.y);
    w.i64(PropertyBusiness.passValueSum);
    WriteNumbers(w, std::span<const int64_t, kBusinessTallyCount>(PropertyBusiness.tallies));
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
    for (std::size_t i = NextRegisteredCell(in, 0); i < kPropertyCellCount; i = NextRegisteredCell(in, i + 1)) {
        const std::size_t at = kPropertyGridOffset + i * kPropertyCellSize;
        if (!RegisteredKindIsValid(types, in[at + 1], in[at + 2], in[at + 3])) return 0;
    }
    return r.ok() ? 1 : 0;
}

int ReadPropertySection(std::span<const uint8_t> in) {
    if (!CheckPropertySection(in)) return 0;
    os::ByteReader r(in);
    if constexpr (kGridsAsStored) {
        (void)r.bytes(PropertyGrid.data(), sizeof PropertyGrid);
    } else {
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
    }
    ReadNumbers(r, std::span<int32_t, kPropertyCellCount>(LandPriceGrid));
    ReadNumbers(r, YearlyTallySeriesStore());
    (void)r.bytes(PropertyBusiness.yearlyBlockKept.data(), PropertyBusiness.yearlyBlockKept.size());
    ReadNumbers(r, PassengerPool());
    PropertyBusiness.x = r.i32();
    PropertyBusiness.y = r.i32();
    PropertyBusiness.passValueSum = r.i64();
    ReadNumbers(r, std::span<int64_t, kBusinessTallyCount>(PropertyBusiness.tallies));
    return r.ok() ? 1 : 0;
}
