// The resolving accessors of the world grid over a whole, well-filled map:
// figures are nanoseconds per cell.
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

// A busy map: ground level 2 covered with a mix of single cells, 2 x 2 and
// 3 x 2 buildings (continuation cells), track, roads and factory yards
// (secondary parts); the levels above thin out.
std::unique_ptr<CWorldGrid> MakeBusyGrid() {
    auto grid = std::make_unique<CWorldGrid>();
    // The fixed seed makes each call build the same map, so both benchmarks walk identical cells
    // and runs can be compared.
    std::uint32_t r = 12345;
    auto next = [&r] {
        r = r * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out; the
        // result lies in 0 to 32767.
        return (r >> 16) & 0x7FFF;
    };
    for (int level = 2; level < 16; ++level) {
        // Level 2 gets 14, so about 14 in 16 anchor spots are filled; level 15 gets 1.
        const unsigned fill = 16 - unsigned(level); // out of 16
        // Anchors stand 3 apart, from 3 to 255. The largest footprint reaches back to x - 2 and y
        // - 1, so it neither overlaps a neighbour nor leaves the map.
        for (int y = 3; y < 256; y += 3)
            for (int x = 3; x < 256; x += 3) {
                if (next() % 16 >= fill) continue;
                CellRecord anchor;
                switch (next() % 5) {
                case 0: anchor.category = CategoryTrees; break;
                case 1:
                    anchor.category = CategoryTrack;
                    anchor.subtype = 32;
                    break;
                case 2: anchor.category = CategoryRoad; break;
                case 3:
                    anchor.category = CategoryFactory;
                    anchor.subtype = 3;
                    anchor.offsetX = EncodeSignMagnitude(-1);
                    anchor.offsetY = EncodeSignMagnitude(1);
                    break;
                default: anchor.category = CategoryHotels; break;
                }
                const int w = anchor.category == CategoryHotels ? 3 : 1;
                const int d = anchor.category == CategoryHotels ? 2 : 1;
                for (int j = 0; j < d; ++j)
                    for (int i = 0; i < w; ++i) {
                        CellRecord c = anchor;
                        // Only the corner at x, y keeps the building's record. The others store
                        // the way back to it: the cell at x - 2, y - 1 holds offsets 2 and 1.
                        if (i || j) {
                            c = CellRecord{};
                            c.category = CategoryContinuation;
                            c.subtype = 1;
                            c.offsetX = std::uint8_t(i);
                            c.offsetY = std::uint8_t(j);
                        }
                        *grid->CellAt(level, x - i, y - j) = c;
                    }
            }
    }
    return grid;
}

// Time per cell in nanoseconds: the inverted rate of (cells / 1e9) per second.
void SetPerCell(benchmark::State& state) {
    // For example, a million cells in 2 ms give 0.001 / 0.002 = 0.5, inverted to 2 ns. The loops
    // must visit exactly kCellCount cells for this to hold.
    state.counters["ns_per_cell"] = benchmark::Counter(double(CWorldGrid::kCellCount) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ResolveCell(benchmark::State& state) {
    auto grid = MakeBusyGrid();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int level = 0; level < CWorldGrid::kLevels; ++level)
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    // Copies are passed so that a call that changes its coordinates cannot disturb
                    // the loop counters.
                    int rx = x, ry = y, rl = level;
                    const CellRecord* c = grid->ResolveCell(rx, ry, rl);
                    // Summing the record and the coordinates keeps the compiler from dropping the
                    // lookups as unused.
                    sum += c->category + rx + ry + rl;
                }
        benchmark::DoNotOptimize(sum);
    }
    SetPerCell(state);
}
BENCHMARK(BM_ResolveCell)->Unit(benchmark::kMillisecond);

// Same map and same walking order as BM_ResolveCell, so the two figures differ only by the
// accessor and what is summed.
void BM_GetCellCategory(benchmark::State& state) {
    auto grid = MakeBusyGrid();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int level = 0; level < CWorldGrid::kLevels; ++level)
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) sum += grid->GetCellCategory(level, x, y);
        benchmark::DoNotOptimize(sum);
    }
    SetPerCell(state);
}
BENCHMARK(BM_GetCellCategory)->Unit(benchmark::kMillisecond);

} // namespace
