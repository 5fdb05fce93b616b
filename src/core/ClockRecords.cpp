/*
 * Defines the clock's shared records, one of each for the program.
 */
#include "core/ClockRecords.h"

GameCalendarRecord GameCalendar;
PlayStateRecord PlayState;
int32_t WorkingHoursFlag = 0;
ClockBlockCarry ClockCarry;
