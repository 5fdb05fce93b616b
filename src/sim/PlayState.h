#include "sim/GameClock.h"
