#pragma once
// PCM sample formats as the sound files and the buffers describe them.
#include <cstdint>

namespace audio {

inline constexpr std::uint16_t kFormatPcm = 1;
// The size of a format record with its extra-size field, as files store it;
// a shorter record cannot describe a buffer.
inline constexpr std::uint32_t kWaveFormatRecordSize = 18;

struct WaveFormat {
    std::uint16_t formatTag = kFormatPcm;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;

    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

// A PCM format with its derived fields filled.
constexpr WaveFormat MakePcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<std::uint16_t>(channels * (bits / 8));
    format.avgBytesPerSec = rate * format.blockAlign;
    return format;
}

// The output format the sound engine gives the device.
inline constexpr WaveFormat kEnginePrimaryFormat = MakePcmFormat(1, 22050, 16);

// Whether a buffer can hold samples of this format: PCM, 1 or 2 channels of
// 8 or 16 bits, a rate the device plays and consistent derived fields.
bool IsPlayablePcm(const WaveFormat& format);

} // namespace audio
