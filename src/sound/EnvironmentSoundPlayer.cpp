/*
 * Passes volume, pause, resume and stop orders on to six sub-players and gives them one shared
 * play flag per frame. Pause, Resume, SetVolume and Update do nothing until the player is ready,
 * which takes a successful Init. The held_ flag keeps Pause and Resume paired, so a repeated call
 * of either does not reach the sub-players again.
 */
#include "sound/EnvironmentSoundPlayer.h"

#include "sound/SoundQueries.h"

CEnvironmentSoundPlayer::~CEnvironmentSoundPlayer() = default;

int CEnvironmentSoundPlayer::Init(CGameSound* owner) {
    if (IsReady()) return 1;
    if (!owner) return 0;
    if (!trackLoop.Init(owner) || !weatherLoop.Init(owner) || !schoolNoon.Init(owner) || !cityAmbience.Init(owner) ||
        !evening.Init(owner) || !depthChange.Init(owner))
        return 0;
    // Reached only when all six sub-players accepted the owner. A later Init on a ready player
    // returns above and leaves volume, hold and gate as they are.
    owner_ = owner;
    volume_ = 1.0f;
    held_ = 0;
    enabled_ = 1;
    return 1;
}

void CEnvironmentSoundPlayer::StopAll() {
    trackLoop.StopAll();
    weatherLoop.StopAll();
    schoolNoon.StopAll();
    cityAmbience.StopAll();
    evening.StopAll();
    depthChange.StopAll();
}

void CEnvironmentSoundPlayer::Pause() {
    if (!IsReady() || held_) return;
    trackLoop.Pause();
    weatherLoop.Pause();
    schoolNoon.Pause();
    cityAmbience.Pause();
    evening.Pause();
    depthChange.Pause();
    held_ = 1;
}

void CEnvironmentSoundPlayer::Resume() {
    if (!IsReady() || !held_) return;
    trackLoop.Resume();
    weatherLoop.Resume();
    schoolNoon.Resume();
    cityAmbience.Resume();
    evening.Resume();
    depthChange.Resume();
    held_ = 0;
}

void CEnvironmentSoundPlayer::SetVolume(float volume) {
    if (!IsReady()) return;
    volume_ = Clamp01(volume);
    trackLoop.SetVolume(volume_);
    weatherLoop.SetVolume(volume_);
    schoolNoon.SetVolume(volume_);
    cityAmbience.SetVolume(volume_);
    evening.SetVolume(volume_);
    depthChange.SetVolume(volume_);
}

void CEnvironmentSoundPlayer::Update() {
    if (!IsReady()) return;
    FollowGate(IsPlayerActive(kPlayerEnvironment) != 0);
    FollowHold();
    // Computed after the gate and hold calls so that it uses this frame's state. A volume of 0
    // gives false even with the gate open.
    const bool play = enabled_ && !held_ && volume_ > 0.0f;
    lastPlay_ = play;
    trackLoop.Update(play);
    weatherLoop.Update(play);
    schoolNoon.Update(play);
    if (cityAmbience.IsBound()) cityAmbience.Update(play);
    evening.Update(play);
    if (depthChange.IsBound()) depthChange.Update(play);
}
