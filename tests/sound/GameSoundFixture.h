#pragma once
// A started game sound over a small installed game, in the game state, with
// sound, music and effects on; the audio clock is manual.
//
// Frame() runs the game sound's frame and then moves the audio clock by one
// engine tick, so that what the players asked for has reached the voices.
#include "app/GameState.h"
#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "platform/audio/AudioClock.h"
#include "sim/GameClock.h"
#include "sim/GameSpeed.h"
#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "sound/SoundInstall.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace kvtest {

class GameSoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        audio::UseManualClock();
        savedPlayState_ = PlayState;
        savedGameInfo_ = GameInfo;
        savedSpeed_ = GameSpeedSetting();
        ResetOptionTable();
        Option(OptionId::Sound).value = 1;
        Option(OptionId::Music).value = 1;
        Option(OptionId::SoundEffects).value = 1;
        Option(OptionId::PlayList).value = 0;
        Option(OptionId::ZoomOutBelowHalf).value = 0;
        GameInfo.gameRunning = 1;
        PlayState.speedFactor = 1800;
        PlayState.pauseFlag = 0;
        PlayState.captureHold = 0;
        PlayState.openingHold = 0;
        PlayState.realFrameMs = kFrameMs;
        SetGameSpeedSetting(kStartSpeedSetting);
        state_.state = kStateGame;
        state_.zoom = 1.0f;
        SingletonTable.gameState = &state_;
        StartSound();
    }
    void TearDown() override {
        SingletonTable.gameSound = nullptr;
        sound_.reset();
        SingletonTable.gameState = nullptr;
        PlayState = savedPlayState_;
        GameInfo = savedGameInfo_;
        SetGameSpeedSetting(savedSpeed_);
        ResetOptionTable();
        audio::UseSteadyClock();
    }
    // A new game sound (the play list loaded from the install data).
    void StartSound() {
        SingletonTable.gameSound = nullptr;
        sound_.reset();
        sound_ = std::make_unique<CGameSound>();
        ASSERT_EQ(sound_->Start(nullptr), 1);
        SingletonTable.gameSound = sound_.get();
        ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    }
    // Makes waves a second long and starts a new game sound over them.
    void LengthenAndRestart(std::initializer_list<SoundId> ids) {
        SingletonTable.gameSound = nullptr;
        sound_.reset();
        for (SoundId id : ids) install_.WriteSound(SoundDefinitionTable[std::size_t(id)].body.path, id, 22'050);
        install_.WriteBank();
        StartSound();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            audio::AdvanceClock(kSoundTickMs);
            ASSERT_TRUE(audio::WaitForIdleSoundThreads());
        }
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            sound_->UpdateView();
            Ticks(1);
        }
    }
    VoiceState StateOf(const CSoundHandleRef& h) const { return sound_->GetSoundState(h); }

    static constexpr int32_t kFrameMs = 16;

    SoundInstall install_;
    CGameState state_;
    std::unique_ptr<CGameSound> sound_;
    PlayStateRecord savedPlayState_;
    GameInfoRecord savedGameInfo_;
    int savedSpeed_ = 0;
};

} // namespace kvtest
