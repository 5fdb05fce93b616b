#pragma once
// The periodic processing: what the clock runs when the calendar crosses a
// year, a month, a day, an hour and a minute. Each step is a fixed sequence
// of calls into the owners of the data; every step returns at once while the
// play state's suspended flag is set (the title screen).
//
// The steps reach their owners through PeriodicOwners (sim/PeriodicOwners.h,
// one seam a period). The game's own implementation (app/PeriodicLinks.cpp)
// calls every owner in the singleton table; an owner missing from the table
// (a test's world) is not called, and reads as empty (no station, no train,
// no map).
// Tests put in a recording implementation with SetPeriodicOwners.
#include "sim/PeriodicOwners.h"

#include <cstdint>
#include <span>

// Puts in the owners the steps call; null puts the game's own back.
void SetPeriodicOwners(PeriodicOwners* owners);
// The game's own owners (app/PeriodicLinks.cpp).
PeriodicOwners& GamePeriodicOwners();
PeriodicOwners& GetPeriodicOwners();

inline constexpr int kYearlyTallyLength = 20;

// The music of the 1st of each month (0: none); index month - 1.
int32_t MonthMusicTrack(int32_t month);

// The year step: shifts the yearly tallies, clears the whale flags and the
// ships' yearly counters.
void ShiftYearlyHistory();
// The month step that the calendar runs at the year rollover; the clock
// runs the same actions on every month flag (RunMonthStep).
void OnNewMonthEvent();
void RunMonthStep();
// The day step: 1 when it raised a notice that waits for the player.
int32_t OnNewDay();
void OnHourTick();
void OnMinuteTick();
// The hourly step of the factories: each building advances the first yard
// cell that is still growing and pays for it.
void UpdateType36Cells();
