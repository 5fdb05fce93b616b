/*
 * Answers with the fixed time while one is set, and otherwise breaks the system clock down into
 * local calendar fields.
 */
#include "platform/os/LocalTime.h"

#include <ctime>
#include <optional>

namespace os {
namespace {

std::optional<LocalDateTime> Override;

constexpr int kTmYearBase = 1900;
constexpr int kEpochYear = 1970;
constexpr int kEpochWeekday = 4; // 1 January 1970 was a Thursday

} // namespace

LocalDateTime GetLocalDateTime() {
    if (Override) return *Override;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == std::time_t(-1) || !localtime_r(&now, &local))
        return LocalDateTime{kEpochYear, 1, 1, 0, 0, 0, kEpochWeekday};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 become the year 2026 and month 1.
    return LocalDateTime{local.tm_year + kTmYearBase, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        local.tm_sec, local.tm_wday};
}

void SetLocalTimeOverride(const LocalDateTime* fixed) {
    if (fixed)
        Override = *fixed;
    else
        Override.reset();
}

} // namespace os
