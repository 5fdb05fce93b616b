// The area player over a started game sound and a small fleet: channels by
// sound kind and visibility, the wave chains of starting, running and
// braking trains, the game speed's rate, the level cut and the link ends.
#include "sound/SoundTrainWorld.h"


#include <gtest/gtest.h>
#include "support/ThreadedSuites.h"

// Steps the area player frame by frame over a small fleet and checks which channel each train
// gets, which waves it plays and when they fade. A test places trains, steps, and reads the result
// back by source number through ChannelOf and Waves. Between steps it changes the fleet, the view
// or an option, so the next update has to react to a difference. Each frame ends with one tick of
// the audio clock, so handles are read after that tick.
KV_THREADED_SUITE(AreaPlayerTest);

namespace {

// Vehicles 30..38 of sound kind id % 3; the area player is stepped alone.
class AreaPlayerTest : public kvtest::SoundTrainWorld {
protected:
    // The kind is id % 3: 30 and 33 both give 0, so they are different vehicles competing for one
    // kind's channels, while 31 gives 1.
    static constexpr int kKind0 = 30, kKind0b = 33, kKind1 = 31;

    void SetUp() override {
        SoundTrainWorld::SetUp();
        SetUpWorld([](int id) { return id % 3; });
    }
    // The view is renewed before the update, and the audio clock moves only after it.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            KeepView();
            sound_->areaPlayer.Update();
            Ticks(1);
        }
    }
    // Null when the source holds no channel. Channels change hands between frames, so look the
    // pointer up again after each Step.
    const AreaSoundChannel* ChannelOf(int32_t source) const { return sound_->areaPlayer.Entry(source).channel; }
    SoundId Wave(const CSoundHandleRef& h) { return sound_->GetSoundWaveId(h); }
    // A null channel gives an empty list, so a comparison fails instead of crashing. The order is
    // that of Sounds(), which the start chain test relies on.
    std::vector<SoundId> Waves(const AreaSoundChannel* c) {
        std::vector<SoundId> out;
        if (c)
            for (const CSoundHandleRef& h : c->Sounds()) out.push_back(Wave(h));
        return out;
    }
};

TEST_F(AreaPlayerTest, TheThreeMostVisibleOfAKindKeepTheirColumns) {
    Train(0, kKind0, 8, 8);
    Train(1, kKind0b, 8, 9);
    Train(2, kKind0, 9, 8);
    Train(3, kKind0b, 0, 0); // beyond the view, inside the margin or out
    Step(2);
    ASSERT_NE(ChannelOf(0), nullptr);
    EXPECT_EQ(ChannelOf(0)->Variant(), 0);
    EXPECT_EQ(ChannelOf(1)->Variant(), 1);
    EXPECT_EQ(ChannelOf(2)->Variant(), 2);
    EXPECT_EQ(ChannelOf(3), nullptr);
    EXPECT_EQ(Waves(ChannelOf(1)), std::vector<SoundId>{29}) << "kind 0 column 1 runs on wave 29";
    // The handle is copied now because train 1 has no channel after the next step.
    const CSoundHandleRef displaced = ChannelOf(1)->Sounds().front();

    // Train 1 leaves the view and train 3 comes in: it takes column 1.
    fleet_->cars[1][0].cellX = 0, fleet_->cars[1][0].cellY = 0;
    // Trains 0 and 2 do not move, so column 1 is the only one that comes free.
    fleet_->cars[3][0].cellX = 8, fleet_->cars[3][0].cellY = 7;
    Step();
    ASSERT_NE(ChannelOf(3), nullptr);
    EXPECT_EQ(ChannelOf(3)->Variant(), 1);
    EXPECT_EQ(ChannelOf(1), nullptr);
    EXPECT_EQ(ChannelOf(0)->Variant(), 0) << "the others keep theirs";
    EXPECT_EQ(ChannelOf(2)->Variant(), 2);
    EXPECT_EQ(sound_->IsSoundEnding(displaced), 1) << "the displaced train fades out";
    Step();
    ASSERT_EQ(ChannelOf(3)->Sounds().size(), 1u);
    // Both trains run on wave 29, so the wave id cannot tell a new loop from an inherited one; the
    // handles can.
    EXPECT_NE(ChannelOf(3)->Sounds().front().Get(), displaced.Get()) << "a loop of its own";
    EXPECT_EQ(Wave(ChannelOf(3)->Sounds().front()), 29);
}

TEST_F(AreaPlayerTest, ChannelsPassedToOtherTrainsNeverCarryThePreviousTrainsLoop) {
    Train(0, kKind0, 8, 8);
    Train(1, kKind0b, 8, 9);
    Train(2, kKind0, 9, 8);
    Train(3, kKind0, 0, 0);
    Train(4, kKind0b, 0, 1);
    Step(2);
    ASSERT_EQ(Waves(ChannelOf(0)), std::vector<SoundId>{28});
    ASSERT_EQ(Waves(ChannelOf(1)), std::vector<SoundId>{29});
    const CSoundHandleRef old0 = ChannelOf(0)->Sounds().front();
    const CSoundHandleRef old1 = ChannelOf(1)->Sounds().front();
    // In one frame trains 0 and 1 leave the view and trains 3 and 4, also
    // running, come in: two channels of the kind change hands at once.
    fleet_->cars[0][0].cellX = 0, fleet_->cars[0][0].cellY = 2;
    fleet_->cars[1][0].cellX = 0, fleet_->cars[1][0].cellY = 3;
    fleet_->cars[3][0].cellX = 8, fleet_->cars[3][0].cellY = 7;
    // Train 4 is vehicle 33, kind 0 like the others, so columns 0 and 1 are both refilled within
    // one update.
    fleet_->cars[4][0].cellX = 7, fleet_->cars[4][0].cellY = 8;
    Step();
    ASSERT_NE(ChannelOf(3), nullptr);
    ASSERT_NE(ChannelOf(4), nullptr);
    EXPECT_EQ(ChannelOf(3)->Variant(), 0);
    EXPECT_EQ(ChannelOf(4)->Variant(), 1);
    EXPECT_EQ(ChannelOf(2)->Variant(), 2);
    EXPECT_EQ(sound_->IsSoundEnding(old0), 1);
    EXPECT_EQ(sound_->IsSoundEnding(old1), 1);
    Step();
    // Each new loop is compared with both old ones, so a crosswise mix-up, such as train 3 holding
    // train 1's loop, fails too.
    for (int32_t source : {3, 4}) {
        ASSERT_EQ(ChannelOf(source)->Sounds().size(), 1u) << source;
        const CSoundHandleRef& now = ChannelOf(source)->Sounds().front();
        EXPECT_NE(now.Get(), old0.Get()) << source;
        EXPECT_NE(now.Get(), old1.Get()) << source;
    }
}

TEST_F(AreaPlayerTest, AStartingTrainChainsItsStartWaveIntoTheRunningLoop) {
    // The timing below counts on wave 25 lasting a full second.
    LengthenAndRestart({25});
    Train(0, kKind0, 8, 8, kRunAccelerating);
    Step(2);
    ASSERT_EQ(Waves(ChannelOf(0)), (std::vector<SoundId>{25, 28}));
    const CSoundHandleRef start = ChannelOf(0)->Sounds()[0];
    const CSoundHandleRef loop = ChannelOf(0)->Sounds()[1];
    EXPECT_EQ(sound_->IsSoundPending(loop), 1) << "waits for the end of the start wave";
    // A second of 16-bit mono at 22,050 Hz is 44,100 bytes; the loop starts
    // when 2,000 bytes (45 ms) remain.
    Ticks(int((1'000 - 45 - 20) / kSoundTickMs));
    // The wait of 1,000 - 45 - 20 = 935 ms stops about 20 ms short of the handover at 955 ms.
    EXPECT_EQ(sound_->IsSoundPending(loop), 1);
    // Another 40 ms goes past 955 ms but stays short of the start wave's end at 1,000 ms, so both
    // sounds are alive together.
    Ticks(int(40 / kSoundTickMs));
    EXPECT_EQ(sound_->IsSoundPending(loop), 0);
    EXPECT_EQ(StateOf(loop), VoiceState::Playing);
    EXPECT_EQ(sound_->IsSoundActive(start), 1) << "the start wave still ends";
}

TEST_F(AreaPlayerTest, BrakingFadesTheLoopAndPlaysTheBrakingWave) {
    Train(0, kKind1, 8, 8);
    Step(2);
    ASSERT_EQ(Waves(ChannelOf(0)), std::vector<SoundId>{37});
    const CSoundHandleRef loop = ChannelOf(0)->Sounds().front();
    fleet_->runState[0] = kRunBraking;
    Step();
    EXPECT_EQ(sound_->IsSoundEnding(loop), 1);
    ASSERT_FALSE(ChannelOf(0)->Sounds().empty());
    // The new wave is looked for at the back, since the fading loop may still stand before it.
    EXPECT_EQ(Wave(ChannelOf(0)->Sounds().back()), 40);
}

TEST_F(AreaPlayerTest, TheRateIsClampedAndSwapsToTheVariantAbove2) {
    Train(0, kKind0, 8, 8);
    Step(2);
    const struct {
        float rate;
        SoundId wave;
        float ratio;
    } cases[] = {{2.4f, 86, 1.2f}, {5.0f, 86, 2.0f}, {1.5f, 28, 1.5f}, {0.3f, 28, 0.5f}, {2.0f, 28, 2.0f}};
    // Above 2 the channel changes to wave 86 and plays it at half the rate: 2.4 gives 1.2, and 5.0
    // gives 2.5, clamped to 2.0. Exactly 2.0 stays on wave 28, and 0.3 is raised to 0.5. One train
    // runs through the cases in order, so 5.0 to 1.5 also tests the way back.
    for (const auto& c : cases) {
        sound_->rateFactors[1][1] = c.rate;
        Step();
        const auto& sounds = ChannelOf(0)->Sounds();
        ASSERT_FALSE(sounds.empty()) << c.rate;
        const CSoundHandleRef& h = sounds.back();
        EXPECT_EQ(Wave(h), c.wave) << c.rate;
        EXPECT_NEAR(float(sound_->GetSoundFrequency(h)) / float(sound_->GetSoundBaseFrequency(h)), c.ratio, 1e-3f)
            << c.rate;
    }
}

TEST_F(AreaPlayerTest, TrainsHiddenByTheCutOrUndergroundAreSilent) {
    const struct {
        int level, cutOn, cut;
        bool heard;
    } cases[] = {
        {kGround, 0, 0, true}, {kGround + 3, 1, kGround, false}, {kGround - 1, 0, 0, false}, {kGround, 1, 5, true}};
    // Slot 0 is reused, so the last case also shows a silenced train getting a channel again.
    // Below ground is silent even with the cut off.
    for (const auto& c : cases) {
        Train(0, kKind0, 8, 8, kRunRunning, c.level);
        view_.levelCutOn = c.cutOn;
        view_.level = c.cut;
        Step(2);
        EXPECT_EQ(ChannelOf(0) != nullptr, c.heard) << "level " << c.level << " cut " << c.cutOn;
    }
}

TEST_F(AreaPlayerTest, TheSharedLinkEndHoldsTwoChannels) {
    // Record 1 end 0 carries link train slot 60 (vehicle 33, kind 0).
    MapEdgeLinkRecord& rec = links_.records[1];
    rec.orientation = 1;
    rec.progress = kLinkComplete;
    rec.active[0] = 1;
    rec.train[0] = 60;
    rec.cars[0] = 4;
    rec.x[0] = 8 * 32;
    rec.y[0] = 8 * 32;
    Step(2);
    ASSERT_NE(ChannelOf(60), nullptr);
    // One record end feeds two sources, 60 and 64, and each must have a channel of its own.
    ASSERT_NE(ChannelOf(64), nullptr);
    EXPECT_NE(ChannelOf(60), ChannelOf(64));
    EXPECT_EQ(ChannelOf(60)->Kind(), 0);
}

TEST_F(AreaPlayerTest, TheEffectsOptionAndTheHoldGateTheChannels) {
    LengthenAndRestart({28});
    Train(0, kKind0, 8, 8);
    Step(2);
    const CSoundHandleRef loop = ChannelOf(0)->Sounds().front();
    PlayState.pauseFlag = 1;
    Step(4);
    // The hold pauses this same handle instead of ending it, so it can go on playing after the
    // release.
    EXPECT_EQ(StateOf(loop), VoiceState::Paused);
    PlayState.pauseFlag = 0;
    Step(4);
    EXPECT_EQ(StateOf(loop), VoiceState::Playing);
    Option(OptionId::SoundEffects).value = 0;
    Step();
    EXPECT_EQ(sound_->IsSoundEnding(loop), 1);
    // One step starts the fade; three more leave the channels empty.
    Step(3);
    for (int k = 0; k < kVehicleSoundKinds; ++k)
        for (int c = 0; c < kAreaChannelsPerKind; ++c)
            EXPECT_TRUE(sound_->areaPlayer.Channel(k, c).Sounds().empty()) << k << "," << c;
}

} // namespace
