#pragma once
// gfx reaching into the application: forbidden; the listed calendar: allowed.
#include "app/GameApp.h"
#include "sim/Calendar.h"
#include "core/ProgramHost.h"
