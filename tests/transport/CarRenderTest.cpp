// The cars' render records: where they are listed as a car moves, that no
// record stands twice, their screen position and depth key in every view
// direction, when a car's picture is rendered again, and the headlights.
#include <gtest/gtest.h>

#include "TrainFixture.h"
#include "app/GameState.h"
#include "gfx/GfxTestSupport.h"
#include "world/TileRenderer.h"
#include "sim/GameClock.h"
#include "support/TempFolder.h"
#include "transport/CarRender.h"
#include "transport/TrainModelSet.h"
#include "support/ThreadedSuites.h"

#include <array>
#include <memory>
#include <set>
#include <vector>

KV_THREADED_SUITE(CarRecords);
KV_THREADED_SUITE(CarRecordsFrames);

namespace {

using kvtest::TrainMap;

TEST(CarHeadlights, SwitchOnAtEveningAndOffAtDawn) {
    struct Step {
        int hour, minute, mode, level;
    };
    const Step steps[] = {
        {2, 0, kLightsOff, 255}, // a game loaded at night stays dark
        {19, 30, kLightsOff, 255},
        {19, 31, kLightsSwitchingOn, 4}, // 4.25 truncated
        {19, 50, kLightsSwitchingOn, 85},
        {20, 30, kLightsSwitchingOn, 255},
        {20, 31, kLightsOn, 255},
        {0, 0, kLightsOn, 255},
        {4, 0, kLightsSwitchingOff, 255},
        {4, 30, kLightsSwitchingOff, 127},
        {5, 0, kLightsSwitchingOff, 0},
        {5, 1, kLightsOff, 0},
        {12, 0, kLightsOff, 255},
    };
    CTrainFleet fleet;
    for (const Step& s : steps) {
        EXPECT_EQ(UpdateHeadlights(fleet, s.hour * 60 + s.minute), s.level) << s.hour << ":" << s.minute;
        EXPECT_EQ(fleet.lightMode, s.mode) << s.hour << ":" << s.minute;
    }
}

class CarRecords : public TrainMap {
protected:
    void SetUp() override {
        TrainMap::SetUp();
        ASSERT_EQ(renderer_->Init(), 1);
        SingletonTable.tileRenderer = renderer_.get();
        ClearRenderRecordLinks();
    }
    void TearDown() override {
        SingletonTable.trainModelSet = nullptr;
        models_.reset();
        ClearRenderRecordLinks();
        SingletonTable.tileRenderer = nullptr;
        TrainMap::TearDown();
    }

    // The records listed in a cell, as (slot, car) pairs, in list order.
    std::vector<std::pair<int, int>> Listed(int x, int y, int level = 0) const {
        std::vector<std::pair<int, int>> out;
        for (const ScreenPolygon* r = renderer_->Head(level, x, y); r; r = r->next) out.push_back({r->slot, r->car});
        return out;
    }
    // A model set on a card with room for targets of every train.
    void LoadModels() {
        state_.systemInfo.displayMemory = "512 MB";
        models_ = std::make_unique<CTrainModelSet>();
        models_->settingsFolder = settings_.path();
        ASSERT_EQ(models_->Load(), 1);
        ASSERT_EQ(models_->SharedMode, 0);
        SingletonTable.trainModelSet = models_.get();
    }
    ScreenPolygon& Record(int slot, int car, int index = 0) {
        return TrainRenderState[std::size_t(CarRecordGroup(slot, car) * kRecordsPerCar + index)];
    }

    std::unique_ptr<CTileRenderer> renderer_ = std::make_unique<CTileRenderer>();
    gfxtest::EngineDevice engine_{64, 64};
    CGameState state_;
    kvtest::TempFolder settings_{"carrender"};
    std::unique_ptr<CTrainModelSet> models_;
};

TEST_F(CarRecords, ACarWithinOneCellIsListedThreeTimesThereAndNeverTwiceOver) {
    const CarPoint centre{10 * 32 + 16, 12 * 32 + 16, 0};
    const CarPoint front{10 * 32 + 24, 12 * 32 + 16, 0}, rear{10 * 32 + 8, 12 * 32 + 16, 0};
    for (int pass = 0; pass < 2; ++pass) {
        BuildCarRenderRecords(*fleet_, 3, 2, front, rear, centre, 16, 1);
        const auto listed = Listed(10, 12);
        ASSERT_EQ(listed.size(), 3u) << "pass " << pass;
        for (const auto& [slot, car] : listed) EXPECT_EQ(std::make_pair(slot, car), std::make_pair(3, 2));
    }
    // Filled without listing: the records leave the list.
    BuildCarRenderRecords(*fleet_, 3, 2, front, rear, centre, 16, 0);
    EXPECT_TRUE(Listed(10, 12).empty());
}

TEST_F(CarRecords, ALinkCarPlacedTwiceIsListedOnce) {
    for (int pass = 0; pass < 2; ++pass) fleet_->PlaceCar(61, 4, 100 * 32, 50 * 32 + 16, 160, 1);
    // Its ends lie half a car along x: cells 99 and 100.
    EXPECT_EQ(Listed(99, 50, 5).size() + Listed(100, 50, 5).size(), 3u);
    EXPECT_EQ(Listed(100, 50, 5).size(), 2u);
    RemoveCarRenderRecords(61, 4);
    EXPECT_TRUE(Listed(99, 50, 5).empty());
    EXPECT_TRUE(Listed(100, 50, 5).empty());
}

TEST_F(CarRecords, RecordsFollowTheCarsAcrossCellBorders) {
    LayAlongX(40, 10, 120);
    ASSERT_EQ(Place(0, kFast, 3, 20, 40), 0);
    fleet_->runState[0] = kRunRunning;
    for (int frame = 0; frame < 12; ++frame) {
        Frame(20'000);
        std::size_t listed = 0;
        for (int x = 0; x < 130; ++x) listed += Listed(x, 40).size();
        EXPECT_EQ(listed, 9u) << "frame " << frame;
        for (int c = 0; c < 3; ++c) {
            const TrainCarRecord& car = fleet_->cars[0][std::size_t(c)];
            const int cells[3][2] = {{car.centreX / 32, car.centreY / 32}, {car.frontX / 32, car.frontY / 32},
                {car.rearX / 32, car.rearY / 32}};
            for (int i = 0; i < 3; ++i) {
                const ScreenPolygon& r = Record(0, c, i);
                EXPECT_EQ(r.cellX, cells[i][0]) << "frame " << frame << " car " << c << " record " << i;
                EXPECT_EQ(r.cellY, cells[i][1]);
                const auto here = Listed(r.cellX, r.cellY);
                EXPECT_NE(std::find(here.begin(), here.end(), std::make_pair(0, c)), here.end());
            }
        }
    }
    EXPECT_GT(fleet_->cars[0][0].cellX, 21) << "the train moved";
    fleet_->TakeOffTrack(0);
    for (int x = 0; x < 130; ++x) EXPECT_TRUE(Listed(x, 40).empty()) << x;
}

TEST_F(CarRecords, ScreenPositionAndDepthKeyInEveryViewDirection) {
    struct Case {
        int view;
        float screenX, depthKey;
    };
    // Cell (0, 0): centre (16, 16), ends 8 units either side along x.
    const Case cases[] = {
        {0, 6'406.0f, 12.4556f},
        {1, 34.0f, 6'386.2129f},
        {2, 9'723.0f, 11'229.7988f},
        {3, 16'096.0f, 4'855.0415f},
    };
    for (const Case& c : cases) {
        renderer_->viewDirection = c.view;
        BuildCarRenderRecords(*fleet_, 0, 0, {24, 16, 0}, {8, 16, 0}, {16, 16, 0}, 16, 1);
        const ScreenPolygon& r = Record(0, 0);
        EXPECT_FLOAT_EQ(r.centreX, c.screenX) << c.view;
        EXPECT_NEAR(r.centreY, c.depthKey, 0.001) << c.view;
        EXPECT_EQ(fleet_->carRenderParams[0][0][4], (16 + 16 * c.view) % 64) << "view heading";
    }
}

TEST_F(CarRecords, ACarIsRenderedAgainOnlyWhenItsParametersChange) {
    LoadModels();
    LayAlongX(40, 10, 120);
    ASSERT_EQ(Place(0, kFast, 2, 20, 40), 0);
    ASSERT_EQ(models_->Types[0].Loaded, 1);
    EXPECT_EQ(fleet_->carRenderChanged[0][0], 0);
    fleet_->PlaceAllTrains();
    EXPECT_EQ(fleet_->carRenderChanged[0][0], 1);
    EXPECT_EQ(fleet_->SelectCarModels(0, 0), 1);
    EXPECT_EQ(fleet_->carRenderChanged[0][0], 2);
    const gpu::TexturePtr target = models_->GetCarTarget(0, 0);
    ASSERT_NE(target, nullptr);
    for (int i = 0; i < kRecordsPerCar; ++i) EXPECT_EQ(Record(0, 0, i).texture, target) << i;

    // The same place again: the records get the last rendering back.
    fleet_->PlaceAllTrains();
    EXPECT_EQ(Record(0, 0).texture, nullptr);
    EXPECT_EQ(fleet_->carRenderChanged[0][0], 2);
    EXPECT_EQ(fleet_->SelectCarModels(0, 0), 0);
    EXPECT_EQ(Record(0, 0).texture, target);

    // A view rotation turns every car: all are rendered again.
    ASSERT_EQ(fleet_->SelectCarModels(0, 1), 1);
    renderer_->viewDirection = 1;
    fleet_->PlaceAllTrains();
    EXPECT_EQ(fleet_->carRenderChanged[0][0], 1);
    EXPECT_EQ(fleet_->carRenderChanged[0][1], 1);

    // With shared targets every drawing renders.
    models_->SharedMode = 1;
    EXPECT_EQ(fleet_->SelectCarModels(0, 0), 1);
    EXPECT_EQ(fleet_->SelectCarModels(0, 0), 1);
}

// A car whose picture must be rendered again in its own target is rendered
// before the map's pass when one of its records is listed at a cell the
// pass visits, and the pass takes that picture without rendering it again
// (a rendering takes the fleet's reversed flag into the model set); with
// shared targets, or at cells the pass does not visit, the pass renders.
TEST_F(CarRecords, CarsThePassWouldRenderAreRenderedBeforeIt) {
    LoadModels();
    LayAlongX(40, 10, 120);
    ASSERT_EQ(Place(0, kFast, 2, 20, 40), 0);
    struct Case {
        const char* name;
        bool shared;
        bool visited;
        bool renderedBefore;
    };
    const Case cases[] = {
        {"own targets, at a visited cell", false, true, true},
        {"own targets, at no visited cell", false, false, false},
        {"shared targets", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        models_->SharedMode = c.shared ? 1 : 0;
        fleet_->PlaceAllTrains();
        fleet_->carRenderChanged[0][0] = 1;
        fleet_->modelReversed[0] = 1;
        models_->Types[0].Turned = 0;
        const ScreenPolygon& centre = Record(0, 0);
        std::set<std::array<int, 3>> asked;
        fleet_->PrepareCarModels([&](int level, int x, int y) {
            asked.insert({level, x, y});
            return c.visited;
        });
        EXPECT_EQ(models_->Types[0].Turned, c.renderedBefore ? 1 : 0);
        // Shared targets ask about no cell.
        EXPECT_EQ(asked.count({centre.level, centre.cellX, centre.cellY}), c.shared ? 0u : 1u);
        fleet_->modelReversed[0] = 0;
        EXPECT_EQ(fleet_->SelectCarModels(0, 0), 1);
        EXPECT_EQ(models_->Types[0].Turned, c.renderedBefore ? 1 : 0);
        EXPECT_EQ(fleet_->carRenderChanged[0][0], 2);
        EXPECT_EQ(centre.texture, models_->GetCarTarget(0, 0));
        fleet_->ForgetPreparedCars();
    }
}

TEST_F(CarRecords, AFreeSlotMarkedOnTrackIsNotDrawn) {
    // A saved game may leave a free slot's flag and cars as it likes: its
    // cars, far off the map here, make no records.
    constexpr int kSlot = 5;
    ASSERT_FALSE(fleet_->IsSlotUsed(kSlot));
    fleet_->onTrack[kSlot] = 1;
    fleet_->formation[kSlot] = 3;
    for (TrainCarRecord& car : fleet_->cars[kSlot]) {
        car.frontX = 8'374'736;
        car.centreY = -909'093'112;
        car.centreZ = 1'459'617'792;
    }
    const auto before = fleet_->carRecordSource[kSlot];
    RefreshTrainRecords(*fleet_, kSlot, true);
    EXPECT_EQ(fleet_->carRecordSource[kSlot], before) << "no car's records were built";
}

TEST_F(CarRecords, TheLeadingCarIsTheFollowPoint) {
    LayAlongX(40, 10, 120);
    ASSERT_EQ(Place(0, kFast, 2, 20, 40), 0);
    fleet_->PlaceAllTrains();
    int x = 0, y = 0;
    ASSERT_EQ(GetTrainFollowPoint(*fleet_, 0, x, y), 1);
    const ScreenPolygon& lead = Record(0, fleet_->leadCar[0]);
    EXPECT_EQ(x, int(lead.centreX));
    EXPECT_EQ(y, int(lead.centreY));
    EXPECT_EQ(GetTrainFollowPoint(*fleet_, 1, x, y), 0);
}

// Everything the map view reads of the cars' records: per record its cell,
// screen place and polygon, and the order of every cell list they stand in.
struct RecordsSeen {
    std::vector<float> values;
    std::vector<std::vector<std::pair<int, int>>> lists;
    bool operator==(const RecordsSeen&) const = default;
};

class CarRecordsFrames : public CarRecords {
protected:
    // Two trains run toward the map edge and leave it car by car; each
    // frame is drawn or not by the pattern (every drawnEvery-th frame, the
    // last one drawn).
    RecordsSeen Run(int frames, int drawnEvery) {
        fleet_ = std::make_unique<CTrainFleet>();
        SingletonTable.trainFleet = fleet_.get();
        renderer_->ClearTileObjectLists();
        ClearRenderRecordLinks();
        PlayState.gameTime = 0;
        LayAlongX(40, 200, 255);
        LayAlongX(41, 200, 255);
        EXPECT_EQ(Place(0, kFast, 4, 236, 40), 0);
        EXPECT_EQ(Place(1, kFast, 3, 230, 41), 0);
        for (int slot = 0; slot < 2; ++slot) fleet_->runState[std::size_t(slot)] = kRunRunning;
        for (int frame = 1; frame <= frames; ++frame) {
            PlayState.frameAdvance = 20'000;
            PlayState.gameTime += 20'000;
            fleet_->Tick((frames - frame) % drawnEvery == 0);
        }
        RecordsSeen seen;
        std::set<std::array<int, 3>> cells;
        for (int slot = 0; slot < 2; ++slot)
            for (int car = 0; car < fleet_->CarCount(slot); ++car) {
                const int group = CarRecordGroup(slot, car);
                const CarScreenPlace& place = CarScreenPlaces[std::size_t(group)];
                seen.values.insert(seen.values.end(), {place.screenX, place.depthKey, place.angle});
                for (int i = 0; i < kFilledRecordsPerCar; ++i) {
                    const ScreenPolygon& r = Record(slot, car, i);
                    seen.values.insert(seen.values.end(),
                        {float(r.cellX), float(r.cellY), float(r.level), r.centreX, r.centreY, float(r.pointCount)});
                    for (const ScreenVertex& v : r.points) seen.values.insert(seen.values.end(), {v.x, v.y, v.u, v.v});
                    cells.insert({r.cellX, r.cellY, r.level});
                }
            }
        for (const auto& [x, y, level] : cells) seen.lists.push_back(Listed(x, y, level));
        return seen;
    }
};

TEST_F(CarRecordsFrames, RecordsBuiltAtADrawnFrameAreThoseOfEveryFrameDrawn) {
    // Frames up to the first car beyond the edge, then on until a train is
    // wholly beyond it (its cars' records stay as they were last drawn).
    for (const int frames : {40, 50, 55, 60, 65, 70, 160}) {
        const RecordsSeen everyFrame = Run(frames, 1);
        const bool carsBeyond = fleet_->carAtPathEnd[0][0] != 0;
        for (const int drawnEvery : {2, 5, frames}) {
            SCOPED_TRACE(testing::Message() << frames << " frames, drawn every " << drawnEvery);
            const RecordsSeen some = Run(frames, drawnEvery);
            EXPECT_EQ(fleet_->carAtPathEnd[0][0] != 0, carsBeyond);
            EXPECT_EQ(some.values, everyFrame.values);
            EXPECT_EQ(some.lists, everyFrame.lists);
        }
    }
}

class ManualTimer final : public ClockTimer {
public:
    std::uint32_t Milliseconds() override { return now; }
    std::uint32_t now = 0;
};

TEST_F(CarRecords, TheSelectionMarkerBlinksOverTheLeadingCar) {
    LayAlongX(40, 10, 120);
    ASSERT_EQ(Place(0, kFast, 2, 20, 40), 0);
    fleet_->PlaceAllTrains();
    ManualTimer timer;
    SetClockTimer(&timer);
    gfxtest::DrawLog log;
    // Hidden for 200 ms, then shown for 400 ms, in black and 2 pixels up
    // and left in its colour.
    const std::pair<std::uint32_t, bool> steps[] = {{0, false}, {201, true}, {500, true}, {602, false}, {803, true}};
    for (const auto& [at, shown] : steps) {
        timer.now = at;
        log.calls.clear();
        fleet_->DrawSelectionMarker(0);
        ASSERT_EQ(log.calls.size(), shown ? 2u : 0u) << at;
        if (!shown) continue;
        EXPECT_EQ(log.calls[0].vertices[0].colour, 0xFF000000u);
        EXPECT_EQ(log.calls[1].vertices[0].colour, 0xFFE0E0FFu);
        EXPECT_FLOAT_EQ(log.calls[1].vertices[0].x, log.calls[0].vertices[0].x - 2.0f);
    }
    // Around the leading car's place.
    const ScreenPolygon& lead = Record(0, fleet_->leadCar[0]);
    float x = 0, y = 0;
    for (const ScreenVertex& v : log.calls[0].vertices) {
        x += v.x / 3;
        y += v.y / 3;
    }
    EXPECT_NEAR(x, lead.centreX, 12.0f);
    EXPECT_NEAR(y, lead.centreY, 12.0f);
    SetClockTimer(nullptr);
    fleet_->DrawSelectionMarker(1);
}

} // namespace
