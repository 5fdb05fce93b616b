#pragma once
// The SDL2 sound output, as the start-up choice (shell/Backend.cpp) installs
// it. Names no SDL type.
#include "platform/audio/AudioDevice.h"

namespace sdl {

// Opens SDL's default audio device in the mixer's format and mixes from its
// callback; no output (null) when SDL has no audio device here.
audio::OutputBackend& GetAudioOutputBackend();

} // namespace sdl
