#include "platform/audio/WavWriter.h"

#include "platform/os/ByteIO.h"
#include "platform/os/Log.h"

#include <limits>

namespace audio {
namespace {

// A RIFF file's sizes are 32-bit: the data chunk ends before 4 GiB.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kWavHeaderBytes;

std::vector<std::uint8_t> Header(const WaveFormat& format, std::uint32_t dataBytes) {
    os::ByteWriter out;
    out.bytes("RIFF", 4);
    out.u32(kWavHeaderBytes - 8 + dataBytes);
    out.bytes("WAVE", 4);
    out.bytes("fmt ", 4);
    out.u32(16);
    out.u16(kFormatPcm);
    out.u16(format.channels);
    out.u32(format.samplesPerSec);
    out.u32(format.avgBytesPerSec);
    out.u16(format.blockAlign);
    out.u16(format.bitsPerSample);
    out.bytes("data", 4);
    out.u32(dataBytes);
    return out.take();
}

} // namespace

bool WavWriter::Open(const std::string& path, const WaveFormat& format) {
    (void)Close(); // a writer is reused only after its file is complete
    format_ = MakePcmFormat(format.channels, format.samplesPerSec, 16);
    path_ = path;
    dataBytes_ = 0;
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        KV_LOG_ERROR("audio", "cannot create the sound capture \"%s\"", path.c_str());
        return false;
    }
    const std::vector<std::uint8_t> header = Header(format_, 0);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        KV_LOG_ERROR("audio", "cannot write the sound capture \"%s\"", path.c_str());
        failed_ = true;
    }
    return !failed_;
}

void WavWriter::Append(std::span<const std::int16_t> samples) {
    if (!file_ || failed_) return;
    const std::uint64_t bytes = samples.size() * sizeof(std::int16_t);
    if (dataBytes_ + bytes > kMaxDataBytes) {
        KV_LOG_WARN("audio", "the sound capture \"%s\" is full; the rest is not written", path_.c_str());
        failed_ = true;
        return;
    }
    os::ByteWriter out;
    for (const std::int16_t sample : samples) out.i16(sample);
    if (std::fwrite(out.buffer().data(), 1, out.buffer().size(), file_) != out.buffer().size()) {
        KV_LOG_ERROR("audio", "cannot write the sound capture \"%s\"", path_.c_str());
        failed_ = true;
        return;
    }
    dataBytes_ += bytes;
}

bool WavWriter::Close() {
    if (!file_) return true;
    bool ok = true;
    const std::vector<std::uint8_t> header = Header(format_, static_cast<std::uint32_t>(dataBytes_));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        ok = false;
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    if (!ok) KV_LOG_ERROR("audio", "cannot complete the sound capture \"%s\"", path_.c_str());
    return ok;
}

} // namespace audio
