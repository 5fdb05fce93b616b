#include "sound/StaticSoundVoice.h"

#include "sound/SoundDeviceCaps.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

namespace {

using Lock = std::lock_guard<os::CriticalSection>;

constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();
// The silence of unsigned 8-bit samples; wider samples are signed.
constexpr std::uint8_t kSilence8Bit = 0x80;
constexpr std::uint16_t kEightBits = 8;

std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b) { return a > kU32Max - b ? kU32Max : a + b; }

std::uint32_t Saturate(std::uint64_t v) { return v > kU32Max ? kU32Max : static_cast<std::uint32_t>(v); }

// Moves a ramp on by the elapsed time; true when it has ended.
template<typename Ramp>
bool Advance(Ramp& ramp, std::uint32_t elapsedMs) {
    ramp.position = SaturatingAdd(ramp.position, elapsedMs);
    ramp.cached = 0;
    return ramp.position >= ramp.steps;
}

// A new ramp record from `from` to `to` over `ms`, or null when memory is out.
template<typename Ramp, typename Value>
std::unique_ptr<Ramp> MakeRamp(Value from, Value to, std::uint32_t ms) {
    auto ramp = std::unique_ptr<Ramp>(new (std::nothrow) Ramp);
    if (!ramp) return nullptr;
    ramp->from = from;
    ramp->to = to;
    ramp->steps = ms;
    ramp->position = 0;
    ramp->valid = 1;
    ramp->cached = 0;
    return ramp;
}

template<typename Ramp>
audio::Result ReplaceRamp(std::unique_ptr<Ramp>& slot, std::unique_ptr<Ramp> ramp) {
    if (!ramp) return audio::kErrOutOfMemory;
    const bool replaced = slot != nullptr;
    slot = std::move(ramp);
    return replaced ? audio::kFalse : audio::kOk;
}

template<typename Ramp>
audio::Result CopyRamp(const std::unique_ptr<Ramp>& ramp, Ramp* out) {
    if (!ramp) return audio::kFalse;
    if (out) CopyRampOut(*ramp, *out);
    return audio::kOk;
}

std::uint32_t ClampFrequency(std::uint32_t hz) {
    return std::clamp(
        hz, SoundDeviceCaps.minSampleRate, std::max(SoundDeviceCaps.minSampleRate, SoundDeviceCaps.maxSampleRate));
}

} // namespace

CStaticSoundVoice::~CStaticSoundVoice() { Close(); }

// --- life ---

audio::Result CStaticSoundVoice::Create(CWaveSource* source, std::uint32_t flags, CStaticSoundVoice* voice,
    const std::shared_ptr<audio::Device>& device, const audio::Guid& algorithm) {
    if (!source || !voice) return audio::kErrPointer;
    std::unique_ptr<CWaveSource> copy;
    if (const audio::Result r = source->Clone(copy); audio::Failed(r)) return r;
    auto holder = std::unique_ptr<CSoundBuffer>(new (std::nothrow) CSoundBuffer);
    if (!holder) return audio::kErrOutOfMemory;
    const std::uint32_t bufferFlags = flags | audio::kBufferGetCurrentPosition2 | audio::kBufferLocDefer;
    if (const audio::Result r = CSoundBuffer::CreateForSource(copy.get(), holder.get(), bufferFlags, device, algorithm);
        audio::Failed(r)) {
        return r;
    }
    return Attach(voice, holder, copy, true);
}

audio::Result CStaticSoundVoice::Attach(
    CStaticSoundVoice* voice, std::unique_ptr<CSoundBuffer>& holder, std::unique_ptr<CWaveSource>& source, bool fill) {
    if (!voice || !holder || !source) return audio::kErrPointer;
    if (audio::Failed(holder->IsValid())) return audio::kErrNotInitialized;
    if (const audio::Result r = source->IsOpen(); audio::Failed(r)) return r;
    std::shared_ptr<audio::Buffer> buffer;
    if (const audio::Result r = holder->GetBuffer(&buffer); audio::Failed(r)) return r;
    if (const audio::Result r = buffer->Stop(); audio::Failed(r)) return r;
    audio::BufferCaps caps;
    if (const audio::Result r = buffer->GetCaps(caps); audio::Failed(r)) return r;
    audio::WaveFormat format;
    if (const audio::Result r = buffer->GetFormat(format); audio::Failed(r)) return r;
    if (fill) {
        if (const audio::Result r = FillBuffer(buffer, *source); audio::Failed(r)) return r;
    }

    Lock lock(voice->lock_);
    (void)voice->StopNow();
    if (voice->buffer_) (void)voice->buffer_->Stop();
    voice->holder_ = std::move(holder);
    voice->source_ = std::move(source);
    voice->buffer_ = std::move(buffer);
    voice->bufferBytes_ = caps.bytes;
    voice->samplesPerSec_ = format.samplesPerSec;
    voice->blockAlign_ = format.blockAlign;
    voice->priority_ = 0;
    voice->looping_ = 0;
    voice->stopFlags_ = 0;
    voice->DropRamps();
    voice->state_ = VoiceState::Idle;
    voice->timeInState_ = 0;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::FillBuffer(const std::shared_ptr<audio::Buffer>& buffer, CWaveSource& source) {
    // A wave without data has no byte 0: it cannot be played.
    if (const audio::Result r = source.SetPosition(0); audio::Failed(r)) return r;
    CSoundBufferLock lock(buffer);
    if (const audio::Result r = lock.LockAll(); audio::Failed(r)) return r;
    std::uint8_t* region = lock.Part(0);
    const std::uint32_t length = lock.Length(0);
    std::uint32_t read = 0;
    if (const audio::Result r = source.Read(region, length, &read); audio::Failed(r)) return r;
    if (read < length) {
        std::uint16_t bits = 0;
        if (audio::Succeeded(source.GetBitsPerSample(bits))) {
            std::memset(region + read, bits == kEightBits ? kSilence8Bit : 0, length - read);
        }
    }
    return lock.Unlock();
}

audio::Result CStaticSoundVoice::CreateDuplicate(
    std::unique_ptr<CStaticSoundVoice>& out, CStaticSoundVoice& prototype) {
    auto voice = std::unique_ptr<CStaticSoundVoice>(new (std::nothrow) CStaticSoundVoice);
    if (!voice) return audio::kErrOutOfMemory;
    if (const audio::Result r = DuplicateInto(prototype, *voice); audio::Failed(r)) return r;
    out = std::move(voice);
    return audio::kOk;
}

audio::Result CStaticSoundVoice::DuplicateInto(CStaticSoundVoice& prototype, CStaticSoundVoice& target) {
    std::unique_ptr<CWaveSource> copy;
    auto holder = std::unique_ptr<CSoundBuffer>(new (std::nothrow) CSoundBuffer);
    if (!holder) return audio::kErrOutOfMemory;
    {
        Lock lock(prototype.lock_);
        if (!prototype.Attached()) return audio::kErrNotInitialized;
        if (const audio::Result r = prototype.source_->Clone(copy); audio::Failed(r)) return r;
        if (const audio::Result r = holder->DuplicateFrom(*prototype.holder_); audio::Failed(r)) return r;
    }
    // The prototype's lock is released first: two voice locks are never held
    // together.
    return Attach(&target, holder, copy, false);
}

void CStaticSoundVoice::Close() {
    Lock lock(lock_);
    if (buffer_) (void)buffer_->Stop();
    buffer_.reset();
    holder_.reset();
    source_.reset();
    state_ = VoiceState::Idle;
    timeInState_ = 0;
    stopFlags_ = 0;
    priority_ = 0;
    looping_ = 0;
    bufferBytes_ = 0;
    samplesPerSec_ = 0;
    blockAlign_ = 0;
    DropRamps();
}

// --- the steps under the lock ---

void CStaticSoundVoice::SetState(VoiceState state) {
    if (state == state_) return;
    state_ = state;
    timeInState_ = 0;
}

void CStaticSoundVoice::DropRamps() {
    volumeRamp_.reset();
    panRamp_.reset();
    frequencyRamp_.reset();
    pauseFade_.reset();
    resumeFade_.reset();
}

audio::Result CStaticSoundVoice::RestoreAndRefill() {
    if (const audio::Result r = buffer_->Restore(); audio::Failed(r)) return r;
    return FillBuffer(buffer_, *source_);
}

audio::Result CStaticSoundVoice::PlayBuffer() {
    const std::uint32_t flags =
        kPlayTerminateByTime | kPlayTerminateByPriority | (looping_ ? audio::kPlayLooping : std::uint32_t{0});
    audio::Result r = buffer_->Play(priority_, flags);
    if (r == audio::kErrBufferLost) {
        // The restored buffer holds the wave again but does not play yet:
        // without a second Play the voice would wait out its start limit in
        // silence.
        r = RestoreAndRefill();
        if (audio::Succeeded(r)) r = buffer_->Play(priority_, flags);
    }
    SetState(audio::Succeeded(r) ? VoiceState::Starting : VoiceState::Idle);
    return r;
}

audio::Result CStaticSoundVoice::StopNow() {
    if (!Attached()) return audio::kFalse;
    DropRamps();
    stopFlags_ = 0;
    if (state_ == VoiceState::Idle || state_ == VoiceState::Stopping) return audio::kFalse;
    SetState(VoiceState::Stopping);
    if (const audio::Result r = buffer_->Stop(); audio::Failed(r)) return r;
    if (const audio::Result r = buffer_->SetCurrentPosition(0); audio::Failed(r)) return r;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::PauseNow() {
    if (resumeFade_) {
        (void)SetBufferLevel(resumeFade_->to);
        resumeFade_.reset();
    }
    switch (state_) {
    case VoiceState::Paused: return audio::kFalse;
    case VoiceState::Playing:
    case VoiceState::Starting:
        if (const audio::Result r = buffer_->Stop(); audio::Failed(r)) return r;
        SetState(VoiceState::Paused);
        return audio::kOk;
    case VoiceState::Idle:
    case VoiceState::Stopping: SetState(VoiceState::Paused); return audio::kOk;
    }
    return audio::kErrFail;
}

audio::Result CStaticSoundVoice::ResumeNow() {
    if (pauseFade_) {
        (void)SetBufferLevel(pauseFade_->from);
        pauseFade_.reset();
    }
    switch (state_) {
    case VoiceState::Playing:
    case VoiceState::Starting: return audio::kFalse;
    case VoiceState::Paused: return PlayBuffer();
    case VoiceState::Idle:
    case VoiceState::Stopping: return audio::kErrFail;
    }
    return audio::kErrFail;
}

audio::Result CStaticSoundVoice::ReadStatus(bool& playing) {
    std::uint32_t status = 0;
    const audio::Result r = buffer_->GetStatus(status);
    if (audio::Failed(r)) return r;
    if (status & audio::kStatusBufferLost) return audio::kErrBufferLost;
    playing = (status & audio::kStatusPlaying) != 0;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetBufferLevel(float level) {
    return buffer_->SetVolume(LinearToMillibels(std::clamp(level, 0.0f, 1.0f)));
}

float CStaticSoundVoice::BufferLevel() {
    std::int32_t volume = 0;
    if (audio::Failed(buffer_->GetVolume(volume))) return 0.0f;
    return static_cast<float>(MillibelsToLinear(volume));
}

float CStaticSoundVoice::StandingLevel() {
    if (resumeFade_) return resumeFade_->to;
    if (pauseFade_) return pauseFade_->from;
    if (volumeRamp_ && (stopFlags_ & StopAtVolumeRampEnd)) return volumeRamp_->from;
    return BufferLevel();
}

audio::Result CStaticSoundVoice::PresentFrequency(std::uint32_t& hz) {
    if (const audio::Result r = buffer_->GetFrequency(hz); audio::Failed(r)) return r;
    if (hz == audio::kOriginalFrequency) hz = samplesPerSec_;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::AdvanceRamps(std::uint32_t elapsedMs) {
    if (pauseFade_) {
        const bool ended = Advance(*pauseFade_, elapsedMs);
        if (!ended) {
            (void)SetBufferLevel(pauseFade_->GetValue());
            return audio::kOk;
        }
        const audio::Result r = PauseNow();
        // A later resume sounds at the level from before the fade.
        (void)SetBufferLevel(pauseFade_->from);
        pauseFade_.reset();
        return r;
    }
    if (resumeFade_) {
        const bool ended = Advance(*resumeFade_, elapsedMs);
        (void)SetBufferLevel(resumeFade_->GetValue());
        if (ended) resumeFade_.reset();
        return audio::kOk;
    }

    VoiceStopFlags stop = 0;
    if (volumeRamp_) {
        const bool ended = Advance(*volumeRamp_, elapsedMs);
        if (ended && (stopFlags_ & StopAtVolumeRampEnd)) {
            // A fade-out-then-stop leaves the buffer at its earlier level for
            // the next play.
            const float start = volumeRamp_->from;
            const audio::Result r = StopNow();
            (void)SetBufferLevel(start);
            return r;
        }
        (void)SetBufferLevel(volumeRamp_->GetValue());
        if (ended) volumeRamp_.reset();
    } else {
        stop |= stopFlags_ & StopAtVolumeRampEnd;
    }
    if (panRamp_) {
        const bool ended = Advance(*panRamp_, elapsedMs);
        (void)buffer_->SetPan(PanToDirectSound(panRamp_->GetValue()));
        if (ended) {
            panRamp_.reset();
            stop |= stopFlags_ & StopAtPanRampEnd;
        }
    } else {
        stop |= stopFlags_ & StopAtPanRampEnd;
    }
    if (frequencyRamp_) {
        const bool ended = Advance(*frequencyRamp_, elapsedMs);
        (void)buffer_->SetFrequency(frequencyRamp_->GetValue());
        if (ended) {
            frequencyRamp_.reset();
            stop |= stopFlags_ & StopAtFrequencyRampEnd;
        }
    } else {
        stop |= stopFlags_ & StopAtFrequencyRampEnd;
    }
    if (stop) return StopNow();
    return audio::kOk;
}

// --- the operations ---

#define KV_VOICE_LOCKED_AND_READY                                                                                      \
    Lock lock(lock_);                                                                                                  \
    if (!Attached()) return audio::kErrNotInitialized

audio::Result CStaticSoundVoice::Play() {
    KV_VOICE_LOCKED_AND_READY;
    if (state_ == VoiceState::Playing || state_ == VoiceState::Starting) return audio::kFalse;
    if (const audio::Result r = buffer_->SetCurrentPosition(0); audio::Failed(r)) return r;
    return PlayBuffer();
}

audio::Result CStaticSoundVoice::Stop() {
    KV_VOICE_LOCKED_AND_READY;
    return StopNow();
}

audio::Result CStaticSoundVoice::Pause(std::uint32_t fadeMs) {
    KV_VOICE_LOCKED_AND_READY;
    if (fadeMs > 0 && (state_ == VoiceState::Playing || state_ == VoiceState::Starting)) {
        return ReplaceRamp(pauseFade_, MakeRamp<CEasedValue>(BufferLevel(), 0.0f, fadeMs)) == audio::kErrOutOfMemory
            ? audio::kErrOutOfMemory
            : audio::kOk;
    }
    return PauseNow();
}

audio::Result CStaticSoundVoice::Resume(std::uint32_t fadeMs) {
    KV_VOICE_LOCKED_AND_READY;
    if (fadeMs > 0 && state_ == VoiceState::Paused) {
        const float level = BufferLevel();
        auto fade = MakeRamp<CEasedValue>(0.0f, level, fadeMs);
        if (!fade) return audio::kErrOutOfMemory;
        (void)buffer_->SetVolume(audio::kMinVolume);
        resumeFade_ = std::move(fade);
    }
    return ResumeNow();
}

audio::Result CStaticSoundVoice::SetStopFlags(VoiceStopFlags flags) {
    KV_VOICE_LOCKED_AND_READY;
    const bool hadFlags = stopFlags_ != 0;
    stopFlags_ = flags;
    return hadFlags ? audio::kFalse : audio::kOk;
}

audio::Result CStaticSoundVoice::GetState(VoiceState& state) {
    KV_VOICE_LOCKED_AND_READY;
    state = pauseFade_ ? VoiceState::Paused : state_;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::GetStopFlags(VoiceStopFlags& flags) {
    KV_VOICE_LOCKED_AND_READY;
    flags = stopFlags_;
    return flags ? audio::kOk : audio::kFalse;
}

audio::Result CStaticSoundVoice::SetPositionBytes(std::uint32_t bytes) {
    KV_VOICE_LOCKED_AND_READY;
    if (bytes >= bufferBytes_ && bufferBytes_ != 0) bytes = looping_ ? bytes % bufferBytes_ : bufferBytes_;
    return buffer_->SetCurrentPosition(bytes);
}

audio::Result CStaticSoundVoice::SetPosition(std::uint32_t ms) {
    KV_VOICE_LOCKED_AND_READY;
    if (ms == 0) return buffer_->SetCurrentPosition(0);
    std::uint32_t bytes = 0;
    if (const audio::Result r = MsToBytes(ms, bytes); audio::Failed(r)) return r;
    return SetPositionBytes(bytes);
}

audio::Result CStaticSoundVoice::GetPositionBytes(std::uint32_t& bytes) {
    KV_VOICE_LOCKED_AND_READY;
    return buffer_->GetCurrentPosition(&bytes, nullptr);
}

audio::Result CStaticSoundVoice::GetPosition(std::uint32_t& ms) {
    KV_VOICE_LOCKED_AND_READY;
    std::uint32_t bytes = 0;
    if (const audio::Result r = buffer_->GetCurrentPosition(&bytes, nullptr); audio::Failed(r)) return r;
    if (bytes == 0) {
        ms = 0;
        return audio::kOk;
    }
    return BytesToMs(bytes, ms);
}

audio::Result CStaticSoundVoice::MsToBytes(std::uint32_t ms, std::uint32_t& bytes) {
    KV_VOICE_LOCKED_AND_READY;
    std::uint32_t hz = 0;
    if (const audio::Result r = PresentFrequency(hz); audio::Failed(r)) return r;
    bytes = Saturate(std::uint64_t(blockAlign_) * hz * ms / kMsPerSecond);
    return audio::kOk;
}

audio::Result CStaticSoundVoice::BytesToMs(std::uint32_t bytes, std::uint32_t& ms) {
    KV_VOICE_LOCKED_AND_READY;
    std::uint32_t hz = 0;
    if (const audio::Result r = PresentFrequency(hz); audio::Failed(r)) return r;
    const std::uint64_t bytesPerSecond = std::uint64_t(blockAlign_) * hz;
    if (bytesPerSecond == 0) return audio::kErrFail;
    ms = Saturate(std::uint64_t(bytes) * kMsPerSecond / bytesPerSecond);
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetPriority(std::uint32_t priority) {
    KV_VOICE_LOCKED_AND_READY;
    if (priority == priority_) return audio::kOk;
    priority_ = priority;
    if (state_ == VoiceState::Playing || state_ == VoiceState::Starting) return PlayBuffer();
    return audio::kOk;
}

audio::Result CStaticSoundVoice::GetPriority(std::uint32_t& priority) {
    KV_VOICE_LOCKED_AND_READY;
    priority = priority_;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetLooping(std::uint32_t looping) {
    KV_VOICE_LOCKED_AND_READY;
    const std::uint32_t flag = looping ? 1 : 0;
    if (flag == looping_) return audio::kOk;
    looping_ = flag;
    if (state_ == VoiceState::Playing || state_ == VoiceState::Starting) return PlayBuffer();
    return audio::kOk;
}

audio::Result CStaticSoundVoice::GetLooping(std::uint32_t& looping) {
    KV_VOICE_LOCKED_AND_READY;
    looping = looping_;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetVolume(float level) {
    KV_VOICE_LOCKED_AND_READY;
    // Players set levels every frame; they must not fight a ramp or a fade.
    if (volumeRamp_ || pauseFade_ || resumeFade_) return audio::kFalse;
    return SetBufferLevel(level);
}

audio::Result CStaticSoundVoice::GetBufferVolume(float& level) {
    KV_VOICE_LOCKED_AND_READY;
    std::int32_t volume = 0;
    if (const audio::Result r = buffer_->GetVolume(volume); audio::Failed(r)) return r;
    level = static_cast<float>(MillibelsToLinear(volume));
    return audio::kOk;
}

audio::Result CStaticSoundVoice::GetVolume(float& level) {
    KV_VOICE_LOCKED_AND_READY;
    level = StandingLevel();
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetVolumeRamp(float level, std::uint32_t ms) {
    KV_VOICE_LOCKED_AND_READY;
    if (ms == 0) return audio::kErrInvalidArg;
    return ReplaceRamp(volumeRamp_, MakeRamp<CEasedValue>(StandingLevel(), std::clamp(level, 0.0f, 1.0f), ms));
}

audio::Result CStaticSoundVoice::GetVolumeRamp(CEasedValue* out) {
    KV_VOICE_LOCKED_AND_READY;
    return CopyRamp(volumeRamp_, out);
}

audio::Result CStaticSoundVoice::CancelVolumeRamp() {
    KV_VOICE_LOCKED_AND_READY;
    volumeRamp_.reset();
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetPan(float pan) {
    KV_VOICE_LOCKED_AND_READY;
    if (panRamp_) return audio::kFalse;
    return buffer_->SetPan(PanToDirectSound(std::clamp(pan, -1.0f, 1.0f)));
}

audio::Result CStaticSoundVoice::GetPan(float& pan) {
    KV_VOICE_LOCKED_AND_READY;
    std::int32_t value = 0;
    if (const audio::Result r = buffer_->GetPan(value); audio::Failed(r)) return r;
    pan = static_cast<float>(PanFromDirectSound(value));
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetPanRamp(float pan, std::uint32_t ms) {
    KV_VOICE_LOCKED_AND_READY;
    float start = 0.0f;
    if (const audio::Result r = GetPan(start); audio::Failed(r)) return r;
    if (ms == 0) return audio::kErrInvalidArg;
    return ReplaceRamp(panRamp_, MakeRamp<CLinearValue>(start, std::clamp(pan, -1.0f, 1.0f), ms));
}

audio::Result CStaticSoundVoice::GetPanRamp(CLinearValue* out) {
    KV_VOICE_LOCKED_AND_READY;
    return CopyRamp(panRamp_, out);
}

audio::Result CStaticSoundVoice::CancelPanRamp() {
    KV_VOICE_LOCKED_AND_READY;
    panRamp_.reset();
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetFrequency(std::uint32_t hz) {
    KV_VOICE_LOCKED_AND_READY;
    if (frequencyRamp_) return audio::kFalse;
    return buffer_->SetFrequency(ClampFrequency(hz));
}

audio::Result CStaticSoundVoice::ResetFrequency() {
    KV_VOICE_LOCKED_AND_READY;
    if (frequencyRamp_) return audio::kErrFail;
    return buffer_->SetFrequency(audio::kOriginalFrequency);
}

audio::Result CStaticSoundVoice::GetFrequency(std::uint32_t& hz) {
    KV_VOICE_LOCKED_AND_READY;
    return buffer_->GetFrequency(hz);
}

audio::Result CStaticSoundVoice::GetOriginalFrequency(std::uint32_t& hz) {
    KV_VOICE_LOCKED_AND_READY;
    hz = samplesPerSec_;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::SetFrequencyRamp(std::uint32_t hz, std::uint32_t ms) {
    KV_VOICE_LOCKED_AND_READY;
    std::uint32_t start = 0;
    if (const audio::Result r = PresentFrequency(start); audio::Failed(r)) return r;
    if (ms == 0) return audio::kErrInvalidArg;
    return ReplaceRamp(frequencyRamp_, MakeRamp<CLinearIntValue>(start, ClampFrequency(hz), ms));
}

audio::Result CStaticSoundVoice::GetFrequencyRamp(CLinearIntValue* out) {
    KV_VOICE_LOCKED_AND_READY;
    return CopyRamp(frequencyRamp_, out);
}

audio::Result CStaticSoundVoice::CancelFrequencyRamp() {
    KV_VOICE_LOCKED_AND_READY;
    frequencyRamp_.reset();
    return audio::kOk;
}

audio::Result CStaticSoundVoice::GetLengthBytes(std::uint32_t& bytes) {
    KV_VOICE_LOCKED_AND_READY;
    return source_->GetSize(bytes);
}

audio::Result CStaticSoundVoice::GetLength(std::uint32_t& ms) {
    KV_VOICE_LOCKED_AND_READY;
    std::uint32_t bytes = 0;
    if (const audio::Result r = source_->GetSize(bytes); audio::Failed(r)) return r;
    if (bytes == 0) {
        ms = 0;
        return audio::kOk;
    }
    return BytesToMs(bytes, ms);
}

audio::Result CStaticSoundVoice::IsReady() {
    Lock lock(lock_);
    return Attached() ? audio::kOk : audio::kErrNotInitialized;
}

audio::Result CStaticSoundVoice::Update(std::uint32_t elapsedMs, VoiceState* state) {
    Lock lock(lock_);
    audio::Result result = audio::kOk;
    if (!Attached()) {
        result = audio::kErrNotInitialized;
    } else {
        timeInState_ = SaturatingAdd(timeInState_, elapsedMs);
        bool playing = false;
        switch (state_) {
        case VoiceState::Playing:
            result = ReadStatus(playing);
            if (result == audio::kErrBufferLost) {
                // A lost buffer counts as ended; it is made whole for the
                // next play.
                result = RestoreAndRefill();
                const audio::Result stopped = StopNow();
                if (audio::Succeeded(result)) result = stopped;
            } else if (audio::Succeeded(result)) {
                result = playing ? AdvanceRamps(elapsedMs) : StopNow();
            }
            break;
        case VoiceState::Stopping:
            if (timeInState_ > kStoppingLimitMs) {
                SetState(VoiceState::Idle);
                break;
            }
            result = ReadStatus(playing);
            if (result == audio::kErrBufferLost) {
                result = audio::kOk;
                SetState(VoiceState::Idle);
            } else if (audio::Succeeded(result) && !playing) {
                SetState(VoiceState::Idle);
            }
            break;
        case VoiceState::Starting:
            if (timeInState_ > kStartingLimitMs) {
                result = StopNow();
                break;
            }
            result = ReadStatus(playing);
            if (result == audio::kErrBufferLost) {
                result = RestoreAndRefill();
            } else if (audio::Succeeded(result) && playing) {
                SetState(VoiceState::Playing);
            }
            break;
        case VoiceState::Idle:
        case VoiceState::Paused: break;
        default: result = audio::kErrFail; break;
        }
    }
    if (state) *state = state_;
    return result;
}

#undef KV_VOICE_LOCKED_AND_READY
