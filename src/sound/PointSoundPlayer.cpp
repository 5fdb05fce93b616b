#include "sound/PointSoundPlayer.h"

#include "core/SingletonTable.h"
#include "sound/GameSound.h"

int32_t CPointSoundPlayer::AddSound(int32_t, SoundPoint) { return kNullSoundId; }

int32_t CPointSoundPlayer::MoveSound(int32_t, SoundPoint) { return 0; }

int32_t CPointSoundPlayer::GetSoundKind(int32_t) const { return -1; }

int32_t CPointSoundPlayer::RemoveSound(int32_t) { return 1; }

int32_t CPointSoundPlayer::FindSoundAt(int32_t, SoundPoint) const { return kNullSoundId; }

int32_t PlaySoundAt(int32_t x, int32_t y, int32_t z, CPointSoundPlayer* player, int32_t kind) {
    if (!player) return kNullSoundId;
    return player->AddSound(kind, SoundPoint{x, y, z});
}

CPointSoundPlayer* GamePointSoundPlayer() {
    CGameSound* sound = SingletonTable.gameSound;
    return sound ? &sound->pointPlayer : nullptr;
}

int32_t CMusicPlayer::Play(int32_t, float, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

CMusicPlayer* GameMusicPlayer() {
    CGameSound* sound = SingletonTable.gameSound;
    return sound ? &sound->musicPlayer : nullptr;
}
