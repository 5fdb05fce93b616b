#pragma once
// CEnvironmentSoundPlayer: the background of the world that no single game
// object asks for.
//
// Player 1 of the game sound. Six sub-players, each with its own trigger:
// the loop under trains on class-1 track, the weather's loop, the school
// noon, the city's ambience, the evening sound and the depth changes of
// trains. Once a frame the player decides whether the environment may sound
// at all and hands one play flag to each; each decides what a silent frame
// means for its sounds.
#include "sound/SchoolEveningSounds.h"
#include "sound/SoundPlayer.h"
#include "sound/TrainEnvironmentSounds.h"
#include "sound/WeatherCitySounds.h"

class CEnvironmentSoundPlayer : public CSoundPlayer {
public:
    ~CEnvironmentSoundPlayer() override;

    [[nodiscard]] int Init(CGameSound* owner) override;
    void StopAll() override;
    void Pause() override;
    void Resume() override;
    void SetVolume(float volume) override;
    void Update() override;

    // The play flag of the last Update (tests).
    [[nodiscard]] bool LastPlay() const { return lastPlay_; }

    CTrackLoopSound trackLoop;
    CWeatherLoopSound weatherLoop;
    CSchoolNoonSound schoolNoon;
    CCityAmbienceSound cityAmbience;
    CEveningSound evening;
    CDepthChangeSound depthChange;

private:
    bool lastPlay_ = false;
};
