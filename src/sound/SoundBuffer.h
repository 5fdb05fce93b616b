#pragma once
// CSoundBuffer and CSoundBufferLock: how the voices make, copy and duplicate
// sound buffers and lock their regions; and the conversions between the
// game's linear levels and pans and the buffers' hundredths of a decibel.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioResult.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CWaveSource;

// The 3D algorithms a buffer can be made with, by index.
enum class Sound3DAlgorithm : std::int32_t {
    Default = 0,
    NoVirtualization = 1,
    HrtfFull = 2,
    HrtfLight = 3,
};
inline constexpr std::int32_t kSound3DAlgorithmCount = 4;
// The algorithm index of an empty holder.
inline constexpr std::int32_t kNoSound3DAlgorithm = -1;

// Between an algorithm's index and its identifier; kErrInvalidArg for any
// other index or identifier.
[[nodiscard]] audio::Result GetAlgorithmGuid(audio::Guid& guid, std::int32_t index);
[[nodiscard]] audio::Result GetAlgorithmIndex(const audio::Guid& guid, std::int32_t& index);

class CSoundBuffer {
public:
    CSoundBuffer() = default;
    ~CSoundBuffer() { Release(); }
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    // Makes an empty buffer of `bytes` bytes of `format` on the device into
    // the holder. kErrPointer without device or format; kErrInvalidArg for a
    // byte count outside 4..0x0FFFFFFF or an unknown algorithm, both before
    // the device is asked. On success the holder drops what it held.
    [[nodiscard]] static audio::Result Create(const audio::WaveFormat* format, std::uint32_t bytes,
        CSoundBuffer* holder, const std::shared_ptr<audio::Device>& device, std::uint32_t flags,
        const audio::Guid& algorithm);
    // A buffer of the source's size and format (the source must be open).
    // E_POINTER without holder or source, E_INVALIDARG when it is not open.
    [[nodiscard]] static audio::Result CreateForSource(CWaveSource* source, CSoundBuffer* holder, std::uint32_t flags,
        const std::shared_ptr<audio::Device>& device, const audio::Guid& algorithm);
    // The same over a wave file opened on the path.
    [[nodiscard]] static audio::Result CreateForFile(CSoundBuffer* holder, std::string_view path, std::uint32_t flags,
        const std::shared_ptr<audio::Device>& device, const audio::Guid& algorithm);

    // A new empty buffer like the holder's (format, size, flags, device,
    // algorithm) into `out`.
    [[nodiscard]] static audio::Result CreateCopy(const CSoundBuffer& holder, CSoundBuffer& out);
    // The same into a holder made here; `out` is left empty on failure.
    [[nodiscard]] static audio::Result CreateCopy(const CSoundBuffer& holder, std::unique_ptr<CSoundBuffer>& out);

    // Shares the source holder's samples in a new buffer of this holder.
    [[nodiscard]] audio::Result DuplicateFrom(const CSoundBuffer& source);
    // The same into a holder made here.
    [[nodiscard]] static audio::Result Duplicate(const CSoundBuffer& source, std::unique_ptr<CSoundBuffer>& out);

    // Drops both references; the holder is empty.
    void Release();
    // Takes over the other holder's references and empties it
    // (kErrNoInterface when it holds no device or no buffer).
    [[nodiscard]] audio::Result MoveFrom(CSoundBuffer& other);

    // kOk with a buffer, else kErrNotInitialized.
    [[nodiscard]] audio::Result IsValid() const;
    // kErrPointer without out pointer, kErrNoInterface when empty.
    [[nodiscard]] audio::Result GetBuffer(std::shared_ptr<audio::Buffer>* out) const;
    [[nodiscard]] audio::Result GetDevice(std::shared_ptr<audio::Device>* out) const;
    // The holder's algorithm identifier (kErrNotInitialized when empty).
    [[nodiscard]] audio::Result GetAlgorithm(audio::Guid& guid) const;
    std::int32_t AlgorithmIndex() const { return algorithm_; }

private:
    std::shared_ptr<audio::Device> device_;
    std::shared_ptr<audio::Buffer> buffer_;
    std::int32_t algorithm_ = kNoSound3DAlgorithm;
};

class CSoundBufferLock {
public:
    CSoundBufferLock() = default;
    explicit CSoundBufferLock(std::shared_ptr<audio::Buffer> buffer) : buffer_(std::move(buffer)) {}
    ~CSoundBufferLock();
    CSoundBufferLock(const CSoundBufferLock&) = delete;
    CSoundBufferLock& operator=(const CSoundBufferLock&) = delete;

    // kErrNoInterface without a buffer; kFalse when nothing is locked.
    [[nodiscard]] audio::Result Unlock();
    // Each unlocks first. A lost buffer is restored once and the lock tried
    // again; its contents must then be written again.
    [[nodiscard]] audio::Result LockFromWriteCursor(std::uint32_t bytes);
    [[nodiscard]] audio::Result LockAll();
    [[nodiscard]] audio::Result LockRange(std::uint32_t offset, std::uint32_t bytes);

    // Unlocks and lets go of the buffer.
    void Detach();
    // kErrPointer for none; unlocks, then holds the new buffer.
    [[nodiscard]] audio::Result Attach(std::shared_ptr<audio::Buffer> buffer);

    // kOk while something is locked, kFalse otherwise.
    [[nodiscard]] audio::Result IsLocked() const { return parts_ != 0 ? audio::kOk : audio::kFalse; }
    std::uint32_t Parts() const { return parts_; }
    std::uint32_t TotalLength() const { return length1_ + length2_; }
    // Region 0 or 1 (null and 0 for any other).
    std::uint8_t* Part(std::uint32_t index) const;
    std::uint32_t Length(std::uint32_t index) const;
    // Forget the regions without unlocking them (a lock forgotten so stays
    // on the buffer until the buffer goes); ClearAll also lets go of the
    // buffer.
    void ClearRegions();
    void ClearAll();

private:
    [[nodiscard]] audio::Result LockWith(std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags);

    std::shared_ptr<audio::Buffer> buffer_;
    std::uint8_t* part1_ = nullptr;
    std::uint8_t* part2_ = nullptr;
    std::uint32_t length1_ = 0;
    std::uint32_t length2_ = 0;
    std::uint32_t parts_ = 0;
};

// Linear level 0..1 to hundredths of a decibel: -10000 below 0.00001,
// otherwise 1551 x log6(level) truncated toward 0.
std::int32_t LinearToMillibels(double level);
// Back: -10000 gives 0.0, 0 gives 1.0, otherwise 6^(volume / 1551).
double MillibelsToLinear(std::int32_t volume);
// Pan -1..1 to the buffer's pan -10000..10000 and back.
std::int32_t PanToDirectSound(double pan);
double PanFromDirectSound(std::int32_t pan);
// Writes silence over `bytes` bytes of samples: 0x80 for unsigned 8-bit
// samples, 0 for wider (signed) ones.
void WriteSilence(std::uint8_t* at, std::uint32_t bytes, std::uint16_t bitsPerSample);
// Between bytes and milliseconds of a format.
std::uint32_t BytesToMilliseconds(std::uint32_t bytes, std::uint32_t blockAlign, std::uint32_t rate);
std::uint32_t MillisecondsToBytes(std::uint32_t milliseconds, std::uint32_t blockAlign, std::uint32_t rate);
