// The game sound's frame: which players run in which state, the view tally's
// cadence, the focus, the volume fades and the masks.
#include "sound/GameSoundFixture.h"

#include <gtest/gtest.h>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(GameSoundFrameTest);

namespace {

using GameSoundFrameTest = kvtest::GameSoundFixture;
constexpr SoundPoint kSomewhere{40, 50, 2};
constexpr int32_t kJet = 4;

// Indexes 0 to 6 each name one player, as bit 1 << index: 5 gives 0x20 and 6 gives 0x40. The next
// three are groups. 7 is every bit, 8 is 0x41 (bits 0 and 6) and 9 is 0x3E (bits 1 to 5), so 8 and
// 9 together cover the seven players without overlap. An index outside the table gives 0, a mask
// that selects nobody.
TEST(PlayerMaskTest, IndexesNameTheirPlayers) {
    const struct {
        int32_t index, mask;
    } cases[] = {{0, 1}, {5, 0x20}, {6, 0x40}, {7, -1}, {8, 0x41}, {9, 0x3E}, {10, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(PlayerMask(c.index), c.mask) << c.index;
}

TEST_F(GameSoundFrameTest, StartBindsEveryPlayer) {
    for (int i = 0; i < kSoundPlayerCount; ++i) EXPECT_EQ(sound_->Player(i)->IsReady(), 1) << i;
    // 7 is a valid mask index but not a player, so the lookup must give null.
    EXPECT_EQ(sound_->Player(7), nullptr);
    ASSERT_NE(sound_->Playlist(), nullptr);
    EXPECT_EQ(sound_->Playlist()->IsAttached(), 1);
}

TEST_F(GameSoundFrameTest, OutsideTheGameOnlyTheSystemAndMusicPlayersRun) {
    // The speed moves the volume factor away from 1.0 first; without that the reset to 1.0 checked
    // below would prove nothing.
    SetGameSpeedSetting(90);
    Frame();
    EXPECT_FLOAT_EQ(sound_->speedVolumes[1], 0.4f);
    const int32_t id = sound_->pointPlayer.AddSound(kJet, kSomewhere);
    ASSERT_NE(id, kNullSoundId);

    // The request made above is still waiting when the state changes. It becomes a record only
    // when the point player is updated, so a count of 0 here and 1 after the return to the game
    // shows both that the player was skipped and that the request was kept.
    state_.state = kStateTitle;
    Frame();
    EXPECT_EQ(sound_->pointPlayer.RecordCount(kJet), 0u) << "the point player was not updated";
    EXPECT_FLOAT_EQ(sound_->masterVolume, 1.0f);
    for (float v : sound_->speedVolumes) EXPECT_FLOAT_EQ(v, 1.0f);
    for (const auto& group : sound_->rateFactors)
        for (float v : group) EXPECT_FLOAT_EQ(v, 1.0f);
    // Outside the game the counter is held at its limit, so the first frame back in the game
    // tallies at once.
    EXPECT_EQ(sound_->framesSinceTally, kTallyFrames);

    state_.state = kStateGame;
    Frame();
    EXPECT_EQ(sound_->pointPlayer.RecordCount(kJet), 1u);
}

TEST_F(GameSoundFrameTest, AStillViewIsTalliedEvery61stFrame) {
    Frame();
    EXPECT_EQ(sound_->framesSinceTally, 0) << "the first game frame tallies at once";
    // A tally sets the counter to 0 and each still frame adds one. It may reach kTallyFrames
    // without a tally; only the frame after that tallies and starts again from 0.
    for (int i = 1; i <= kTallyFrames; ++i) {
        Frame();
        EXPECT_EQ(sound_->framesSinceTally, i);
    }
    Frame();
    EXPECT_EQ(sound_->framesSinceTally, 0);
    sound_->SetFocus(1);
    EXPECT_EQ(sound_->framesSinceTally, kTallyFrames);
    Frame();
    EXPECT_EQ(sound_->framesSinceTally, 0) << "a focus gain tallies on the next frame";
}

// The fade's position serves as a probe for frames that ran, as each adds kFrameMs. It reads 16
// after the loss, still 16 after three more frames, and 32 after the gain.
TEST_F(GameSoundFrameTest, WithoutFocusOnlyTheFrameAfterTheChangeRuns) {
    sound_->FadeVolume(1000, 0.0f, PlayerMask(kPlayerMusic));
    sound_->SetFocus(0);
    Frame();
    EXPECT_EQ(sound_->Fade(kPlayerMusic)->position, uint32_t(kFrameMs)) << "the frame after the loss runs";
    EXPECT_EQ(sound_->focusChanged, 0);
    Frame(3);
    EXPECT_EQ(sound_->Fade(kPlayerMusic)->position, uint32_t(kFrameMs)) << "then nothing advances";
    sound_->SetFocus(1);
    Frame();
    EXPECT_EQ(sound_->Fade(kPlayerMusic)->position, uint32_t(2 * kFrameMs));
}

TEST_F(GameSoundFrameTest, FadesClampRunAndCancel) {
    // A fade of 0 ms sets the volume at once, which gives the next fade a known start of 0.
    sound_->FadeVolume(0, 0.0f, kMaskAllButSystem);
    sound_->FadeVolume(100, 1.5f, kMaskAllButSystem);
    ASSERT_NE(sound_->Fade(kPlayerMusic), nullptr);
    EXPECT_FLOAT_EQ(sound_->Fade(kPlayerMusic)->to, 1.0f) << "1.5 fades to 1.0";
    EXPECT_EQ(sound_->Fade(kPlayerSystem), nullptr) << "not in the mask";
    ASSERT_NE(sound_->Fade(kPlayerArea), nullptr) << "every world player fades in";
    EXPECT_FLOAT_EQ(sound_->Fade(kPlayerArea)->to, 1.0f);
    EXPECT_FLOAT_EQ(GetPlayerTargetVolume(kPlayerMusic), 1.0f);
    // Three frames are 48 of the 100 ms, so the volume lies between the ends; four more make 112
    // ms, past the end.
    Frame(3);
    const float partway = sound_->musicPlayer.GetVolume();
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 1.0f);
    Frame(4);
    EXPECT_FLOAT_EQ(sound_->musicPlayer.GetVolume(), 1.0f);
    EXPECT_EQ(sound_->Fade(kPlayerMusic), nullptr) << "a finished fade is freed";

    sound_->FadeVolume(1000, 0.0f, PlayerMask(kPlayerPoint));
    Frame();
    sound_->FadeVolume(0, 0.25f, PlayerMask(kPlayerPoint));
    EXPECT_EQ(sound_->Fade(kPlayerPoint), nullptr) << "0 ms cancels";
    EXPECT_FLOAT_EQ(sound_->pointPlayer.GetVolume(), 0.25f);
    // Further frames show that the cancelled fade of 1000 ms does not pull the volume on towards
    // 0.
    Frame(3);
    EXPECT_FLOAT_EQ(sound_->pointPlayer.GetVolume(), 0.25f);
}

TEST_F(GameSoundFrameTest, AFadeUnderAHoldJumpsToItsTargetWhenTheHoldEnds) {
    sound_->FadeVolume(0, 0.0f, kMaskAllButSystem);
    sound_->FadeVolume(50, 1.0f, kMaskAllButSystem);
    PlayState.pauseFlag = 1;
    // Five frames are 80 ms, more than the fade's 50. Its time runs on under the hold, but the
    // volume is not written and the fade is not freed until a frame without the hold.
    Frame(5);
    EXPECT_FLOAT_EQ(sound_->musicPlayer.GetVolume(), 0.0f) << "the player's volume stands";
    ASSERT_NE(sound_->Fade(kPlayerMusic), nullptr);
    EXPECT_GE(sound_->Fade(kPlayerMusic)->position, 50u);
    PlayState.pauseFlag = 0;
    Frame();
    EXPECT_FLOAT_EQ(sound_->musicPlayer.GetVolume(), 1.0f);
    EXPECT_EQ(sound_->Fade(kPlayerMusic), nullptr);
}

TEST_F(GameSoundFrameTest, TheLoadFadesEverythingButTheSystemPlayerInOverASecond) {
    sound_->FadeVolume(0, 0.0f, kMaskAllButSystem);
    sound_->FadeVolume(1000, 1.0f, kMaskAllButSystem);
    EXPECT_FLOAT_EQ(sound_->systemPlayer.GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound_->pointPlayer.GetVolume(), 0.0f);
    // At 250 ms a frame the fade takes exactly four: three that each raise the volume and a fourth
    // that lands on 1.0.
    PlayState.realFrameMs = 250;
    float previous = 0.0f;
    for (int i = 0; i < 3; ++i) {
        sound_->UpdateView();
        EXPECT_GT(sound_->pointPlayer.GetVolume(), previous);
        previous = sound_->pointPlayer.GetVolume();
    }
    sound_->UpdateView();
    EXPECT_FLOAT_EQ(sound_->pointPlayer.GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound_->musicPlayer.GetVolume(), 1.0f);
}

TEST_F(GameSoundFrameTest, StopAllPlayersStopsOnlyTheMask) {
    CSoundHandleRef click = sound_->systemPlayer.Play(0, 1.0f);
    ASSERT_TRUE(click);
    ASSERT_EQ(sound_->musicPlayer.Play(160, 1.0f, -1, 0, 1, 1, 1, 0), 1);
    Frame();
    sound_->StopAllPlayers(PlayerMask(kPlayerMusic));
    EXPECT_EQ(sound_->musicPlayer.GetState(), 0);
    EXPECT_EQ(sound_->systemPlayer.SoundCount(), 1u);
    sound_->StopAllPlayers(kMaskAllPlayers);
    EXPECT_EQ(sound_->systemPlayer.SoundCount(), 0u);
}

} // namespace
