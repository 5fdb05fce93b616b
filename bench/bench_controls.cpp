// The control table at a world build: the window layer's start finds the
// control range of all 149 windows, a scan of the whole table per window.
// Beside it, building the table's initial values at run time (the program
// has them compiled in) and, as the baseline, copying the compiled-in table.
// Times are per iteration, in µs.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FindAllWindowControlRanges(benchmark::State& state) {
    UiControlTable = InitialControlTable();
    for (auto _ : state) {
        FindAllWindowControlRanges();
        benchmark::DoNotOptimize(WindowTable.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FindAllWindowControlRanges)->Unit(benchmark::kMicrosecond);

void BM_BuildTableAndFindRanges(benchmark::State& state) {
    for (auto _ : state) {
        UiControlTable = BuildInitialControlTable();
        FindAllWindowControlRanges();
        benchmark::DoNotOptimize(WindowTable.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildTableAndFindRanges)->Unit(benchmark::kMicrosecond);

// Baseline: the compiled-in table copied into the live one.
void BM_CopyCompiledTable(benchmark::State& state) {
    for (auto _ : state) {
        UiControlTable = InitialControlTable();
        benchmark::DoNotOptimize(UiControlTable.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyCompiledTable)->Unit(benchmark::kMicrosecond);

} // namespace
