/*
 * Owns device sound buffers, guards access to their memory and converts between the units of the
 * game and of the device. A CSoundBuffer keeps device, buffer and algorithm index together: they
 * are replaced as a group once the device has succeeded, and dropped as a group by Release. A
 * CSoundBufferLock shares one buffer and remembers the regions of its current lock, and its
 * private LockWith carries out every kind of lock, always unlocking first. Failures are passed
 * back as result codes, so callers have to test them before using an output.
 */
#include "sound/SoundBuffer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The algorithms' identifiers, by index.
constexpr std::array<audio::Guid, kSound3DAlgorithmCount> kAlgorithmGuids{{
    audio::kNullGuid,
    {0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}},
    {0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}},
    {0xC2413342, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}},
}};

// Levels below this are silence.
constexpr double kSilentLevel = 0.00001;
// Hundredths of a decibel per power of six: a factor of two in amplitude is
// 600.
constexpr double kMillibelsPerPowerOfSix = 1551.0;
// Halving a level gives 1551 x log6(0.5) = -600.01, which is truncated to -600.
constexpr double kPowerBase = 6.0;

} // namespace

audio::Result GetAlgorithmGuid(audio::Guid& guid, std::int32_t index) {
    // This also refuses kNoSound3DAlgorithm (-1), the index of an empty holder. On failure guid is
    // left as it was.
    if (index < 0 || index >= kSound3DAlgorithmCount) return audio::kErrInvalidArg;
    guid = kAlgorithmGuids[static_cast<std::size_t>(index)];
    return audio::kOk;
}

audio::Result GetAlgorithmIndex(const audio::Guid& guid, std::int32_t& index) {
    for (std::size_t i = 0; i < kAlgorithmGuids.size(); ++i) {
        if (kAlgorithmGuids[i] == guid) {
            index = static_cast<std::int32_t>(i);
            return audio::kOk;
        }
    }
    return audio::kErrInvalidArg;
}

// ---- CSoundBuffer ----

audio::Result CSoundBuffer::Create(const audio::WaveFormat* format, std::uint32_t bytes, CSoundBuffer* holder,
    const std::shared_ptr<audio::Device>& device, std::uint32_t flags, const audio::Guid& algorithm) {
    if (!device || !format || !holder) return audio::kErrPointer;
    if (bytes < audio::kMinBufferBytes || bytes > audio::kMaxBufferBytes) return audio::kErrInvalidArg;
    std::int32_t index = kNoSound3DAlgorithm;
    // The index is looked up before the device is asked, so a buffer is never made whose algorithm
    // the holder could not record.
    if (audio::Failed(GetAlgorithmIndex(algorithm, index))) return audio::kErrInvalidArg;
    audio::BufferDesc desc;
    desc.flags = flags;
    desc.bytes = bytes;
    desc.format = format;
    desc.algorithm = algorithm;
    std::shared_ptr<audio::Buffer> buffer;
    const audio::Result result = device->CreateBuffer(desc, buffer);
    if (audio::Succeeded(result)) {
        // Release comes before the assignments because it also sets algorithm_ back to -1. When
        // the device refuses, this block is skipped and the holder keeps its old buffer.
        holder->Release();
        holder->device_ = device;
        holder->buffer_ = std::move(buffer);
        holder->algorithm_ = index;
    }
    return result;
}

audio::Result CSoundBuffer::CreateCopy(const CSoundBuffer& holder, CSoundBuffer& out) {
    if (!holder.buffer_ || !holder.device_) return audio::kErrNotInitialized;
    audio::BufferCaps caps;
    audio::WaveFormat format;
    if (const audio::Result r = holder.buffer_->GetCaps(caps); audio::Failed(r)) return r;
    if (const audio::Result r = holder.buffer_->GetFormat(format); audio::Failed(r)) return r;
    audio::Guid guid;
    // Create takes an identifier while the holder stores only the index, so the index is turned
    // back here.
    if (const audio::Result r = GetAlgorithmGuid(guid, holder.algorithm_); audio::Failed(r)) return r;
    return Create(&format, caps.bytes, &out, holder.device_, caps.flags, guid);
}

audio::Result CSoundBuffer::CreateCopy(const CSoundBuffer& holder, std::unique_ptr<CSoundBuffer>& out) {
    // The nothrow form gives null instead of an exception, so lack of memory is reported as a
    // result code like the other failures.
    std::unique_ptr<CSoundBuffer> made(new (std::nothrow) CSoundBuffer);
    if (!made) return audio::kErrOutOfMemory;
    const audio::Result result = CreateCopy(holder, *made);
    // out is assigned only on success; after a failure it still holds whatever it held before.
    if (audio::Succeeded(result)) out = std::move(made);
    return result;
}

audio::Result CSoundBuffer::DuplicateFrom(const CSoundBuffer& source) {
    if (!source.buffer_ || !source.device_) return audio::kErrNotInitialized;
    std::shared_ptr<audio::Buffer> duplicate;
    const audio::Result result = source.device_->DuplicateBuffer(source.buffer_, duplicate);
    if (audio::Succeeded(result)) {
        // Device and index are copied before Release because source may be this very holder, whose
        // fields Release would empty.
        std::shared_ptr<audio::Device> device = source.device_;
        const std::int32_t algorithm = source.algorithm_;
        Release();
        device_ = std::move(device);
        buffer_ = std::move(duplicate);
        algorithm_ = algorithm;
    }
    return result;
}

audio::Result CSoundBuffer::Duplicate(const CSoundBuffer& source, std::unique_ptr<CSoundBuffer>& out) {
    std::unique_ptr<CSoundBuffer> made(new (std::nothrow) CSoundBuffer);
    if (!made) return audio::kErrOutOfMemory;
    const audio::Result result = made->DuplicateFrom(source);
    if (audio::Succeeded(result)) out = std::move(made);
    return result;
}

void CSoundBuffer::Release() {
    // The buffer goes first, while this holder's reference still keeps the device alive.
    buffer_.reset();
    device_.reset();
    algorithm_ = kNoSound3DAlgorithm;
}

audio::Result CSoundBuffer::MoveFrom(CSoundBuffer& other) {
    // Without this check, moving a holder into itself would release its own references and lose
    // the buffer.
    if (&other == this) return audio::kOk;
    if (!other.device_ || !other.buffer_) return audio::kErrNoInterface;
    Release();
    device_ = std::move(other.device_);
    buffer_ = std::move(other.buffer_);
    algorithm_ = other.algorithm_;
    // The moved pointers are already empty; this call is needed to set the other holder's
    // algorithm index back to -1.
    other.Release();
    return audio::kOk;
}

audio::Result CSoundBuffer::IsValid() const { return buffer_ ? audio::kOk : audio::kErrNotInitialized; }

// The caller receives a reference of its own, so the buffer outlives a later Release of this
// holder for as long as the caller keeps it.
audio::Result CSoundBuffer::GetBuffer(std::shared_ptr<audio::Buffer>* out) const {
    if (!out) return audio::kErrPointer;
    if (!buffer_) return audio::kErrNoInterface;
    *out = buffer_;
    return audio::kOk;
}

audio::Result CSoundBuffer::GetDevice(std::shared_ptr<audio::Device>* out) const {
    if (!out) return audio::kErrPointer;
    if (!device_) return audio::kErrNoInterface;
    *out = device_;
    return audio::kOk;
}

audio::Result CSoundBuffer::GetAlgorithm(audio::Guid& guid) const {
    if (!buffer_) return audio::kErrNotInitialized;
    return GetAlgorithmGuid(guid, algorithm_);
}

// ---- CSoundBufferLock ----

CSoundBufferLock::~CSoundBufferLock() { Detach(); }

audio::Result CSoundBufferLock::Unlock() {
    if (!buffer_) return audio::kErrNoInterface;
    // LockWith calls this on objects with nothing locked, so kFalse must not count as a failure,
    // or no first lock could be made.
    if (parts_ == 0) return audio::kFalse;
    audio::LockRegions regions;
    regions.part1 = part1_;
    regions.length1 = length1_;
    regions.part2 = part2_;
    regions.length2 = length2_;
    const audio::Result result = buffer_->Unlock(regions);
    // After a failed unlock the regions are kept, so the same unlock can be tried again.
    if (audio::Succeeded(result)) ClearRegions();
    return result;
}

audio::Result CSoundBufferLock::LockWith(std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags) {
    // Besides ending the previous lock, this returns kErrNoInterface when there is no buffer,
    // which protects the uses of buffer_ below.
    if (const audio::Result r = Unlock(); audio::Failed(r)) return r;
    audio::LockRegions regions;
    audio::Result result = buffer_->Lock(offset, bytes, regions, flags);
    if (result == audio::kErrBufferLost) {
        // Once: a buffer lost again, or one that cannot be restored, is the
        // caller's to handle. Its contents are to be written again.
        if (const audio::Result r = buffer_->Restore(); audio::Failed(r)) return r;
        result = buffer_->Lock(offset, bytes, regions, flags);
    }
    // The unlock above has already cleared the regions, so after a failed lock Parts() is 0 and
    // both pointers are null.
    if (audio::Failed(result)) return result;
    part1_ = regions.part1;
    length1_ = regions.length1;
    part2_ = (flags & audio::kLockEntireBuffer) ? nullptr : regions.part2;
    length2_ = part2_ ? regions.length2 : 0;
    // A second part appears when the range runs past the end of the ring. In a buffer of 1000
    // bytes, locking 300 from offset 900 gives 100 bytes in part one and 200 from the start in
    // part two, and the caller has to fill both.
    parts_ = part2_ ? 2 : 1;
    return result;
}

audio::Result CSoundBufferLock::LockFromWriteCursor(std::uint32_t bytes) {
    return LockWith(0, bytes, audio::kLockFromWriteCursor);
}

// The zeros are placeholders: with this flag the size of the buffer decides the range.
audio::Result CSoundBufferLock::LockAll() { return LockWith(0, 0, audio::kLockEntireBuffer); }

audio::Result CSoundBufferLock::LockRange(std::uint32_t offset, std::uint32_t bytes) {
    return LockWith(offset, bytes, 0);
}

void CSoundBufferLock::Detach() {
    (void)Unlock(); // a failed unlock leaves nothing to keep: the buffer goes
    ClearAll();
}

// Taken by value, so the new buffer has its own reference and stays alive even when it is the one
// already attached.
audio::Result CSoundBufferLock::Attach(std::shared_ptr<audio::Buffer> buffer) {
    if (!buffer) return audio::kErrPointer;
    (void)Unlock(); // the old buffer is let go whatever its unlock answers
    ClearRegions();
    buffer_ = std::move(buffer);
    return audio::kOk;
}

std::uint8_t* CSoundBufferLock::Part(std::uint32_t index) const {
    return index == 0 ? part1_ : index == 1 ? part2_ : nullptr;
}

std::uint32_t CSoundBufferLock::Length(std::uint32_t index) const {
    return index == 0 ? length1_ : index == 1 ? length2_ : 0;
}

void CSoundBufferLock::ClearRegions() {
    part1_ = nullptr;
    part2_ = nullptr;
    length1_ = 0;
    length2_ = 0;
    parts_ = 0;
}

void CSoundBufferLock::ClearAll() {
    ClearRegions();
    buffer_.reset();
}

// ---- Conversions ----

std::int32_t LinearToMillibels(double level) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // silence.
    if (!(level >= kSilentLevel)) return audio::kMinVolume;
    // Level 0.1 gives -1993. The lowest level let through, 0.00001, gives -9965, so the formula
    // stays above -10000 without a clamp. Levels above 1 come out positive, for example 600 for
    // 2.0.
    return static_cast<std::int32_t>(std::trunc(kMillibelsPerPowerOfSix * std::log(level) / std::log(kPowerBase)));
}

double MillibelsToLinear(std::int32_t volume) {
    // The formula would give a tiny level of about 0.00001 here, not a true zero.
    if (volume == audio::kMinVolume) return 0.0;
    if (volume == 0) return 1.0;
    return std::pow(kPowerBase, volume / kMillibelsPerPowerOfSix);
}

std::int32_t PanToDirectSound(double pan) {
    if (pan < 0.0) {
        const double level = 1.0 + pan;
        return level < kSilentLevel ? audio::kPanLeft : LinearToMillibels(level);
    }
    const double level = 1.0 - pan;
    return level < kSilentLevel ? audio::kPanRight : -LinearToMillibels(level);
}

double PanFromDirectSound(std::int32_t pan) {
    // Undoes PanToDirectSound by negating the value into an attenuation: 600 becomes -600, level
    // 0.5, pan 0.5. At 10000 the level is 0.0 and the pan exactly 1.0.
    if (pan >= 0) return 1.0 - MillibelsToLinear(-pan);
    return MillibelsToLinear(pan) - 1.0;
}

void WriteSilence(std::uint8_t* at, std::uint32_t bytes, std::uint16_t bitsPerSample) {
    constexpr std::uint8_t kSilence8Bit = 0x80;
    constexpr std::uint16_t kEightBits = 8;
    // Unsigned 8-bit samples swing around 0x80, so filling them with zeros would hold the wave at
    // its lowest value instead of at rest.
    std::memset(at, bitsPerSample == kEightBits ? kSilence8Bit : 0, bytes);
}

std::uint32_t BytesToMilliseconds(std::uint32_t bytes, std::uint32_t blockAlign, std::uint32_t rate) {
    const std::uint64_t bytesPerSecond = std::uint64_t{blockAlign} * rate;
    if (bytesPerSecond == 0) return 0; // no time passes in a format without samples
    // Multiplied before dividing, to keep the fraction until the end. With 4-byte blocks at 44100
    // per second, 88200 bytes give 88200000 / 176400 = 500 ms; parts of a millisecond are dropped.
    return static_cast<std::uint32_t>(std::uint64_t{bytes} * 1000 / bytesPerSecond);
}

std::uint32_t MillisecondsToBytes(std::uint32_t milliseconds, std::uint32_t blockAlign, std::uint32_t rate) {
    // The product is taken in 64 bits: in 32 it wraps past about 4.3 GB.
    const std::uint64_t product = std::uint64_t{blockAlign} * rate * milliseconds / 1000;
    // Results too large for 32 bits are held at the maximum instead of wrapping to a small size.
    // The value is not rounded to whole blocks: 3 ms at 176400 bytes per second is 529 bytes,
    // which is not a multiple of 4.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(product, std::numeric_limits<std::uint32_t>::max()));
}
