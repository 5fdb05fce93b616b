#pragma once
// the platform layer naming its SDL backend: forbidden.
#include "platform/sdl/SdlBackends.h"
