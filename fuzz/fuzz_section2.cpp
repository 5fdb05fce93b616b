// Fuzzes the reader of the clock's block of a saved game: a block it takes
// must write back to the same block (apart from the values that belong to
// the running program) and leave a calendar the clock can run on.
#include "sim/Calendar.h"
#include "sim/GameClock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> in(data, size);
    if (LoadClockBlock(in) != 1) return 0;
    std::vector<std::uint8_t> out(GetClockBlockSize());
    if (SaveClockBlock(out) != 1) std::abort();
    if (LoadClockBlock(out) != 1) std::abort();
    // Offsets 8..335 hold the clock and calendar; they must come back as read.
    if (std::memcmp(out.data() + 8, data + 8, 336 - 8) != 0) std::abort();

    int32_t year = 0, month = 0, day = 0, weekday = 0;
    GameTimeToDate(PlayState.gameTime, year, month, day, weekday);
    if (month < 1 || month > 12 || day < 1 || day > 31 || weekday < 0 || weekday > 6) std::abort();
    // A day's worth of minutes through the calendar cascade.
    for (int i = 0; i < 1440; ++i) AdvanceCalendarMinute();
    if (GameCalendar.month < 1 || GameCalendar.month > 12 || GameCalendar.day < 1 ||
        GameCalendar.day > GetDaysInMonth(GameCalendar.month, GameCalendar.year))
        std::abort();
    CalendarMonthGrid grid{};
    BuildCalendarMonthGrid(GameCalendar.month, GameCalendar.year, grid);
    return 0;
}
