#pragma once
// the capture plug-in reaching into the game: forbidden.
#include "app/GameApp.h"
#include "shared/FrameChannel.h"
