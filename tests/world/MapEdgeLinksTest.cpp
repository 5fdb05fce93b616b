// The map-edge lines: commissioning, growth from both edges with piers, the
// link trains crossing the map, and the lines' saved bytes.
#include "GridRulesSupport.h"

#include "core/Random.h"
#include "platform/os/ByteIO.h"
#include "sim/BusinessCycle.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/MapTallies.h"
#include "world/MapEdgeLinks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::GridRulesMap;

// Lowest level the piers stand on. With SetCorners four height units make one level, so 8 is this
// ground and 16 is level 4.
constexpr int kGround = 2;
constexpr int kRow = 10;

// Stands in for the rest of the game and keeps what the links ask of it. Ordinary calls become
// text lines in call order. The per-car calls go to vectors of their own, so a test can compare
// the whole call list without the cars that each moving train adds to it.
class RecordingLinkNeighbours final : public MapEdgeNeighbours {
public:
    void ClearTrainSlot(int slot) override { Note("ClearTrainSlot", {slot}); }
    void PrepareTrainModel(int slot, int vehicleId) override { Note("PrepareTrainModel", {slot, vehicleId}); }
    void ReleaseTrainModel(int slot) override { Note("ReleaseTrainModel", {slot}); }
    void StartTrain(int slot, int cars, int directionFlag) override { Note("StartTrain", {slot, cars, directionFlag}); }
    void DropCarRenderRecords(int slot) override { Note("DropCarRenderRecords", {slot}); }
    void SubmitCarRenderRecords(int slot, int car, int x, int y, int height) override {
        submitted.push_back({slot, car, x, y, height});
    }
    void PlaceCar(int slot, int car, int x, int y, int height, int orientation) override {
        placed.push_back({slot, car, x, y, height, orientation});
    }
    // One grade for whichever train is asked about, so step times in these tests depend only on
    // this field.
    int SpeedGrade(int) override { return grade; }
    void RefreshMinimapRect(int x, int width, int y, int height) override {
        Note("RefreshMinimapRect", {x, width, y, height});
    }
    // The added space stops a name from matching a longer one that begins the same way. It works
    // because Note writes at least one value after each name.
    std::vector<std::string> Named(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind(name + " ", 0) == 0) out.push_back(c);
        return out;
    }

    std::vector<std::string> calls;
    std::vector<std::vector<int>> submitted, placed;
    int grade = 4; // 4 × 60,000 / 32 = 7,500 ms a step

private:
    // Builds "Name v1 v2 ...", the exact form the expectations spell out, such as
    // "PrepareTrainModel 60 33".
    void Note(const char* name, std::initializer_list<int> values) {
        std::string s = name;
        for (int v : values) s += " " + std::to_string(v);
        calls.push_back(s);
    }
};

// Runs the links on the rules map with the recorder as their neighbours. The neighbours, the
// goals, the singleton pointer and the play state live outside the fixture, so SetUp and TearDown
// must put them in order, or one test would leak into the next.
class MapEdgeLinksTest : public GridRulesMap {
protected:
    void SetUp() override {
        GridRulesMap::SetUp();
        // Must come before Create, which already prepares the train models through these
        // neighbours.
        SetMapEdgeNeighbours(&fleet);
        // A fixed seed makes the drawn trains and timers repeat from run to run. The tests still
        // check ranges, so they don't hang on one particular draw.
        SeedRandom(7);
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        ASSERT_EQ(links.Create(), 1);
        SingletonTable.mapEdgeLinks = &links;
    }
    void TearDown() override {
        // The table points into this fixture, so it is emptied before the links are destroyed. The
        // neighbours pointer below is dropped for the same reason.
        SingletonTable.mapEdgeLinks = nullptr;
        SetMapEdgeNeighbours(nullptr);
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        PlayState = PlayStateRecord{};
        GridRulesMap::TearDown();
    }
    void Grow(int times) {
        for (int i = 0; i < times; ++i) links.Grow();
    }
    MapEdgeLinkRecord& Line(int r) { return links.records[std::size_t(r)]; }
    // A completed line with one train on a track, ready to move.
    void RunningTrain(int record, int orientation, int track, int slot, int x, int y) {
        MapEdgeLinkRecord& r = Line(record);
        r.row = kRow;
        r.orientation = orientation;
        r.progress = kLinkComplete;
        // Each track owns two entries and runs its train in the first, so track 0 uses entry 0 and
        // track 1 uses entry 2.
        const std::size_t e = std::size_t(track * 2);
        r.train[e] = slot;
        // The train table starts at the first link slot, so the slot number has to be shifted down
        // before indexing.
        r.cars[e] = LinkTrainTable[std::size_t(slot - kFirstLinkTrainSlot)].cars;
        r.active[e] = 1;
        r.x[e] = x;
        r.y[e] = y;
        // Gives entry 2 for track 0 and entry 0 for track 1. The largest advance used with this
        // helper is 20,000, so that timer cannot run out and start a second train.
        r.timer[std::size_t(2 - track * 2)] = 1'000'000'000; // the other track stays empty
    }

    RecordingLinkNeighbours fleet;
    CMapEdgeLinks links;
};

// Create prepares slots 60 to 73 in order: twelve high-speed trains in 60 to 71, then the two
// maglev trains in 72 and 73.
TEST_F(MapEdgeLinksTest, CreationPreparesTheLinkTrainsAndTheirSpeeds) {
    const std::vector<std::string> prepared = fleet.Named("PrepareTrainModel");
    ASSERT_EQ(prepared.size(), 14u);
    EXPECT_EQ(prepared.front(), "PrepareTrainModel 60 33");
    EXPECT_EQ(prepared[11], "PrepareTrainModel 71 70");
    EXPECT_EQ(prepared.back(), "PrepareTrainModel 73 100");
    EXPECT_EQ(links.MsPerStep(60), 7'500);
    for (const MapEdgeLinkRecord& r : links.records) {
        EXPECT_EQ(r.progress, 0);
        for (int e = 0; e < kLinkEntries; ++e) {
            EXPECT_EQ(r.train[std::size_t(e)], kNoLinkTrain);
            // Four values are allowed here because the first wait has a small random part.
            EXPECT_GE(r.timer[std::size_t(e)], 3'600'005);
            EXPECT_LE(r.timer[std::size_t(e)], 3'600'008);
        }
    }
    // Release must both clear and release each of the 14 slots. The counts run from SetUp, so they
    // also show that Create did neither.
    links.Release();
    EXPECT_EQ(fleet.Named("ClearTrainSlot").size(), 14u);
    EXPECT_EQ(fleet.Named("ReleaseTrainModel").size(), 14u);
}

TEST_F(MapEdgeLinksTest, CommissioningTakesAnIdleLineOnly) {
    // A line covers its row and the next one, so row 255 is pulled back to 254 to keep the second
    // row on the map. Orientation 3 is stored as 1.
    links.StartLink(0, 255, 3);
    EXPECT_EQ(Line(0).row, 254);
    EXPECT_EQ(Line(0).orientation, 1);
    EXPECT_EQ(Line(0).progress, 1);
    // Progress is already 1, so this second call is ignored and row 254 stays.
    links.StartLink(0, 20, 0);
    EXPECT_EQ(Line(0).row, 254);
    EXPECT_EQ(Line(1).progress, 0);
}

TEST_F(MapEdgeLinksTest, A128StepLineMeetsInTheMiddleAndSendsTwoTrains) {
    links.StartLink(0, kRow, 1);
    // At progress p a step lays cells p - 1 and 256 - p. After 127 steps 0 to 126 and 129 to 255
    // are laid, and the last step fills 127 and 128 together.
    Grow(127);
    EXPECT_EQ(Line(0).progress, 128);
    EXPECT_EQ(At(126, kRow, 5).category, CategoryHighSpeedTrack);
    EXPECT_EQ(At(127, kRow, 5).category, CategoryEmpty);
    EXPECT_TRUE(fleet.Named("StartTrain").empty());
    Grow(1);
    EXPECT_EQ(Line(0).progress, kLinkComplete);
    for (const int x : {0, 127, 128, 255}) {
        EXPECT_EQ(At(x, kRow, 5).category, CategoryHighSpeedTrack) << x;
        EXPECT_EQ(At(x, kRow, 5).subtype, 0) << x;
        EXPECT_EQ(At(x, kRow + 1, 5).subtype, 1) << x;
        EXPECT_EQ(At(x, kRow, 5).direction, 1) << x;
    }
    // The values are x, width, y and height: one cell along the line and its two rows.
    EXPECT_EQ(fleet.Named("RefreshMinimapRect").front(), "RefreshMinimapRect 0 1 10 2");

    const MapEdgeLinkRecord& r = Line(0);
    // Entries 0 and 2 are the running entries of the two tracks.
    const int f0 = r.train[0], f1 = r.train[2];
    ASSERT_GE(f0, 60);
    ASSERT_LE(f0, 71);
    ASSERT_GE(f1, 60);
    ASSERT_LE(f1, 71);
    EXPECT_NE(f0, f1);
    const int cars0 = LinkTrainTable[std::size_t(f0 - 60)].cars, cars1 = LinkTrainTable[std::size_t(f1 - 60)].cars;
    EXPECT_EQ(r.cars[0], cars0);
    EXPECT_EQ(r.active[0], 1);
    EXPECT_EQ(r.x[0], -32); // track 0 enters from the low edge
    EXPECT_EQ(r.y[0], kRow * 32 + 16);
    // 8,160 is 255 × 32, so a train of 10 cars starts at 8,480. The start depends on the train's
    // length here, while track 0 starts one cell outside the map whatever the length.
    EXPECT_EQ(r.x[2], cars1 * 32 + 8'160); // track 1 from the high edge
    EXPECT_EQ(r.y[2], (kRow + 1) * 32 + 16);
    EXPECT_EQ(r.train[1], kNoLinkTrain); // slot 1 of each track never runs
    const std::vector<std::string> started = fleet.Named("StartTrain");
    ASSERT_EQ(started.size(), 2u);
    // Track 1 is started before track 0, and the last number is the direction flag, equal to the
    // track.
    EXPECT_EQ(started[0], "StartTrain " + std::to_string(f1) + " " + std::to_string(cars1) + " 1");
    EXPECT_EQ(started[1], "StartTrain " + std::to_string(f0) + " " + std::to_string(cars0) + " 0");
    EXPECT_EQ(links.FindLinkCarCount(f0), cars0);
    // Slot 5 is on neither line, and the lookup then answers 16.
    EXPECT_EQ(links.FindLinkCarCount(5), 16);
}

TEST_F(MapEdgeLinksTest, PiersStandOnEveryFifthCellUnlessRailIsBelow) {
    Put(CategoryTrack, 32, 10, kRow + 1, kGround); // rail under the line at x = 10
    links.StartLink(0, kRow, 1);
    // Lays x = 0 to 19, which takes in the pier cells 0, 5, 10 and 15.
    Grow(20);
    for (const int x : {0, 5, 15}) {
        for (int level = kGround; level <= 3; ++level) {
            EXPECT_EQ(At(x, kRow, level).subtype, 4) << x << " " << level;
            EXPECT_EQ(At(x, kRow + 1, level).subtype, 5) << x << " " << level;
            EXPECT_EQ(At(x, kRow, level).category, CategoryHighSpeedTrack) << x;
        }
        // The pier's top piece at level 4 has its own subtypes, directly under the track at level
        // 5.
        EXPECT_EQ(At(x, kRow, 4).subtype, 2) << x;
        EXPECT_EQ(At(x, kRow + 1, 4).subtype, 3) << x;
    }
    // 6 and 14 are not multiples of five. 10 is, but rail under the second row alone is enough to
    // leave out the pier in the first row too.
    for (const int x : {6, 10, 14})
        for (int level = kGround; level <= 4; ++level)
            EXPECT_NE(At(x, kRow, level).category, CategoryHighSpeedTrack) << x << " " << level;
    EXPECT_EQ(At(10, kRow + 1, kGround).category, CategoryTrack);
}

TEST_F(MapEdgeLinksTest, ABuildingReachingTheLineIsRemovedBetweenPiers) {
    // Five levels from level 2 reach level 6, so the building stands in the way of the track at
    // level 5.
    ASSERT_EQ(grid_->PutObject(19, 0, 0, 13, kRow + 1, kGround, 0, 0), 1); // 5 levels, cells x 11..13
    links.StartLink(0, kRow, 1);
    Grow(11);
    EXPECT_EQ(At(13, kRow + 1, kGround).category, 19);
    // The step reaches only the building's first cell, yet its anchor at x = 13 goes too: the
    // object is removed whole. As 11 is not a pier cell, the track itself causes the removal.
    Grow(1); // x = 11
    EXPECT_EQ(At(13, kRow + 1, kGround).category, CategoryEmpty);
}

// Both fronts are checked before either is laid. An obstacle at one edge therefore keeps the other
// edge's cell empty and the progress unchanged, and the step is tried again on the next Grow.
TEST_F(MapEdgeLinksTest, ABlockedFrontStopsTheWholeStep) {
    SetCorners(255, kRow + 1, 255, kRow + 1, 16); // ground level 4 at the far edge
    links.StartLink(0, kRow, 1);
    links.StartLink(1, kRow, 1);
    Grow(3);
    EXPECT_EQ(Line(0).progress, 1);
    EXPECT_NE(At(0, kRow, 5).category, CategoryHighSpeedTrack);
    EXPECT_EQ(Line(1).progress, 4); // the maglev line at level 6 passes over level 4

    // Lowers the far corner to ground level 2 again, so the station at the near edge is now the
    // only obstacle.
    SetCorners(255, kRow + 1, 255, kRow + 1, 8);
    Put(CategoryStation, 0, 0, kRow, 5);
    Grow(1);
    EXPECT_EQ(Line(0).progress, 1);
    (void)grid_->ClearObject(0, kRow, 5, 0);
    Grow(1);
    EXPECT_EQ(Line(0).progress, 2);
    // After one step the next cells are 1 and 254, yet a track at x = 200 turns the answer to 0:
    // the check looks along the line beyond its fronts.
    EXPECT_EQ(CanLinkExtend(0, kRow, 1), 1);
    Put(CategoryTrack, 32, 200, kRow + 1, 5);
    EXPECT_EQ(CanLinkExtend(0, kRow, 1), 0);
}

// Each Grow takes one off the goal's countdown, and reaching 0 marks it completed with the
// calendar's date. The line has made only two steps by then, so completion does not wait for the
// track to meet.
TEST_F(MapEdgeLinksTest, TheCountdownCompletesTheProject) {
    GameCalendar.year = 2007, GameCalendar.month = 4, GameCalendar.day = 9;
    LinkGoalFields goal;
    goal.taken = 1;
    goal.countdown = 2;
    // Larger than 32 bits can hold, so the later comparison fails if the value is narrowed
    // anywhere on the way to the tallies.
    goal.value = 5'000'000'000;
    SetLinkGoal(0, goal);
    links.StartLink(0, kRow, 0);
    Grow(1);
    EXPECT_EQ(GetLinkGoal(0).countdown, 1);
    EXPECT_EQ(GetLinkGoal(0).state, 0);
    Grow(1);
    const LinkGoalFields done = GetLinkGoal(0);
    EXPECT_EQ(done.state, kLinkGoalCompleted);
    EXPECT_EQ(done.countdown, 0);
    EXPECT_EQ(done.year, 2007);
    EXPECT_EQ(done.month, 4);
    EXPECT_EQ(done.day, 9);
    EXPECT_EQ(done.taken, 1);
    EXPECT_EQ(ClockCarry.linkGoalRecords[0], 1);
    // The economy and the tallies read the record.
    EXPECT_EQ(BusinessCycleLinks().LinkGoalState(0), kLinkGoalCompleted);
    MapTallyWorld tallies;
    EXPECT_TRUE(tallies.LineCompleted(0));
    EXPECT_EQ(tallies.LineValue(0), 5'000'000'000);
    EXPECT_FALSE(tallies.LineCompleted(1));
    // TearDown does not reset the calendar, so the test does it here.
    GameCalendar = GameCalendarRecord{};
}

TEST_F(MapEdgeLinksTest, ATrainMovesTheAdvanceOverItsStepTimeRoundedUp) {
    struct Case {
        int64_t advance;
        int steps;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{7'500, 1}, Case{7'501, 2}, Case{20'000, 3}}) {
        RunningTrain(0, 1, 0, 60, 1'000, kRow * 32 + 16);
        fleet.submitted.clear();
        fleet.placed.clear();
        PlayState.frameAdvance = c.advance;
        links.AdvanceTrains();
        EXPECT_EQ(Line(0).x[0], 1'000 + c.steps) << c.advance;
        ASSERT_EQ(fleet.submitted.size(), 10u) << c.advance;
        // Car 9 is nine cells of 32 behind the first, hence 288. Height 160 is level 5 × 32.
        EXPECT_EQ(fleet.submitted[9], (std::vector<int>{60, 9, 1'000 + c.steps - 288, kRow * 32 + 16, 160}));
        EXPECT_EQ(fleet.placed.size(), 10u);
    }
    // On track 1 of a line along y the cars trail toward +y, the maglev's
    // higher; only cars on the map are placed.
    Line(0).progress = 0;
    RunningTrain(1, 0, 1, 73, kRow * 32 + 48, 8'100);
    fleet.submitted.clear();
    fleet.placed.clear();
    PlayState.frameAdvance = 7'500;
    links.AdvanceTrains();
    EXPECT_EQ(Line(1).y[2], 8'101);
    ASSERT_EQ(fleet.submitted.size(), 16u);
    // Height 192 is level 6 × 32, and car 1 is 32 units further along y than car 0.
    EXPECT_EQ(fleet.submitted[1], (std::vector<int>{73, 1, kRow * 32 + 48, 8'133, 192}));
    // The map ends at 256 × 32 = 8,192, so cars 0 to 2 are on it and car 3 at 8,197 is not. All 16
    // are still submitted.
    ASSERT_EQ(fleet.placed.size(), 3u); // 8,101, 8,133, 8,165
    EXPECT_EQ(fleet.placed[0][5], 0);
}

// Each case starts one unit short of its limit, and an advance of 1 rounds up to the single step
// that reaches it. For 10 cars on track 0 the limit is 8,512, where the last car, 288 behind, is
// at 8,224 and off the map.
TEST_F(MapEdgeLinksTest, ATrainPastTheFarEdgeIsRemoved) {
    struct Case {
        int orientation, track, slot, x, y;
    };
    for (const Case& c : {Case{1, 0, 60, (10 + 256) * 32 - 1, 336}, Case{0, 0, 61, 336, -16 * 32 + 1},
             Case{1, 1, 62, -31, 368}, Case{0, 1, 63, 368, 8'191}}) {
        fleet.calls.clear();
        RunningTrain(0, c.orientation, c.track, c.slot, c.x, c.y);
        PlayState.frameAdvance = 1;
        links.AdvanceTrains();
        const std::size_t e = std::size_t(c.track * 2);
        EXPECT_EQ(Line(0).train[e], kNoLinkTrain) << c.slot;
        EXPECT_EQ(Line(0).active[e], 0) << c.slot;
        EXPECT_EQ(Line(0).cars[e], 0) << c.slot;
        // Comparing the whole list also fixes the order, render records first and then the slot,
        // and shows that no new train starts in the same advance.
        EXPECT_EQ(fleet.calls,
            (std::vector<std::string>{
                "DropCarRenderRecords " + std::to_string(c.slot), "ClearTrainSlot " + std::to_string(c.slot)}))
            << c.slot;
    }
}

TEST_F(MapEdgeLinksTest, TheNextTrainStartsWhenTheTimerRunsOut) {
    MapEdgeLinkRecord& r = Line(1);
    r.row = kRow;
    r.progress = kLinkComplete;
    r.timer[0] = 1'001;
    r.timer[2] = 5'000;
    // The first advance leaves 1 of 1,001, so nothing starts. The second runs the timer out,
    // starts the train and sets a new wait, while the other track's timer just falls from 5,000 to
    // 3,000.
    PlayState.frameAdvance = 1'000;
    links.AdvanceTrains();
    EXPECT_EQ(r.timer[0], 1);
    EXPECT_EQ(r.train[0], kNoLinkTrain);
    links.AdvanceTrains();
    EXPECT_GE(r.timer[0], 18'000'000);
    EXPECT_LE(r.timer[0], 18'000'003);
    EXPECT_EQ(r.train[0], 72);
    EXPECT_EQ(r.timer[2], 3'000);
    EXPECT_EQ(r.train[2], kNoLinkTrain);
    // An idle or growing line runs nothing.
    Line(0).progress = 5;
    Line(0).timer[0] = 1;
    links.AdvanceTrains();
    EXPECT_EQ(Line(0).timer[0], 1);
}

// --- saved bytes ---

std::vector<uint8_t> Saved(const CMapEdgeLinks& links) {
    std::vector<uint8_t> bytes(CMapEdgeLinks::kSavedSize);
    EXPECT_EQ(links.SaveTo(bytes), 1);
    return bytes;
}

TEST_F(MapEdgeLinksTest, The224BytesRoundTripTrackMajor) {
    RunningTrain(0, 1, 1, 65, 4'000, 368);
    Line(1).row = 200;
    Line(1).progress = 77;
    const std::vector<uint8_t> bytes = Saved(links);
    os::ByteReader in(bytes);
    ASSERT_TRUE(in.seek(20)); // active flag of (1, 0)
    EXPECT_EQ(in.i16(), 1);
    ASSERT_TRUE(in.seek(40)); // train of (1, 0)
    EXPECT_EQ(in.i32(), 65);
    ASSERT_TRUE(in.seek(72)); // x of (1, 0)
    EXPECT_EQ(in.i32(), 4'000);
    ASSERT_TRUE(in.seek(112 + 8)); // the maglev line's progress
    EXPECT_EQ(in.i32(), 77);

    CMapEdgeLinks loaded;
    ASSERT_EQ(loaded.LoadFrom(bytes), 1);
    // Saving again and comparing the bytes also covers the fields not read by offset above.
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(loaded.records[0].train[2], 65);

    // Zeros (a file from before the lines were kept) read as two idle lines.
    const std::vector<uint8_t> zeros(CMapEdgeLinks::kSavedSize, 0);
    // Loads over an object that holds a train, so the old state must go. A zero in the train field
    // must become kNoLinkTrain, not slot 0, and the timers get a fresh wait.
    ASSERT_EQ(loaded.LoadFrom(zeros), 1);
    for (const MapEdgeLinkRecord& r : loaded.records) {
        EXPECT_EQ(r.progress, 0);
        EXPECT_EQ(r.train[0], kNoLinkTrain);
        EXPECT_GE(r.timer[0], 3'600'005);
    }
}

TEST_F(MapEdgeLinksTest, OutsideLinkBytesAreRefusedAndChangeNothing) {
    RunningTrain(0, 1, 0, 60, 500, 336);
    const std::vector<uint8_t> good = Saved(links);
    // Returns an edit that overwrites four bytes at the given offset. The offset and value are
    // captured by copy because the edit runs after this call has returned.
    const auto put32 = [](std::size_t at, int32_t v) {
        return [at, v](std::vector<uint8_t>& b) { os::ByteWriter(std::span<uint8_t>(b).subspan(at, 4)).i32(v); };
    };
    const auto put16 = [](std::size_t at, int16_t v) {
        return [at, v](std::vector<uint8_t>& b) { os::ByteWriter(std::span<uint8_t>(b).subspan(at, 2)).i16(v); };
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each case spoils one thing in otherwise good bytes, so a refusal can be traced to it. Row
    // 255 fails because the line's second row would lie off the map.
    const std::vector<Case> cases = {
        {"row 255", put32(0, 255)},
        {"row -1", put32(112, -1)},
        {"orientation 2", put32(4, 2)},
        {"progress 129", put32(8, 129)},
        {"progress -2", put32(112 + 8, -2)},
        {"a maglev train on the high-speed line", put32(32, 72)},
        {"a slot below the link trains", put32(36, 59)},
        {"a high-speed train on the maglev line", put32(112 + 32, 60)},
        {"the maglev's track 0 train on track 1", put32(112 + 40, 72)},
        {"17 cars", put32(48, 17)},
        {"negative cars", put32(52, -1)},
        {"active flag 2", put16(18, 2)},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        EXPECT_EQ(CMapEdgeLinks::CheckBytes(bad), 0) << c.name;
        EXPECT_EQ(links.LoadFrom(bad), 0) << c.name;
        // The lines must save exactly as before, which shows that a refused load writes no part of
        // the record.
        EXPECT_EQ(Saved(links), good) << c.name;
    }
    std::vector<uint8_t> maglev = good;
    // The same place accepts slot 73, so 72 was refused above for belonging to the other track.
    put32(112 + 40, 73)(maglev);
    EXPECT_EQ(CMapEdgeLinks::CheckBytes(maglev), 1);
}

} // namespace
