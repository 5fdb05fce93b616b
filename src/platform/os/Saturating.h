#pragma once
// Additions that stop at the type's end instead of wrapping: counters summed
// from outside input (machine facts, sample positions) must not turn small.
#include <concepts>
#include <limits>

namespace os {

// a + b, or the largest value of the type where the sum would wrap.
template<std::unsigned_integral T>
constexpr T SaturatingAdd(T a, T b) {
    constexpr T kMax = std::numeric_limits<T>::max();
    return a > kMax - b ? kMax : T(a + b);
}

} // namespace os
