/*
 * Computes where a ramp stands at its present position, along a sine curve or a straight line.
 * Each GetValue keeps its result until `cached` is cleared, which Set does when it stores a new
 * ramp.
 */
#include "sound/EasedValue.h"
#include "core/Numeric.h"

#include <cmath>

namespace {

// The single-precision constants of the sine ease.
constexpr float kHalfPi = 1.5707964f;

} // namespace

int CEasedValue::Set(float newFrom, float newTo, std::uint32_t newSteps, std::uint32_t newPosition) {
    if (newSteps == 0) return valid;
    from = newFrom;
    to = newTo;
    steps = newSteps;
    position = newPosition;
    valid = 1;
    cached = 0;
    return 1;
}

float CEasedValue::GetValue() {
    if (cached) return value;
    // With 0 steps each position counts as past the end, so the division below never sees a zero.
    if (from == to || position >= steps) {
        value = to;
    } else if (position == 0) {
        value = from;
    } else {
        const float t = static_cast<float>(position) / static_cast<float>(steps);
        // From 0 to 1, a quarter of the steps gives about 0.146 and half of them 0.5.
        value = from + (to - from) * (std::sin(t * kPi - kHalfPi) + 1.0f) / 2.0f;
    }
    cached = 1;
    return value;
}

float CLinearValue::GetValue() {
    if (cached) return value;
    if (from == to || position >= steps) {
        value = to;
    } else if (position == 0) {
        value = from;
    } else {
        value = from + (to - from) * static_cast<float>(position) / static_cast<float>(steps);
    }
    cached = 1;
    return value;
}

std::uint32_t CLinearIntValue::GetValue() {
    if (cached) return value;
    if (from == to || position >= steps) {
        value = to;
    } else if (position == 0) {
        value = from;
    } else {
        // In double precision every u32 is exact, and between `from` and `to`
        // the result stays inside the u32 range.
        const double difference = static_cast<double>(to) - static_cast<double>(from);
        // A fall from 100 to 50 at step 1 of 3 gives 83.33, stored as 83.
        const double v = static_cast<double>(from) + difference * position / steps;
        value = static_cast<std::uint32_t>(v);
    }
    cached = 1;
    return value;
}
