#pragma once
// The mixer of a device: sums the playing buffers into the output format.
//
// Each buffer is resampled linearly from its frequency to the output rate,
// scaled by its volume and pan, and added; the sum is clipped to 16 bits.
// Cursors advance by the sound mixed; a buffer that does not loop stops at
// its end. Notifications whose offsets the cursors passed are set, in cursor
// order, after the mixer's lock is released.
#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace audio {

class Mixer final : public MixSource {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The output format (16-bit, 1 or 2 channels).
    void SetOutputFormat(const WaveFormat& format);
    WaveFormat OutputFormat() const;

    void Render(std::span<std::int16_t> out) override;
    bool IsPlaying() const override;
    void SetPlayStartListener(PlayStartListener* listener) override;

    // The number of buffers playing now.
    std::size_t PlayingCount() const;

private:
    friend class Buffer;
    friend class Device;
    friend class BufferNotify;

    // Events to set once the lock is released, with how far the cursor went
    // before it passed each.
    using FiredList = std::vector<std::pair<std::uint64_t, std::shared_ptr<const os::Handle>>>;
    static void MixOne(Buffer::State& s, float* acc, std::uint32_t frames, std::uint32_t outChannels,
        std::uint32_t outRate, FiredList& fired);

    // The device's one lock.
    mutable std::mutex mutex_;
    WaveFormat format_ = kEnginePrimaryFormat;
    // Playing buffers' states, guarded by mutex_.
    std::vector<Buffer::State*> playing_;
    // Told when playing_ gains its first buffer; guarded by mutex_.
    PlayStartListener* playStartListener_ = nullptr;
    // Scratch of Render, guarded by mutex_.
    std::vector<float> accumulator_;
};

} // namespace audio
