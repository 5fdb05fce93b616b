#pragma once
// A day of minutes as 1,440 bits: minute m (hour x 60 + minute) is bit
// 0x80 >> (m mod 8) of byte m / 8, so the first minute of each byte is its
// most significant bit. The station timetables and the points schedule keep
// their departures and settings in this form.
//
// The range operations clamp their minutes to the day: a range that reaches
// before 00:00 or past 23:59 changes only the minutes that lie inside it,
// never the bytes that follow the bitmap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Minutes.h"

inline constexpr std::size_t kMinuteBitmapBytes = kMinutesPerDay / 8; // 180

using MinuteBitmap = std::span<std::uint8_t, kMinuteBitmapBytes>;
using ConstMinuteBitmap = std::span<const std::uint8_t, kMinuteBitmapBytes>;

inline constexpr std::uint8_t MinuteBit(int minute) { return std::uint8_t(0x80u >> (minute % 8)); }

// Sets (value true) or clears the bits of minutes first ... first + count - 1
// that lie within the day.
inline void SetMinuteRange(MinuteBitmap bits, int first, int count, bool value) {
    const long long begin = std::max<long long>(first, 0);
    const long long end = std::min<long long>(static_cast<long long>(first) + count, kMinutesPerDay);
    for (long long m = begin; m < end; ++m) {
        std::uint8_t& byte = bits[std::size_t(m / 8)];
        if (value)
            byte = std::uint8_t(byte | MinuteBit(int(m)));
        else
            byte = std::uint8_t(byte & ~MinuteBit(int(m)));
    }
}

// 1 when the minute's bit is set; 0 for a minute outside the day.
inline int TestMinute(ConstMinuteBitmap bits, int minute) {
    if (minute < 0 || minute >= kMinutesPerDay) return 0;
    return (bits[std::size_t(minute / 8)] & MinuteBit(minute)) != 0 ? 1 : 0;
}
