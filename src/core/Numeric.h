#pragma once
// Small numeric helpers the simulation, sound and drawing code share: pi,
// linear blending, the finite test a loaded float must pass and the
// float-to-integer conversion every projection uses. (Saturating
// additions are in platform/os/Saturating.h: the platform code needs them
// too.)
#include <climits>
#include <cmath>
#include <numbers>

inline constexpr float kPi = std::numbers::pi_v<float>;

// a at t = 0, b at t = 1.
constexpr float Lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

// False for NaN and the infinities: what a float read from a file must pass.
inline bool IsFiniteValue(float v) { return std::isfinite(v); }

// Truncates toward zero. A value beyond the int range saturates and NaN gives
// 0, so a view used before it has a zoom (zoom 0, whose reciprocal is
// infinite) yields far-off cells rather than undefined conversions.
[[nodiscard]] constexpr int TruncToInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return int(value);
}
