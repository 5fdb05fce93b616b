#pragma once
// text reaching into the simulation: forbidden.
#include "sim/Weather.h"
