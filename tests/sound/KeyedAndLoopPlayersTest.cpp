// The keyed player (platform sounds by station and line) and the train loop
// player (level crossings) over a started game sound, and the fleet's calls
// that reach them.
#include "sound/GameSoundFixture.h"

#include "mapview/MapView.h"
#include "transport/StationList.h"
#include "world/TileRenderer.h"

#include <gtest/gtest.h>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(KeyedPlayerTest);
KV_THREADED_SUITE(TrainLoopPlayerTest);

namespace {

// A game sound with a tile renderer, a map view and a station list; the view
// is the map pixels around cell (128, 128) and stays as set (the players are
// stepped alone, not through UpdateView).
class WorldPlayerFixture : public kvtest::GameSoundFixture {
protected:
    // The base comes first because SetView writes into the game sound that it starts. The view is
    // 1000 by 600 map pixels with the cell in its middle, so a station or crossing there is heard
    // at full level.
    void SetUp() override {
        GameSoundFixture::SetUp();
        ASSERT_EQ(renderer_.Init(), 1);
        SingletonTable.tileRenderer = &renderer_;
        SingletonTable.stationList = &stations_;
        SingletonTable.mapView = &view_;
        centre_ = SoundCellScreenPoint(0, 128, 128, 0);
        SetView({centre_.x - 500, centre_.y - 300, centre_.x + 500, centre_.y + 300});
    }
    // The table holds pointers to members of this fixture, so they are cleared here; the base then
    // ends the game sound.
    void TearDown() override {
        SingletonTable.tileRenderer = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.mapView = nullptr;
        GameSoundFixture::TearDown();
    }
    void SetView(SoundRect view) {
        view_rect_ = view;
        KeepView();
    }
    // The view set, also on a game sound started again.
    void KeepView() {
        // The rectangles live in the game sound, which a restart replaces, so they are written
        // again from the fixture's own copy. Both are set together, as the outer one must be the
        // view widened by the margin on all four sides.
        const SoundRect& view = view_rect_;
        sound_->viewRect = view;
        sound_->outerRect = {view.left - kSoundViewMargin, view.top - kSoundViewMargin, view.right + kSoundViewMargin,
            view.bottom + kSoundViewMargin};
    }
    // A frame of one player with the view kept.
    void Step(CSoundPlayer& player, int n = 1) {
        // The view is written before the update, which reads it; the tick afterwards lets the
        // engine carry out what the player asked for, so a test can look at the voices right after
        // a step.
        for (int i = 0; i < n; ++i) {
            KeepView();
            player.Update();
            Ticks(1);
        }
    }
    // The playing rate as a multiple of the wave's own: 1.2 means a fifth faster than recorded.
    float BaseRatio(const CSoundHandleRef& h) {
        return float(sound_->GetSoundFrequency(h)) / float(sound_->GetSoundBaseFrequency(h));
    }

    CTileRenderer renderer_;
    CStationList stations_;
    CMapView view_;
    SoundScreenPoint centre_;
    SoundRect view_rect_;
};

class KeyedPlayerTest : public WorldPlayerFixture {
protected:
    // A station in use anchored at the cell.
    int Station(int index, int kind, int x, int y, int level = 0, int length = kShortPlatform) {
        // Records are filled in directly, without building anything in a world. A record that no
        // test fills in is not in use and has no sound.
        StationRecord& r = stations_.Records[index];
        r.Kind = kind;
        r.Flags = kStationInUse;
        r.AnchorX = x;
        r.AnchorY = y;
        r.AnchorLevel = level;
        r.Index = index;
        r.Data.PlatformLength = length;
        return index;
    }
    CKeyedSoundPlayer& player() { return sound_->keyedPlayer; }
};

// For underground stations the platform length decides: short gives 1, like the stations at ground
// level and elevated, and long gives 2. A depot gives 0. Kind 9 has no sound although its station
// is in use, and neither have the unused station 6 and the indexes -1 and 100.
TEST_F(KeyedPlayerTest, EachStationKindHasItsArrivalSound) {
    Station(0, kStationDepot, 1, 1);
    Station(1, kStationAtGround, 1, 1);
    Station(2, kStationElevated, 1, 1);
    Station(3, kStationUnderground, 1, 1, 0, kShortPlatform);
    Station(4, kStationUnderground, 1, 1, 0, kLongPlatform);
    Station(5, 9, 1, 1);
    const struct {
        int32_t station, kind;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, -1}, {6, -1}, {-1, -1}, {100, -1}};
    for (const auto& c : cases) EXPECT_EQ(GetStationSoundKind(c.station), c.kind) << c.station;
    EXPECT_EQ(KeyedSoundWave(0, 1.0f), 78);
    EXPECT_EQ(KeyedSoundWave(3, 1.0f), 82);
    // The second argument is the rate. From 2.0 on a different wave is chosen, here 139 in place
    // of 81.
    EXPECT_EQ(KeyedSoundWave(4, 1.0f), 81);
    EXPECT_EQ(KeyedSoundWave(4, 2.0f), 139);
    EXPECT_EQ(KeyedSoundWave(5, 1.0f), kNoSound);
}

// Both requests are made before the step, so they are taken up in the same frame and joined into
// one record that carries the two station and line keys. The volume stays 1.0 and is not added up
// to 2.0.
TEST_F(KeyedPlayerTest, TwoDeparturesOfAFrameShareOneSoundAsLoudAsTheStation) {
    Station(0, kStationAtGround, 128, 128);
    EXPECT_EQ(player().PlayDeparture(0, 1, 1), 1);
    EXPECT_EQ(player().PlayDeparture(0, 2, 1), 1);
    Step(player());
    ASSERT_EQ(player().RecordCount(kKeyedDepartureFlagged), 1u);
    const KeyedSoundRecord* r = player().Record(kKeyedDepartureFlagged, 0);
    EXPECT_TRUE(r->HasKey({0, 1}) && r->HasKey({0, 2}));
    EXPECT_FLOAT_EQ(r->Volume(), 1.0f);
    ASSERT_TRUE(r->Sound());
    EXPECT_EQ(sound_->GetSoundWaveId(r->Sound()), 82);
    EXPECT_EQ(player().PlayDeparture(-1, 1, 1), 0) << "a negative key";
    EXPECT_EQ(player().PlayArrival(7, 1), 0) << "a station without a sound kind";
}

TEST_F(KeyedPlayerTest, ASecondDepartureOnAKeyTakesOverFromTheFirst) {
    // The wave is made a second long so that the first sound is still playing when the second
    // request comes. The restart replaces the game sound, so it has to come before any request or
    // handle.
    LengthenAndRestart({81});
    Station(0, kStationAtGround, 128, 128);
    (void)player().PlayDeparture(0, 1, 0);
    Step(player());
    ASSERT_EQ(player().RecordCount(kKeyedDeparture), 1u);
    // The handle is kept apart from the record, which is gone by the time the fading sound is
    // examined.
    const CSoundHandleRef first = player().Record(kKeyedDeparture, 0)->Sound();
    ASSERT_TRUE(first);
    (void)player().PlayDeparture(0, 1, 0);
    // The key is taken away by the request itself, before any update; the new sound starts with
    // the next step.
    EXPECT_FALSE(player().Record(kKeyedDeparture, 0)->HasKey({0, 1})) << "the key left the older sound";
    Step(player());
    ASSERT_EQ(player().RecordCount(kKeyedDeparture), 1u);
    const CSoundHandleRef second = player().Record(kKeyedDeparture, 0)->Sound();
    EXPECT_TRUE(second);
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(sound_->IsSoundEnding(first), 1) << "the first fades out";
}

TEST_F(KeyedPlayerTest, AFourthSoundOfAKindReplacesTheQuietest) {
    LengthenAndRestart({81});
    Station(0, kStationAtGround, 128, 128);
    Station(1, kStationAtGround, 128, 128);
    Station(2, kStationAtGround, 128, 128);
    Station(3, kStationAtGround, 128, 128);
    // Each request gets a step of its own. Made in one frame, the three would be joined into a
    // single record and the limit of three would not be reached.
    for (int s = 0; s < 3; ++s) {
        (void)player().PlayDeparture(s, 1, 0);
        Step(player());
    }
    ASSERT_EQ(player().RecordCount(kKeyedDeparture), 3u);
    // The second station goes to the edge of the margin: its sound is the
    // quietest when the fourth arrives.
    stations_.Records[1].AnchorX = 0;
    stations_.Records[1].AnchorY = 0;
    // This step brings the second station's volume down before the fourth request has to choose
    // which sound to replace.
    Step(player());
    (void)player().PlayDeparture(3, 1, 0);
    Step(player());
    ASSERT_EQ(player().RecordCount(kKeyedDeparture), 3u);
    // All places are searched, since removing a record moves those behind it. The new record is
    // the last one.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(player().Record(kKeyedDeparture, i)->HasKey({1, 1})) << i;
    EXPECT_TRUE(player().Record(kKeyedDeparture, 2)->HasKey({3, 1}));
}

TEST_F(KeyedPlayerTest, AtRate2point4TheVariantPlaysAtHalfTheRate) {
    Station(0, kStationAtGround, 128, 128);
    // From a rate of 2 on, the player switches to waves 139 and 140 and halves the rate it asks
    // for: 2.4 / 2 = 1.2. The two departures differ in their flag, so they belong to different
    // kinds and make two records even in one frame.
    sound_->rateFactors[1][1] = 2.4f;
    (void)player().PlayDeparture(0, 1, 0);
    (void)player().PlayDeparture(0, 2, 1);
    Step(player());
    const KeyedSoundRecord* plain = player().Record(kKeyedDeparture, 0);
    const KeyedSoundRecord* flagged = player().Record(kKeyedDepartureFlagged, 0);
    ASSERT_TRUE(plain && plain->Sound() && flagged && flagged->Sound());
    EXPECT_EQ(sound_->GetSoundWaveId(plain->Sound()), 139);
    EXPECT_EQ(sound_->GetSoundWaveId(flagged->Sound()), 140);
    EXPECT_NEAR(BaseRatio(plain->Sound()), 1.2f, 1e-3f);
}

// A request that cannot be heard is not refused. The first step turns the two requests into one
// record without a sound and with volume 0, and the second step removes it. Station 0 is unheard
// because of its distance, station 1 because of its level alone, as it stands in the middle of the
// view.
TEST_F(KeyedPlayerTest, UnheardStationsPlayNothingAndTheirRequestsGo) {
    Station(0, kStationAtGround, 0, 0); // beyond the outer rectangle
    Station(1, kStationElevated, 128, 128, 3);
    view_.levelCutOn = 1;
    view_.level = 1; // station 1 stands above the cut
    (void)player().PlayArrival(0, 1);
    (void)player().PlayArrival(1, 1);
    Step(player());
    ASSERT_EQ(player().RecordCount(kKeyedArrivalStation), 1u);
    EXPECT_FALSE(player().Record(kKeyedArrivalStation, 0)->Sound());
    EXPECT_FLOAT_EQ(player().Record(kKeyedArrivalStation, 0)->Volume(), 0.0f);
    Step(player());
    EXPECT_EQ(player().RecordCount(kKeyedArrivalStation), 0u);
    // Only the level cut changes, so the same request now being heard shows that the cut had
    // silenced it.
    view_.levelCutOn = 0;
    (void)player().PlayArrival(1, 1);
    Step(player());
    ASSERT_EQ(player().RecordCount(kKeyedArrivalStation), 1u);
    EXPECT_TRUE(player().Record(kKeyedArrivalStation, 0)->Sound()) << "shown without the cut";
}

TEST_F(KeyedPlayerTest, ARequestWhileHeldIsDroppedAndAPlayingSoundPauses) {
    LengthenAndRestart({81});
    Station(0, kStationAtGround, 128, 128);
    (void)player().PlayDeparture(0, 1, 0);
    Step(player());
    const CSoundHandleRef playing = player().Record(kKeyedDeparture, 0)->Sound();
    ASSERT_TRUE(playing);
    PlayState.pauseFlag = 1;
    (void)player().PlayDeparture(0, 2, 0);
    Step(player(), 5);
    EXPECT_EQ(StateOf(playing), VoiceState::Paused);
    EXPECT_EQ(player().RecordCount(kKeyedDeparture), 1u) << "the held request was promoted silent and dropped";
    PlayState.pauseFlag = 0;
    Step(player(), 5);
    EXPECT_EQ(StateOf(playing), VoiceState::Playing);
}

TEST_F(KeyedPlayerTest, TheEffectsOptionStopsEverySound) {
    LengthenAndRestart({81});
    Station(0, kStationAtGround, 128, 128);
    (void)player().PlayDeparture(0, 1, 0);
    Step(player());
    // The option works in two places: the update clears the records that exist, and a new request
    // is refused with 0 at once.
    Option(OptionId::SoundEffects).value = 0;
    Step(player());
    EXPECT_EQ(player().RecordCount(kKeyedDeparture), 0u);
    EXPECT_EQ(player().PlayDeparture(0, 1, 0), 0) << "refused while off";
}

class TrainLoopPlayerTest : public WorldPlayerFixture {
protected:
    CTrainLoopPlayer& player() { return sound_->trainLoopPlayer; }
};

TEST_F(TrainLoopPlayerTest, WithoutPointsNothingPlays) {
    Step(player(), 3);
    for (int i = 0; i < kTrainLoops; ++i) EXPECT_FALSE(player().Loop(i).Sound()) << i;
}

// The return values say whether something changed. A second add is not counted, so a single
// removal is enough to clear the point, and a further removal gives 0.
TEST_F(TrainLoopPlayerTest, APointIsHeldOnce) {
    EXPECT_EQ(player().AddPoint(128, 128, 0), 1);
    EXPECT_EQ(player().AddPoint(128, 128, 0), 0);
    EXPECT_EQ(player().PointCount(), 1u);
    EXPECT_EQ(player().RemovePoint(128, 128, 0), 1);
    EXPECT_EQ(player().HasPoint(128, 128, 0), 0);
    EXPECT_EQ(player().RemovePoint(128, 128, 0), 0);
}

TEST_F(TrainLoopPlayerTest, TheLoopsFollowTheirPointsByVisibility) {
    // The second point lies 400 map pixels right of the view: half level.
    const SoundScreenPoint a = SoundCellScreenPoint(0, 128, 128, 0);
    const SoundScreenPoint b = SoundCellScreenPoint(0, 150, 106, 0);
    // The view's right edge is placed 400 pixels left of the second point. This makes sure that
    // the edge is still to the right of the first point, which would otherwise be out of view too.
    ASSERT_GT(b.x - 400, a.x + 1);
    // The height takes in both points with 100 pixels to spare, so only the horizontal distance
    // lowers the second volume.
    SetView({a.x - 200, std::min(a.y, b.y) - 100, b.x - 400, std::max(a.y, b.y) + 100});
    (void)player().AddPoint(150, 106, 0);
    (void)player().AddPoint(128, 128, 0);
    // The farther point was added first. Loop 0 still goes to the nearer one, which shows that the
    // loops are given out by volume and not by the order of adding.
    Step(player());
    const TrainLoopRecord& first = player().Loop(0);
    const TrainLoopRecord& second = player().Loop(1);
    ASSERT_TRUE(first.Sound() && second.Sound());
    EXPECT_EQ(sound_->GetSoundWaveId(first.Sound()), 75);
    EXPECT_FLOAT_EQ(first.Volume(), 1.0f);
    EXPECT_EQ(sound_->GetSoundWaveId(second.Sound()), 76);
    EXPECT_NEAR(second.Volume(), 0.5f, 1e-6f);
    // Two points fill two loops; the third has no point and stays silent.
    EXPECT_FALSE(player().Loop(2).Sound());
    EXPECT_FLOAT_EQ(player().Loop(2).Volume(), 0.0f);
}

TEST_F(TrainLoopPlayerTest, TheRateSwapsTheLoopsAt2) {
    (void)player().AddPoint(128, 128, 0);
    (void)player().AddPoint(129, 128, 0);
    (void)player().AddPoint(128, 129, 0);
    // Three crossings in view keep every loop busy. At 2.4 the loops use waves 133 to 135 at half
    // the rate, 1.2; at 1.8, below the limit of 2, they use 75 to 77 at the full 1.8.
    sound_->rateFactors[1][1] = 2.4f;
    Step(player());
    for (int i = 0; i < kTrainLoops; ++i) {
        const CSoundHandleRef h = player().Loop(i).Sound();
        ASSERT_TRUE(h) << i;
        EXPECT_EQ(sound_->GetSoundWaveId(h), 133 + i);
        EXPECT_NEAR(BaseRatio(h), 1.2f, 1e-3f);
    }
    // Kept so that the fast loop can be checked for its fade-out after the slow one has taken its
    // place.
    const CSoundHandleRef fast = player().Loop(0).Sound();
    sound_->rateFactors[1][1] = 1.8f;
    Step(player());
    EXPECT_EQ(sound_->IsSoundEnding(fast), 1);
    for (int i = 0; i < kTrainLoops; ++i) {
        const CSoundHandleRef h = player().Loop(i).Sound();
        ASSERT_TRUE(h) << i;
        EXPECT_EQ(sound_->GetSoundWaveId(h), 75 + i);
        EXPECT_NEAR(BaseRatio(h), 1.8f, 1e-3f);
    }
}

TEST_F(TrainLoopPlayerTest, TheEffectsOptionStopsTheLoopsAndTheyComeBack) {
    (void)player().AddPoint(128, 128, 0);
    Step(player());
    ASSERT_TRUE(player().Loop(0).Sound());
    Option(OptionId::SoundEffects).value = 0;
    Step(player());
    EXPECT_FALSE(player().Loop(0).Sound());
    EXPECT_EQ(player().PointCount(), 1u) << "the points stay";
    Option(OptionId::SoundEffects).value = 1;
    // No point is added again: the loop restarts from the points that were kept while the option
    // was off.
    Step(player());
    EXPECT_TRUE(player().Loop(0).Sound());
}

} // namespace
