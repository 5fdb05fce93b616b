#pragma once
// A device on the manual audio clock, and buffers filled with chosen samples,
// for the tests of the sound layer.
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace kvtest {

inline constexpr std::uint32_t kAllControls =
    audio::kBufferCtrlVolume | audio::kBufferCtrlFrequency | audio::kBufferCtrlPan | audio::kBufferCtrlPositionNotify;
inline constexpr audio::WaveFormat kMono16 = audio::MakePcmFormat(1, 22050, 16);

// Little-endian bytes of 16-bit samples.
inline std::vector<std::uint8_t> SampleBytes(std::span<const std::int16_t> samples) {
    std::vector<std::uint8_t> bytes;
    for (const std::int16_t s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return bytes;
}

// Writes bytes into the whole buffer through a lock.
inline void Fill(audio::Buffer& buffer, std::span<const std::uint8_t> bytes) {
    audio::LockRegions regions;
    ASSERT_EQ(buffer.Lock(0, 0, regions, audio::kLockEntireBuffer), audio::kOk);
    ASSERT_EQ(regions.length1, bytes.size());
    std::memcpy(regions.part1, bytes.data(), bytes.size());
    ASSERT_EQ(buffer.Unlock(regions), audio::kOk);
}

// The whole buffer's bytes, read through a lock.
inline std::vector<std::uint8_t> Contents(audio::Buffer& buffer) {
    audio::LockRegions regions;
    if (buffer.Lock(0, 0, regions, audio::kLockEntireBuffer) != audio::kOk) return {};
    std::vector<std::uint8_t> bytes(regions.part1, regions.part1 + regions.length1);
    if (buffer.Unlock(regions) != audio::kOk) return {};
    return bytes;
}

// The sound on the manual clock, with one device of the engine's format.
class ManualAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::UseManualClock();
        ASSERT_EQ(audio::Device::Create(device), audio::kOk);
    }
    void TearDown() override {
        device.reset();
        audio::UseSteadyClock();
    }

    std::shared_ptr<audio::Buffer> MakeBuffer(std::span<const std::int16_t> samples,
        const audio::WaveFormat& format = kMono16, std::uint32_t flags = kAllControls) {
        const std::vector<std::uint8_t> bytes = SampleBytes(samples);
        return MakeBufferOfBytes(bytes, format, flags);
    }
    std::shared_ptr<audio::Buffer> MakeBufferOfBytes(std::span<const std::uint8_t> bytes,
        const audio::WaveFormat& format = kMono16, std::uint32_t flags = kAllControls) {
        audio::BufferDesc desc;
        desc.flags = flags;
        desc.bytes = static_cast<std::uint32_t>(bytes.size());
        desc.format = &format;
        std::shared_ptr<audio::Buffer> buffer;
        EXPECT_EQ(device->CreateBuffer(desc, buffer), audio::kOk);
        if (buffer) Fill(*buffer, bytes);
        return buffer;
    }
    // Mixes the next frames straight from the device's mixer.
    std::vector<std::int16_t> Render(std::size_t frames) {
        std::vector<std::int16_t> out(frames * device->PrimaryFormat().channels);
        device->GetMixer().Render(out);
        return out;
    }
    static bool IsPlaying(audio::Buffer& buffer) {
        std::uint32_t status = 0;
        EXPECT_EQ(buffer.GetStatus(status), audio::kOk);
        return (status & audio::kStatusPlaying) != 0;
    }

    std::shared_ptr<audio::Device> device;
};

} // namespace kvtest
