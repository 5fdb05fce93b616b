#pragma once
// Additions that stop at the type's end instead of wrapping: counters summed
// from outside input (machine facts, sample positions, a saved vehicle's
// lifetime) must not turn small, nor overflow.
#include <concepts>
#include <limits>

namespace os {

// a + b, or the largest value of the type where the sum would wrap.
template<std::unsigned_integral T>
constexpr T SaturatingAdd(T a, T b) {
    constexpr T kMax = std::numeric_limits<T>::max();
    return a > kMax - b ? kMax : T(a + b);
}

// a + b, or the type's end on the side where the sum would overflow (values
// read from a file may lie anywhere in the type's range).
template<std::signed_integral T>
constexpr T SaturatingAdd(T a, T b) {
    constexpr T kMax = std::numeric_limits<T>::max();
    constexpr T kMin = std::numeric_limits<T>::min();
    if (b > 0 && a > kMax - b) return kMax;
    if (b < 0 && a < kMin - b) return kMin;
    return T(a + b);
}

} // namespace os
