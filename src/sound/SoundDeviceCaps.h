#pragma once
// The sample rates the sound device plays secondary buffers at. Process-wide:
// the engine replaces them with the device's own when it starts; every
// frequency set on a voice is clamped into this range.
#include "platform/audio/AudioDevice.h"

#include <cstdint>

struct SoundDeviceCapsRecord {
    std::uint32_t minSampleRate = audio::kMinFrequency;
    std::uint32_t maxSampleRate = audio::kMaxFrequency;
};

extern SoundDeviceCapsRecord SoundDeviceCaps;
