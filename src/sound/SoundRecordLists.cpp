/*
 * Keeps one record's sound in step with its owner. BindSound comes first, PlayWave starts a sound,
 * and Store notes changes that Apply then sends on.
 */
#include "sound/SoundRecordLists.h"

#include "sound/GameSound.h"

int RecordSound::BindSound(CGameSound* owner) {
    if (!owner) return 0;
    owner_ = owner;
    sound_.Release();
    volume_ = 1.0f;
    rate_ = 1.0f;
    return 1;
}

void RecordSound::Stop() {
    if (owner_ && sound_) (void)owner_->StopSound(sound_, kDefinitionFade);
    sound_.Release();
}

void RecordSound::Pause() {
    if (owner_ && sound_) (void)owner_->PauseSound(sound_, kPlayerFadeMs);
}

void RecordSound::Resume() {
    if (owner_ && sound_) (void)owner_->ResumeSound(sound_, kPlayerFadeMs);
}

// The comparison is exact, so the slightest difference counts as a change.
RecordSound::Changes RecordSound::Store(float level, float rate) {
    const Changes changes{level != volume_, rate != rate_};
    volume_ = level;
    rate_ = rate;
    return changes;
}

int RecordSound::PlayWave(SoundId wave, float factor) {
    if (!owner_) return 0;
    // The old sound stops before the new one is tried, so a failure leaves the record silent.
    // sound_ takes the handle only once PlaySound succeeds.
    if (sound_) Stop();
    if (wave == kNoSound) return 0;
    CSoundHandleRef handle;
    owner_->CreateSound(handle, wave);
    if (!handle) return 0;
    const auto frequency = std::uint32_t(float(owner_->GetSoundBaseFrequency(handle)) * factor);
    if (!owner_->PlaySound(handle, volume_, frequency, kDefinitionFade)) return 0;
    sound_ = std::move(handle);
    return 1;
}

int RecordSound::SoundEnding() const { return owner_ && sound_ ? owner_->IsSoundEnding(sound_) : 1; }

// The level sent is volume_, so Store must run first; the frequency follows factor, not rate_: a
// base of 22050 at 1.5 gives 33075.
void RecordSound::Apply(Changes changes, float factor) {
    if (!owner_ || !sound_) return;
    if (changes.level) (void)owner_->SetSoundVolume(int32_t(kPlayerFadeMs), sound_, volume_);
    if (changes.rate)
        (void)owner_->SetSoundFrequency(
            0, sound_, std::uint32_t(float(owner_->GetSoundBaseFrequency(sound_)) * factor));
}
