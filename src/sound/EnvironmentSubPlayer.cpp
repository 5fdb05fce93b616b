/*
 * Wraps the engine's handle operations for the environment sub-players, so that each does nothing
 * without an owner or with an empty handle. PlayWave creates and starts a sound through
 * PlayHandle; Follow then adjusts it while it runs. The caller keeps the handle and the last level
 * and rate it sent.
 */
#include "sound/EnvironmentSubPlayer.h"

#include "sound/GameSound.h"

float EnvironmentSubPlayer::LevelFactor() const { return volume_ * GetSpeedVolume(1, 1) * GetMasterVolume(1); }

float EnvironmentSubPlayer::RateFactor(int32_t group) { return GetSpeedRateFactor(1, group, 1); }

int EnvironmentSubPlayer::PlayHandle(const CSoundHandleRef& sound, float level, float rate) const {
    if (!owner_ || !sound) return 0;
    // The rate scales the sound's own base frequency: 22050 at a rate of 1.5 gives 33075. The cast
    // drops any fraction.
    const auto frequency = std::uint32_t(float(owner_->GetSoundBaseFrequency(sound)) * rate);
    return owner_->PlaySound(sound, level, frequency, kDefinitionFade);
}

CSoundHandleRef EnvironmentSubPlayer::PlayWave(SoundId wave, float level, float rate) const {
    CSoundHandleRef sound;
    if (!owner_) return sound;
    owner_->CreateSound(sound, wave);
    // A sound that was created but would not start is released here, so the caller need only test
    // the returned handle.
    if (sound && !PlayHandle(sound, level, rate)) sound.Release();
    return sound;
}

void EnvironmentSubPlayer::Follow(
    const CSoundHandleRef& sound, float level, float lastLevel, float rate, float lastRate, uint32_t fadeMs) const {
    if (!owner_ || !sound) return;
    if (level != lastLevel) (void)owner_->SetSoundVolume(int32_t(fadeMs), sound, level);
    // Scaled from the base frequency, not the current one, so successive rates do not multiply up:
    // going from 2.0 back to 1.0 restores the base.
    if (rate != lastRate)
        (void)owner_->SetSoundFrequency(0, sound, std::uint32_t(float(owner_->GetSoundBaseFrequency(sound)) * rate));
}

void EnvironmentSubPlayer::StopNow(const CSoundHandleRef& sound) const {
    if (owner_ && sound) (void)owner_->StopSound(sound, 0);
}

void EnvironmentSubPlayer::StopFaded(const CSoundHandleRef& sound) const {
    if (owner_ && sound) (void)owner_->StopSound(sound, kDefinitionFade);
}

void EnvironmentSubPlayer::PauseSound(const CSoundHandleRef& sound) const {
    if (owner_ && sound) (void)owner_->PauseSound(sound, kPlayerFadeMs);
}

void EnvironmentSubPlayer::ResumeSound(const CSoundHandleRef& sound) const {
    if (owner_ && sound) (void)owner_->ResumeSound(sound, kPlayerFadeMs);
}

bool EnvironmentSubPlayer::IsActive(const CSoundHandleRef& sound) const {
    return owner_ && sound && owner_->IsSoundActive(sound);
}
