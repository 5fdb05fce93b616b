#pragma once
// The sound device and its buffers: our layer in place of the system's sound
// interface, shaped after what the sound engine and the voices call.
//
// A Device opens the output (SDL2 audio, or a headless sink on the audio
// clock) and mixes every playing Buffer into it. A Buffer holds 8- or 16-bit
// mono or stereo PCM samples; the caller locks a region, writes it, unlocks,
// and plays the buffer once or looping at its own volume (hundredths of a
// decibel), pan and frequency. Duplicates share the samples and have their own
// cursor, volume, frequency and state. Position notifications set events when
// the play cursor passes given offsets, or when the buffer stops.
//
// Devices and buffers are held by std::shared_ptr: a buffer keeps its device
// alive. All calls are thread-safe. Each device has one lock (the mixer's),
// taken innermost and never held while calling out: events are set after
// it is released.
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioResult.h"
#include "platform/os/Sync.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace audio {

class Buffer;
class Mixer;

// A 128-bit identifier (the 3D algorithms).
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;
};
inline constexpr Guid kNullGuid{};

// The bits of a buffer's flags.
inline constexpr std::uint32_t kBufferPrimary = 0x00000001;
inline constexpr std::uint32_t kBufferStatic = 0x00000002;
inline constexpr std::uint32_t kBufferLocHardware = 0x00000004;
inline constexpr std::uint32_t kBufferLocSoftware = 0x00000008;
inline constexpr std::uint32_t kBufferCtrl3D = 0x00000010;
inline constexpr std::uint32_t kBufferCtrlFrequency = 0x00000020;
inline constexpr std::uint32_t kBufferCtrlPan = 0x00000040;
inline constexpr std::uint32_t kBufferCtrlVolume = 0x00000080;
inline constexpr std::uint32_t kBufferCtrlPositionNotify = 0x00000100;
inline constexpr std::uint32_t kBufferStickyFocus = 0x00004000;
inline constexpr std::uint32_t kBufferGlobalFocus = 0x00008000;
inline constexpr std::uint32_t kBufferGetCurrentPosition2 = 0x00010000;
inline constexpr std::uint32_t kBufferLocDefer = 0x00040000;

// Byte counts a secondary buffer may have.
inline constexpr std::uint32_t kMinBufferBytes = 4;
inline constexpr std::uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// Frequencies a secondary buffer may play at; 0 sets the wave's own rate.
inline constexpr std::uint32_t kMinFrequency = 100;
inline constexpr std::uint32_t kMaxFrequency = 200000;
inline constexpr std::uint32_t kOriginalFrequency = 0;

// Volume and pan in hundredths of a decibel. The gain of a volume v is
// 10^(v / 2000); kMinVolume is silence.
inline constexpr std::int32_t kMinVolume = -10000;
inline constexpr std::int32_t kMaxVolume = 0;
inline constexpr std::int32_t kPanLeft = -10000;
inline constexpr std::int32_t kPanCenter = 0;
inline constexpr std::int32_t kPanRight = 10000;

// Lock flags.
inline constexpr std::uint32_t kLockFromWriteCursor = 0x1;
inline constexpr std::uint32_t kLockEntireBuffer = 0x2;
// Play flags; priority and the terminate-by flags are accepted and ignored
// (there is no limit on playing buffers).
inline constexpr std::uint32_t kPlayLooping = 0x1;
// Status bits.
inline constexpr std::uint32_t kStatusPlaying = 0x1;
inline constexpr std::uint32_t kStatusBufferLost = 0x2;
inline constexpr std::uint32_t kStatusLooping = 0x4;

// How far the write cursor runs ahead of the play cursor of a playing buffer.
inline constexpr std::uint32_t kWriteCursorLeadMs = 10;

// The offset of a notification that fires when the buffer stops.
inline constexpr std::uint32_t kNotifyAtStop = 0xFFFFFFFF;
// The most positions one buffer takes.
inline constexpr std::size_t kMaxNotifyPositions = 100000;

struct DeviceCaps {
    std::uint32_t minSecondaryRate = kMinFrequency;
    std::uint32_t maxSecondaryRate = kMaxFrequency;
};

struct BufferDesc {
    std::uint32_t flags = 0;
    std::uint32_t bytes = 0;
    const WaveFormat* format = nullptr;
    Guid algorithm = kNullGuid;
};

struct BufferCaps {
    std::uint32_t flags = 0;
    std::uint32_t bytes = 0;
};

// The regions of a lock: the second one is used when the range runs past the
// end of the buffer and continues at its start.
struct LockRegions {
    std::uint8_t* part1 = nullptr;
    std::uint32_t length1 = 0;
    std::uint8_t* part2 = nullptr;
    std::uint32_t length2 = 0;
};

struct NotifyPosition {
    std::uint32_t offset = 0; // a byte offset, or kNotifyAtStop
    os::Handle event;         // set when the play cursor passes the offset
};

// The position notifications of a buffer made with kBufferCtrlPositionNotify.
class BufferNotify {
public:
    explicit BufferNotify(std::shared_ptr<Buffer> buffer) : buffer_(std::move(buffer)) {}
    // Replaces the positions (copies of the event handles are kept); the
    // buffer must be stopped. kErrInvalidArg for an offset past the buffer,
    // kErrInvalidCall while it plays.
    [[nodiscard]] Result SetNotificationPositions(std::span<const NotifyPosition> positions);

private:
    std::shared_ptr<Buffer> buffer_;
};

class Buffer : public std::enable_shared_from_this<Buffer> {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    [[nodiscard]] Result GetCaps(BufferCaps& caps) const;
    [[nodiscard]] Result GetFormat(WaveFormat& format) const;
    Guid Algorithm() const;
    std::shared_ptr<class Device> GetDevice() const;

    // Locks bytes from an offset (or from the write cursor, or the whole
    // buffer, by the flags). The regions are the caller's until Unlock, which
    // writes them into the buffer. One lock at a time (kErrInvalidCall);
    // kErrBufferLost for a lost buffer.
    [[nodiscard]] Result Lock(std::uint32_t offset, std::uint32_t bytes, LockRegions& regions, std::uint32_t flags);
    [[nodiscard]] Result Unlock(const LockRegions& regions);

    [[nodiscard]] Result Play(std::uint32_t priority, std::uint32_t flags);
    [[nodiscard]] Result Stop();
    [[nodiscard]] Result GetStatus(std::uint32_t& status) const;
    // Either pointer may be null.
    [[nodiscard]] Result GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) const;
    [[nodiscard]] Result SetCurrentPosition(std::uint32_t play);

    [[nodiscard]] Result SetVolume(std::int32_t volume);
    [[nodiscard]] Result GetVolume(std::int32_t& volume) const;
    // Needs kBufferCtrlPan (kErrControlUnavailable otherwise).
    [[nodiscard]] Result SetPan(std::int32_t pan);
    [[nodiscard]] Result GetPan(std::int32_t& pan) const;
    // kOriginalFrequency plays at the format's own rate.
    [[nodiscard]] Result SetFrequency(std::uint32_t frequency);
    [[nodiscard]] Result GetFrequency(std::uint32_t& frequency) const;

    // Makes a lost buffer usable again; its samples are silence afterwards
    // and must be written again.
    [[nodiscard]] Result Restore();

    // The notification interface; kErrNoInterface without
    // kBufferCtrlPositionNotify.
    [[nodiscard]] Result QueryNotify(std::unique_ptr<BufferNotify>& notify);

    // Test hook: the buffer's memory is taken away, as when another program
    // takes the device; it stops and reports itself lost.
    void MarkLost();

private:
    friend class Device;
    friend class Mixer;
    friend class BufferNotify;
    struct State;
    explicit Buffer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// What an output pulls mixed sound from.
// Told by a mix source when a buffer starts playing while none played.
class PlayStartListener {
public:
    virtual ~PlayStartListener() = default;
    // Called with the source's lock held: it must not call back into it.
    virtual void OnPlayStarted() = 0;
};

class MixSource {
public:
    virtual ~MixSource() = default;
    // Mixes the next frames into `out` (interleaved signed 16-bit samples of
    // the output's channel count), advancing every playing buffer.
    virtual void Render(std::span<std::int16_t> out) = 0;
    // Whether a buffer plays. While none does, a Render gives silence only,
    // and an output may let time pass without one (PassSilence).
    [[nodiscard]] virtual bool IsPlaying() const { return true; }
    // The listener told whenever a buffer starts while none played (null:
    // none).
    virtual void SetPlayStartListener(PlayStartListener*) {}
    // `frames` frames of time went by, with nothing playing, without a
    // Render: the source moves on as a Render of silence would have.
    virtual void PassSilence(std::uint64_t) {}
};

// A running output; destroying it stops the pulls.
class Output {
public:
    virtual ~Output() = default;
    // What plays the sound, for the log ("SDL audio", "headless sink").
    [[nodiscard]] virtual const char* Name() const = 0;
};

// Opens outputs. The one in use is installed at start-up by the backend
// choice (shell::SelectBackend).
class OutputBackend {
public:
    virtual ~OutputBackend() = default;
    // Starts pulling from `source` in `format` (16-bit PCM); null when there
    // is no output device.
    virtual std::unique_ptr<Output> Open(MixSource& source, const WaveFormat& format) = 0;
};

// The headless output: a sink that pulls as much sound as the audio clock
// moves, on a thread of its own on the steady clock or on the thread that
// moves the manual clock.
OutputBackend& HeadlessOutputBackend();
// Installs the backend; null goes back to the headless one.
void UseOutputBackend(OutputBackend* backend);

// Every output writes what it mixed into this WAV file as well (empty: none).
// The file is made when a device opens its output and completed when the
// device closes it; nothing is written while no device is open.
void SetWavCapturePath(std::string path);

// Test hooks: the next device or buffer creation fails (kErrNoDriver,
// kErrOutOfMemory).
void FailNextDeviceCreation();
void FailNextBufferCreation();

class Device : public std::enable_shared_from_this<Device> {
public:
    // Opens the output of the installed backend. When that has no device the
    // headless sink plays instead (said once in the log).
    [[nodiscard]] static Result Create(std::shared_ptr<Device>& device);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    [[nodiscard]] Result GetCaps(DeviceCaps& caps) const;
    // Accepted; only this program uses the device.
    [[nodiscard]] Result SetCooperativeLevel(std::uint32_t level);
    // The format of the output (kBadFormat unless 8/16-bit mono/stereo PCM).
    [[nodiscard]] Result SetPrimaryFormat(const WaveFormat& format);
    WaveFormat PrimaryFormat() const;
    // The output that plays the mix, and the WAV file the mix is copied
    // into when there is one, for the log.
    [[nodiscard]] std::string DescribeOutput() const;

    // A secondary buffer: kErrInvalidArg for a byte count outside
    // kMinBufferBytes..kMaxBufferBytes or for the primary flag,
    // kErrBadFormat for a format the mixer cannot play.
    [[nodiscard]] Result CreateBuffer(const BufferDesc& desc, std::shared_ptr<Buffer>& buffer);
    // A buffer sharing the original's samples, stopped at position 0 with the
    // original's volume, pan and frequency.
    [[nodiscard]] Result DuplicateBuffer(const std::shared_ptr<Buffer>& original, std::shared_ptr<Buffer>& duplicate);

    Mixer& GetMixer();

private:
    Device();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace audio
