/*
 * Implements sound buffers and the device whose mixer plays them. Buffer calls change the buffer's
 * State under the mixer's lock, and playing buffers stand as raw pointers in the mixer's playing
 * list. An output pulls the mix through a CaptureTap, which also copies it into a WAV file when a
 * capture path is set. Each buffer holds a shared pointer to its device, so the mixer outlives its
 * buffers. Whenever the format changes or the device ends, the output has to go before the mixer
 * or the capture is touched.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/BufferState.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/WavWriter.h"
#include "platform/os/Event.h"
#include "platform/os/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace audio {

namespace {

// Not owned: whoever installs a backend keeps it alive while devices may open outputs on it. Null
// selects the headless output.
std::atomic<OutputBackend*> g_backend{nullptr};
// One-shot switches: the creation call that meets a set flag clears it with exchange and fails,
// and the next one works again.
std::atomic<bool> g_failNextDevice{false};
std::atomic<bool> g_failNextBuffer{false};
std::atomic<bool> g_saidNoOutput{false};

// Silence is written into a capture this many frames at a time.
constexpr std::uint32_t kSilenceChunkFrames = 1024;

// Allocated once and not freed, so the mutex and the path stay usable while static objects are
// being destroyed.
std::mutex& WavPathMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::string& WavPath() {
    static std::string* path = new std::string;
    return *path;
}

// Returns a copy made under the lock, so the caller holds no reference into a string that
// SetWavCapturePath may replace.
std::string CurrentWavPath() {
    std::lock_guard<std::mutex> lock(WavPathMutex());
    return WavPath();
}

bool IsOutputFormat(const WaveFormat& format) { return IsPlayablePcm(format) && format.bitsPerSample == 16; }

} // namespace

// Takes effect the next time an output is opened, on device creation or a change of the primary
// format; an output already open stays as it is.
void UseOutputBackend(OutputBackend* backend) { g_backend.store(backend); }

// A capture tap reads this path only while it has none of its own, so a running capture keeps the
// file it started with.
void SetWavCapturePath(std::string path) {
    std::lock_guard<std::mutex> lock(WavPathMutex());
    WavPath() = std::move(path);
}

void FailNextDeviceCreation() { g_failNextDevice.store(true); }
void FailNextBufferCreation() { g_failNextBuffer.store(true); }

// ---- Buffer ----

Buffer::Buffer(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Takes the state out of the playing list so that the mixer is not left with a dangling pointer.
// The lock ends with this body, before state_ is destroyed: that may release the last reference to
// the device, and with it the mixer that owns the mutex.
Buffer::~Buffer() {
    std::lock_guard<std::mutex> lock(state_->mixer->mutex_);
    std::erase(state_->mixer->playing_, state_.get());
}

Result Buffer::GetCaps(BufferCaps& caps) const {
    caps.flags = state_->flags;
    caps.bytes = state_->bytes;
    return kOk;
}

// Needs no lock: format, flags and size are set before the buffer is handed out, and no method
// here changes them.
Result Buffer::GetFormat(WaveFormat& format) const {
    format = state_->format;
    return kOk;
}

Guid Buffer::Algorithm() const { return state_->algorithm; }

std::shared_ptr<Device> Buffer::GetDevice() const { return state_->device; }

// Hands out a copy of the range, not the live samples, so the mixer can go on playing the old
// sound until Unlock writes the copy back. Only one lock can be open at a time.
Result Buffer::Lock(std::uint32_t offset, std::uint32_t bytes, LockRegions& regions, std::uint32_t flags) {
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    if (s.lost) return kErrBufferLost;
    if (s.locked) return kErrInvalidCall;
    // The entire-buffer flag wins over the write-cursor flag and ignores the caller's offset and
    // size, so the size check comes after this.
    if (flags & kLockEntireBuffer) {
        offset = 0;
        bytes = s.bytes;
    } else if (flags & kLockFromWriteCursor) {
        offset = s.WriteByte();
    }
    if (bytes == 0 || bytes > s.bytes || offset >= s.bytes) return kErrInvalidArg;
    // A range that passes the end wraps to the start: in a buffer of 1000 bytes, 300 bytes from
    // offset 900 give a first part of 100 and a second of 200. Both lie one after the other in the
    // scratch block.
    const std::uint32_t length1 = std::min(bytes, s.bytes - offset);
    const std::uint32_t length2 = bytes - length1;
    s.scratch = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    std::memcpy(s.scratch.get(), s.samples->data() + offset, length1);
    if (length2 > 0) std::memcpy(s.scratch.get() + length1, s.samples->data(), length2);
    s.locked = true;
    s.lockOffset = offset;
    s.lockLength1 = length1;
    s.lockLength2 = length2;
    regions.part1 = s.scratch.get();
    regions.length1 = length1;
    regions.part2 = length2 > 0 ? s.scratch.get() + length1 : nullptr;
    regions.length2 = length2;
    return kOk;
}

Result Buffer::Unlock(const LockRegions& regions) {
    State& s = *state_;
    // The copy handed out goes once its bytes are back in the buffer (freed
    // after the mixer's lock): a buffer filled once does not keep a second
    // copy of its sound.
    std::unique_ptr<std::uint8_t[]> written;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    if (!s.locked) return kErrInvalidCall;
    // The lengths may be smaller than those locked, and then only that many bytes of each part are
    // written back. A refusal here leaves the buffer locked, so the caller can unlock again with
    // the right regions.
    if (regions.part1 != s.scratch.get() || regions.length1 > s.lockLength1 || regions.length2 > s.lockLength2)
        return kErrInvalidArg;
    std::memcpy(s.samples->data() + s.lockOffset, s.scratch.get(), regions.length1);
    if (regions.length2 > 0) std::memcpy(s.samples->data(), s.scratch.get() + s.lockLength1, regions.length2);
    s.locked = false;
    written = std::move(s.scratch);
    return kOk;
}

// Playback goes on from the current position, which Play does not reset. Calling it on a playing
// buffer only updates the looping flag and does not add the buffer to the list twice.
Result Buffer::Play(std::uint32_t, std::uint32_t flags) {
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    if (s.lost) return kErrBufferLost;
    s.looping = (flags & kPlayLooping) != 0;
    if (!s.playing) {
        s.playing = true;
        s.mixer->playing_.push_back(&s);
        // The listener hears only of the step from no playing buffer to one. It is called with the
        // mixer's lock held, so it must not call back into anything that takes that lock.
        if (s.mixer->playing_.size() == 1 && s.mixer->playStartListener_) s.mixer->playStartListener_->OnPlayStarted();
    }
    return kOk;
}

// Stop events are collected under the lock and set after it. The shared pointers keep the handles
// open even if the notifications are replaced in between. A buffer that is not playing signals
// nothing.
Result Buffer::Stop() {
    State& s = *state_;
    std::vector<std::shared_ptr<const os::Handle>> fired;
    {
        std::lock_guard<std::mutex> lock(s.mixer->mutex_);
        if (!s.playing) return kOk;
        s.playing = false;
        std::erase(s.mixer->playing_, &s);
        for (const State::Notification& n : s.notifications)
            if (n.offset == kNotifyAtStop) fired.push_back(n.event);
    }
    for (const auto& event : fired) (void)os::Event::Set(*event); // an event of another kind is the client's mistake
    return kOk;
}

Result Buffer::GetStatus(std::uint32_t& status) const {
    const State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    status = 0;
    // Looping is reported only together with playing, though the flag itself outlasts a stop.
    if (s.playing) status |= kStatusPlaying | (s.looping ? kStatusLooping : 0);
    if (s.lost) status |= kStatusBufferLost;
    return kOk;
}

Result Buffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) const {
    const State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    // Either pointer may be null. Both cursors are read under one lock, so they belong to the same
    // moment.
    if (play) *play = s.PlayByte();
    if (write) *write = s.WriteByte();
    return kOk;
}

Result Buffer::SetCurrentPosition(std::uint32_t play) {
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    if (play >= s.bytes) return kErrInvalidArg;
    // The whole frame number sits in the upper 32 bits, and the byte offset is rounded down to a
    // frame: with a blockAlign of 4, byte 10 becomes frame 2, which starts at byte 8.
    s.position = std::uint64_t{play / s.format.blockAlign} << 32;
    return kOk;
}

Result Buffer::SetVolume(std::int32_t volume) {
    State& s = *state_;
    if (!(s.flags & kBufferCtrlVolume)) return kErrControlUnavailable;
    if (volume < kMinVolume || volume > kMaxVolume) return kErrInvalidArg;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    s.volume = volume;
    return kOk;
}

Result Buffer::GetVolume(std::int32_t& volume) const {
    const State& s = *state_;
    if (!(s.flags & kBufferCtrlVolume)) return kErrControlUnavailable;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    volume = s.volume;
    return kOk;
}

Result Buffer::SetPan(std::int32_t pan) {
    State& s = *state_;
    if (!(s.flags & kBufferCtrlPan)) return kErrControlUnavailable;
    if (pan < kPanLeft || pan > kPanRight) return kErrInvalidArg;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    s.pan = pan;
    return kOk;
}

Result Buffer::GetPan(std::int32_t& pan) const {
    const State& s = *state_;
    if (!(s.flags & kBufferCtrlPan)) return kErrControlUnavailable;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    pan = s.pan;
    return kOk;
}

Result Buffer::SetFrequency(std::uint32_t frequency) {
    State& s = *state_;
    if (!(s.flags & kBufferCtrlFrequency)) return kErrControlUnavailable;
    // kOriginalFrequency is let through apart from the range test, as a setting and not a rate to
    // be measured against the limits.
    if (frequency != kOriginalFrequency && (frequency < kMinFrequency || frequency > kMaxFrequency))
        return kErrInvalidArg;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    s.frequency = frequency;
    return kOk;
}

Result Buffer::GetFrequency(std::uint32_t& frequency) const {
    const State& s = *state_;
    if (!(s.flags & kBufferCtrlFrequency)) return kErrControlUnavailable;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    // Answers with Rate() and not the stored field, which may hold kOriginalFrequency.
    frequency = s.Rate();
    return kOk;
}

// Gives back a usable buffer, not its sound: the client has to fill it and call Play again. The
// samples are shared with duplicates, so the silence reaches them too.
Result Buffer::Restore() {
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    if (!s.lost) return kOk;
    // 8-bit PCM is unsigned with its middle at 0x80; 16-bit PCM is signed, so its silence is zero.
    const std::uint8_t silence = s.format.bitsPerSample == 8 ? 0x80 : 0;
    std::fill(s.samples->begin(), s.samples->end(), silence);
    s.lost = false;
    return kOk;
}

Result Buffer::QueryNotify(std::unique_ptr<BufferNotify>& notify) {
    if (!(state_->flags & kBufferCtrlPositionNotify)) return kErrNoInterface;
    // The notify object is given shared ownership, so the buffer lives at least as long as it
    // does.
    notify = std::make_unique<BufferNotify>(shared_from_this());
    return kOk;
}

// Ends playback without setting the stop events, unlike Stop. From here Lock and Play refuse until
// Restore.
void Buffer::MarkLost() {
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    s.lost = true;
    if (s.playing) {
        s.playing = false;
        std::erase(s.mixer->playing_, &s);
    }
}

// The new list is built completely before the lock is taken and then replaces the old one, so a
// bad position or a failed duplicate leaves the earlier notifications in force. An empty span
// removes them all.
Result BufferNotify::SetNotificationPositions(std::span<const NotifyPosition> positions) {
    if (!buffer_) return kErrNoInterface;
    Buffer::State& s = *buffer_->state_;
    if (positions.size() > kMaxNotifyPositions) return kErrInvalidArg;
    std::vector<Buffer::State::Notification> made;
    made.reserve(positions.size());
    for (const NotifyPosition& position : positions) {
        if (!position.event) return kErrInvalidArg;
        if (position.offset != kNotifyAtStop && position.offset >= s.bytes) return kErrInvalidArg;
        // The buffer keeps its own duplicate of the event, so the client may close its handle
        // afterwards.
        os::Handle copy = position.event.Duplicate();
        if (!copy) return kErrOutOfMemory;
        made.push_back({position.offset, std::make_shared<const os::Handle>(std::move(copy))});
    }
    std::lock_guard<std::mutex> lock(s.mixer->mutex_);
    if (s.playing) return kErrInvalidCall;
    s.notifications = std::move(made);
    return kOk;
}

// ---- Device ----

namespace {

// Pulls from the mixer and hands what it mixed to the WAV capture as well.
class CaptureTap final : public MixSource {
public:
    explicit CaptureTap(Mixer& mixer) : mixer_(mixer) {}
    void Render(std::span<std::int16_t> out) override {
        // The mix is made before the capture's mutex is taken, so the mixer's lock is not acquired
        // inside it.
        mixer_.Render(out);
        std::lock_guard<std::mutex> lock(mutex_);
        if (wav_.IsOpen()) wav_.Append(out);
    }
    bool IsPlaying() const override { return mixer_.IsPlaying(); }
    void SetPlayStartListener(PlayStartListener* listener) override { mixer_.SetPlayStartListener(listener); }
    // The capture holds the silence the output let pass.
    void PassSilence(std::uint64_t frames) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!wav_.IsOpen()) return;
        const std::vector<std::int16_t> silence(std::size_t{kSilenceChunkFrames} * wav_.Format().channels, 0);
        while (frames > 0) {
            // Splits a long silence so that one small block serves any length: 2500 frames are
            // written as 1024, 1024 and 452.
            const std::uint64_t n = std::min<std::uint64_t>(frames, kSilenceChunkFrames);
            wav_.Append(std::span<const std::int16_t>(silence.data(), std::size_t(n) * wav_.Format().channels));
            frames -= n;
        }
    }
    // The capture follows the output's format while it holds no samples; a
    // capture with samples is completed when the format changes.
    void Follow(const WaveFormat& format) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (path_.empty()) path_ = CurrentWavPath();
        if (path_.empty()) return;
        // Compared in the 16-bit form of the wanted format; a capture already open in it simply
        // carries on.
        if (wav_.IsOpen() && wav_.Format() == MakePcmFormat(format.channels, format.samplesPerSec, 16)) return;
        // A WAV file has one format for all its samples, so a capture that holds some cannot go on
        // in another. The return below leaves the finished file alone instead of opening the same
        // path again.
        if (wav_.IsOpen() && wav_.DataBytes() > 0) {
            KV_LOG_WARN("audio", "the output format changed; the sound capture \"%s\" ends here", path_.c_str());
            (void)wav_.Close(); // logged inside
            path_.clear();
            return;
        }
        (void)wav_.Open(path_, format); // logged inside; the sound plays on without a capture
    }
    void Finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        (void)wav_.Close(); // logged inside
    }
    // The file the mix is copied into; empty when none is open.
    std::string CapturePath() {
        std::lock_guard<std::mutex> lock(mutex_);
        return wav_.IsOpen() ? path_ : std::string();
    }

private:
    Mixer& mixer_;
    std::mutex mutex_;
    WavWriter wav_;
    std::string path_;
};

} // namespace

struct Device::State {
    // The order of the members matters: the tap refers to the mixer and the output pulls from the
    // tap, so each is built after what it uses and destroyed before it.
    Mixer mixer;
    CaptureTap tap{mixer};
    WaveFormat primary = kEnginePrimaryFormat;
    std::unique_ptr<Output> output;

    void OpenOutput() {
        // The capture is set up first, so that it is ready when the output begins to pull.
        tap.Follow(primary);
        OutputBackend* backend = g_backend.load();
        if (backend) output = backend->Open(tap, primary);
        if (!output) {
            // The warning is given once per process, and only when an installed backend failed to
            // open; running without a backend neither warns nor uses the warning up.
            if (backend && !g_saidNoOutput.exchange(true))
                KV_LOG_WARN("audio", "no sound output device; the sound is mixed and not heard");
            // The headless backend is a temporary that ends with this statement, so the output it
            // makes must not refer back to it.
            output = HeadlessOutputBackend().Open(tap, primary);
        }
    }
};

Device::Device() : state_(std::make_unique<State>()) {}

Device::~Device() {
    // The output goes first so that it no longer pulls from the tap when the capture is completed.
    state_->output.reset();
    state_->tap.Finish();
}

Result Device::Create(std::shared_ptr<Device>& device) {
    if (g_failNextDevice.exchange(false)) return kErrNoDriver;
    std::shared_ptr<Device> made(new Device());
    // The mixer learns its format before an output exists that could ask it for sound. The
    // caller's pointer is written only on success.
    made->state_->mixer.SetOutputFormat(made->state_->primary);
    made->state_->OpenOutput();
    device = std::move(made);
    return kOk;
}

Result Device::GetCaps(DeviceCaps& caps) const {
    caps = DeviceCaps{};
    return kOk;
}

Result Device::SetCooperativeLevel(std::uint32_t) { return kOk; }

Result Device::SetPrimaryFormat(const WaveFormat& format) {
    if (!IsPlayablePcm(format)) return kErrBadFormat;
    // Only the channels and rate of the request count; the output is 16-bit. Asking for 8-bit
    // stereo at 22050 Hz gives 16-bit stereo at 22050 Hz, and if that is already in use nothing is
    // reopened.
    const WaveFormat output = MakePcmFormat(format.channels, format.samplesPerSec, 16);
    if (!IsOutputFormat(output)) return kErrBadFormat;
    if (output == state_->primary) return kOk;
    // The old output is closed before the mixer changes format, or it could pull sound in a format
    // it was not opened for.
    state_->output.reset();
    state_->primary = output;
    state_->mixer.SetOutputFormat(output);
    state_->OpenOutput();
    return kOk;
}

WaveFormat Device::PrimaryFormat() const { return state_->primary; }

std::string Device::DescribeOutput() const {
    std::string text = state_->output ? state_->output->Name() : "no output";
    const std::string capture = state_->tap.CapturePath();
    if (!capture.empty()) text += ", copied to \"" + capture + "\"";
    return text;
}

Mixer& Device::GetMixer() { return state_->mixer; }

Result Device::CreateBuffer(const BufferDesc& desc, std::shared_ptr<Buffer>& buffer) {
    if (!desc.format) return kErrInvalidArg;
    if (desc.flags & kBufferPrimary) return kErrInvalidArg;
    if (desc.bytes < kMinBufferBytes || desc.bytes > kMaxBufferBytes) return kErrInvalidArg;
    if (!IsPlayablePcm(*desc.format)) return kErrBadFormat;
    if (desc.bytes < desc.format->blockAlign) return kErrInvalidArg;
    // Tested after the arguments, so a call with bad arguments does not use up the requested
    // failure.
    if (g_failNextBuffer.exchange(false)) return kErrOutOfMemory;
    auto state = std::make_unique<Buffer::State>();
    state->device = shared_from_this();
    state->mixer = &state_->mixer;
    try {
        const std::uint8_t silence = desc.format->bitsPerSample == 8 ? 0x80 : 0;
        state->samples = std::make_shared<std::vector<std::uint8_t>>(desc.bytes, silence);
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
    state->format = *desc.format;
    state->flags = desc.flags;
    state->bytes = desc.bytes;
    // Rounds down: 10 bytes with a blockAlign of 4 hold 2 frames.
    state->frames = desc.bytes / desc.format->blockAlign;
    state->algorithm = desc.algorithm;
    buffer = std::shared_ptr<Buffer>(new Buffer(std::move(state)));
    return kOk;
}

// The duplicate shares the sample memory, so sound written through one buffer is heard from both,
// but it has its own position and playing state. Notifications are not carried over.
Result Device::DuplicateBuffer(const std::shared_ptr<Buffer>& original, std::shared_ptr<Buffer>& duplicate) {
    if (!original) return kErrInvalidArg;
    const Buffer::State& from = *original->state_;
    // A buffer of another device is refused because its state belongs to another mixer and is
    // guarded by that mixer's lock.
    if (from.mixer != &state_->mixer) return kErrInvalidArg;
    if (g_failNextBuffer.exchange(false)) return kErrOutOfMemory;
    auto state = std::make_unique<Buffer::State>();
    state->device = shared_from_this();
    state->mixer = from.mixer;
    state->samples = from.samples;
    state->format = from.format;
    state->flags = from.flags;
    state->bytes = from.bytes;
    state->frames = from.frames;
    state->algorithm = from.algorithm;
    {
        // Volume, pan and frequency can be changed by other threads while the original is in use,
        // so they are read under the lock; the fields copied above are fixed at creation.
        std::lock_guard<std::mutex> lock(state_->mixer.mutex_);
        state->volume = from.volume;
        state->pan = from.pan;
        state->frequency = from.frequency;
    }
    duplicate = std::shared_ptr<Buffer>(new Buffer(std::move(state)));
    return kOk;
}

} // namespace audio
