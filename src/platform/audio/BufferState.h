#pragma once
// The state of a sound buffer, shared by the buffer's calls and the mixer.
// Internal to platform/audio.
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace audio {

struct Buffer::State {
    std::shared_ptr<Device> device;
    Mixer* mixer = nullptr;
    // The samples, shared by a buffer and its duplicates.
    std::shared_ptr<std::vector<std::uint8_t>> samples;
    WaveFormat format{};
    std::uint32_t flags = 0;
    std::uint32_t bytes = 0;
    std::uint32_t frames = 0;
    Guid algorithm{};

    // Guarded by the mixer's lock from here on.
    bool playing = false;
    bool looping = false;
    bool lost = false;
    // The play position in frames, 32.32 fixed point.
    std::uint64_t position = 0;
    std::int32_t volume = kMaxVolume;
    std::int32_t pan = kPanCenter;
    std::uint32_t frequency = kOriginalFrequency;
    struct Notification {
        std::uint32_t offset; // bytes, or kNotifyAtStop
        std::shared_ptr<const os::Handle> event;
    };
    std::vector<Notification> notifications;
    // The lock: its regions are copies of the samples, written back by Unlock.
    // The copy is made without clearing its memory first: Lock fills it
    // whole from the samples.
    bool locked = false;
    std::unique_ptr<std::uint8_t[]> scratch;
    std::uint32_t lockOffset = 0;
    std::uint32_t lockLength1 = 0;
    std::uint32_t lockLength2 = 0;

    std::uint32_t Rate() const { return frequency != kOriginalFrequency ? frequency : format.samplesPerSec; }
    std::uint32_t PlayByte() const { return static_cast<std::uint32_t>(position >> 32) * format.blockAlign; }
    std::uint32_t WriteByte() const {
        const std::uint32_t play = PlayByte();
        if (!playing) return play;
        std::uint64_t lead = std::uint64_t{Rate()} * kWriteCursorLeadMs / 1000 * format.blockAlign;
        lead = std::min<std::uint64_t>(lead, bytes - format.blockAlign);
        return static_cast<std::uint32_t>((play + lead) % bytes);
    }
};

} // namespace audio
