#include "sound/RampedSoundVoice.h"

#include "sound/SoundBuffer.h"
#include "sound/SoundDeviceCaps.h"
#include "platform/os/Saturating.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();


std::uint32_t Saturate(std::uint64_t v) { return v > kU32Max ? kU32Max : static_cast<std::uint32_t>(v); }

// Moves a ramp on by the elapsed time; true when it has ended.
template<typename Ramp>
bool Advance(Ramp& ramp, std::uint32_t elapsedMs) {
    ramp.position = os::SaturatingAdd(ramp.position, elapsedMs);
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

// --- the steps under the lock ---

void CRampedSoundVoice::SetState(VoiceState state) {
    if (state == state_) return;
    state_ = state;
    timeInState_ = 0;
}

void CRampedSoundVoice::DropRamps() {
    volumeRamp_.reset();
    panRamp_.reset();
    frequencyRamp_.reset();
    pauseFade_.reset();
    resumeFade_.reset();
}

void CRampedSoundVoice::ClearVoiceFields() {
    state_ = VoiceState::Idle;
    timeInState_ = 0;
    stopFlags_ = 0;
    priority_ = 0;
    looping_ = 0;
    samplesPerSec_ = 0;
    blockAlign_ = 0;
    DropRamps();
}

audio::Result CRampedSoundVoice::StopNow() {
    if (!Attached()) return audio::kFalse;
    DropRamps();
    stopFlags_ = 0;
    if (state_ == VoiceState::Idle || state_ == VoiceState::Stopping) return audio::kFalse;
    SetState(VoiceState::Stopping);
    return HaltAndRewind();
}

audio::Result CRampedSoundVoice::PauseNow() {
    if (resumeFade_) {
        (void)SetBufferLevel(resumeFade_->to);
        resumeFade_.reset();
    }
    switch (state_) {
    case VoiceState::Paused: return audio::kFalse;
    case VoiceState::Playing:
    case VoiceState::Starting:
        if (const audio::Result r = HaltBuffer(); audio::Failed(r)) return r;
        SetState(VoiceState::Paused);
        return audio::kOk;
    case VoiceState::Idle:
    case VoiceState::Stopping: SetState(VoiceState::Paused); return audio::kOk;
    }
    return audio::kErrFail;
}

audio::Result CRampedSoundVoice::ResumeNow() {
    if (pauseFade_) {
        (void)SetBufferLevel(pauseFade_->from);
        pauseFade_.reset();
    }
    switch (state_) {
    case VoiceState::Playing:
    case VoiceState::Starting: return audio::kFalse;
    case VoiceState::Paused: return PlayFromCursor();
    case VoiceState::Idle:
    case VoiceState::Stopping: return audio::kErrFail;
    }
    return audio::kErrFail;
}

audio::Result CRampedSoundVoice::ReadStatus(bool& playing) {
    std::uint32_t status = 0;
    const audio::Result r = buffer_->GetStatus(status);
    if (audio::Failed(r)) return r;
    if (status & audio::kStatusBufferLost) return audio::kErrBufferLost;
    playing = (status & audio::kStatusPlaying) != 0;
    return audio::kOk;
}

audio::Result CRampedSoundVoice::SetBufferLevel(float level) {
    level = std::clamp(level, 0.0f, 1.0f);
    const audio::Result r = buffer_->SetVolume(LinearToMillibels(level));
    if (audio::Succeeded(r)) {
        setLevel_ = level;
        setVolume_ = LinearToMillibels(level);
    }
    return r;
}

float CRampedSoundVoice::BufferLevel() {
    std::int32_t volume = 0;
    if (audio::Failed(buffer_->GetVolume(volume))) return 0.0f;
    // The level the voice set, while the buffer still holds it: read back
    // through hundredths of a decibel it would move a little each time, and
    // every pause and resume would let it creep.
    if (setLevel_ >= 0.0f && volume == setVolume_) return setLevel_;
    return static_cast<float>(MillibelsToLinear(volume));
}

float CRampedSoundVoice::StandingLevel() {
    if (resumeFade_) return resumeFade_->to;
    if (pauseFade_) return pauseFade_->from;
    if (volumeRamp_ && (stopFlags_ & StopAtVolumeRampEnd)) return volumeRamp_->from;
    return BufferLevel();
}

audio::Result CRampedSoundVoice::PresentFrequency(std::uint32_t& hz) {
    if (const audio::Result r = ReadFrequency(hz); audio::Failed(r)) return r;
    if (hz == audio::kOriginalFrequency) hz = samplesPerSec_;
    return audio::kOk;
}

audio::Result CRampedSoundVoice::AdvanceRamps(std::uint32_t elapsedMs) {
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
        // Straight to the buffer, also for a streaming voice: a ramp moves
        // the rate every tick and needs no refill check of its own.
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

audio::Result CRampedSoundVoice::Stop() {
    return Locked([&] { return StopNow(); });
}

audio::Result CRampedSoundVoice::Pause(std::uint32_t fadeMs) {
    return Locked([&] {
        if (fadeMs > 0 && StartingOrPlaying()) {
            return ReplaceRamp(pauseFade_, MakeRamp<CEasedValue>(BufferLevel(), 0.0f, fadeMs)) == audio::kErrOutOfMemory
                ? audio::kErrOutOfMemory
                : audio::kOk;
        }
        return PauseNow();
    });
}

audio::Result CRampedSoundVoice::Resume(std::uint32_t fadeMs) {
    return Locked([&] {
        if (fadeMs > 0 && state_ == VoiceState::Paused) {
            const float level = BufferLevel();
            auto fade = MakeRamp<CEasedValue>(0.0f, level, fadeMs);
            if (!fade) return audio::kErrOutOfMemory;
            (void)buffer_->SetVolume(audio::kMinVolume);
            resumeFade_ = std::move(fade);
        }
        return ResumeNow();
    });
}

audio::Result CRampedSoundVoice::SetStopFlags(VoiceStopFlags flags) {
    return Locked([&] {
        const bool hadFlags = stopFlags_ != 0;
        stopFlags_ = flags;
        return hadFlags ? audio::kFalse : audio::kOk;
    });
}

audio::Result CRampedSoundVoice::GetState(VoiceState& state) {
    return Locked([&] {
        state = pauseFade_ ? VoiceState::Paused : state_;
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::GetStopFlags(VoiceStopFlags& flags) {
    return Locked([&] {
        flags = stopFlags_;
        return flags ? audio::kOk : audio::kFalse;
    });
}

audio::Result CRampedSoundVoice::SetPositionBytes(std::uint32_t bytes) {
    return Locked([&] { return MoveToBytes(bytes); });
}

audio::Result CRampedSoundVoice::SetPosition(std::uint32_t ms) {
    return Locked([&] {
        if (ms == 0) return MoveToBytes(0);
        std::uint32_t bytes = 0;
        if (const audio::Result r = MsToBytes(ms, bytes); audio::Failed(r)) return r;
        return MoveToBytes(bytes);
    });
}

audio::Result CRampedSoundVoice::GetPositionBytes(std::uint32_t& bytes) {
    return Locked([&] { return ReadPositionBytes(bytes); });
}

audio::Result CRampedSoundVoice::GetPosition(std::uint32_t& ms) {
    return Locked([&] {
        std::uint32_t bytes = 0;
        if (const audio::Result r = ReadPositionBytes(bytes); audio::Failed(r)) return r;
        if (bytes == 0) {
            ms = 0;
            return audio::kOk;
        }
        return BytesToMs(bytes, ms);
    });
}

audio::Result CRampedSoundVoice::MsToBytes(std::uint32_t ms, std::uint32_t& bytes) {
    return Locked([&] {
        std::uint32_t hz = 0;
        if (const audio::Result r = PresentFrequency(hz); audio::Failed(r)) return r;
        bytes = Saturate(std::uint64_t(blockAlign_) * hz * ms / kMsPerSecond);
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::BytesToMs(std::uint32_t bytes, std::uint32_t& ms) {
    return Locked([&] {
        std::uint32_t hz = 0;
        if (const audio::Result r = PresentFrequency(hz); audio::Failed(r)) return r;
        const std::uint64_t bytesPerSecond = std::uint64_t(blockAlign_) * hz;
        if (bytesPerSecond == 0) return audio::kErrFail;
        ms = Saturate(std::uint64_t(bytes) * kMsPerSecond / bytesPerSecond);
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::SetPriority(std::uint32_t priority) {
    return Locked([&] {
        if (priority == priority_) return audio::kOk;
        priority_ = priority;
        // A new priority takes effect with a new Play.
        if (StartingOrPlaying()) return PlayFromCursor();
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::GetPriority(std::uint32_t& priority) {
    return Locked([&] {
        priority = priority_;
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::SetLooping(std::uint32_t looping) {
    return Locked([&] {
        const std::uint32_t flag = looping ? 1 : 0;
        if (flag == looping_) return audio::kOk;
        looping_ = flag;
        return LoopingChanged();
    });
}

audio::Result CRampedSoundVoice::GetLooping(std::uint32_t& looping) {
    return Locked([&] {
        looping = looping_;
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::SetVolume(float level) {
    return Locked([&] {
        // Players set levels every frame; they must not fight a ramp or a
        // fade.
        if (volumeRamp_ || pauseFade_ || resumeFade_) return audio::kFalse;
        return SetBufferLevel(level);
    });
}

audio::Result CRampedSoundVoice::GetBufferVolume(float& level) {
    return Locked([&] {
        std::int32_t volume = 0;
        if (const audio::Result r = buffer_->GetVolume(volume); audio::Failed(r)) return r;
        level = BufferLevel();
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::GetVolume(float& level) {
    return Locked([&] {
        level = StandingLevel();
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::SetVolumeRamp(float level, std::uint32_t ms) {
    return Locked([&] {
        if (ms == 0) return audio::kErrInvalidArg;
        return ReplaceRamp(volumeRamp_, MakeRamp<CEasedValue>(StandingLevel(), std::clamp(level, 0.0f, 1.0f), ms));
    });
}

audio::Result CRampedSoundVoice::GetVolumeRamp(CEasedValue* out) {
    return Locked([&] { return CopyRamp(volumeRamp_, out); });
}

audio::Result CRampedSoundVoice::CancelVolumeRamp() {
    return Locked([&] {
        volumeRamp_.reset();
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::SetPan(float pan) {
    return Locked([&] {
        if (panRamp_) return audio::kFalse;
        return buffer_->SetPan(PanToDirectSound(std::clamp(pan, -1.0f, 1.0f)));
    });
}

audio::Result CRampedSoundVoice::GetPan(float& pan) {
    return Locked([&] {
        std::int32_t value = 0;
        if (const audio::Result r = buffer_->GetPan(value); audio::Failed(r)) return r;
        pan = static_cast<float>(PanFromDirectSound(value));
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::SetPanRamp(float pan, std::uint32_t ms) {
    return Locked([&] {
        float start = 0.0f;
        if (const audio::Result r = GetPan(start); audio::Failed(r)) return r;
        if (ms == 0) return audio::kErrInvalidArg;
        return ReplaceRamp(panRamp_, MakeRamp<CLinearValue>(start, std::clamp(pan, -1.0f, 1.0f), ms));
    });
}

audio::Result CRampedSoundVoice::GetPanRamp(CLinearValue* out) {
    return Locked([&] { return CopyRamp(panRamp_, out); });
}

audio::Result CRampedSoundVoice::CancelPanRamp() {
    return Locked([&] {
        panRamp_.reset();
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::SetFrequency(std::uint32_t hz) {
    return Locked([&] {
        if (frequencyRamp_) return audio::kFalse;
        return ApplyFrequency(ClampFrequency(hz));
    });
}

audio::Result CRampedSoundVoice::ResetFrequency() {
    return Locked([&] {
        if (frequencyRamp_) return audio::kErrFail;
        return ApplyFrequency(audio::kOriginalFrequency);
    });
}

audio::Result CRampedSoundVoice::GetFrequency(std::uint32_t& hz) {
    return Locked([&] { return ReadFrequency(hz); });
}

audio::Result CRampedSoundVoice::GetOriginalFrequency(std::uint32_t& hz) {
    return Locked([&] {
        hz = samplesPerSec_;
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::SetFrequencyRamp(std::uint32_t hz, std::uint32_t ms) {
    return Locked([&] {
        std::uint32_t start = 0;
        if (const audio::Result r = PresentFrequency(start); audio::Failed(r)) return r;
        if (ms == 0) return audio::kErrInvalidArg;
        return ReplaceRamp(frequencyRamp_, MakeRamp<CLinearIntValue>(start, ClampFrequency(hz), ms));
    });
}

audio::Result CRampedSoundVoice::GetFrequencyRamp(CLinearIntValue* out) {
    return Locked([&] { return CopyRamp(frequencyRamp_, out); });
}

audio::Result CRampedSoundVoice::CancelFrequencyRamp() {
    return Locked([&] {
        frequencyRamp_.reset();
        return audio::kOk;
    });
}

audio::Result CRampedSoundVoice::GetLengthBytes(std::uint32_t& bytes) {
    return Locked([&] { return ReadLengthBytes(bytes); });
}

audio::Result CRampedSoundVoice::GetLength(std::uint32_t& ms) {
    return Locked([&] {
        std::uint32_t bytes = 0;
        if (const audio::Result r = ReadLengthBytes(bytes); audio::Failed(r)) return r;
        if (bytes == 0) {
            ms = 0;
            return audio::kOk;
        }
        return BytesToMs(bytes, ms);
    });
}

audio::Result CRampedSoundVoice::IsReady() {
    Lock lock(lock_);
    return Attached() ? audio::kOk : audio::kErrNotInitialized;
}

audio::Result CRampedSoundVoice::Update(std::uint32_t elapsedMs, VoiceState* state) {
    Lock lock(lock_);
    audio::Result result = audio::kErrNotInitialized;
    if (Attached()) {
        timeInState_ = os::SaturatingAdd(timeInState_, elapsedMs);
        result = StepState(elapsedMs);
    }
    if (state) *state = state_;
    return result;
}
