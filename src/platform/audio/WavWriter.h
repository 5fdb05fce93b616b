#pragma once
// Writes 16-bit PCM as a WAV file: the header at Open, the samples as they
// come, the sizes filled in at Close.
#include "platform/audio/AudioFormat.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace audio {

// The size of the header before the samples (RIFF, fmt and data chunk heads).
inline constexpr std::uint32_t kWavHeaderBytes = 44;

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { (void)Close(); } // a failure was logged; nothing more to do at teardown
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the file (replacing one of that name) for 16-bit PCM.
    [[nodiscard]] bool Open(const std::string& path, const WaveFormat& format);
    bool IsOpen() const { return file_ != nullptr; }
    const WaveFormat& Format() const { return format_; }
    std::uint64_t DataBytes() const { return dataBytes_; }
    // Appends samples; stops writing (and says so once) when the file is
    // full or cannot be written.
    void Append(std::span<const std::int16_t> samples);
    // Fills in the sizes and closes; false when the file is incomplete.
    [[nodiscard]] bool Close();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    WaveFormat format_{};
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

} // namespace audio
