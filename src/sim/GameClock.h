#pragma once
// The game clock: turns real frame time into game time.
//
// Once per frame (title and game states) the frame loop calls
// AdvanceGameClock. It measures the real time since the previous frame,
// clamps it to 100 ms, scales it by the speed factor, and runs one clock tick
// for every whole game minute crossed. A tick moves the calendar on by one
// minute and runs the yearly, monthly, daily, hourly and per-minute steps of
// the periodic processing, in that order. Game time is a signed 64-bit count
// of game milliseconds since 00:00 on day 1 of the calendar's base month.
//
// The clock's section of a saved game (1,432 bytes) also carries values of
// the window layer, the company accounts and the business cycle; the values
// that have no record elsewhere travel in ClockBlockCarry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ClockRecords.h"
#include "sim/Calendar.h"


// The month the calendar window shows. It belongs to the window contents;
// the clock keeps it in step: when the window showed the current month as
// a day ended, the window follows the calendar into the next month.
struct CalendarWindowStateRecord {
    int32_t shownYear = 2000;
    int32_t shownMonth = 1;
    int32_t selectedDay = 1;
    int32_t followFlag = 0;
};
extern CalendarWindowStateRecord CalendarWindowState;

// The game state's view rotation, copied each frame by the window layer;
// saved with the clock and given back to the game state when a session
// starts.
extern int32_t ViewRotationCopy;
// The map view's centre saved with the clock (map pixels at zoom 1): the
// view is put back there when a session starts, and the cloud banks are
// placed from it. 8,200 and 5,880 until a game sets it.
struct SavedViewCentreRecord {
    int32_t x = 8'200;
    int32_t y = 5'880;
};
extern SavedViewCentreRecord SavedViewCentre;

// The layout version of the clock's saved block (written as 2). After a load
// it holds the file's version until the next save; the window layer's block
// is converted by it.
inline constexpr int32_t kCurrentSaveFormatVersion = 2;
extern int32_t SaveFormatVersion;

inline constexpr int64_t kTickPeriodMs = 60'000;
inline constexpr uint32_t kMaxFrameMs = 100;

// One frame of the clock; returns the clamped real frame time in ms.
int32_t AdvanceGameClock();
// One game minute; nonzero when the daily step raised a notice that waits
// for the player (the frame's catch-up then stops at this minute).
int32_t RunClockTick();
// The calendar cascade of one minute; sets the five tick flags.
void AdvanceCalendarMinute();
// Sets the game time from the calendar fields (the time since the start of
// the current month) and the weekday and holiday from the date.
void SetGameTimeFromCalendar();
// The next frame measures its time from now.
void ResetFrameTimer();
// Clears the frame values (frame ms, pause, fixed step, game time, previous
// game time, frame advance).
void ResetClock();
// The calendar defaults (2005-01-01 07:00, a Saturday; base 2000-01-01).
void SetDefaultCalendar();

// The millisecond timer the clock reads: a 32-bit count that wraps. The
// game's own reads the system's steady clock; tests put their own in.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual uint32_t Milliseconds() = 0;
};
// Null puts the system's timer back.
void SetClockTimer(ClockTimer* timer);
uint32_t ReadClockTimer();

// Whether the train fleet's tick is running (false without a fleet); the
// clock stands still meanwhile. Defined with the fleet
// (transport/TrainFleet.cpp).
[[nodiscard]] bool TrainFleetTickRunning();

// Section 2 of a saved game: the clock and play values.
inline constexpr std::size_t kClockBlockSize = 1'432;
std::size_t GetClockBlockSize();
// Writes the block into out (exactly kClockBlockSize bytes); 1, or 0 for a
// wrong size. Sets SaveFormatVersion to 2 first.
int SaveClockBlock(std::span<uint8_t> out);
// Reads the block; 1, or 0 when the size is wrong or a value is out of its
// range (the clock is then unchanged).
int LoadClockBlock(std::span<const uint8_t> in);
// 1 when LoadClockBlock would take the block; changes nothing. Refused: the
// calendar and game times out of their ranges, a speed setting outside 0 to
// 90, a view rotation outside 0 to 3, a used notice slot whose group or
// index lies outside the notice table.
[[nodiscard]] int CheckClockBlock(std::span<const uint8_t> in);
// Where the block holds the window layout's version.
inline constexpr std::size_t kClockBlockVersionOffset = 352;
// Where the block holds the game time (a little-endian int64).
inline constexpr std::size_t kClockBlockGameTimeOffset = 8;
