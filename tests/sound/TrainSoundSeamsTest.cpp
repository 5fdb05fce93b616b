// The fleet's sound calls reach the game sound: a departure step at a
// platform asks the keyed player for the station's or the material train's
// sound, a train on a level crossing registers the crossing with the train
// loop player, and loading the fleet's section takes every crossing out.
#include "platform/audio/AudioClock.h"
#include "sound/GameSound.h"
#include "sound/SoundInstall.h"
#include "transport/TrainFixture.h"
#include "transport/TrainFleetSave.h"

#include <gtest/gtest.h>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(TrainSoundSeams);

namespace {

// The fleet's neighbours as the game has them for sounds, without a world
// for passengers, fares and jobs: each job step moves five units.
class SoundTrainWorld final : public TrainWorld {
public:
    int IsTrackOccupied(int, int, int, int) override { return 0; }
    void AdvanceLinkTimers() override {}
    std::int32_t SumPassengerPool(int, int, int, std::int32_t) override { return 0; }
    std::int32_t EconomyIndex() override { return 100; }
    std::int64_t CollectTrainFare(int, std::int32_t, std::int32_t) override { return 0; }
    void BuyMaterial(std::int32_t) override {}
    void SellMaterial(std::int32_t) override {}
    void AddStationSample(int, std::span<const float, kPassengerCategories>, std::int32_t) override {}
    void AdvanceJob(TrainMaterialJob& job) override { job.moved = 5; }
    void RestartJob(TrainMaterialJob& job) override { job.moved = 0; }
    int UpdateHeadlights() override { return 0; }
};

class TrainSoundSeams : public kvtest::TrainMap {
protected:
    void SetUp() override {
        TrainMap::SetUp();
        audio::UseManualClock();
        sound_ = std::make_unique<CGameSound>();
        ASSERT_EQ(sound_->Start(nullptr), 1);
        SingletonTable.gameSound = sound_.get();
        SetTrainWorld(&world_);
    }
    void TearDown() override {
        SetTrainWorld(nullptr);
        SingletonTable.gameSound = nullptr;
        sound_.reset();
        audio::UseSteadyClock();
        TrainMap::TearDown();
    }
    // The platform line of a key the keyed player holds for the kind at the
    // station; -1 when none.
    int RequestedLine(int32_t kind, int station) const {
        for (int line = 0; line <= kMaxStationLines; ++line)
            if (sound_->keyedPlayer.HasRequest(kind, {station, line})) return line;
        return -1;
    }
    // A line along x on row 100 with a station of the kind on it, and a
    // 2-car train of the vehicle standing at its platform.
    int StandingTrain(int vehicle, int kind) {
        LayAlongX(100, 10, 200);
        const int station = Build(kind, 1, 5, 0, 70, 101, 0);
        EXPECT_GE(station, 0);
        for (auto& train : timetables_->Record(station)->EntryFlags) std::fill(std::begin(train), std::end(train), 0);
        EXPECT_EQ(Place(0, vehicle, 2, 68, 100), 0);
        EXPECT_EQ(fleet_->runState[0], kRunAtPlatform);
        timetables_->Record(station)->EntryFlags[0][0] = kEntryPass;
        return station;
    }

    kvtest::SoundInstall install_;
    SoundTrainWorld world_;
    std::unique_ptr<CGameSound> sound_;
};

TEST_F(TrainSoundSeams, ABoardingTrainSoundsItsStationsArrival) {
    const struct {
        int kind;
        int32_t sound;
    } cases[] = {{kStationAtGround, kKeyedArrivalStation}, {kStationDepot, kKeyedArrivalDepot}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        const int station = StandingTrain(kKindBase, c.kind);
        std::int64_t ref = 0;
        (void)fleet_->GetDepartureTime(0, PlayState.gameTime, ref);
        EXPECT_GE(RequestedLine(c.sound, station), 0) << "station kind " << c.kind;
        EXPECT_LT(RequestedLine(kKeyedDeparture, station), 0);
    }
}

TEST_F(TrainSoundSeams, AMaterialTrainMovingItsLoadSoundsADeparture) {
    const struct {
        std::uint16_t flag;
        int32_t sound;
    } cases[] = {{kRunTakingOn, kKeyedDepartureFlagged}, {kRunPuttingDown, kKeyedDeparture}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        const int station = StandingTrain(kMaterial, kStationAtGround);
        fleet_->runs[0].flags |= c.flag;
        fleet_->runs[0].load = 10;
        fleet_->jobs[0].state = 1;
        std::int64_t ref = 0;
        (void)fleet_->GetDepartureTime(0, PlayState.gameTime, ref);
        EXPECT_GE(RequestedLine(c.sound, station), 0) << "flag " << c.flag;
    }
}

TEST_F(TrainSoundSeams, ALevelCrossingIsAPointWhileATrainIsOnIt) {
    LayAlongX(50, 10, 240);
    LayPiece(30, 50, 0, 52);
    ASSERT_EQ(Place(0, kFast, 1, 25, 50), 0);
    fleet_->runState[0] = kRunRunning;
    CTrainLoopPlayer& loops = sound_->trainLoopPlayer;
    int frames = 0;
    for (; frames < 40 * 32 && !loops.HasPoint(30, 50, 0); ++frames) Frame(1'875);
    ASSERT_EQ(loops.HasPoint(30, 50, 0), 1);
    EXPECT_EQ(loops.PointCount(), 1u);
    for (; frames < 40 * 32 && loops.HasPoint(30, 50, 0); ++frames) Frame(1'875);
    EXPECT_EQ(loops.PointCount(), 0u) << "freed when the train has passed";
}

TEST_F(TrainSoundSeams, LoadingTheFleetTakesTheCrossingsOut) {
    LayAlongX(50, 10, 240);
    LayPiece(30, 50, 0, 52);
    ASSERT_EQ(Place(0, kFast, 1, 25, 50), 0);
    fleet_->runState[0] = kRunRunning;
    CTrainLoopPlayer& loops = sound_->trainLoopPlayer;
    for (int i = 0; i < 40 * 32 && !loops.HasPoint(30, 50, 0); ++i) Frame(1'875);
    ASSERT_EQ(loops.PointCount(), 1u);
    std::vector<std::uint8_t> section(kFleetSection12Size, 0);
    const auto empty = std::make_unique<CTrainFleet>();
    ASSERT_EQ(empty->SaveBlock12(section), 1);
    ASSERT_EQ(fleet_->LoadBlock12(section), 1);
    EXPECT_EQ(loops.PointCount(), 0u);
}

} // namespace
