#pragma once
// Writes 16-bit PCM as a WAV file: the header at Open, the samples as they
// come, the sizes filled in at Close. The file is written beside its name
// and takes the name at Close, once it is complete: a capture that cannot be
// written whole leaves nothing behind.
#include "platform/audio/AudioFormat.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace audio {

// The size of the header before the samples (RIFF, fmt and data chunk heads).
inline constexpr std::uint32_t kWavHeaderBytes = 44;

// The first capture of the run that could not be made or written whole: the
// file and the cause in a line; empty when none failed. Forget clears it.
std::string WavCaptureFailure();
void ForgetWavCaptureFailure();

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { (void)Close(); } // a failure was logged; nothing more to do at teardown
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Starts the file for 16-bit PCM (it replaces one of that name at Close).
    [[nodiscard]] bool Open(const std::string& path, const WaveFormat& format);
    bool IsOpen() const { return file_ != nullptr; }
    const WaveFormat& Format() const { return format_; }
    std::uint64_t DataBytes() const { return dataBytes_; }
    // Appends samples; stops writing (and says so once) when the file is
    // full or cannot be written.
    void Append(std::span<const std::int16_t> samples);
    // Fills in the sizes, closes and puts the file in place; false (and no
    // file put in place) when it could not be written whole.
    [[nodiscard]] bool Close();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string tempPath_;
    WaveFormat format_{};
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false; // a write failed: the capture is not kept
    bool full_ = false;   // 4 GiB were written: the capture ends there and is kept
};

} // namespace audio
