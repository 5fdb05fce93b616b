#pragma once
// Wave sources over mapped WAVE files.
//
// CMappedWaveFile holds a file mapped without a view: it cannot be read, it
// only makes readers (the wave bank keeps one per sound that lies outside
// the bank). CMappedWaveSource maps a view of its own and reads the image
// through an inner CBankWaveSource. Each reader made by Clone owns its own
// handles and view, so it outlives the source it was made from.
#include "core/MappedFile.h"
#include "sound/WaveSource.h"

#include <memory>
#include <string_view>

class CMappedWaveFile final : public CWaveSource {
public:
    CMappedWaveFile() = default;
    ~CMappedWaveFile() override { (void)Close(); }

    // Opens the file read-only without a view; kErrInvalidArg when it does
    // not open (the source is then closed).
    [[nodiscard]] audio::Result Open(std::string_view path);
    audio::Result Close() override;

    // kOk while the file mapping exists.
    [[nodiscard]] audio::Result IsOpen() override;
    [[nodiscard]] audio::Result CheckOpen() override;
    // A CMappedWaveSource on the same file with a view of its own.
    [[nodiscard]] audio::Result Clone(std::unique_ptr<CWaveSource>& out) override;

    // Reading and the format need a view: kErrFail (kErrNotInitialized while
    // closed).
    [[nodiscard]] audio::Result Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) override;
    [[nodiscard]] audio::Result SetPosition(std::uint32_t offset) override;
    [[nodiscard]] audio::Result GetPosition(std::uint32_t& offset) override;
    [[nodiscard]] audio::Result GetSize(std::uint32_t& size) override;
    [[nodiscard]] audio::Result GetFormatFields(audio::WaveFormat& fields) override;
    [[nodiscard]] audio::Result GetFormat(WaveFormatCopy& format) override;

private:
    audio::Result Unreadable();

    CMappedFile file_;
};

class CMappedWaveSource final : public CWaveSource {
public:
    CMappedWaveSource() = default;
    ~CMappedWaveSource() override { (void)Close(); }

    // Maps the whole file and opens its image; kErrInvalidArg when the file
    // does not map, the image's error when it is not a WAVE image. After a
    // failure the source is closed.
    [[nodiscard]] audio::Result Open(std::string_view path);
    // Opens over a view of the other holder's file (handles of its own).
    [[nodiscard]] audio::Result OpenDuplicate(const CMappedFile& other);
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
    // Opens the inner source over the holder's view and takes both.
    audio::Result TakeMapped(CMappedFile& file);

    CMappedFile file_;
    std::unique_ptr<CBankWaveSource> inner_;
};

// A reader of the file behind `file`: a CMappedWaveSource with handles and a
// view of its own. kErrFail when the file cannot be shared.
[[nodiscard]] audio::Result CloneMappedWave(const CMappedFile& file, std::unique_ptr<CWaveSource>& out);
