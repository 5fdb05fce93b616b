#pragma once
// Eased values: small records that move from one value to another over a
// number of steps. The sound layer counts the steps in milliseconds and puts
// the elapsed milliseconds in `position`; the voices drive their volume
// fades, pan ramps and frequency ramps with them.
//
// The value at the present position is computed once and cached: whoever
// changes `position` (or any other field) clears `cached`.
//
// At every curve: `from` == `to` gives `to`; position 0 gives `from`; a
// position at or beyond `steps` gives `to`.
#include <cstdint>

// Sine ease: the curve starts and ends flat (volume fades and ramps).
struct CEasedValue {
    float from = 0.0f;
    float to = 0.0f;
    float value = 0.0f;
    std::uint32_t steps = 0;
    std::uint32_t position = 0;
    std::uint8_t valid = 0;  // 1 while the record holds a ramp
    std::uint8_t cached = 0; // 1 while `value` is up to date

    // Stores a ramp; 0 steps changes nothing and returns `valid`, otherwise
    // the result is 1.
    [[nodiscard]] int Set(float newFrom, float newTo, std::uint32_t newSteps, std::uint32_t newPosition);
    float GetValue();
};

// Straight line (pan ramps).
struct CLinearValue {
    float from = 0.0f;
    float to = 0.0f;
    float value = 0.0f;
    std::uint32_t steps = 0;
    std::uint32_t position = 0;
    std::uint8_t valid = 0;
    std::uint8_t cached = 0;

    float GetValue();
};

// Straight line over unsigned integers, truncated toward 0 (frequencies in
// Hz); a falling ramp works through the signed difference.
struct CLinearIntValue {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint32_t value = 0;
    std::uint32_t steps = 0;
    std::uint32_t position = 0;
    std::uint8_t valid = 0;
    std::uint8_t cached = 0;

    std::uint32_t GetValue();
};

// Copies a record out for a caller's query: a valid record is copied whole
// (cached flag included) and the copy marked valid; of an invalid one only
// the target's `valid` is cleared.
template<typename Record>
void CopyRampOut(const Record& record, Record& target) {
    if (!record.valid) {
        target.valid = 0;
        return;
    }
    target = record;
    target.valid = 1;
}
