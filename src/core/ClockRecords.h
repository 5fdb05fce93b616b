#pragma once
// The clock's records: the calendar the player sees, the play state the
// frame loop, the clock and the capture code share, the working-hours flag
// and the values the clock's saved block carries for others. Plain values
// with no rules of their own (sim/Calendar.h and sim/GameClock.h hold the
// rules), kept here so that the drawing, capture and land code can read and
// hold the clock without depending on the simulation.
#include <array>
#include <cstdint>

inline constexpr int64_t kMsPerMinute = 60'000;
inline constexpr int64_t kMsPerHour = 3'600'000;
inline constexpr int64_t kMsPerDay = 86'400'000;

struct GameCalendarRecord {
    int32_t year = 2005;
    int32_t month = 1;   // 1..12
    int32_t day = 1;     // 1..days of the month
    int32_t hour = 7;    // 0..23
    int32_t minute = 0;  // 0..59
    int32_t second = 0;  // every clock tick clears it
    int32_t weekday = 6; // 0 Sunday .. 6 Saturday
    int32_t holiday = 1; // 1 when today is a day off
    int64_t tickPeriod = 60'000;
    // The origin of game time (00:00 on the base day of the base month); set
    // from the chosen map when a game starts.
    int32_t baseYear = 2000;
    int32_t baseMonth = 1;
    int32_t baseDay = 1;
    // The hour at which the game's map starts (set with the base date).
    int32_t startHour = 7;
};

extern GameCalendarRecord GameCalendar;

struct PlayStateRecord {
    // Values the frame loop reads and writes.
    int32_t realFrameMs = 0;    // the clamped real ms of the last frame (AdvanceGameClock's result)
    int64_t frameAdvance = 0;   // game ms the last frame added (never negative)
    int32_t openingHold = 0;    // set by the window layer while a new game is being opened
    int32_t captureHold = 0;    // paint frames and capture: the real time is not turned into game time
    int32_t fixedStep = 0;      // game ms per frame while positive (movie capture); cleared every frame
    int32_t speedFactor = 1800; // game ms per real ms
    int32_t pauseFlag = 0;
    int32_t titleLayoutFlag = 0;

    // The rest of the clock's values.
    int64_t gameTime = 0;
    int32_t rawFrameMs = 0;      // the unclamped real ms of the last frame
    float averageFrameMs = 0.0f; // mean real frame time over the last 20 frames
    int32_t suspended = 0;       // the title screen: the clock stands, every periodic step returns at once
    int32_t noticeHold = 0;      // a notice waits for the player
    int32_t reservedHold = 0;    // stored in saved games; nonzero holds the clock
    int64_t totalRealMs = 0;     // sum of the clamped real frame times of the run
    int64_t previousGameTime = 0;
    uint32_t lastTimestamp = 0; // 0 = no previous frame
    uint32_t thisTimestamp = 0;
    uint32_t averageSum = 0;
    int32_t averageCount = 0;
    // Flags of the last tick: what the minute crossed.
    int32_t minuteFlag = 0;
    int32_t hourFlag = 0;
    int32_t dayFlag = 0;
    int32_t monthFlag = 0;
    int32_t yearFlag = 0;
    // Calendar hour and minute at the start of the last AdvanceGameClock.
    int32_t previousHour = 0;
    int32_t previousMinute = 0;
};

extern PlayStateRecord PlayState;

// 1 on a working day from 8 to 18 o'clock (the hourly step sets it); read
// by the construction sites and the cranes.
extern int32_t WorkingHoursFlag;

// Values of the clock's saved block that have no record elsewhere (the
// layout flags, the map-edge goal records, which the map-edge links read
// here, two values of the window contents) and its reserved values. They
// are read into this record and written back from it unchanged. The
// window layer's values go to their owners: the calendar marks
// (ui/CalendarMarks.h), the saved view centre and the view rotation copy
// (ui/WindowLayerState.h), the speed setting (sim/GameSpeed.h).
struct ClockBlockCarry {
    std::array<int32_t, 3> layoutFlags{}; // written, not restored
    int32_t reserved356 = 0;
    int32_t reserved408 = 0;
    int32_t reserved412 = 0;
    std::array<int32_t, 2> reserved416{};
    std::array<uint8_t, 416> linkGoalRecords{};
    std::array<uint8_t, 128> reserved860{};
    std::array<int32_t, 3> reserved1012{};
    std::array<uint8_t, 32> reserved1200{};
    std::array<int32_t, 2> windowContentsValues{};
    std::array<uint8_t, 192> reserved1240{};
};
extern ClockBlockCarry ClockCarry;
