#pragma once
// Small routines over the integer value grids of the station-area
// development: square cone brushes added to or taken from a grid, a
// deterministic per-cell hash, and a shuffle driven by a generator of its own
// whose sequence is the same in every run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// One cone brush: side x side weights, highest at the centre and falling by
// one per cell of distance, 0 outside the brush's disc.
struct BrushRecord {
    int side = 0;                          // 3 for brush 0, 4b + 1 for brush b = 1..16
    int centre = 0;                        // (side - 1) / 2
    int nonZeroCount = 0;                  // filled by the station-area development at its resets
    int weightSum = 0;                     // likewise
    const std::uint8_t* weights = nullptr; // side x side, row-major
};

inline constexpr int kBrushCount = 17;

// The 17 brushes. The weights are fixed; the two counters belong to the
// development, which fills them.
extern std::array<BrushRecord, kBrushCount> BrushTable;

// Adds (or subtracts) brush k to a row-major grid of width w and height h so
// that its centre lies on (x, y); cells off the grid are skipped. Returns the
// brush side, or 0 (grid untouched) for a brush number outside 0..16, a
// negative size or a grid span smaller than w x h.
int AddBrushToGrid(int k, std::span<std::int32_t> grid, int w, int h, int x, int y);
int SubtractBrushFromGrid(int k, std::span<std::int32_t> grid, int w, int h, int x, int y);

// A deterministic value in 0 .. range - 1 from a seed: the logistic map run
// six times from seed / 65,536. Callers pass y * 256 + x; the seed is taken
// to its low 16 bits, since larger seeds would leave the map's interval and
// run off to infinity. A range below 1 gives 0.
int ChaoticHash(std::uint32_t seed, int range);

// The shuffle generator: the minimal-standard multiplicative generator with
// multiplier 69,621 and modulus 2^31 - 1, computed without overflow. Its one
// state starts at 123,459,876 when the program starts.
inline constexpr std::int32_t kShuffleModulus = 2147483647;
inline constexpr std::int32_t kShuffleMultiplier = 69621;
inline constexpr std::int32_t kShuffleInitialSeed = 123459876;
std::int32_t NextShuffleRandom(); // 1 .. 2^31 - 2
std::int32_t GetShuffleSeed();
void SetShuffleSeed(std::int32_t seed); // for tests; 0 is not a valid state

// 5n swaps of two entries chosen by the shuffle generator (index
// trunc(n * value / (2^31 - 1)) for each of the two); n is the span's size.
void RandomPerturbGrid(std::span<std::uint16_t> entries);
