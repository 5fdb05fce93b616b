#pragma once
// Small numeric helpers the simulation, sound and drawing code share: pi,
// linear blending and the finite test a loaded float must pass. (Saturating
// additions are in platform/os/Saturating.h: the platform code needs them
// too.)
#include <cmath>
#include <numbers>

inline constexpr float kPi = std::numbers::pi_v<float>;

// a at t = 0, b at t = 1.
constexpr float Lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

// False for NaN and the infinities: what a float read from a file must pass.
inline bool IsFiniteValue(float v) { return std::isfinite(v); }
