#pragma once
// The screen most drawing benchmarks measure at, 1280 × 800 pixels, so that
// their figures compare. A benchmark of another size names its own.
inline constexpr int kBenchScreenWidth = 1280;
inline constexpr int kBenchScreenHeight = 800;
