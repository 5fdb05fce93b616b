#pragma once
// The game clock's minute arithmetic: timetables, points schedules and
// opening hours all count minutes of the day.

inline constexpr int kMinutesPerHour = 60;
inline constexpr int kMinutesPerDay = 24 * kMinutesPerHour;
