#pragma once
// SDL2 outside platform/sdl: forbidden.
#include <SDL.h>
#include "core/SingletonTable.h"
