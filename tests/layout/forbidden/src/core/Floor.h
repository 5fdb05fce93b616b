#pragma once
// core reaching up into the game: forbidden.
#include "world/WorldGrid.h"
#include "platform/os/Path.h"
