#pragma once
// Wave sources over WAVE files outside the bank (music of the install and
// of the player).
//
// CMappedWaveFile holds the file open without reading it: it only makes
// readers (the wave bank keeps one per sound that lies outside the bank).
// CMappedWaveSource reads the file through plain reads on a descriptor of
// its own. Such a file may be cut or replaced by another program while a
// track streams from it: a read then comes back short and the data ends
// there, where a mapped view would fault. Each reader made by Clone owns its
// own descriptor, so it outlives the source it was made from.
#include "platform/os/FileMapping.h"
#include "sound/RiffWaveSource.h"
#include "sound/WaveSource.h"

#include <memory>
#include <string_view>

class CMappedWaveFile final : public CWaveSource {
public:
    CMappedWaveFile() = default;
    ~CMappedWaveFile() override { (void)Close(); }

    // Opens the file read-only; kErrInvalidArg when it does not open (the
    // source is then closed).
    [[nodiscard]] audio::Result Open(std::string_view path);
    audio::Result Close() override;

    // kOk while the file is open.
    [[nodiscard]] audio::Result IsOpen() override;
    [[nodiscard]] audio::Result CheckOpen() override;
    // A CMappedWaveSource on the same file with a descriptor of its own.
    [[nodiscard]] audio::Result Clone(std::unique_ptr<CWaveSource>& out) override;

    // The file itself is not read: kErrFail (kErrNotInitialized while
    // closed).
    [[nodiscard]] audio::Result Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) override;
    [[nodiscard]] audio::Result SetPosition(std::uint32_t offset) override;
    [[nodiscard]] audio::Result GetPosition(std::uint32_t& offset) override;
    [[nodiscard]] audio::Result GetSize(std::uint32_t& size) override;
    [[nodiscard]] audio::Result GetFormatFields(audio::WaveFormat& fields) override;
    [[nodiscard]] audio::Result GetFormat(WaveFormatCopy& format) override;

private:
    audio::Result Unreadable();

    os::FileHandle file_;
};

class CMappedWaveSource final : public CWaveSource {
public:
    CMappedWaveSource() = default;
    ~CMappedWaveSource() override { (void)Close(); }

    // Opens the file and its WAVE form; kErrInvalidArg when the file does
    // not open or is not a WAVE file whose format comes before its data.
    // After a failure the source is closed.
    [[nodiscard]] audio::Result Open(std::string_view path);
    // Opens over a second descriptor of the same open file (kErrFail when it
    // cannot be made).
    [[nodiscard]] audio::Result OpenDuplicate(const os::FileHandle& other);
    audio::Result Close() override;

    [[nodiscard]] audio::Result IsOpen() override;
    [[nodiscard]] audio::Result CheckOpen() override;
    [[nodiscard]] audio::Result Clone(std::unique_ptr<CWaveSource>& out) override;

    [[nodiscard]] audio::Result Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) override;
    [[nodiscard]] audio::Result SetPosition(std::uint32_t offset) override;
    [[nodiscard]] audio::Result GetPosition(std::uint32_t& offset) override;
    [[nodiscard]] audio::Result GetSize(std::uint32_t& size) override;
    [[nodiscard]] audio::Result GetFormatFields(audio::WaveFormat& fields) override;
    [[nodiscard]] audio::Result GetFormat(WaveFormatCopy& format) override;

private:
    // Opens the inner source over the descriptor, which it takes.
    audio::Result TakeDescriptor(os::FileHandle& file);

    std::unique_ptr<CRiffWaveSource> inner_;
};

// A reader of the file behind `file`: a CMappedWaveSource with a descriptor
// of its own. kErrFail when the descriptor cannot be duplicated.
[[nodiscard]] audio::Result CloneMappedWave(const os::FileHandle& file, std::unique_ptr<CWaveSource>& out);
