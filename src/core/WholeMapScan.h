// Marks a function that walks the whole map in a way that does not depend on
// what was read from a file (every cell of a fixed-size grid, say). Under
// the fuzzing build its comparisons would feed the fuzzer's coverage a
// million times per input without telling it anything new, so they are
// left out of the coverage hooks there; every other build is unchanged, and
// address checks stay on everywhere.
#pragma once

#if defined(__clang__)
#define KV_WHOLE_MAP_SCAN __attribute__((no_sanitize("coverage")))
#else
#define KV_WHOLE_MAP_SCAN
#endif
