// The system, music and point players over a started game sound: gates,
// holds, priorities, the point records' sharing and cuts.
#include "sound/GameSoundFixture.h"

#include "transport/StationList.h"
#include "world/TileRenderer.h"

#include <gtest/gtest.h>
#include "support/ThreadedSuites.h"

// Steps a started game sound by hand and checks what its players do with requests. A test makes a
// request, lets frames and ticks run, then reads back counts, states, volumes or ids, because much
// of what is checked takes effect only in a player's next update. The options, the pause flag and
// the singleton table are shared state that a test writes directly, so a change made there shows
// once a frame has run. The point tests add their own view and frame step, and the last test works
// on the sound object without a player.
KV_THREADED_SUITE(MusicPlayerTest);
KV_THREADED_SUITE(PointPlayerTest);
KV_THREADED_SUITE(SystemPlayerTest);
KV_THREADED_SUITE(VoiceLevelTest);

namespace {

using SystemPlayerTest = kvtest::GameSoundFixture;
using MusicPlayerTest = kvtest::GameSoundFixture;

// By the priorities checked below, 159 ranks 64, 160 ranks 32 and 161 ranks 240, so the month tune
// is below the title tune and the fanfare above both. Changing one of these numbers can turn an
// expected refusal into a replacement.
constexpr SoundId kClick = 0;
constexpr SoundId kTitleTune = 159;
constexpr SoundId kMonthTune = 160;
constexpr SoundId kBigFanfare = 161;
constexpr SoundId kFourthTune = 162;

TEST_F(SystemPlayerTest, PlaysAndForgetsEndedSoundsOnTheNextFrame) {
    CSoundHandleRef h = sound_->systemPlayer.Play(kClick, 2.0f);
    ASSERT_TRUE(h);
    EXPECT_FLOAT_EQ(sound_->systemPlayer.GetSoundVolume(h), 1.0f) << "2.0 is clamped";
    EXPECT_EQ(sound_->systemPlayer.Last().soundId, kClick);
    EXPECT_EQ(sound_->systemPlayer.SoundCount(), 1u);
    Ticks(10); // the 20 ms sound ends
    EXPECT_EQ(sound_->systemPlayer.SoundCount(), 1u) << "still held until the next frame";
    Frame();
    EXPECT_EQ(sound_->systemPlayer.SoundCount(), 0u);
    // The player has dropped its own reference by now, but h still holds one, so the sound object
    // can be read after the player forgot it.
    EXPECT_EQ(h->waveId(), kClick) << "the caller's handle stays valid";
}

TEST_F(SystemPlayerTest, TheEffectsOptionSilencesInterfaceSounds) {
    CSoundHandleRef h = sound_->systemPlayer.Play(kClick, 0.7f);
    ASSERT_TRUE(h);
    // Writing the option stops nothing by itself; the playing sound is stopped by the frame that
    // follows, so each change here is followed by one.
    Option(OptionId::SoundEffects).value = 0;
    Frame();
    EXPECT_EQ(sound_->systemPlayer.SoundCount(), 0u) << "the gate stopped it";
    EXPECT_FALSE(sound_->systemPlayer.Play(kClick, 0.7f)) << "and refuses new ones";
    EXPECT_EQ(sound_->systemPlayer.Last().soundId, kClick) << "the request is still seen";
    Option(OptionId::SoundEffects).value = 1;
    Frame();
    EXPECT_EQ(sound_->systemPlayer.SoundCount(), 0u) << "nothing is resumed";
    EXPECT_TRUE(sound_->systemPlayer.Play(kClick, 0.7f));
}

TEST_F(SystemPlayerTest, AHoldPausesGameTimeSoundsOnly) {
    // Sound 1 has to outlast the 22 frames below; a 20 ms wave would end and be forgotten before
    // its state could be compared.
    LengthenAndRestart({1});
    CSoundHandleRef ui = sound_->systemPlayer.Play(1, 1.0f);
    CSoundHandleRef game = sound_->systemPlayer.PlayGameSound(1, 1.0f);
    ASSERT_TRUE(ui);
    ASSERT_TRUE(game);
    Frame(2);
    PlayState.pauseFlag = 1;
    Frame(10);
    // State 1 is playing and 2 is paused. Both handles play the same sound, so only the call that
    // started them can explain the difference.
    EXPECT_EQ(sound_->systemPlayer.GetSoundState(ui), 1);
    EXPECT_EQ(sound_->systemPlayer.GetSoundState(game), 2);
    EXPECT_FALSE(sound_->systemPlayer.PlayGameSound(1, 1.0f)) << "refused while held";
    PlayState.pauseFlag = 0;
    Frame(10);
    EXPECT_EQ(sound_->systemPlayer.GetSoundState(game), 1);
}

TEST(MusicPriorityTest, TracksHaveTheirDefaultPriorities) {
    // The rows sit on the edges of the ranges: 158 and 231 have priority 0 while 159 and 230 do
    // not, and 180 follows the game speed while 181, with the same priority 32, does not. The
    // value -1 stands for no track and gets 0 for both.
    const struct {
        int32_t track, priority, follows;
    } cases[] = {{161, 240, 0}, {172, 128, 0}, {159, 64, 0}, {173, 64, 0}, {177, 64, 0}, {160, 32, 1}, {174, 32, 1},
        {180, 32, 1}, {181, 32, 0}, {230, 32, 0}, {158, 0, 1}, {231, 0, 1}, {-1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetMusicPriority(c.track), c.priority) << c.track;
        EXPECT_EQ(MayFollowGameSpeed(c.track), c.follows) << c.track;
    }
}

TEST_F(MusicPlayerTest, ALowerTuneWithRespectIsRefusedAHigherOneReplaces) {
    CMusicPlayer& m = sound_->musicPlayer;
    ASSERT_EQ(m.Play(kTitleTune, 1.0f, -1, 0, 1, 1, 1, 1), 1);
    Frame();
    EXPECT_EQ(m.GetCurrentTrack(), kTitleTune);
    EXPECT_EQ(m.GetCurrentPriority(), 64);
    EXPECT_EQ(m.Play(kMonthTune, 1.0f, -1, 0, 1, 1, 1, 1), 0) << "32 below 64";
    EXPECT_EQ(m.GetCurrentTrack(), kTitleTune);
    EXPECT_EQ(m.Play(kBigFanfare, 1.0f, -1, 0, 1, 1, 1, 1), 1);
    // The request has been accepted, but the current track is read only 30 frames later, so the
    // test does not depend on how soon the change is complete.
    Frame(30);
    EXPECT_EQ(m.GetCurrentTrack(), kBigFanfare);
    EXPECT_EQ(m.GetCurrentPriority(), 240);
    // Track 162 replaces one of priority 240 here, so the rank of the running track does not
    // protect it from a request made without respect.
    EXPECT_EQ(m.Play(kFourthTune, 1.0f, -1, kPlaylistPriority, 1, 0, 1, 0), 1) << "without respect anything replaces";
    Frame(30);
    EXPECT_EQ(m.GetCurrentTrack(), kFourthTune);
}

TEST_F(MusicPlayerTest, ATrackStartedWhileHeldWaitsPaused) {
    CMusicPlayer& m = sound_->musicPlayer;
    PlayState.pauseFlag = 1;
    Frame();
    // The hold is already in force, yet the request is accepted with 1, unlike PlayGameSound of
    // the system player, which refuses while held.
    ASSERT_EQ(m.Play(kMonthTune, 1.0f, -1, 0, 1, 1, 1, 1), 1);
    Frame(3);
    EXPECT_EQ(m.GetState(), 2) << "paused";
    EXPECT_EQ(m.GetCurrentTrack(), kMonthTune);
    PlayState.pauseFlag = 0;
    Frame(3);
    EXPECT_EQ(m.GetState(), 1);
}

TEST_F(MusicPlayerTest, LosingTheFocusPausesTheMusicInThatFrame) {
    CMusicPlayer& m = sound_->musicPlayer;
    ASSERT_EQ(m.Play(kMonthTune, 1.0f, -1, 0, 1, 1, 1, 1), 1);
    Frame(2);
    ASSERT_EQ(m.GetState(), 1);
    sound_->SetFocus(0);
    // A single frame must be enough to pause, while the return of the focus below is given three
    // frames before the state is read.
    Frame();
    EXPECT_EQ(m.GetState(), 2);
    sound_->SetFocus(1);
    Frame(3);
    EXPECT_EQ(m.GetState(), 1);
}

TEST_F(MusicPlayerTest, TheMusicOptionStopsTheTrackAndRefusesRequests) {
    CMusicPlayer& m = sound_->musicPlayer;
    ASSERT_EQ(m.Play(kMonthTune, 1.0f, -1, 0, 1, 1, 1, 1), 1);
    Frame();
    Option(OptionId::Music).value = 0;
    Frame();
    // State 0 is stopped, not paused as under a hold or a lost focus, so there is no track left to
    // resume when the option comes back.
    EXPECT_EQ(m.GetState(), 0);
    EXPECT_EQ(m.Play(kMonthTune, 1.0f, -1, 0, 1, 1, 1, 1), 0);
    Option(OptionId::Music).value = 1;
    Frame();
    EXPECT_EQ(m.GetState(), 0) << "nothing starts by itself";
}

// The point player with a tile renderer and a station list, so that points
// have a level; the view is the map pixels around cell (128, 128).
class PointPlayerTest : public kvtest::GameSoundFixture {
protected:
    void SetUp() override {
        GameSoundFixture::SetUp();
        (void)renderer_.Init();
        SingletonTable.tileRenderer = &renderer_;
        SingletonTable.stationList = &stations_;
        const SoundScreenPoint c = SoundCellScreenPoint(0, 128, 128, 0);
        // The view is 1,000 by 600 pixels and the outer rectangle lies 800 pixels beyond it on
        // each side; a point's level falls from full to nothing across that margin. A point at
        // height 2 is drawn 66 pixels higher, still well inside the 300 above the centre.
        sound_->viewRect = {c.x - 500, c.y - 300, c.x + 500, c.y + 300};
        sound_->outerRect = {c.x - 1300, c.y - 1100, c.x + 1300, c.y + 1100};
        // UpdateView computes the rectangles from the map view; there is
        // none here, so the frames keep these.
        SingletonTable.mapView = nullptr;
    }
    void TearDown() override {
        // The table holds plain pointers to members of this fixture, so they are cleared before
        // those members are destroyed.
        SingletonTable.tileRenderer = nullptr;
        SingletonTable.stationList = nullptr;
        GameSoundFixture::TearDown();
    }
    // A frame that keeps the view rectangles set above.
    void PointFrame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Only the point player is updated, not the system or music player. The tick comes
            // after the update, so a sound started in this frame has played for one tick when the
            // next frame looks at it.
            const SoundRect v = sound_->viewRect, o = sound_->outerRect;
            sound_->pointPlayer.Update();
            sound_->viewRect = v;
            sound_->outerRect = o;
            Ticks(1);
        }
    }
    CPointSoundPlayer& player() { return sound_->pointPlayer; }

    CTileRenderer renderer_;
    CStationList stations_;
};

constexpr int32_t kContainerShip = 0;
constexpr int32_t kHorn = 1;
constexpr int32_t kHelicopter = 6;
constexpr int32_t kGull = 7;
constexpr int32_t kFireworks = 10;
constexpr SoundPoint kInView{128, 128, 2};
constexpr SoundPoint kFarAway{0, 0, 0};

TEST_F(PointPlayerTest, RequestsOfAFrameShareOneSoundAsLoudAsTheNearestPoint) {
    // Both requests come before the first frame and are of one kind, so they end up in one record
    // holding two ids. The far point comes first, and the volume of 1.0 shows that it neither sets
    // the level nor lowers it by averaging.
    const int32_t a = PlaySoundAt(kFarAway.x, kFarAway.y, kFarAway.z, &player(), kContainerShip);
    const int32_t b = PlaySoundAt(kInView.x, kInView.y, kInView.z, &player(), kContainerShip);
    ASSERT_NE(a, kNullSoundId);
    EXPECT_GT(b, a) << "ids count up";
    EXPECT_EQ(player().GetSoundKind(a), kContainerShip) << "known while pending";
    PointFrame();
    ASSERT_EQ(player().RecordCount(kContainerShip), 1u);
    const PointSoundRecord* r = player().Record(kContainerShip, 0);
    EXPECT_TRUE(r->Holds(a) && r->Holds(b));
    EXPECT_FLOAT_EQ(r->Volume(), 1.0f);
    EXPECT_TRUE(r->Sound());
    EXPECT_EQ(PlaySoundAt(1, 1, 0, &player(), 11), kNullSoundId) << "no kind 11";
    EXPECT_EQ(PlaySoundAt(1, 1, 0, nullptr, kHorn), kNullSoundId);
}

TEST_F(PointPlayerTest, AThirdSoundReplacesTheQuieterOfTwo) {
    const int32_t loud = player().AddSound(kHorn, kInView);
    // The frame between the requests keeps them apart: made in the same frame, they would share
    // one record and the limit of two would not be reached.
    PointFrame();
    const int32_t quiet = player().AddSound(kHorn, kFarAway);
    PointFrame();
    ASSERT_EQ(player().RecordCount(kHorn), 2u);
    const int32_t third = player().AddSound(kHorn, SoundPoint{130, 126, 2});
    PointFrame();
    EXPECT_EQ(player().RecordCount(kHorn), 2u);
    EXPECT_EQ(player().GetSoundKind(quiet), -1) << "the quieter one went";
    EXPECT_EQ(player().GetSoundKind(loud), kHorn);
    EXPECT_EQ(player().GetSoundKind(third), kHorn);
}

TEST_F(PointPlayerTest, AnEndedOneShotLeavesAndItsIdTellsSo) {
    const int32_t id = player().AddSound(kGull, kInView);
    PointFrame();
    EXPECT_EQ(player().GetSoundKind(id), kGull);
    Ticks(10); // the 20 ms wave ends
    PointFrame();
    EXPECT_EQ(player().GetSoundKind(id), -1);
    EXPECT_EQ(player().RecordCount(kGull), 0u);
}

TEST_F(PointPlayerTest, MovingRemovingAndFindingById) {
    const int32_t id = player().AddSound(kFireworks, kFarAway);
    EXPECT_EQ(player().FindSoundAt(kFireworks, kFarAway), id) << "found while pending";
    PointFrame();
    EXPECT_EQ(player().FindSoundAt(kFireworks, kFarAway), id);
    EXPECT_EQ(player().FindSoundAt(kFireworks, kInView), kNullSoundId);
    EXPECT_EQ(player().MoveSound(id, kInView), 1);
    // The move is visible without a frame in between: the lookup at the new place already finds
    // the same id.
    EXPECT_EQ(player().FindSoundAt(kFireworks, kInView), id);
    EXPECT_EQ(player().MoveSound(kNullSoundId, kInView), 0);
    // Ids count up, so one 1,000 higher has not been handed out yet and must be refused like the
    // null id.
    EXPECT_EQ(player().MoveSound(id + 1000, kInView), 0);
    EXPECT_EQ(player().RemoveSound(id), 1);
    EXPECT_EQ(player().GetSoundKind(id), -1);
    PointFrame();
    EXPECT_EQ(player().RecordCount(kFireworks), 0u) << "a record without points is dropped";
}

TEST_F(PointPlayerTest, TheEffectsGateStopsLoopsButKeepsTheirIds) {
    LengthenAndRestart({150, 152});
    // The rectangles are set again after the restart, and so wide that the points are in view
    // wherever their cells fall on the screen.
    sound_->viewRect = {-100000, -100000, 100000, 100000};
    sound_->outerRect = {-200000, -200000, 200000, 200000};
    ASSERT_EQ(sound_->IsSoundLoopedById(PointSoundWave(kHelicopter)), 1);
    const int32_t heli = player().AddSound(kHelicopter, kInView);
    const int32_t gull = player().AddSound(kGull, kInView);
    PointFrame();
    Option(OptionId::SoundEffects).value = 0;
    PointFrame();
    EXPECT_EQ(player().GetSoundKind(heli), kHelicopter) << "the loop keeps its id";
    EXPECT_FALSE(player().Record(kHelicopter, 0)->Sound()) << "without a sound";
    EXPECT_EQ(player().GetSoundKind(gull), -1) << "the one-shot is dropped";
    EXPECT_EQ(player().AddSound(kGull, kInView), kNullSoundId) << "a closed gate refuses";
    Option(OptionId::SoundEffects).value = 1;
    // The id handed out before the gate closed is still accepted, so whoever owns the loop need
    // not ask for a new one.
    EXPECT_EQ(player().MoveSound(heli, SoundPoint{129, 129, 2}), 1);
    PointFrame();
    EXPECT_TRUE(player().Record(kHelicopter, 0)->Sound()) << "the loop starts again";
}

TEST_F(PointPlayerTest, ARequestWhileHeldStartsWhenTheHoldEnds) {
    PlayState.pauseFlag = 1;
    const int32_t id = player().AddSound(kContainerShip, kInView);
    PointFrame();
    // A hold differs from a closed gate: the request gets an id and a record, and only the sound
    // is put off until the first frame after the hold.
    ASSERT_EQ(player().RecordCount(kContainerShip), 1u);
    EXPECT_FALSE(player().Record(kContainerShip, 0)->Sound());
    EXPECT_EQ(player().GetSoundKind(id), kContainerShip);
    PlayState.pauseFlag = 0;
    PointFrame();
    EXPECT_TRUE(player().Record(kContainerShip, 0)->Sound());
}

TEST_F(PointPlayerTest, TheGameSpeedSetsTheRate) {
    LengthenAndRestart({148});
    sound_->viewRect = {-100000, -100000, 100000, 100000};
    sound_->outerRect = {-200000, -200000, 200000, 200000};
    // The factor is written straight into the stored table instead of being derived from a speed
    // setting; 2.0 is what a setting of 90 gives for this entry. A sound with a base of 22,050 Hz
    // would then play at 44,100 Hz.
    sound_->rateFactors[0][1] = 2.0f;
    (void)player().AddSound(4, kInView);
    PointFrame();
    const PointSoundRecord* r = player().Record(4, 0);
    ASSERT_TRUE(r && r->Sound());
    EXPECT_EQ(sound_->GetSoundFrequency(r->Sound()), 2 * sound_->GetSoundBaseFrequency(r->Sound()));
}

} // namespace

namespace {

using VoiceLevelTest = kvtest::GameSoundFixture;

TEST_F(VoiceLevelTest, PausesAndResumesGiveBackExactlyTheLevelSet) {
    constexpr SoundId kLoop = 11;
    CSoundHandleRef h;
    sound_->CreateSound(h, kLoop);
    ASSERT_TRUE(h);
    ASSERT_EQ(sound_->PlaySound(h, 0.37f, 0, 0), 1);
    Ticks(2);
    const float level = sound_->GetSoundVolume(h);
    ASSERT_NEAR(level, 0.37f * DefinitionVolumeFactor(sound_->FindListEntry(kLoop)), 1e-6f);
    // A rounding error of one part in ten million per round would grow to about one in ten
    // thousand over 1,000 rounds. The final comparison is therefore exact, against the level read
    // before the loop, and not against the product, which is matched only within a tolerance.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(sound_->PauseSound(h, kSoundTickMs), 1);
        // Two ticks follow each call, which was given the length of one, so a pause or resume is
        // over before the next one begins.
        Ticks(2);
        ASSERT_EQ(sound_->ResumeSound(h, kSoundTickMs), 1);
        Ticks(2);
    }
    EXPECT_EQ(sound_->GetSoundVolume(h), level);
}

} // namespace
