// Marks a function that walks the whole map cell by cell (every cell of a
// fixed-size grid, or a flood or route walk over it). Under the fuzzing
// build its comparisons would feed the fuzzer's coverage a million times per
// input without telling it anything it cannot learn from the callers, which
// branch on the walk's result; so they are left out of the coverage hooks
// there. Every other build is unchanged, and address checks stay on
// everywhere.
#pragma once

#if defined(__clang__)
#define KV_WHOLE_MAP_SCAN __attribute__((no_sanitize("coverage")))
#else
#define KV_WHOLE_MAP_SCAN
#endif
