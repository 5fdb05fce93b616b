#pragma once
// The computer's local date and time, as the title screen's clock shows it.
// Tests put a fixed time in with SetLocalTimeOverride.
#include <cstdint>

namespace os {

struct LocalDateTime {
    int32_t year = 0;    // e.g. 2026
    int32_t month = 1;   // 1..12
    int32_t day = 1;     // 1..31
    int32_t hour = 0;    // 0..23
    int32_t minute = 0;  // 0..59
    int32_t second = 0;  // 0..60
    int32_t weekday = 0; // 0 Sunday .. 6 Saturday
};

// The local time now (the override while one is set). When the system
// cannot say, the Unix epoch's first day.
LocalDateTime GetLocalDateTime();
// Null puts the system's clock back.
void SetLocalTimeOverride(const LocalDateTime* fixed);

} // namespace os
