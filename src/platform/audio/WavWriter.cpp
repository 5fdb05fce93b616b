#include "platform/audio/WavWriter.h"

#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"

#include <cerrno>
#include <limits>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace audio {
namespace {

// A RIFF file's sizes are 32-bit: the data chunk ends before 4 GiB.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kWavHeaderBytes;

constexpr mode_t kCaptureFileMode = 0644;

std::mutex& FailureMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::string& FailureText() {
    static std::string* text = new std::string;
    return *text;
}

// Logs a capture that failed and keeps the first such failure for
// WavCaptureFailure.
void NoteFailure(const std::string& path, const char* what, int error) {
    const std::string text = "cannot " + std::string(what) + " the sound capture \"" + path +
        "\": " + os::DescribeFileFailure(os::WriteFailureCause(error), error);
    KV_LOG_ERROR("audio", "%s", text.c_str());
    std::lock_guard<std::mutex> lock(FailureMutex());
    if (FailureText().empty()) FailureText() = text;
}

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

std::string WavCaptureFailure() {
    std::lock_guard<std::mutex> lock(FailureMutex());
    return FailureText();
}

void ForgetWavCaptureFailure() {
    std::lock_guard<std::mutex> lock(FailureMutex());
    FailureText().clear();
}

bool WavWriter::Open(const std::string& path, const WaveFormat& format) {
    (void)Close(); // a writer is reused only after its file is complete
    format_ = MakePcmFormat(format.channels, format.samplesPerSec, 16);
    path_ = path;
    dataBytes_ = 0;
    failed_ = false;
    full_ = false;
    // The samples go into a new file beside the target, which replaces the
    // target once it is complete: a capture that cannot be written whole
    // leaves no cut file behind.
    errno = 0;
    const int fd = os::CreateTempFileInNativeFolder(os::FolderPart(path), tempPath_);
    // Read by others as any new file of the user's would be.
    if (fd >= 0) (void)::fchmod(fd, kCaptureFileMode);
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file_) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(tempPath_.c_str());
        }
        NoteFailure(path, "create", error);
        return false;
    }
    const std::vector<std::uint8_t> header = Header(format_, 0);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        NoteFailure(path_, "write", errno);
        failed_ = true;
    }
    return !failed_;
}

void WavWriter::Append(std::span<const std::int16_t> samples) {
    if (!file_ || failed_ || full_) return;
    const std::uint64_t bytes = samples.size() * sizeof(std::int16_t);
    if (dataBytes_ + bytes > kMaxDataBytes) {
        KV_LOG_WARN("audio", "the sound capture \"%s\" is full; the rest is not written", path_.c_str());
        full_ = true;
        return;
    }
    os::ByteWriter out;
    for (const std::int16_t sample : samples) out.i16(sample);
    errno = 0;
    if (std::fwrite(out.buffer().data(), 1, out.buffer().size(), file_) != out.buffer().size()) {
        NoteFailure(path_, "write", errno);
        failed_ = true;
        return;
    }
    dataBytes_ += bytes;
}

bool WavWriter::Close() {
    if (!file_) return true;
    bool ok = !failed_;
    int error = 0;
    const std::vector<std::uint8_t> header = Header(format_, static_cast<std::uint32_t>(dataBytes_));
    errno = 0;
    if (ok &&
        (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size() ||
            std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0)) {
        error = errno;
        ok = false;
    }
    // Closed (and so unlocked) only once it has its name, so that no sweep
    // of left temporary files takes it for one.
    errno = 0;
    if (ok && !os::ReplaceNativeFile(tempPath_, path_)) {
        error = errno;
        ok = false;
    }
    (void)std::fclose(file_);
    file_ = nullptr;
    if (!ok) {
        ::unlink(tempPath_.c_str());
        // A write that failed was named when it failed.
        if (!failed_) NoteFailure(path_, "complete", error);
    }
    tempPath_.clear();
    return ok;
}

} // namespace audio
