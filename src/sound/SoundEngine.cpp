/*
 * Opens the device, the sound list and the wave bank, then hands out counted handles whose voices
 * it plays, fades and retunes. A new handle waits in pendingSet_ until a tick moves it to
 * activeSet_, where its voice is updated, its delayed start is run and, once finished and
 * unreferenced, it is dropped. Ticks come from the engine's own thread or from the mover of a
 * manual clock, and pause while nothing needs them. lock_ guards the pending set, tickMutex_ the
 * active set, a handle's own lock_ its waiting start, and driveMutex_ the time of the next
 * clock-driven tick. CreateSound yields nothing until Init has succeeded.
 */
#include "sound/SoundEngine.h"

#include "platform/audio/AudioClock.h"
#include "platform/os/Event.h"
#include "platform/os/Log.h"
#include "platform/os/WaitableTimer.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundDeviceCaps.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

namespace {

using Lock = std::lock_guard<os::CriticalSection>;

constexpr float kFullLevel = 1.0f;
// How far the tick timer is set ahead before it is disarmed for a sleep, so
// that it is no longer signalled: 100 seconds.
constexpr std::uint32_t kSleepingTimerAheadMs = 100'000;

// Paused and Stopping do not count: StopSound gives such a voice no default fade-out, and a start
// tied to a paused source keeps waiting.
bool IsStartingOrPlaying(VoiceState s) { return s == VoiceState::Playing || s == VoiceState::Starting; }

} // namespace

CSoundEngine::CSoundEngine() : CWorkerThread(0), soundList_(new (std::nothrow) CMusicList) {}

// The tick sources go first, the clock's callback and then the thread, so that no tick runs while
// Shutdown empties the sets. The announcement is withdrawn here only if Body never ran; once it
// has run, its SoundThreadScope has taken over.
CSoundEngine::~CSoundEngine() {
    if (driven_.load()) audio::UnregisterClockDrivenTicker(this);
    Stop(0);
    if (announced_ && !bodyRan_.load()) audio::WithdrawSoundThread();
    Shutdown();
}

// --- start-up and shut-down ---

int CSoundEngine::Init(shell::Window* window, std::string_view bankPath) {
    if (initialized_.load()) return 1;
    // The order matters: prototypes are created on the device from waves that the list names and
    // the bank holds. A failure at any step goes through Shutdown, so a later Init begins again
    // from nothing.
    if (!CreateDevice(window) || !LoadSounds(bankPath) || !BuildVoiceTable()) {
        Shutdown();
        return 0;
    }
    audio::DeviceCaps caps;
    if (audio::Failed(device_->GetCaps(caps))) {
        Shutdown();
        return 0;
    }
    // Set before initialized_, because SetSoundFrequency clamps to these rates and handles can be
    // created as soon as the flag is up.
    SoundDeviceCaps.minSampleRate = caps.minSecondaryRate;
    SoundDeviceCaps.maxSampleRate = caps.maxSecondaryRate;
    initialized_.store(1);

    // The thread is started once, by the first successful Init; a failed
    // start leaves the sounds unticked but the engine usable. The platform
    // schedules every thread alike, so there is no priority to raise. On
    // the manual clock the clock's mover runs the ticks instead, the first
    // one a period from now, as the thread would have armed it.
    if (!announced_ && !driven_.load() && !tickOnOwnThread_ && audio::AudioClockIsManual()) {
        {
            std::lock_guard<std::mutex> drive(driveMutex_);
            nextTick_ = audio::AudioNow() + std::chrono::milliseconds(kSoundTickMs);
        }
        driven_.store(true);
        audio::RegisterClockDrivenTicker(this);
    }
    if (!announced_ && !driven_.load()) {
        audio::AnnounceSoundThread();
        announced_ = true;
        if (!Start(0, 0, nullptr, 1)) {
            audio::WithdrawSoundThread();
            announced_ = false;
        }
    }
    return 1;
}

// device_ is assigned only once the cooperative level and the primary format are accepted, so a
// failed attempt leaves it null and the next Init tries afresh. The window is not used.
int CSoundEngine::CreateDevice(shell::Window*) {
    if (device_) return 1;
    std::shared_ptr<audio::Device> device;
    if (audio::Failed(audio::Device::Create(device)) || !device) return 0;
    if (audio::Failed(device->SetCooperativeLevel(kSoundPriorityLevel)) ||
        audio::Failed(device->SetPrimaryFormat(audio::kEnginePrimaryFormat)))
        return 0;
    device_ = std::move(device);
    return 1;
}

// soundListBuilt_ stays 0 while the list is being rebuilt, which makes FindListEntry answer null
// for that time. An empty path loads the waves from their sources instead of from a bank file.
int CSoundEngine::LoadSounds(std::string_view bankPath) {
    soundListBuilt_ = 0;
    if (!soundList_) return 0;
    soundList_->Reset();
    soundListBuilt_ = soundList_->Build();
    if (!soundListBuilt_) return 0;
    return bankPath.empty() ? bank_.LoadFromSources(*soundList_) : bank_.Load(*soundList_, bankPath, 0);
}

// Makes one prototype for each listed sound that is not streamed. A single sound without a voice
// makes the whole Init fail.
int CSoundEngine::BuildVoiceTable() {
    std::vector<SoundId> copied;
    for (std::int32_t i = 0; i < soundList_->Count(); ++i) {
        const SoundId id = soundList_->WaveIdAt(i);
        // Empty slots, streamed sounds and ids already in the table are passed over. The streamed
        // test works here, before initialized_ is set, because it depends only on soundListBuilt_.
        if (id == kNoSound || IsSoundStreamedById(id) || voiceTable_.count(id)) continue;
        std::unique_ptr<CStaticSoundVoice> voice = CreatePrototypeVoice(id);
        if (!voice) {
            KV_LOG_WARN("sound", "no voice for sound %d", id);
            return 0;
        }
        voiceTable_[id] = std::move(voice);
        copied.push_back(id);
    }
    // The prototypes hold their own copies of the short sounds, and every
    // play duplicates a prototype: the bank's pages of them are not read
    // again.
    bank_.GiveBackPages(copied);
    return 1;
}

// Returns null when the bank has no reader for the id, when memory runs out or when the device
// refuses the buffer; BuildVoiceTable treats all three alike.
std::unique_ptr<CStaticSoundVoice> CSoundEngine::CreatePrototypeVoice(SoundId waveId) {
    std::unique_ptr<CWaveSource> reader;
    bank_.CreateReader(reader, waveId);
    if (!reader) return nullptr;
    auto voice = std::unique_ptr<CStaticSoundVoice>(new (std::nothrow) CStaticSoundVoice);
    audio::Guid algorithm;
    if (!voice || audio::Failed(GetAlgorithmGuid(algorithm, static_cast<std::int32_t>(Sound3DAlgorithm::Default))) ||
        audio::Failed(CStaticSoundVoice::Create(reader.get(), kEngineVoiceFlags, voice.get(), device_, algorithm)))
        return nullptr;
    return voice;
}

// Every play of a streamed sound (the music) gets a streaming voice of its
// own, with a buffer of a second of the wave (three quarters at the least).
std::unique_ptr<CSoundVoice> CSoundEngine::CreateStreamVoice(SoundId waveId) {
    std::unique_ptr<CWaveSource> reader;
    bank_.CreateReader(reader, waveId);
    if (!reader) return nullptr;
    std::uint32_t requested = 0;
    // An unknown byte rate is passed on as 0 and does not stop the voice from being made.
    if (audio::Failed(reader->GetAvgBytesPerSec(requested))) requested = 0;
    auto voice = std::unique_ptr<CStreamSoundVoice>(new (std::nothrow) CStreamSoundVoice);
    audio::Guid algorithm;
    if (!voice || audio::Failed(GetAlgorithmGuid(algorithm, static_cast<std::int32_t>(Sound3DAlgorithm::Default))) ||
        audio::Failed(
            CStreamSoundVoice::Create(reader.get(), voice.get(), device_, requested, kEngineVoiceFlags, algorithm)))
        return nullptr;
    return voice;
}

// A short sound is duplicated from its prototype, so several handles of one id can sound at once,
// each with its own voice. An id without a prototype gives null.
std::unique_ptr<CSoundVoice> CSoundEngine::CreateVoiceFor(SoundId waveId) {
    if (IsSoundStreamedById(waveId)) return CreateStreamVoice(waveId);
    const auto it = voiceTable_.find(waveId);
    if (it == voiceTable_.end()) return nullptr;
    std::unique_ptr<CStaticSoundVoice> voice;
    if (audio::Failed(CStaticSoundVoice::CreateDuplicate(voice, *it->second))) return nullptr;
    return voice;
}

// Also serves as the clean-up of a failed Init, so it must cope with members that were never
// filled. initialized_ falls first, which turns away new calls to CreateSound before the sets are
// emptied.
void CSoundEngine::Shutdown() {
    initialized_.store(0);
    HandleSet pending, active;
    {
        Lock lock(lock_);
        pending.swap(pendingSet_);
    }
    {
        std::lock_guard<std::mutex> tick(tickMutex_);
        active.swap(activeSet_);
    }
    // The handles go outside the locks: a voice's destruction stops its
    // stream thread.
    pending.clear();
    active.clear();
    voiceTable_.clear();
    bank_.Release();
    soundListBuilt_ = 0;
    if (soundList_) soundList_->Reset();
    device_.reset();
}

int CSoundEngine::WriteBank(std::string_view path) { return soundList_ ? bank_.Write(*soundList_, path) : 0; }

// --- the sound list ---

SoundId CSoundEngine::GetSoundListWaveId(std::int32_t index) const {
    return soundList_ ? soundList_->WaveIdAt(index) : kNoSound;
}
std::int32_t CSoundEngine::GetSoundListCount() const { return soundList_ ? soundList_->Count() : 0; }
std::int32_t CSoundEngine::GetSoundListBankCount() const { return soundList_ ? soundList_->BankCount() : 0; }
// Tests soundListBuilt_ and not initialized_, since Init itself looks up entries while it builds
// the voice table. Callers that must wait for a complete Init check initialized_ themselves.
const MusicListEntry* CSoundEngine::FindListEntry(SoundId waveId) const {
    return soundList_ && soundListBuilt_ ? soundList_->Find(waveId) : nullptr;
}

// Walks the list by index and counts the ids that pass the test. Empty slots reach the test as
// kNoSound, so the test has to reject them itself.
template<typename Test>
std::size_t CSoundEngine::CountListed(Test test) const {
    std::size_t n = 0;
    for (std::int32_t i = 0; i < GetSoundListCount(); ++i)
        if (test(GetSoundListWaveId(i))) ++n;
    return n;
}

std::size_t CSoundEngine::ListedCount() const {
    return CountListed([](SoundId id) { return id != kNoSound; });
}

std::size_t CSoundEngine::SourceCount() const {
    return CountListed([this](SoundId id) { return bank_.Contains(id); });
}

const char16_t* CSoundEngine::GetSoundTitle(SoundId waveId) const {
    const MusicListEntry* e = initialized_.load() ? FindListEntry(waveId) : nullptr;
    return e ? e->title : nullptr;
}
int CSoundEngine::IsSoundLoopedById(SoundId waveId) const {
    const MusicListEntry* e = FindListEntry(waveId);
    return e && e->looped ? 1 : 0;
}
int CSoundEngine::IsSoundStreamedById(SoundId waveId) const {
    const MusicListEntry* e = FindListEntry(waveId);
    return e && e->streamed ? 1 : 0;
}
int CSoundEngine::IsSoundListed(SoundId waveId) const { return initialized_.load() && FindListEntry(waveId) ? 1 : 0; }
std::uint8_t CSoundEngine::GetSoundFlag(SoundId waveId) const {
    const MusicListEntry* e = initialized_.load() ? FindListEntry(waveId) : nullptr;
    return e ? e->flag : 0;
}

float CSoundEngine::DefinitionVolume(SoundId waveId) const { return DefinitionVolumeFactor(FindListEntry(waveId)); }

// --- handles ---

void CSoundEngine::CreateSound(CSoundHandleRef& out, SoundId waveId) {
    // As the first local, the guard is destroyed last, after the inner lock scopes have closed and
    // the handle has been changed.
    const WakeOnReturn wake{*this};
    // Emptied before anything can fail, so the caller finds an empty reference after every early
    // return.
    out.Release();
    if (!initialized_.load() || !FindListEntry(waveId)) return;
    std::unique_ptr<CSoundVoice> voice = CreateVoiceFor(waveId);
    if (!voice) return;
    CSoundHandleRef created;
    created.Attach(new (std::nothrow) CSoundHandle(waveId, std::move(voice)));
    if (!created) return;
    {
        // New handles go into a set with a lock of its own, so a caller does not have to wait for
        // a running tick, which holds tickMutex_ throughout.
        Lock lock(lock_);
        pendingSet_.insert(created);
    }
    // A new stream thread gets the processor at once.
    if (IsSoundStreamedById(waveId)) std::this_thread::yield();
    out = std::move(created);
}

// Has three outcomes: the same id gives back the same handle, stopped; two streamed sounds keep
// the handle and change the source of its voice; anything else creates a new sound. Nothing is
// started here, so the caller plays the result. The handle is passed by value, which keeps it
// alive if the caller gave the same reference as out.
void CSoundEngine::SwitchStreamSound(CSoundHandleRef& out, CSoundHandleRef handle, SoundId waveId) {
    const WakeOnReturn wake{*this};
    out.Release();
    if (!handle || !initialized_.load() || !FindListEntry(waveId)) return;
    // The stop only halts the old sound; the switch goes on either way.
    (void)handle->voice()->Stop();
    if (handle->waveId() == waveId) {
        out = handle;
        return;
    }
    if (IsSoundStreamedById(handle->waveId()) && IsSoundStreamedById(waveId)) {
        std::unique_ptr<CWaveSource> reader;
        bank_.CreateReader(reader, waveId);
        if (!reader) return;
        // A voice that is not a streaming one is treated like a format mismatch and also ends in
        // CreateSound.
        auto* voice = dynamic_cast<CStreamSoundVoice*>(handle->voice());
        const audio::Result r = voice ? voice->ReplaceSource(reader) : audio::kErrBadFormat;
        // A tune of another format cannot play on this buffer: it gets a
        // voice of its own.
        if (r == audio::kErrBadFormat) {
            CreateSound(out, waveId);
            return;
        }
        if (audio::Failed(r)) return;
        // The id changes for everyone who holds this handle, and from here on volume, fades and
        // looping are looked up under the new one.
        handle->waveId_.store(waveId);
        out = handle;
        return;
    }
    CreateSound(out, waveId);
}

// Common last step of PlaySound and RunStart. A negative fade-in takes the definition's, 0 starts
// at full level at once, and a frequency of 0 returns the voice to its own rate. Volume, rate and
// looping are set before Play so that the first samples already have them.
int CSoundEngine::StartVoice(std::int32_t fadeInMs, CSoundHandle& handle, float level, std::uint32_t frequency) {
    CSoundVoice& voice = *handle.voice();
    // A halt that fails shows in the play below, which is checked.
    (void)voice.Stop();
    if (fadeInMs < 0) {
        const MusicListEntry* e = FindListEntry(handle.waveId());
        fadeInMs = e ? e->fadeIn : 0;
    }
    // The caller's level is relative to the definition: 0.5 for a sound defined at 80 percent
    // gives 0.5 x 0.8 = 0.4 on the voice.
    level *= DefinitionVolume(handle.waveId());
    if (fadeInMs > 0) {
        // The voice is silenced before the ramp is set, so that the fade rises from 0 and not from
        // the level of an earlier play.
        if (audio::Failed(voice.SetVolume(0.0f)) ||
            audio::Failed(voice.SetVolumeRamp(level, static_cast<std::uint32_t>(fadeInMs))))
            return 0;
    } else if (audio::Failed(voice.SetVolume(level))) {
        return 0;
    }
    if (audio::Failed(frequency != 0 ? voice.SetFrequency(frequency) : voice.ResetFrequency())) return 0;
    if (audio::Failed(voice.SetLooping(static_cast<std::uint32_t>(IsSoundLoopedById(handle.waveId()))))) return 0;
    return audio::Succeeded(voice.Play()) ? 1 : 0;
}

int CSoundEngine::PlaySound(CSoundHandleRef handle, float level, std::uint32_t frequency, std::int32_t fadeInMs) {
    const WakeOnReturn wake{*this};
    if (!handle) return 0;
    {
        // A delayed start still waiting is dropped first; otherwise a later tick would start the
        // sound a second time.
        Lock lock(handle->lock_);
        CancelStartLocked(*handle);
    }
    return StartVoice(fadeInMs, *handle, level, frequency);
}

int CSoundEngine::StopSound(CSoundHandleRef handle, std::int32_t fadeOutMs) {
    const WakeOnReturn wake{*this};
    if (!handle) return 0;
    {
        Lock lock(handle->lock_);
        // A sound that is still waiting for its start is stopped without a fade. The start has to
        // go before GetSoundState is asked below, because a pending handle is reported as Playing.
        if (handle->pending_) {
            CancelStartLocked(*handle);
            fadeOutMs = 0;
        }
    }
    CSoundVoice& voice = *handle->voice();
    if (fadeOutMs < 0) {
        if (IsStartingOrPlaying(GetSoundState(handle))) {
            const MusicListEntry* e = FindListEntry(handle->waveId());
            fadeOutMs = e ? e->fadeOut : 0;
        } else {
            fadeOutMs = 0;
        }
    }
    if (fadeOutMs > 0) {
        VoiceStopFlags flags = 0;
        // Stop flags already set mean that the sound is on its way out. A second call leaves that
        // fade alone, as a new ramp would draw it out.
        if (audio::Succeeded(voice.GetStopFlags(flags)) && flags != 0) return 1;
        if (audio::Failed(voice.SetVolumeRamp(0.0f, static_cast<std::uint32_t>(fadeOutMs)))) return 0;
        return audio::Succeeded(voice.SetStopFlags(StopAtVolumeRampEnd)) ? 1 : 0;
    }
    return audio::Succeeded(voice.Stop()) ? 1 : 0;
}

int CSoundEngine::PauseSound(CSoundHandleRef handle, std::uint32_t fadeMs) {
    const WakeOnReturn wake{*this};
    if (!handle) return 0;
    CSoundVoice& voice = *handle->voice();
    // A sound that is fading to its stop keeps its ramp: jumping to the target would silence it at
    // once. For a fade from 0 to 0.8 caught at 0.3, the volume is set to 0.8 and then paused.
    if (!IsSoundEnding(handle)) {
        // A running level change lands at once, so that the resume comes
        // back to the level that was asked for.
        CEasedValue ramp;
        if (voice.GetVolumeRamp(&ramp) == audio::kOk) {
            // A voice that refuses keeps the level it has; the resume goes on.
            (void)voice.CancelVolumeRamp();
            (void)voice.SetVolume(ramp.to);
        }
    }
    return audio::Succeeded(voice.Pause(fadeMs)) ? 1 : 0;
}

int CSoundEngine::ResumeSound(CSoundHandleRef handle, std::uint32_t fadeMs) {
    const WakeOnReturn wake{*this};
    if (!handle) return 0;
    bool waiting = false;
    {
        Lock lock(handle->lock_);
        waiting = handle->pending_ != 0;
    }
    // A waiting handle has nothing to resume, so its voice is stopped instead. RunDeferredStarts
    // skips a handle while its voice reports Paused.
    if (waiting) return audio::Succeeded(handle->voice()->Stop()) ? 1 : 0;
    return audio::Succeeded(handle->voice()->Resume(fadeMs)) ? 1 : 0;
}

int CSoundEngine::SetSoundVolume(std::int32_t fadeMs, CSoundHandleRef handle, float level) {
    const WakeOnReturn wake{*this};
    if (!handle) return 0;
    {
        Lock lock(handle->lock_);
        // A waiting start that has its own level takes the new one (the
        // definition volume is applied when it starts).
        if (handle->pending_ && handle->start_ && handle->start_->level >= 0.0f) {
            handle->start_->level = std::clamp(level, 0.0f, kFullLevel);
            return 1;
        }
    }
    CSoundVoice& voice = *handle->voice();
    const float scaled = level * DefinitionVolume(handle->waveId());
    if (fadeMs > 0) {
        VoiceStopFlags flags = 0;
        // During a fade to a stop the new level is ignored and the call still reports success,
        // since another ramp would take the place of the one that ends the sound.
        if (audio::Succeeded(voice.GetStopFlags(flags)) && flags != 0) return 1;
        return voice.SetVolumeRamp(scaled, static_cast<std::uint32_t>(fadeMs)) == audio::kOk ? 1 : 0;
    }
    return voice.SetVolume(scaled) == audio::kOk ? 1 : 0;
}

// Returns the level on the buffer with the definition's factor still in it; RunStart divides that
// factor out when it needs the relative level. -1 means no handle or a failed read.
float CSoundEngine::GetSoundVolume(CSoundHandleRef handle) {
    float level = 0.0f;
    if (!handle || audio::Failed(handle->voice()->GetBufferVolume(level))) return -1.0f;
    return level;
}

int CSoundEngine::SetSoundFrequency(std::int32_t rampMs, CSoundHandleRef handle, std::uint32_t hz) {
    const WakeOnReturn wake{*this};
    if (!handle) return 0;
    CSoundVoice& voice = *handle->voice();
    // 0 asks for the wave's own rate, which is resolved first so that a waiting start, too,
    // receives a real frequency.
    if (hz == 0 && audio::Failed(voice.GetOriginalFrequency(hz))) return 0;
    {
        Lock lock(handle->lock_);
        if (handle->pending_ && handle->start_ && handle->start_->frequency != 0) {
            handle->start_->frequency = std::clamp(hz, SoundDeviceCaps.minSampleRate, SoundDeviceCaps.maxSampleRate);
            return 1;
        }
    }
    const audio::Result r =
        rampMs > 0 ? voice.SetFrequencyRamp(hz, static_cast<std::uint32_t>(rampMs)) : voice.SetFrequency(hz);
    return r == audio::kOk ? 1 : 0;
}

std::uint32_t CSoundEngine::GetSoundFrequency(CSoundHandleRef handle) {
    std::uint32_t hz = 0;
    if (!handle || audio::Failed(handle->voice()->GetFrequency(hz))) return 0;
    return hz;
}

std::uint32_t CSoundEngine::GetSoundBaseFrequency(CSoundHandleRef handle) {
    std::uint32_t hz = 0;
    if (!handle || audio::Failed(handle->voice()->GetOriginalFrequency(hz))) return 0;
    return hz;
}

VoiceState CSoundEngine::GetSoundState(CSoundHandleRef handle) {
    if (!handle) return VoiceState::Idle;
    VoiceState state = VoiceState::Idle;
    if (audio::Failed(handle->voice()->GetState(state))) return VoiceState::Idle;
    Lock lock(handle->lock_);
    // A pending start hides the voice's own state: an idle voice that waits for its turn counts as
    // Playing, so IsSoundActive is true for it. Only a pause shows through.
    if (handle->pending_) return state == VoiceState::Paused ? VoiceState::Paused : VoiceState::Playing;
    return state;
}

int CSoundEngine::IsSoundActive(CSoundHandleRef handle) {
    const VoiceState s = GetSoundState(std::move(handle));
    return s == VoiceState::Playing || s == VoiceState::Paused || s == VoiceState::Starting ? 1 : 0;
}

// Answers 1 for an empty handle and for an inactive sound as well, so 0 means a live sound with no
// stop under way, or one whose flags could not be read.
int CSoundEngine::IsSoundEnding(CSoundHandleRef handle) {
    if (!handle) return 1;
    if (!IsSoundActive(handle)) return 1;
    VoiceStopFlags flags = 0;
    return audio::Succeeded(handle->voice()->GetStopFlags(flags)) && flags != 0 ? 1 : 0;
}

int CSoundEngine::IsSoundPending(CSoundHandleRef handle) {
    if (!handle) return 0;
    Lock lock(handle->lock_);
    return handle->pending_;
}

SoundId CSoundEngine::GetSoundWaveId(CSoundHandleRef handle) { return handle ? handle->waveId() : kNoSound; }

int CSoundEngine::IsSoundLooped(CSoundHandleRef handle) { return handle ? IsSoundLoopedById(handle->waveId()) : 0; }

// On success the record moves into the handle and replaces any earlier one. On failure it stays
// with the caller.
int CSoundEngine::ScheduleStart(std::unique_ptr<CSoundStartParams>& record, CSoundHandleRef handle) {
    const WakeOnReturn wake{*this};
    if (!handle || !record) return 0;
    if (record->mode == StartMode::FromSourcePosition && record->source) {
        CSoundVoice& source = *record->source->voice();
        std::uint32_t position = 0;
        const audio::Result r =
            record->unit == StartUnit::Bytes ? source.GetPositionBytes(position) : source.GetPosition(position);
        if (audio::Failed(r)) return 0;
        // The source's position is fixed now and the start becomes one from the source's
        // beginning: an offset of 500 ms at position 2000 turns into 2500. The 2000 is remembered
        // so that CountDownStart can take it off if the source ends first.
        record->positionAdded = static_cast<std::int32_t>(position);
        record->offset += record->positionAdded;
        record->mode = StartMode::AfterSourceStart;
    }
    Lock lock(handle->lock_);
    handle->start_ = std::move(record);
    handle->pending_ = 1;
    return 1;
}

void CSoundEngine::CancelStart(CSoundHandleRef handle) {
    if (!handle) return;
    Lock lock(handle->lock_);
    CancelStartLocked(*handle);
}

// The caller must hold the handle's lock. The record and the flag go together, because other
// methods read them as a pair.
void CSoundEngine::CancelStartLocked(CSoundHandle& handle) {
    handle.start_.reset();
    handle.pending_ = 0;
}

// --- the engine thread ---

int CSoundEngine::ArmTick() { return os::WaitableTimer::Arm(tickTimer_, kSoundTickMs, 0) ? 1 : 0; }

void CSoundEngine::CancelTick() { (void)os::WaitableTimer::Cancel(tickTimer_); }

int CSoundEngine::OnStart() {
    // Init raises initialized_ before it starts the thread, so this check lets that start pass.
    if (!initialized_.load()) return 0;
    tickTimer_ = audio::CreateAudioTimer(true);
    wakeEvent_ = os::Event::Create(false, false);
    if (!tickTimer_ || !wakeEvent_) return 0;
    return ArmTick();
}

int CSoundEngine::Body() {
    bodyRan_.store(true);
    audio::SoundThreadScope watched;
    // The order of the array gives the case numbers below: 0 the timer, 1 the stop, 2 the wake.
    const std::array<os::Handle, 3> waitList{tickTimer_.Duplicate(), StopEvent().Duplicate(), wakeEvent_.Duplicate()};
    for (;;) {
        switch (os::WaitAny(waitList, os::kInfinite)) {
        case 0:
            Tick();
            periodTicks_.fetch_add(1);
            // The timer is armed again only after the tick is done, so a slow tick delays the next
            // one instead of letting ticks pile up.
            if (!FallAsleep() && !ArmTick()) return 0;
            break;
        case 1: return 1;
        case 2:
            // A handle operation while the thread slept: the ticks start
            // again from now. A wake that came while it was awake changes
            // nothing.
            if (asleep_.exchange(false) && !ArmTick()) return 0;
            break;
        default: return 0;
        }
    }
}

void CSoundEngine::OnClockTicked(os::SyncClock::time_point now) {
    {
        // Held just for the check and not during the tick, so that an operation calling Wake
        // meanwhile is not blocked until the tick ends. However far the clock jumped, one call
        // runs one tick.
        std::lock_guard<std::mutex> drive(driveMutex_);
        if (asleep_.load() || now < nextTick_) return;
    }
    Tick();
    periodTicks_.fetch_add(1);
    const bool asleep = FallAsleep();
    std::lock_guard<std::mutex> drive(driveMutex_);
    // An operation that woke the ticks meanwhile set the same moment: the
    // clock stands still while its mover ticks.
    if (!asleep || !asleep_.load()) nextTick_ = now + std::chrono::milliseconds(kSoundTickMs);
}

// Returns true if the ticks may cease until Wake. On a manual clock they go on regardless, unless
// sleepOnManualClock_ is set.
bool CSoundEngine::FallAsleep() {
    if (!sleepOnManualClock_.load() && !audio::GetAudioClock()->MovesByItself()) return false;
    // Said before the look: an operation that changes a handle after the
    // look below sees it and wakes the thread.
    asleep_.store(true);
    if (driven_.load()) {
        if (!HasWork()) return true;
        asleep_.store(false);
        return false;
    }
    // The manual-reset timer is signalled now; left so, it would wake the
    // thread at once for ever. Set far ahead, it is clear, then disarmed.
    if (HasWork() || !os::WaitableTimer::Arm(tickTimer_, kSleepingTimerAheadMs, 0) ||
        !os::WaitableTimer::Cancel(tickTimer_)) {
        asleep_.store(false);
        return false;
    }
    return true;
}

// lock_ is released before tickMutex_ is taken. Tick takes them the other way round, lock_ inside
// tickMutex_, so holding both here could deadlock. Idle and paused voices without a waiting start
// are no work, even if callers still hold their handles.
bool CSoundEngine::HasWork() {
    {
        Lock lock(lock_);
        if (!pendingSet_.empty()) return true;
    }
    std::lock_guard<std::mutex> tick(tickMutex_);
    for (const CSoundHandleRef& ref : activeSet_) {
        CSoundHandle& handle = *ref.Get();
        VoiceState state = VoiceState::Idle;
        // A voice that cannot say is not driven by a tick either.
        if (audio::Succeeded(handle.voice()->GetState(state)) && state != VoiceState::Idle &&
            state != VoiceState::Paused)
            return true;
        Lock lock(handle.lock_);
        if (handle.pending_) return true;
    }
    return false;
}

void CSoundEngine::Wake() {
    if (!asleep_.load()) return;
    if (!driven_.load()) {
        (void)os::Event::Set(wakeEvent_);
        return;
    }
    // The ticks start again a period from now, as the thread's would.
    std::lock_guard<std::mutex> drive(driveMutex_);
    // The exchange lets a single caller restart the ticks; a second one arriving here finds the
    // flag down and does not push nextTick_ further away.
    if (asleep_.exchange(false)) nextTick_ = audio::AudioNow() + std::chrono::milliseconds(kSoundTickMs);
}

void CSoundEngine::OnEnd() {
    if (tickTimer_) CancelTick();
    tickTimer_.Close();
}

// New handles are moved in first, so that they are updated and can be found as sources in the same
// tick. The voices are updated before the starts are looked at, so a follower sees at once that
// its source has ended.
void CSoundEngine::Tick() {
    std::lock_guard<std::mutex> tick(tickMutex_);
    MovePending();
    ReapFinished();
    RunDeferredStarts();
}

std::size_t CSoundEngine::ActiveCount() const {
    std::lock_guard<std::mutex> tick(tickMutex_);
    return activeSet_.size();
}

void CSoundEngine::MovePending() {
    Lock lock(lock_);
    if (pendingSet_.empty()) return;
    // merge leaves behind handles that the active set already has; the clear drops those spare
    // references.
    activeSet_.merge(pendingSet_);
    pendingSet_.clear();
}

void CSoundEngine::ReapFinished() {
    for (auto it = activeSet_.begin(); it != activeSet_.end();) {
        CSoundHandle& handle = *it->Get();
        VoiceState state = VoiceState::Idle;
        const audio::Result r = handle.voice()->Update(kSoundTickMs, &state);
        bool pending = false;
        {
            Lock lock(handle.lock_);
            pending = handle.pending_ != 0;
        }
        const bool finished = audio::Failed(r) || state == VoiceState::Idle;
        // A count of 1 means that only the set still holds the handle, so nobody can play it
        // again. A pending start keeps it even then, which lets a caller schedule a sound and let
        // go of it.
        if (finished && handle.Count() <= 1 && !pending) {
            it = activeSet_.erase(it);
        } else {
            ++it;
        }
    }
}

// Runs inside Tick with tickMutex_ held, and holds the handle's lock while its start is decided,
// as CountDownStart, CheckRelativeStart and RunStart require. A paused handle is skipped, so its
// countdown stands still.
void CSoundEngine::RunDeferredStarts() {
    for (const CSoundHandleRef& ref : activeSet_) {
        CSoundHandle& handle = *ref.Get();
        VoiceState own = VoiceState::Idle;
        if (audio::Failed(handle.voice()->GetState(own)) || own == VoiceState::Paused) continue;
        Lock lock(handle.lock_);
        if (!handle.pending_ || !handle.start_) continue;
        CSoundStartParams& start = *handle.start_;
        if (!start.source) {
            CountDownStart(handle);
            continue;
        }
        // A source that is no longer active cannot give a position. The reference is let go and
        // the start goes on by counting ticks.
        if (!activeSet_.count(start.source)) {
            start.source.Release();
            CountDownStart(handle);
            continue;
        }
        CSoundHandle& source = *start.source.Get();
        bool sourcePending = false;
        {
            Lock sourceLock(source.lock_);
            sourcePending = source.pending_ != 0;
        }
        // A source that has not started itself is waited for, which lets starts be chained one
        // after another.
        if (sourcePending) continue;
        VoiceState state = VoiceState::Idle;
        if (audio::Failed(source.voice()->GetState(state)) || state == VoiceState::Idle ||
            state == VoiceState::Stopping) {
            CountDownStart(handle);
        } else if (IsStartingOrPlaying(state)) {
            CheckRelativeStart(handle);
        }
    }
}

void CSoundEngine::CountDownStart(CSoundHandle& handle) {
    CSoundStartParams& start = *handle.start_;
    // A start made relative to its source's position counts only the offset
    // it was asked for once the source has gone: the source's position was
    // where it had read to, not how long it would still sound.
    if (start.positionAdded != 0) {
        start.offset -= start.positionAdded;
        // Cleared so that the position is taken off once and not again on the next tick.
        start.positionAdded = 0;
    }
    if (start.offset <= 0) {
        RunStart(handle);
        return;
    }
    std::uint32_t step = kSoundTickMs;
    if (start.unit == StartUnit::Bytes && audio::Failed(handle.voice()->MsToBytes(kSoundTickMs, step))) {
        CancelStartLocked(handle);
        return;
    }
    // One tick's worth is taken off, in ms or in bytes of this voice. An offset of two and a half
    // ticks falls to 1.5, 0.5 and then below 0, so the sound starts on the third. The cap keeps a
    // huge byte count from turning negative and lengthening the wait.
    start.offset -= static_cast<std::int32_t>(std::min<std::uint32_t>(step, 0x7FFFFFFF));
    if (start.offset <= 0) RunStart(handle);
}

void CSoundEngine::CheckRelativeStart(CSoundHandle& handle) {
    CSoundStartParams& start = *handle.start_;
    CSoundVoice& source = *start.source->voice();
    const bool bytes = start.unit == StartUnit::Bytes;
    std::uint32_t position = 0;
    if (audio::Failed(bytes ? source.GetPositionBytes(position) : source.GetPosition(position))) {
        CancelStartLocked(handle);
        return;
    }
    // Widened to signed 64 bits because the difference below is normally negative and would wrap
    // in unsigned arithmetic.
    const std::int64_t p = position;
    if (start.mode == StartMode::AfterSourceStart) {
        if (start.offset <= p) RunStart(handle);
        return;
    }
    std::uint32_t length = 0;
    if (audio::Failed(bytes ? source.GetLengthBytes(length) : source.GetLength(length))) {
        CancelStartLocked(handle);
        return;
    }
    // Here the offset counts from the source's end: with length 10000 and offset -500, position
    // 9400 gives -600 and waits, while 9600 gives -400 and starts. An offset of 0 is not met here
    // and starts once the source is idle.
    if (start.offset < p - static_cast<std::int64_t>(length)) RunStart(handle);
}

// The caller holds the handle's lock. The record is taken out of the handle first and freed on
// return, together with its hold on the source. A failed start is not tried again, because
// pending_ is cleared either way.
void CSoundEngine::RunStart(CSoundHandle& handle) {
    std::unique_ptr<CSoundStartParams> start = std::move(handle.start_);
    float level = start->level;
    if (level < 0.0f) {
        level = kFullLevel;
        if (start->source) {
            CSoundVoice& source = *start->source->voice();
            VoiceStopFlags flags = 0;
            CEasedValue ramp;
            float read = 0.0f;
            audio::Result r = audio::kOk;
            if (audio::Succeeded(source.GetStopFlags(flags)) && flags != 0 && source.GetVolumeRamp(&ramp) == audio::kOk)
                r = source.GetVolume(read);
            else
                r = source.GetBufferVolume(read);
            // The source's definition factor is divided out, as StartVoice applies the new sound's
            // own: 0.4 read from a source defined at 80 percent gives 0.5. The factor is at least
            // 0.01, so the division is defined, and the result is capped at full level.
            if (audio::Succeeded(r)) level = std::min(kFullLevel, read / DefinitionVolume(start->source->waveId()));
        }
    }
    std::uint32_t frequency = start->frequency;
    if (frequency == 0) {
        frequency = kDefaultStartFrequency;
        std::uint32_t hz = 0;
        // Without a frequency of its own the start takes the source's current one, and the default
        // if there is no source or it cannot be read.
        if (start->source && audio::Succeeded(start->source->voice()->GetFrequency(hz))) frequency = hz;
    }
    (void)StartVoice(start->fadeIn, handle, level, frequency);
    handle.pending_ = 0;
}
