#pragma once
// The land reaching up into the clock, in brackets: still an upward include.
#include <sim/Clock.h>
