#include "core/ClockRecords.h"

GameCalendarRecord GameCalendar;
PlayStateRecord PlayState;
