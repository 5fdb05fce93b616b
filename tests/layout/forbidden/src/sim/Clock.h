#pragma once
// sim reaching up into the windows: forbidden; the land below it, and the
// listed station table above it: allowed.
#include "ui/WindowTable.h"
#include "world/WorldGrid.h"
#include "transport/StationList.h"
