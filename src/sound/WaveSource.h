#pragma once
// Wave sources: the PCM bytes and the format of one sound.
//
// The wave bank keeps one source per sound; every voice gets its own reader
// made with Clone, so that many voices read the same data at their own
// positions. A source reads a RIFF WAVE image in memory (inside the mapped
// wave bank, or a mapped file of its own) or a WAVE file through plain reads.
//
// WAVE data come from outside the program: every offset and length of a
// chunk is checked against the bytes that are there, and a format that later
// arithmetic divides by (no channels, no block alignment, no sample rate) is
// refused. A "data" chunk that claims more bytes than are left is cut to them,
// so that a truncated recording stays playable.
//
// Every operation except Close first asks IsOpen and returns its error when
// the source is not open (the classes below list their own fixed answers).
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A copy of a sound's format record: the fixed fields (extraSize counting the
// bytes in `extra`) and the extra bytes behind them.
struct WaveFormatCopy {
    audio::WaveFormat format;
    std::vector<std::uint8_t> extra;
};

class CWaveSource {
public:
    CWaveSource() = default;
    virtual ~CWaveSource() = default;
    CWaveSource(const CWaveSource&) = delete;
    CWaveSource& operator=(const CWaveSource&) = delete;

    // Copies from the present position and advances it; `bytesRead` (may be
    // null) gets the count. kFalse when the position has reached the end of
    // the data after this read.
    [[nodiscard]] virtual audio::Result Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) = 0;
    // kErrInvalidArg when the offset is not below the data size.
    [[nodiscard]] virtual audio::Result SetPosition(std::uint32_t offset) = 0;
    [[nodiscard]] virtual audio::Result GetPosition(std::uint32_t& offset) = 0;
    // kOk when the source has data, else kErrNotInitialized.
    [[nodiscard]] virtual audio::Result IsOpen() = 0;
    [[nodiscard]] virtual audio::Result GetSize(std::uint32_t& size) = 0;
    // The fixed fields of the format record; the field readers below take
    // one each (with the same result).
    [[nodiscard]] virtual audio::Result GetFormatFields(audio::WaveFormat& fields) = 0;
    [[nodiscard]] audio::Result GetFormatTag(std::uint16_t& tag);
    [[nodiscard]] audio::Result GetChannels(std::uint16_t& channels);
    [[nodiscard]] audio::Result GetSampleRate(std::uint32_t& rate);
    [[nodiscard]] audio::Result GetAvgBytesPerSec(std::uint32_t& bytesPerSec);
    [[nodiscard]] audio::Result GetBlockAlign(std::uint16_t& blockAlign);
    [[nodiscard]] audio::Result GetBitsPerSample(std::uint16_t& bits);
    // A copy of the format record with its extra bytes.
    [[nodiscard]] virtual audio::Result GetFormat(WaveFormatCopy& format) = 0;
    [[nodiscard]] virtual audio::Result CheckOpen() = 0;
    // A new, independent source over the same data at position 0.
    [[nodiscard]] virtual audio::Result Clone(std::unique_ptr<CWaveSource>& out) = 0;
    // kOk when something was closed, kFalse when nothing was open.
    virtual audio::Result Close() = 0;
};

// The bytes of a RIFF WAVE image that a source plays: the "fmt " body and
// the "data" body, both inside the image.
struct WaveImageChunks {
    std::span<const std::uint8_t> format;
    std::span<const std::uint8_t> data;
};

// The size of the fields of a "fmt " body that every format has (the format
// record without its extra-size field).
inline constexpr std::uint32_t kWaveFormatFieldsSize = 16;

// Walks the chunks of a RIFF WAVE image: "RIFF" at 0, "WAVE" at 8, chunks
// from 12 (id, u32 length, body, a pad byte after an odd body). The last
// "fmt " chunk before the first "data" chunk is the format. kErrInvalidArg
// for an image that is not one, whose walk leaves it before "data", whose
// format comes after "data" or is shorter than its fixed fields, or whose
// format has no channels, no block alignment or no sample rate.
[[nodiscard]] audio::Result FindWaveImageChunks(std::span<const std::uint8_t> image, WaveImageChunks& chunks);

// Reads the fixed fields of a "fmt " body of at least kWaveFormatFieldsSize
// bytes and its extra bytes: a PCM format has none; any other takes the count
// its extra-size field gives, cut to what the body holds.
void ReadWaveFormat(std::span<const std::uint8_t> body, WaveFormatCopy& out);

// Whether later arithmetic can divide by the format's fields.
[[nodiscard]] bool HasUsableWaveFormat(const audio::WaveFormat& format);

// A source over a WAVE image owned by someone else (the mapped wave bank),
// which must outlive it and its clones.
class CBankWaveSource final : public CWaveSource {
public:
    CBankWaveSource() = default;
    ~CBankWaveSource() override { (void)Close(); }

    // Opens the image of `length` bytes (see FindWaveImageChunks); after a
    // failure the source is closed.
    [[nodiscard]] audio::Result Open(const void* image, std::uint32_t length);
    audio::Result Close() override;

    [[nodiscard]] audio::Result Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) override;
    [[nodiscard]] audio::Result SetPosition(std::uint32_t offset) override;
    [[nodiscard]] audio::Result GetPosition(std::uint32_t& offset) override;
    [[nodiscard]] audio::Result IsOpen() override;
    [[nodiscard]] audio::Result GetSize(std::uint32_t& size) override;
    [[nodiscard]] audio::Result GetFormatFields(audio::WaveFormat& fields) override;
    [[nodiscard]] audio::Result GetFormat(WaveFormatCopy& format) override;
    [[nodiscard]] audio::Result CheckOpen() override;
    [[nodiscard]] audio::Result Clone(std::unique_ptr<CWaveSource>& out) override;

private:
    std::span<const std::uint8_t> format_;
    const std::uint8_t* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t position_ = 0;
    // The fixed fields of format_, read once at Open.
    audio::WaveFormat fields_;
};
