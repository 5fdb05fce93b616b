#pragma once
// A wave source that reads a WAVE file through plain reads at file offsets,
// without mapping it.
//
// Open finds the RIFF WAVE form, its first "fmt " chunk and its first "data"
// chunk inside the form (in either order); the same checks as for a WAVE
// image apply: chunk headers must fit, the format must hold its fixed fields
// and have channels, block alignment and a sample rate, and a "data" chunk
// that claims more than the file holds is cut to what it holds.
#include "platform/os/FileMapping.h"
#include "sound/WaveSource.h"

#include <memory>
#include <string>
#include <string_view>

class CRiffWaveSource : public CWaveSource {
public:
    CRiffWaveSource() = default;
    ~CRiffWaveSource() override { (void)CloseFile(); }

    // kErrInvalidArg when the file does not open or its format is unusable;
    // kErrFail when it is not a WAVE file with a "fmt " and a "data" chunk.
    // After a failure the source is closed.
    [[nodiscard]] virtual audio::Result Open(std::string_view path);
    // As Open, over a descriptor open for reading, which it takes on
    // success. With formatFirst a "data" chunk before the "fmt " chunk is
    // refused, as in a WAVE image.
    [[nodiscard]] audio::Result OpenDescriptor(os::FileHandle& file, bool formatFirst);
    // The descriptor the source reads through (invalid while closed).
    const os::FileHandle& Descriptor() const { return file_; }
    audio::Result Close() override;

    [[nodiscard]] audio::Result Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) override;
    [[nodiscard]] audio::Result SetPosition(std::uint32_t offset) override;
    [[nodiscard]] audio::Result GetPosition(std::uint32_t& offset) override;
    [[nodiscard]] audio::Result IsOpen() override;
    [[nodiscard]] audio::Result GetSize(std::uint32_t& size) override;
    [[nodiscard]] audio::Result GetFormatFields(audio::WaveFormat& fields) override;
    [[nodiscard]] audio::Result GetFormat(WaveFormatCopy& format) override;
    // kErrFail: an unnamed source cannot tell whether it could open again.
    [[nodiscard]] audio::Result CheckOpen() override;
    // kErrNotImplemented: without its name the file cannot be opened again.
    [[nodiscard]] audio::Result Clone(std::unique_ptr<CWaveSource>& out) override;

protected:
    audio::Result CloseFile();

private:
    os::FileHandle file_;
    WaveFormatCopy format_;
    std::uint32_t size_ = 0;     // the data chunk's length, cut to the file
    std::uint64_t start_ = 0;    // file offset of the data
    std::uint32_t position_ = 0; // offset in the data
};

// A RIFF source that keeps its file name, so that it can make readers.
class CNamedRiffWaveSource final : public CRiffWaveSource {
public:
    [[nodiscard]] audio::Result Open(std::string_view path) override;
    audio::Result Close() override;
    [[nodiscard]] audio::Result CheckOpen() override;
    // A new named source opened on the same file.
    [[nodiscard]] audio::Result Clone(std::unique_ptr<CWaveSource>& out) override;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
