/*
 * Turns the playing buffers into blocks of 16-bit output. Render holds the lock while MixOne adds
 * each playing buffer to a float accumulator through the MixRun made for its sample layout; it
 * then drops the buffers that ended and converts the sums. Events whose positions were passed are
 * gathered on the way and set once the lock is released. The setters and queries take the same
 * non-recursive lock, so code already holding it must not call them.
 */
#include "platform/audio/Mixer.h"

#include "platform/audio/BufferState.h"
#include "platform/os/Event.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace audio {
namespace {

constexpr double kFractionScale = 4294967296.0; // 2^32, the fixed-point unit of positions

// The gain of a level in hundredths of a decibel.
float Gain(std::int32_t hundredthsDb) {
    // The formula alone would still give 0.00001 here, not silence; -600 gives about 0.5.
    if (hundredthsDb <= kMinVolume) return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

template<int Bits>
float ReadSample(const std::uint8_t* p) {
    // 8-bit samples are unsigned around 128; scaling brings them to the 16-bit range, 0 to -32768
    // and 255 to 32512.
    if constexpr (Bits == 8) {
        return static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
    } else {
        return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8))));
    }
}

// Mixes one buffer's frames into the accumulator; returns the number of whole
// source frames the cursor moved (counting wraps) and whether it reached the
// end without looping.
template<int Bits, int Channels>
std::uint64_t MixRun(const std::uint8_t* data, std::uint32_t totalFrames, bool looping, std::uint64_t& position,
    std::uint64_t step, float gainLeft, float gainRight, float* acc, std::uint32_t frames, std::uint32_t outChannels,
    bool& ended) {
    constexpr std::uint32_t kFrameBytes = Channels * Bits / 8;
    const std::uint64_t end = std::uint64_t{totalFrames} << 32;
    const std::uint64_t start = position >> 32;
    std::uint64_t wraps = 0;
    ended = false;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint32_t index = static_cast<std::uint32_t>(position >> 32);
        // The frame to blend towards: a looping buffer's last frame runs into frame 0, while
        // otherwise it blends with itself, so nothing past the end is read.
        const std::uint32_t next = index + 1 < totalFrames ? index + 1 : (looping ? 0 : index);
        const float t = static_cast<float>(static_cast<double>(position & 0xFFFFFFFFu) / kFractionScale);
        const std::uint8_t* a = data + std::size_t{index} * kFrameBytes;
        const std::uint8_t* b = data + std::size_t{next} * kFrameBytes;
        float left = ReadSample<Bits>(a);
        left += (ReadSample<Bits>(b) - left) * t;
        float right = left;
        if constexpr (Channels == 2) {
            right = ReadSample<Bits>(a + Bits / 8);
            right += (ReadSample<Bits>(b + Bits / 8) - right) * t;
        }
        left *= gainLeft;
        right *= gainRight;
        if (outChannels == 2) {
            acc[2 * i] += left;
            acc[2 * i + 1] += right;
        } else {
            acc[i] += (left + right) * 0.5f;
        }
        position += step;
        // One step can cross a short looping buffer several times, hence a loop. totalFrames must
        // not be 0, or the subtraction would never bring the position below the end.
        while (position >= end) {
            if (!looping) {
                ended = true;
                return wraps * totalFrames + totalFrames - start;
            }
            position -= end;
            ++wraps;
        }
    }
    // Looping over 100 frames from 90 to 5 gives 100 + 5 - 90 = 15.
    return wraps * totalFrames + (position >> 32) - start;
}

} // namespace

// Runs with the lock held, since it changes the buffer's position and playing state.
void Mixer::MixOne(Buffer::State& s, float* acc, std::uint32_t frames, std::uint32_t outChannels, std::uint32_t outRate,
    FiredList& fired) {
    // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz steps by 2^31,
    // half a frame.
    const std::uint64_t step = (std::uint64_t{s.Rate()} << 32) / outRate;
    const float gain = Gain(s.volume);
    // Pan only weakens the opposite side: a positive pan lowers the left, down to silence at
    // 10000.
    const float gainLeft = gain * (s.pan > 0 ? Gain(-s.pan) : 1.0f);
    const float gainRight = gain * (s.pan < 0 ? Gain(s.pan) : 1.0f);
    // Taken before MixRun, which moves s.position.
    const std::uint32_t startFrame = static_cast<std::uint32_t>(s.position >> 32);
    bool ended = false;
    const std::uint8_t* data = s.samples->data();
    std::uint64_t travelled = 0;
    const int kind = (s.format.bitsPerSample == 16 ? 2 : 0) + (s.format.channels == 2 ? 1 : 0);
    switch (kind) {
    case 0:
        travelled = MixRun<8, 1>(
            data, s.frames, s.looping, s.position, step, gainLeft, gainRight, acc, frames, outChannels, ended);
        break;
    case 1:
        travelled = MixRun<8, 2>(
            data, s.frames, s.looping, s.position, step, gainLeft, gainRight, acc, frames, outChannels, ended);
        break;
    case 2:
        travelled = MixRun<16, 1>(
            data, s.frames, s.looping, s.position, step, gainLeft, gainRight, acc, frames, outChannels, ended);
        break;
    default:
        travelled = MixRun<16, 2>(
            data, s.frames, s.looping, s.position, step, gainLeft, gainRight, acc, frames, outChannels, ended);
        break;
    }
    // The positions the cursor passed, [start, start + travelled), each at
    // its first passing; then, when the buffer ended, the stop positions.
    const std::size_t firstFired = fired.size();
    for (const Buffer::State::Notification& n : s.notifications) {
        if (n.offset == kNotifyAtStop) continue;
        const std::uint32_t frame = n.offset / s.format.blockAlign;
        // Frames ahead of the start, across the wrap: with 100 frames and a start at 90, frame 5
        // is 15 away and fires once travelled exceeds 15. The frame the cursor stops on is left
        // for the next call, so it fires neither twice nor never.
        const std::uint64_t distance = (frame + std::uint64_t{s.frames} - startFrame) % s.frames;
        if (distance < travelled) fired.emplace_back(distance, n.event);
    }
    // Sorts this buffer's events only; those of buffers mixed earlier stay in front.
    std::stable_sort(fired.begin() + static_cast<std::ptrdiff_t>(firstFired), fired.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    if (ended) {
        s.playing = false;
        s.position = 0;
        for (const Buffer::State::Notification& n : s.notifications)
            if (n.offset == kNotifyAtStop) fired.emplace_back(std::numeric_limits<std::uint64_t>::max(), n.event);
    }
}

void Mixer::SetOutputFormat(const WaveFormat& format) {
    std::lock_guard<std::mutex> lock(mutex_);
    format_ = format;
}

WaveFormat Mixer::OutputFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return format_;
}

std::size_t Mixer::PlayingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_.size();
}

bool Mixer::IsPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !playing_.empty();
}

// The listener is called with this lock held, so once this returns no call to the previous one is
// still running.
void Mixer::SetPlayStartListener(PlayStartListener* listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    playStartListener_ = listener;
}

void Mixer::Render(std::span<std::int16_t> out) {
    FiredList fired;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::uint32_t channels = format_.channels;
        const std::uint32_t frames = static_cast<std::uint32_t>(out.size() / channels);
        accumulator_.assign(std::size_t{frames} * channels, 0.0f);
        for (Buffer::State* s : playing_)
            MixOne(*s, accumulator_.data(), frames, channels, format_.samplesPerSec, fired);
        // Ended buffers are removed only now because MixOne runs while this list is being walked.
        std::erase_if(playing_, [](const Buffer::State* s) { return !s->playing; });
        for (std::size_t i = 0; i < accumulator_.size(); ++i) {
            // Limited after summing, so loud buffers saturate instead of wrapping: 30000 + 30000
            // becomes 32767.
            const float v = std::clamp(accumulator_[i], -32768.0f, 32767.0f);
            out[i] = static_cast<std::int16_t>(std::lrint(v));
        }
        // Samples left over from an incomplete frame, such as the fifth of five in stereo, are
        // silenced.
        for (std::size_t i = accumulator_.size(); i < out.size(); ++i) out[i] = 0;
    }
    // Set outside the lock: a woken thread may call straight back into a
    // buffer.
    for (const auto& entry : fired) (void)os::Event::Set(*entry.second); // another kind of handle: the client's mistake
}

} // namespace audio
