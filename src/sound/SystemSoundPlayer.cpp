/*
 * Starts sounds through the owning CGameSound and files each in a map keyed by its handle's
 * pointer until it is stopped or Update finds it ending. Start is the common way in: it records
 * the requested volume and a game-time mark, and later level changes are worked out from that
 * entry, not from what is playing. The speed volume and rate are refreshed in Update, so a sound
 * started between two updates gets the same values as those already running.
 */
#include "sound/SystemSoundPlayer.h"

#include "sound/GameSound.h"

// Starting counts as playing and Stopping as stopped, so a voice on its way to a stop already
// reports 0. A value outside the listed states gives -1.
int ReducedSoundState(VoiceState state) {
    switch (state) {
    case VoiceState::Idle:
    case VoiceState::Stopping: return 0;
    case VoiceState::Playing:
    case VoiceState::Starting: return 1;
    case VoiceState::Paused: return 2;
    }
    return -1;
}

CSystemSoundPlayer::~CSystemSoundPlayer() { sounds_.clear(); }

int CSystemSoundPlayer::Init(CGameSound* owner) {
    if (!owner) return 0;
    owner_ = owner;
    sounds_.clear();
    volume_ = 1.0f;
    appliedSpeedVolume_ = 1.0f;
    appliedRateFactor_ = 1.0f;
    held_ = 0;
    enabled_ = 1;
    return 1;
}

// An entry at 0.5 with the player at 0.8 and a speed volume of 0.5 gives 0.2 as a game-time sound
// and 0.4 as an interface sound.
float CSystemSoundPlayer::LevelOf(const Entry& entry) const {
    return entry.volume * volume_ * (entry.gameTime ? appliedSpeedVolume_ : 1.0f);
}

CSoundHandleRef CSystemSoundPlayer::Start(int32_t waveId, float volume, int gameTime) {
    CSoundHandleRef handle;
    if (!IsReady() || !enabled_ || (gameTime && held_)) return handle;
    Entry entry{CSoundHandleRef(), Clamp01(volume), gameTime};
    owner_->CreateSound(handle, waveId);
    if (!handle) return handle;
    std::uint32_t frequency = 0;
    // Takes the factor of the last Update, not a fresh one: Update sends frequencies only when the
    // factor differs from the applied one, so a sound started at another rate would keep it.
    if (gameTime) frequency = std::uint32_t(float(owner_->GetSoundBaseFrequency(handle)) * appliedRateFactor_);
    if (!owner_->PlaySound(handle, LevelOf(entry), frequency, kDefinitionFade)) {
        handle.Release();
        return handle;
    }
    entry.handle = handle;
    // Filed only after PlaySound succeeded, so a refused sound leaves no entry behind.
    sounds_[handle.Get()] = std::move(entry);
    return handle;
}

CSoundHandleRef CSystemSoundPlayer::Play(int32_t waveId, float volume) {
    // Noted before Start, so a refused request is kept too.
    last_ = SystemSoundRequest{waveId, volume};
    return Start(waveId, volume, 0);
}

CSoundHandleRef CSystemSoundPlayer::PlayGameSound(int32_t waveId, float volume) { return Start(waveId, volume, 1); }

int CSystemSoundPlayer::StopSound(const CSoundHandleRef& handle) {
    const auto it = sounds_.find(handle.Get());
    if (!IsReady() || it == sounds_.end()) return 0;
    // Copied before the erase, which destroys the entry's own reference.
    const CSoundHandleRef held = it->second.handle;
    sounds_.erase(it);
    return owner_->StopSound(held, kDefinitionFade);
}

float CSystemSoundPlayer::GetSoundVolume(const CSoundHandleRef& handle) const {
    // The volume as requested, without the player's and the speed's factors; 0 also stands for a
    // sound that is not held.
    const auto it = sounds_.find(handle.Get());
    return IsReady() && it != sounds_.end() ? it->second.volume : 0.0f;
}

int CSystemSoundPlayer::SetSoundVolume(const CSoundHandleRef& handle, float volume) {
    const auto it = sounds_.find(handle.Get());
    if (!IsReady() || it == sounds_.end()) return 0;
    Entry& entry = it->second;
    entry.volume = Clamp01(volume);
    if (!owner_->IsSoundEnding(entry.handle) &&
        !owner_->SetSoundVolume(int32_t(kPlayerFadeMs), entry.handle, LevelOf(entry)))
        return 0;
    entry.gameTime = 0;
    return 1;
}

int CSystemSoundPlayer::GetSoundState(const CSoundHandleRef& handle) const {
    const auto it = sounds_.find(handle.Get());
    if (!IsReady() || it == sounds_.end()) return -1;
    return ReducedSoundState(owner_->GetSoundState(it->second.handle));
}

void CSystemSoundPlayer::StopAll() {
    if (!IsReady()) return;
    for (auto& [key, entry] : sounds_) (void)owner_->StopSound(entry.handle, kDefinitionFade);
    sounds_.clear();
}

void CSystemSoundPlayer::Pause() {
    if (!IsReady() || held_) return;
    for (auto& [key, entry] : sounds_)
        if (entry.gameTime) (void)owner_->PauseSound(entry.handle, kPlayerFadeMs);
    held_ = 1;
}

void CSystemSoundPlayer::Resume() {
    if (!IsReady() || !held_) return;
    for (auto& [key, entry] : sounds_)
        if (entry.gameTime) (void)owner_->ResumeSound(entry.handle, kPlayerFadeMs);
    held_ = 0;
}

void CSystemSoundPlayer::SetVolume(float volume) {
    if (!IsReady() || volume == volume_) return;
    volume_ = Clamp01(volume);
    // Each level comes anew from the entry's own volume, so going down to 0 and back up loses
    // nothing.
    for (auto& [key, entry] : sounds_)
        if (!owner_->IsSoundEnding(entry.handle))
            (void)owner_->SetSoundVolume(int32_t(kPlayerFadeMs), entry.handle, LevelOf(entry));
}

void CSystemSoundPlayer::Update() {
    if (!IsReady()) return;
    FollowGate(IsSoundOptionOn(kPlayerSystem) != 0);
    FollowHold();
    const float speedVolume = GetSpeedVolume(1, 1);
    const float rateFactor = GetSpeedRateFactor(1, 0, 1);
    const bool volumeChanged = speedVolume != appliedSpeedVolume_;
    const bool rateChanged = rateFactor != appliedRateFactor_;
    // Stored before the loop because LevelOf reads appliedSpeedVolume_; otherwise the levels sent
    // below would still carry the old speed volume.
    appliedSpeedVolume_ = speedVolume;
    appliedRateFactor_ = rateFactor;
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        Entry& entry = it->second;
        if (owner_->IsSoundEnding(entry.handle)) {
            // erase returns the next element, so this path must skip the increment at the end of
            // the loop.
            it = sounds_.erase(it);
            continue;
        }
        if (entry.gameTime) {
            if (volumeChanged) (void)owner_->SetSoundVolume(int32_t(kPlayerFadeMs), entry.handle, LevelOf(entry));
            if (rateChanged)
                (void)owner_->SetSoundFrequency(
                    0, entry.handle, std::uint32_t(float(owner_->GetSoundBaseFrequency(entry.handle)) * rateFactor));
        }
        ++it;
    }
}
