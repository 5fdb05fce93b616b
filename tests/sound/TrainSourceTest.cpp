// What the train players learn about each train and link train: running or
// not, the run class of each run state, the vehicle and its sound kind, the
// level cut, and the sound state's transitions and the waves they queue.
#include "sound/TrainSoundQueries.h"

#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/GameClock.h"
#include "transport/CatalogueFiles.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleRecord.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/TileRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A fleet without a world: slots are filled by hand as the fleet's step
// leaves them. The catalogue holds vehicles 30..40 whose sound kind is
// id % 3; the land is 16 cells a side, flat at ground level 2.
class TrainSourceTest : public ::testing::Test {
protected:
    // The catalogue is filled in id order from here, so the record of a vehicle sits at index id -
    // kFirstId: vehicle 39 is records[9].
    static constexpr int kFirstId = 30;
    static constexpr int kGround = 2;

    // The queries under test take only slot, record and end numbers and find everything else
    // through SingletonTable and PlayState, so the fixture points those globals at its own
    // objects.
    void SetUp() override {
        savedPlayState_ = PlayState;
        // Below 5,000, so that each run class is shown as itself. From 5,000 up accelerating and
        // braking trains read as running, which would hide the transitions the tests look for.
        PlayState.speedFactor = 1'800;
        PlayState.pauseFlag = 0;
        std::vector<CatalogueRecord> records;
        for (int id = kFirstId; id <= 40; ++id) {
            CatalogueRecord r = kvtest::TestCatalogueRecord();
            r.extraValues[0] = id % 3;
            records.push_back(r);
        }
        // Vehicle 39 stands for a record whose kind is out of range; the sound kind test expects
        // it to read as 0, not as 7 and not as -1.
        records[std::size_t(39 - kFirstId)].extraValues[0] = 7; // a kind outside 0..4
        ASSERT_EQ(catalog_->AddFileRecord(records, kFirstId), 1);
        // The cell count has to match the side of 16 given to land_ below. Every car the tests
        // place must stay within cells 0..15.
        land_.cells.resize(16 * 16);
        for (LandCell& c : land_.cells) c.groundLevel = kGround;
        ASSERT_EQ(renderer_.Init(), 1);
        // The rectangle test passes the same 0 to SoundCellScreenPoint when it works out the
        // corners it expects, so the two must change together.
        renderer_.viewDirection = 0;
        SingletonTable.trainFleet = fleet_.get();
        SingletonTable.mapEdgeLinks = &links_;
        SingletonTable.vehicleCatalog = catalog_.get();
        SingletonTable.land = &land_;
        SingletonTable.mapView = &view_;
        SingletonTable.tileRenderer = &renderer_;
    }
    // Runs before the fixture's members are destroyed, so the table never keeps a pointer to a
    // dead object. PlayState is put back whole because tests change its speed factor.
    void TearDown() override {
        SingletonTable.trainFleet = nullptr;
        SingletonTable.mapEdgeLinks = nullptr;
        SingletonTable.vehicleCatalog = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.mapView = nullptr;
        SingletonTable.tileRenderer = nullptr;
        PlayState = savedPlayState_;
    }

    // A train of the vehicle on the track at cells (x + i, y, level), running.
    void Train(int slot, int vehicle, int cars, int x, int y, int level) {
        // Writes each field the queries are tested on, so a second call on the same slot undoes
        // what an earlier case changed, such as a run state or a turned first car. Cars beyond the
        // new count keep their old values; only formation tells how many belong to the train.
        const std::size_t s = std::size_t(slot);
        fleet_->typeByte[s] = 0;
        fleet_->vehicleId[s] = std::uint16_t(vehicle);
        fleet_->onTrack[s] = 1;
        fleet_->exitFlag[s] = 0;
        fleet_->formation[s] = std::uint8_t(cars);
        fleet_->runState[s] = kRunRunning;
        for (int c = 0; c < cars; ++c) {
            TrainCarRecord& car = fleet_->cars[s][std::size_t(c)];
            car.cellX = x + c;
            // The train extends towards higher x from its first car: four cars from x = 6 stand on
            // cells 6, 7, 8 and 9.
            car.cellY = y;
            car.level = level;
            // Forward. The tests turn a train around by changing this value on car 0 alone.
            car.orientation = 1;
        }
    }
    // Link record r, end e carrying the link train of fleet slot trainSlot.
    void LinkTrain(int r, int e, int trainSlot, int cars, int x, int y) {
        // The per-end arrays are indexed by e * 2, so end 0 uses element 0 and end 1 uses element
        // 2. Positions are written at 32 units to the cell: x = 10 becomes 320.
        MapEdgeLinkRecord& rec = links_.records[std::size_t(r)];
        rec.orientation = 1;
        rec.progress = kLinkComplete;
        rec.active[std::size_t(e * 2)] = 1;
        rec.train[std::size_t(e * 2)] = trainSlot;
        rec.cars[std::size_t(e * 2)] = cars;
        rec.x[std::size_t(e * 2)] = x * 32;
        rec.y[std::size_t(e * 2)] = y * 32;
    }

    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    std::unique_ptr<CVehicleCatalog> catalog_ = std::make_unique<CVehicleCatalog>();
    CMapEdgeLinks links_;
    CLand land_{16};
    CMapView view_;
    CTileRenderer renderer_;
    PlayStateRecord savedPlayState_;
};

TEST_F(TrainSourceTest, EachRunStateHasItsRunClass) {
    const struct {
        int state;
        int32_t runClass;
    } cases[] = {
        {kRunAccelerating, 0},
        {kRunRunning, 1},
        {kRunApproachingStop, 1},
        {kRunBraking, 2},
        {kRunBrakingToTurn, 2},
        {kRunEmergencyHalt, 2},
        {kRunStopped, 3},
        {kRunAtPlatform, 3},
        {kRunDerailed, 3},
        {0x00, -1},
        {0x20, -1},
    };
    // One train serves all cases; only its run state byte changes between them. The last two
    // states belong to no class and must give -1 instead of falling into a neighbouring one.
    Train(5, 31, 2, 3, 3, kGround);
    for (const auto& c : cases) {
        fleet_->runState[5] = std::uint8_t(c.state);
        EXPECT_EQ(GetTrainRunClass(5), c.runClass) << "run state " << c.state;
        EXPECT_EQ(GetSourceRunClass(5), c.runClass) << "run state " << c.state;
    }
    // Source numbers end at 64, so 65 and -1 lie just outside at either side.
    EXPECT_EQ(GetSourceRunClass(65), -1);
    EXPECT_EQ(GetSourceRunClass(-1), -1);
}

// Each condition is broken alone and then restored, so every 0 can be traced to one field. The
// slot stays free from the kFreeSlot step on, which is what the null vehicle and the kind of -1
// rest on.
TEST_F(TrainSourceTest, ATrainRunsOnlyWhileOnTheTrackAndNotAway) {
    Train(7, 31, 2, 3, 3, kGround);
    EXPECT_EQ(IsSourceRunning(7), 1);
    fleet_->exitFlag[7] = 1;
    EXPECT_EQ(IsSourceRunning(7), 0) << "beyond the end of its path";
    fleet_->exitFlag[7] = 0;
    fleet_->onTrack[7] = 0;
    EXPECT_EQ(IsSourceRunning(7), 0) << "off the track";
    fleet_->onTrack[7] = 1;
    fleet_->typeByte[7] = CTrainFleet::kFreeSlot;
    EXPECT_EQ(IsSourceRunning(7), 0) << "a free slot";
    EXPECT_EQ(GetTrainVehicle(7), nullptr);
    EXPECT_EQ(GetSourceVehicleSoundKind(7), -1);
    EXPECT_EQ(IsSourceRunning(65), 0);
    // Only the table entry is cleared; fleet_ still owns the fleet, and TearDown may clear the
    // entry again without harm.
    SingletonTable.trainFleet = nullptr;
    EXPECT_EQ(IsSourceRunning(1), 0);
}

TEST_F(TrainSourceTest, ATrainsVehicleGivesItsSoundKind) {
    // Vehicles 30 to 32 give id % 3. Vehicle 39 holds the out-of-range 7 and falls back to 0,
    // while 41 lies past the last record, 40, and has no vehicle to ask, hence -1.
    const struct {
        int vehicle;
        int32_t kind;
    } cases[] = {{30, 0}, {31, 1}, {32, 2}, {39, 0}, {41, -1}};
    for (const auto& c : cases) {
        Train(2, c.vehicle, 1, 3, 3, kGround);
        EXPECT_EQ(GetSourceVehicleSoundKind(2), c.kind) << "vehicle " << c.vehicle;
    }
}

TEST_F(TrainSourceTest, TheLinkEndsAnswerAsTheirRecordsSay) {
    // Record 1 end 0 carries fleet slot 60 (vehicle 33); record 0 end 1
    // carries slot 62 (vehicle 35); the other ends are empty.
    LinkTrain(1, 0, 60, 10, 10, 5);
    LinkTrain(0, 1, 62, 8, 4, 9);
    // Source numbers are not fleet slots, though the ranges meet here: the train of slot 62 is
    // heard as source 61, and source 62 is an empty end. Source 64 answers for the same end as 60.
    // The reversed column follows the end and not the train, so 63 reads 1 with nothing on it.
    const struct {
        int32_t source;
        int running, reversed;
        int32_t runClass, kind;
    } cases[] = {
        {60, 1, 0, 1, 33 % 3},
        {61, 1, 1, 1, 35 % 3},
        {62, 0, 0, -1, -1},
        {63, 0, 1, -1, -1},
        {64, 1, 0, 1, 33 % 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSourceRunning(c.source), c.running) << c.source;
        EXPECT_EQ(IsSourceReversed(c.source), c.reversed) << c.source;
        EXPECT_EQ(GetSourceRunClass(c.source), c.runClass) << c.source;
        EXPECT_EQ(GetSourceVehicleSoundKind(c.source), c.kind) << c.source;
    }
    // The link train of slot 60 is vehicle 33, as the links themselves run it.
    const VehicleRecord* vehicle = GetLinkTrainVehicle(1, 0);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->VehicleId, LinkTrainTable[0].vehicleId);
    EXPECT_EQ(vehicle->VehicleId, 33);

    SoundRect r60, r64;
    ASSERT_EQ(GetSourceScreenRect(60, r60), 1);
    ASSERT_EQ(GetSourceScreenRect(64, r64), 1);
    EXPECT_EQ(r60, r64);
    // Two empty rectangles would also compare equal, so the shared rectangle must be shown to have
    // an area.
    EXPECT_LT(r60.left, r60.right);
    EXPECT_LT(r60.top, r60.bottom);
    // Starts with ones to prove that a failed query clears the caller's rectangle rather than
    // leaving old values in it.
    SoundRect empty{1, 1, 1, 1};
    EXPECT_EQ(GetSourceScreenRect(62, empty), 0) << "an end without cars";
    EXPECT_EQ(empty, SoundRect{});

    // The answer flips between cut levels 5 and 6, which places the link trains above a cut at 5
    // but not above one at 6. With the cut switched off the level left in the view no longer
    // counts.
    view_.levelCutOn = 1;
    view_.level = 5;
    EXPECT_EQ(GetSourceCutClass(60), 1) << "the high line is above a cut at level 5";
    EXPECT_EQ(GetSourceCutClass(64), 1);
    view_.level = 6;
    EXPECT_EQ(GetSourceCutClass(64), 0);
    view_.levelCutOn = 0;
    EXPECT_EQ(GetSourceCutClass(60), 0);
}

TEST_F(TrainSourceTest, TheLevelCutTellsSurfaceAboveAndUnderground) {
    // Ground is level 2. The cut changes the class and the depth but not the grade: a train at
    // level 5 has grade 1 either way, while a cut at level 3 takes its class from 0 to 1 and its
    // depth from 0 to -1. Below ground all three read 2 with or without a cut.
    const struct {
        int level;
        int cutOn, cut;
        int32_t cutClass, leadDepth, grade;
    } cases[] = {
        {kGround, 0, 0, 0, 0, 0},      // at the surface
        {kGround + 3, 0, 0, 0, 0, 1},  // on a viaduct, no cut
        {kGround - 1, 0, 0, 2, 2, 2},  // in a tunnel
        {kGround + 3, 1, 3, 1, -1, 1}, // above the cut
        {kGround, 1, 3, 0, 0, 0},      // at the surface below the cut
        {kGround - 1, 1, 3, 2, 2, 2},  // under the cut and the ground
    };
    for (const auto& c : cases) {
        Train(9, 31, 3, 4, 4, c.level);
        view_.levelCutOn = c.cutOn;
        view_.level = c.cut;
        EXPECT_EQ(GetSourceCutClass(9), c.cutClass) << "level " << c.level << " cut " << c.cutOn;
        EXPECT_EQ(GetTrainLeadDepth(9), c.leadDepth) << "level " << c.level << " cut " << c.cutOn;
        EXPECT_EQ(GetTrainGradeClass(9), c.grade) << "level " << c.level << " cut " << c.cutOn;
    }
    // Without a map view there is no cut to compare with, so the answer is -1 and not 0, which
    // would mean an ordinary train at the surface.
    SingletonTable.mapView = nullptr;
    EXPECT_EQ(GetTrainCutClass(9), -1);
    EXPECT_EQ(GetTrainLeadDepth(9), -1);
    EXPECT_EQ(GetLinkCutClass(1, 0), -1);
}

TEST_F(TrainSourceTest, ATrainsRectangleSpansItsFirstAndLastCar) {
    Train(3, 31, 1, 6, 6, kGround);
    SoundRect one;
    ASSERT_EQ(GetSourceScreenRect(3, one), 1);
    // With one car both end points coincide; the rectangle is still one unit wide and high, so it
    // does not count as empty.
    EXPECT_EQ(one.right - one.left, 1);
    EXPECT_EQ(one.bottom - one.top, 1);
    Train(3, 31, 4, 6, 6, kGround);
    SoundRect four;
    ASSERT_EQ(GetSourceScreenRect(3, four), 1);
    // The corners come from the first car at x = 6 and the last at 6 + 4 - 1 = 9. Minimum and
    // maximum are taken per axis because the projection decides which car lies further left or
    // higher.
    const SoundScreenPoint a = SoundCellScreenPoint(0, 6, 6, kGround);
    const SoundScreenPoint b = SoundCellScreenPoint(0, 9, 6, kGround);
    EXPECT_EQ(four, (SoundRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}));
    SingletonTable.tileRenderer = nullptr;
    EXPECT_EQ(GetSourceScreenRect(3, four), 0);
}

TEST_F(TrainSourceTest, TheSourceFormsGiveLinkEndsTheirFixedValues) {
    LinkTrain(1, 0, 60, 10, 10, 5);
    Train(4, 31, 3, 3, 3, kGround);
    EXPECT_EQ(GetLinkRunClass(1, 0), kRunClassRunning);
    EXPECT_EQ(GetLinkRunClass(0, 0), kRunClassNone) << "an end without a train";
    EXPECT_EQ(GetLinkRunClass(2, 0), kRunClassNone);
    EXPECT_EQ(GetLinkRunClass(0, -1), kRunClassNone);
    // Link ends give the same three values whether or not they carry a train. Numbers outside the
    // sources give -1 for depth and grade but still 0 for track. The last row calls the train
    // forms, so it checks that a train slot's answer is passed through unchanged.
    const struct {
        int32_t source;
        int32_t track, depth, grade;
    } cases[] = {
        {60, 0, 0, 1},
        {61, 0, 0, 1},
        {62, 0, 0, 1}, // an end without a train as well
        {64, 0, 0, 1},
        {-1, 0, -1, -1},
        {65, 0, -1, -1},
        {4, GetTrainTrackClass(4), GetTrainLeadDepth(4), GetTrainGradeClass(4)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSourceTrackClass(c.source), c.track) << c.source;
        EXPECT_EQ(GetSourceLeadDepth(c.source), c.depth) << c.source;
        EXPECT_EQ(GetSourceGradeClass(c.source), c.grade) << c.source;
    }
    // The train on level ground at the surface: no ramp, no grade, no depth.
    EXPECT_EQ(GetSourceLeadDepth(4), 0);
    EXPECT_EQ(GetSourceGradeClass(4), 0);
    EXPECT_EQ(IsTrainReversed(4), 0);
    // Zero already counts as reversed here; the value need not be negative.
    fleet_->cars[4][0].orientation = 0;
    EXPECT_EQ(IsTrainReversed(4), 1);
    EXPECT_EQ(IsTrainReversed(60), 0) << "not a train slot";
}

TEST_F(TrainSourceTest, RecordsAreReadEmptiedAndCopiedAsChanged) {
    Train(4, 31, 2, 3, 3, kGround);
    fleet_->runState[4] = kRunBraking;
    TrainSoundState read;
    ReadTrainSoundState(read, 4);
    // Filled with stale values on purpose: the result can equal the fresh reading only if every
    // field is overwritten.
    TrainSoundState state{kRunClassStopped, 1, 0, kRunClassStopped, 0};
    InitTrainSoundState(state, 4);
    EXPECT_EQ(state, read);
    fleet_->onTrack[4] = 0;
    InitTrainSoundState(state, 4);
    EXPECT_EQ(state, TrainSoundState{}) << "a train off the track reads empty";

    // The last field is 0 here and must arrive as 1: a copy counts as changed whatever its origin
    // said, while the other four fields are taken over as they are.
    const TrainSoundState from{kRunClassBraking, 1, 2, kRunClassRunning, 0};
    TrainSoundState to;
    CopyTrainSoundState(to, from);
    EXPECT_EQ(to, (TrainSoundState{kRunClassBraking, 1, 2, kRunClassRunning, 1}));
    ResetTrainSoundState(to);
    EXPECT_EQ(to, TrainSoundState{});
    EXPECT_FALSE(IsTrainSoundStateComplete(to));
}

// Each case takes a first reading in one run state and a second in another, then checks the class
// shown and the waves queued. Going from accelerating to running queues nothing, since a departure
// already queues the running wave behind its own: 36, then 39.
TEST_F(TrainSourceTest, TheSoundStateMovesBetweenRunClasses) {
    // Kind 1, variant 2: departing 36, running 39, braking 42.
    const struct {
        int from, to;
        bool turn;
        int32_t shown, changed;
        std::vector<int32_t> waves;
    } cases[] = {
        {kRunAccelerating, kRunRunning, false, 1, 0, {}},
        {kRunAccelerating, kRunStopped, false, 3, 1, {}},
        {kRunRunning, kRunBraking, false, 2, 1, {42}},
        {kRunRunning, kRunAccelerating, false, 1, 0, {}},
        {kRunBraking, kRunAccelerating, false, 0, 1, {36, 39}},
        {kRunBraking, kRunRunning, false, 1, 1, {39}},
        {kRunBraking, kRunBraking, false, 2, 0, {}},
        {kRunBraking, kRunBraking, true, 1, 1, {39}},
        {kRunStopped, kRunAccelerating, false, 0, 1, {36, 39}},
        {kRunStopped, kRunBraking, false, 1, 1, {39}},
        {kRunAtPlatform, kRunDerailed, false, 3, 0, {}},
    };
    for (const auto& c : cases) {
        // Also turns the first car forward again after a case that reversed it, so the first
        // reading does not depend on the case before.
        Train(4, 31, 2, 3, 3, kGround);
        fleet_->runState[4] = std::uint8_t(c.from);
        TrainSoundState state;
        UpdateTrainSoundState(state, 4);
        ASSERT_TRUE(IsTrainSoundStateComplete(state));
        EXPECT_EQ(state.changed, 1) << "a first reading is news";
        fleet_->runState[4] = std::uint8_t(c.to);
        // A train that brakes and comes out facing the other way is on the move again: the class
        // shown goes from braking to running although the run state stays the same.
        if (c.turn) fleet_->cars[4][0].orientation = -1;
        UpdateTrainSoundState(state, 4);
        EXPECT_EQ(state.shownClass, c.shown) << c.from << " -> " << c.to;
        EXPECT_EQ(state.changed, c.changed) << c.from << " -> " << c.to;
        std::vector<int32_t> waves;
        // The return value tells whether the shown class has a sound at all, not whether anything
        // was queued: an unchanged running train returns 1 and leaves the list empty.
        EXPECT_EQ(QueueTrainSoundWaves(state, 1, 2, waves), c.shown == 3 ? 0 : 1);
        EXPECT_EQ(waves, c.waves) << c.from << " -> " << c.to;
    }
}

TEST_F(TrainSourceTest, AtHighSpeedTrainsAreHeardOnlyAsRunning) {
    // The limits are 5,000 and 50,000, both inclusive: 4,999 still shows braking as 2, and 5,000
    // shows it as 1. A stopped train stays 3 in the middle range, and from 50,000 even a running
    // one reads as stopped.
    const struct {
        int32_t speedFactor;
        int state;
        int32_t shown;
    } cases[] = {
        {50'000, kRunAccelerating, 3},
        {50'000, kRunRunning, 3},
        {5'000, kRunAccelerating, 1},
        {5'000, kRunBraking, 1},
        {5'000, kRunStopped, 3},
        {4'999, kRunBraking, 2},
        {179, kRunAccelerating, 0},
    };
    Train(4, 31, 2, 3, 3, kGround);
    for (const auto& c : cases) {
        PlayState.speedFactor = c.speedFactor;
        fleet_->runState[4] = std::uint8_t(c.state);
        TrainSoundState state;
        ReadTrainSoundState(state, 4);
        EXPECT_EQ(state.shownClass, c.shown) << c.speedFactor << " state " << c.state;
    }
}

TEST_F(TrainSourceTest, ATrainThatLeavesTheTrackEmptiesItsRecord) {
    Train(4, 31, 2, 3, 3, kGround);
    TrainSoundState state;
    UpdateTrainSoundState(state, 4);
    ASSERT_TRUE(IsTrainSoundStateComplete(state));
    fleet_->onTrack[4] = 0;
    // Leaving the track must wipe the complete state written above, or the old class would still
    // have waves to queue.
    UpdateTrainSoundState(state, 4);
    EXPECT_EQ(state, TrainSoundState{});
    std::vector<int32_t> waves;
    EXPECT_EQ(QueueTrainSoundWaves(state, 0, 0, waves), 0);
    EXPECT_TRUE(waves.empty());
}

TEST(TrainSoundWaveTest, VariantAndBaseWavesMapThe58Apart) {
    // A variant lies 58 above its base: 25 pairs with 83 and 80 with 138. Asking for the variant
    // of a variant, or the base of a base, returns the number itself; 81 lies in the gap between
    // the two ranges and gives -1.
    const struct {
        int32_t wave, variant, base;
    } cases[] = {{24, -1, -1}, {25, 83, 25}, {80, 138, 80}, {81, -1, -1}, {83, 83, 25}, {138, 138, 80}, {139, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetVariantWave(c.wave), c.variant) << c.wave;
        EXPECT_EQ(GetBaseWave(c.wave), c.base) << c.wave;
    }
    // The arguments are kind, variant and run class, and these numbers fit 25 + 9 * kind + 3 *
    // class + variant: kind 4, variant 2, class 2 gives 25 + 36 + 6 + 2 = 69. Kinds end at 4, so 5
    // has no wave.
    EXPECT_EQ(GetTrainSoundWave(0, 0, 0), 25);
    EXPECT_EQ(GetTrainSoundWave(4, 2, 2), 69);
    EXPECT_EQ(GetTrainSoundWave(4, 2, 3), -1) << "the stopped class has no wave";
    EXPECT_EQ(GetTrainSoundWave(5, 0, 0), -1);
}

TEST(TrainSoundWaveTest, OnlyTheVariantWavesAreVariants) {
    // Both edges of the range 83..138 are tested with their outer neighbours 82 and 139; -1, the
    // value for no wave, is not a variant either.
    const struct {
        int32_t wave;
        int variant;
    } cases[] = {{25, 0}, {80, 0}, {82, 0}, {83, 1}, {138, 1}, {139, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(IsVariantWave(c.wave), c.variant) << c.wave;
}

} // namespace
