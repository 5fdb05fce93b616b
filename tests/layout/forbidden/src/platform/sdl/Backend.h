#pragma once
// SDL2 inside platform/sdl: allowed.
#include <SDL.h>
#include "platform/os/Path.h"
