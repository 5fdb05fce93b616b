#pragma once
// a folder that stands on no floor: forbidden.
#include "platform/os/Path.h"
