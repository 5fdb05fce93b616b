#pragma once
// The SDL2 sound output, as the start-up choice (shell/Backend.cpp) installs
// it. Names no SDL type.
#include "platform/audio/AudioDevice.h"

namespace sdl {

// Opens SDL's default audio device in the mixer's format and mixes from its
// callback; no output (null) when SDL has no audio device here.
audio::OutputBackend& GetAudioOutputBackend();

// SDL's audio part, started once and held for the sound output to take
// over: the machine's description names its driver before sound starts, and
// a start that finds no device keeps it rather than stopping it. Starting
// the audio part probes every sound server and card, and stopping it waits
// for its device watcher to wake (up to a tenth of a second); done once,
// neither lies on the way to the title. False when it cannot start.
[[nodiscard]] bool HoldAudio();
// Lets go of the held audio part (the window system's stop, or an output
// that holds its own).
void ReleaseHeldAudio();

} // namespace sdl
