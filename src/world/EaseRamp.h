#pragma once
// Ramps of integers from one value to another whose steps follow an easing
// curve: the heights along a slope, the speeds of an acceleration.
#include <cstddef>
#include <cstdint>
#include <span>

// Writes the ramp from a to c into output[i * stride], i = 0 .. n - 1. A
// positive k makes the value change slowly at the start and fast at the end, a
// negative k the reverse, in both directions of travel; k = 0 is linear. The
// first value is a and the last is c. Nothing is written (false) when n is
// below 3, the stride is 0 or the output cannot hold the n values.
bool EaseRamp(int k, std::int32_t a, std::int32_t c, int n, std::span<std::int32_t> output, std::size_t stride = 1);

// table[i] = (i * e) / (n - 1); nothing when the table has fewer than 2 entries.
void FillLinearRamp(std::span<std::int32_t> table, std::int32_t e);

// With more than 2 entries and e != 0: k > 0 replaces every value v, k times
// over, by v * v / e; k < 0, |k| times over, by e - (e - v) * (e - v) / e.
// Products are taken wide enough not to overflow; the results are cut to the
// int32 range.
void ApplyEasing(std::span<std::int32_t> table, int k, std::int32_t e);
