#pragma once
// Money arithmetic that cannot overflow: amounts read from a saved game or
// formed from player input saturate at the int64 range instead of wrapping
// (a wrapped charge would book as a credit).
#include <cstdint>
#include <limits>

namespace money {

inline constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
inline constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

inline int64_t SatAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax64 : kMin64;
    return r;
}

inline int64_t SatSub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax64 : kMin64;
    return r;
}

inline int64_t SatMul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return ((a < 0) != (b < 0)) ? kMin64 : kMax64;
    return r;
}

inline int64_t SatNeg(int64_t a) { return a == kMin64 ? kMax64 : -a; }

// A wide value narrowed to the 32-bit fields of the saved records: it
// saturates at the int32 range instead of keeping the low bits.
inline constexpr int32_t ClampToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// amount * num / den with a wide intermediate, truncating toward zero.
inline int64_t MulDiv(int64_t amount, int64_t num, int64_t den) {
    const __int128 v = static_cast<__int128>(amount) * num / den;
    if (v > kMax64) return kMax64;
    if (v < kMin64) return kMin64;
    return static_cast<int64_t>(v);
}

} // namespace money
