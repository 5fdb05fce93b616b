#pragma once
#include "sim/Clock.h"
