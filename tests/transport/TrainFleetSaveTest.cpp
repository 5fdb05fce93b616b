// The train fleet's saved-game sections: where each field lies, the form of
// a free fleet, the vehicles a saved game names, the refusals of outside
// bytes, and a game that runs on after a save and a load as it would have
// without them.
#include <gtest/gtest.h>

#include "TrainFixture.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/MessageBox.h"
#include "save/SaveSectionTable.h"
#include "sim/GameClock.h"
#include "text/LanguageText.h"
#include "text/MessageBuffers.h"
#include "transport/TrainFleetSave.h"
#include "transport/VehicleRecord.h"
#include "world/MapEdgeLinks.h"
#include "world/TrackShapes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

using kvtest::TestCatalogueRecord;
using kvtest::TrainMap;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t U32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint64_t U64(const Bytes& b, std::size_t at) {
    std::uint64_t v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
std::uint16_t U16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

// Boxes are shown over a scene that can always be suspended.
class AlwaysSuspend final : public ISceneSuspender {
public:
    bool Suspend() override { return true; }
    void Resume() override {}
};

// The fleet's neighbours with the load's calls recorded.
class LoadRecorder final : public TrainWorld {
public:
    int SetupModelType(int slot, int vehicle, int carCount) override {
        setups.push_back({slot, vehicle, carCount});
        return 1;
    }
    void RedrawCar(int slot, int car) override { redrawn.push_back({slot, car, 0}); }
    void CloseWindowsFrom(int firstId) override { closedFrom.push_back(firstId); }
    struct Call {
        int a, b, c;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> setups, redrawn;
    std::vector<int> closedFrom;
};

class TrainFleetSave : public TrainMap {
protected:
    static constexpr int kLargeId = 300;

    void SetUp() override {
        TrainMap::SetUp();
        CatalogueRecord large = TestCatalogueRecord();
        large.maxFormation = 7;
        ASSERT_EQ(catalog_->AddFileRecord({large}, kLargeId), 1);
        previousSuspender_ = SetMessageSceneSuspender(&suspender_);
        shell::ClearMessageBoxAnswers();
    }
    void TearDown() override {
        SetMessageSceneSuspender(previousSuspender_);
        shell::ClearMessageBoxAnswers();
        TrainMap::TearDown();
    }

    Bytes Save12() const {
        Bytes out(kFleetSection12Size, 0xCD);
        EXPECT_EQ(fleet_->SaveBlock12(out), 1);
        return out;
    }
    Bytes Save13() const {
        Bytes out(kFleetSection13Size, 0xCD);
        EXPECT_EQ(fleet_->SaveBlock13(out), 1);
        return out;
    }
    // Both sections of the fleet, as one vector each.
    std::pair<Bytes, Bytes> Sections() const { return {Save12(), Save13()}; }

    // A three-car train of the vehicle on a line along row 40.
    void RunningTrain(int slot, int vehicle) {
        LayAlongX(40, 10, 240);
        ASSERT_EQ(Place(slot, vehicle, 3, 30, 40), 0);
        fleet_->runState[std::size_t(slot)] = kRunRunning;
    }

    AlwaysSuspend suspender_;
    ISceneSuspender* previousSuspender_ = nullptr;
};

TEST_F(TrainFleetSave, FieldsLieAtTheirOffsets) {
    RunningTrain(3, kSlow);
    Frame(40'000);
    const std::size_t s = 3;
    fleet_->exitCount[s] = 7;
    fleet_->exitFlag[s] = 1;
    fleet_->pathEndTime[s] = 0x1122334455667788;
    fleet_->carAtPathEnd[s][2] = 1;
    fleet_->categoryMix[s][1] = 0.25f;
    fleet_->jobs[s].total = 77;
    fleet_->runs[s].revenue = 123'456;
    fleet_->pointsTrainMasks[499] = 0x8000'0000'0000'0008;
    fleet_->reserved[s] = 0; // always 0, stored all the same

    const Bytes a = Save12();
    EXPECT_EQ(a[fleet_section12::kTypeCode + s], kSlow);
    EXPECT_EQ(a[fleet_section12::kOnTrack + s], 1);
    EXPECT_EQ(a[fleet_section12::kFormation + s], fleet_->formation[s]);
    EXPECT_EQ(a[fleet_section12::kLeadCar + s], fleet_->leadCar[s]);
    EXPECT_EQ(a[fleet_section12::kRunState + s], fleet_->runState[s]);
    EXPECT_EQ(a[fleet_section12::kStepCounter + s], fleet_->stepCounter[s]);
    EXPECT_EQ(std::int64_t(U64(a, fleet_section12::kTimeBudget + 8 * s)), fleet_->timeBudget[s]);
    EXPECT_EQ(std::int64_t(U64(a, fleet_section12::kFrameBudget + 8 * s)), 40'000);
    const std::size_t car = 1'320 + (7 * s + 2) * 120;
    const TrainCarRecord& c = fleet_->cars[s][2];
    EXPECT_EQ(std::int32_t(U32(a, car + 0)), c.refX);
    EXPECT_EQ(std::int32_t(U32(a, car + 24)), c.record);
    EXPECT_EQ(std::int32_t(U32(a, car + 44)), c.heading);
    EXPECT_EQ(std::int32_t(U32(a, car + 64)), c.frontX);
    EXPECT_EQ(std::int32_t(U32(a, car + 116)), c.rearSubtype);
    EXPECT_EQ(std::int32_t(U32(a, 1'320 + (7 * 5 + 0) * 120 + 24)), -1) << "a free slot's cars are unplaced";

    const Bytes b = Save13();
    EXPECT_EQ(U32(b, 64 * s + 20), 123'456u);
    EXPECT_EQ(U16(b, 3'840 + 32 * s + 4), 77u);
    float mix = 0;
    std::memcpy(&mix, b.data() + 5'760 + (7 * s + 1) * 4, 4);
    EXPECT_EQ(mix, 0.25f);
    EXPECT_EQ(b[7'664 + 7 * s + 2], 1);
    EXPECT_EQ(U64(b, 8'084 + 8 * s), 0x1122334455667788u);
    EXPECT_EQ(b[8'564 + s], fleet_->exitState[s]);
    EXPECT_EQ(b[8'624 + s], 7);
    EXPECT_EQ(b[8'684 + s], 1);
    EXPECT_EQ(U16(b, 8'744 + 2 * s), kSlow);
    EXPECT_EQ(U32(b, 8'864 + 4 * s), VehicleRecordChecksum(catalog_->FindRecord(kSlow)));
    EXPECT_EQ(U64(b, 9'104 + 8 * 499), 0x8000'0000'0000'0008u);
    for (std::size_t i = 13'104; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST_F(TrainFleetSave, AFreeFleetIsStoredAsFreeSlotsAndWrittenSoWithoutAFleet) {
    const Bytes a = Save12(), b = Save13();
    for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(a[i], 0xFF) << i;
    for (std::size_t i = 8'744; i < 8'744 + 120; ++i) EXPECT_EQ(b[i], 0xFF) << i;
    for (std::size_t i = 8'864; i < 8'864 + 240; ++i) EXPECT_EQ(b[i], 0) << i;

    // Without a fleet the rows write what a fresh fleet writes.
    SingletonTable.trainFleet = nullptr;
    Bytes c(kFleetSection12Size), d(kFleetSection13Size);
    ASSERT_EQ(SaveFleetSection12(c), 1);
    ASSERT_EQ(SaveFleetSection13(d), 1);
    EXPECT_EQ(c, a);
    EXPECT_EQ(d, b);
    EXPECT_EQ(CheckFleetSections(c, d), 1);
    SingletonTable.trainFleet = fleet_.get();
}

// The map-edge lines read back byte for byte whether the game has them or
// not: a fleet without the lines writes them idle, as a new world holds
// them, and a part of zeros (a file from before the lines were kept) still
// loads as two idle lines.
TEST_F(TrainFleetSave, TheMapEdgeLinesReadBackByteForByteWithAndWithoutTheLines) {
    const std::size_t at = fleet_section13::kMapEdgeLinks, size = fleet_section13::kMapEdgeLinksSize;
    struct LinksSlot {
        CMapEdgeLinks* const kept = SingletonTable.mapEdgeLinks;
        ~LinksSlot() { SingletonTable.mapEdgeLinks = kept; }
    } slot;
    CMapEdgeLinks links;
    ASSERT_EQ(links.LoadFrom(Bytes(size, 0)), 1); // idle, as the world's creation leaves them
    struct Case {
        CMapEdgeLinks* writer;
        CMapEdgeLinks* reader;
    };
    const Case cases[] = {{nullptr, &links}, {nullptr, nullptr}, {&links, &links}};
    for (const Case& c : cases) {
        SingletonTable.mapEdgeLinks = c.writer;
        const auto [a, b] = Sections();
        const Bytes part(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + size));
        EXPECT_NE(part, Bytes(size, 0)) << "the idle lines, not zeros";
        EXPECT_EQ(CMapEdgeLinks::CheckBytes(part), 1);
        SingletonTable.mapEdgeLinks = c.reader;
        ASSERT_EQ(fleet_->LoadBlock12(a), 1);
        ASSERT_EQ(fleet_->LoadBlock13(b), 1);
        const auto [again12, again13] = Sections();
        EXPECT_EQ(again12, a);
        EXPECT_EQ(again13, b) << "written " << (c.writer ? "with" : "without") << " the lines, read "
                              << (c.reader ? "with" : "without");
    }

    SingletonTable.mapEdgeLinks = &links;
    links.records[0].progress = 9;
    const auto [a, b] = Sections();
    Bytes zeroed = b;
    std::fill(zeroed.begin() + std::ptrdiff_t(at), zeroed.begin() + std::ptrdiff_t(at + size), 0);
    ASSERT_EQ(fleet_->LoadBlock12(a), 1);
    ASSERT_EQ(fleet_->LoadBlock13(zeroed), 1);
    for (const MapEdgeLinkRecord& r : links.records) {
        EXPECT_EQ(r.progress, 0);
        EXPECT_EQ(r.train[0], kNoLinkTrain);
    }
}

TEST_F(TrainFleetSave, ALargeIdIsStoredAs254WithItsIdAndChecksum) {
    RunningTrain(0, kLargeId);
    const auto [a, b] = Sections();
    EXPECT_EQ(a[0], 254);
    EXPECT_EQ(U16(b, 8'744), kLargeId);
    EXPECT_EQ(U32(b, 8'864), VehicleRecordChecksum(catalog_->FindRecord(kLargeId)));
    EXPECT_NE(U32(b, 8'864), 0u);

    fleet_->ClearAllTrains();
    ASSERT_EQ(fleet_->LoadBlock12(a), 1);
    ASSERT_EQ(fleet_->LoadBlock13(b), 1);
    EXPECT_EQ(fleet_->GetVehicleId(0), kLargeId);
    EXPECT_EQ(Sections(), std::make_pair(a, b)) << "loaded, the fleet saves the same bytes";
}

// A second catalogue stands for another machine: the same vehicles as the
// fixture's, with one record edited, one missing or one withdrawn.
class OtherMachine {
public:
    OtherMachine(int editedId, int missingId, int withdrawnId = -1) {
        std::vector<CatalogueRecord> records;
        for (int id = 0; id < 13; ++id) records.push_back(Record(id, editedId, withdrawnId));
        (void)catalog.AddFileRecord(records, 0);
        if (missingId != kLarge) (void)catalog.AddFileRecord({Record(kLarge, editedId, withdrawnId)}, kLarge);
    }
    CVehicleCatalog catalog;

private:
    static constexpr int kLarge = 300;
    static CatalogueRecord Record(int id, int editedId, int withdrawnId) {
        CatalogueRecord r = TestCatalogueRecord();
        r.maxFormation = 7;
        if (id == 0) r.topSpeed = 701;
        if (id == 1) r.topSpeed = 36;
        if (id == editedId) r.baseFare += 10;
        if (id == withdrawnId) r.availability = 0;
        return r;
    }
};

TEST_F(TrainFleetSave, AnEditedCatalogueVehicleStillLoadsWithTheInstalledChecksum) {
    RunningTrain(0, kSlow);
    const auto [a, b] = Sections();
    OtherMachine other(kSlow, -1);
    SingletonTable.vehicleCatalog = &other.catalog;
    ASSERT_NE(VehicleRecordChecksum(other.catalog.FindRecord(kSlow)), U32(b, 8'864));
    EXPECT_EQ(CheckFleetSections(a, b), 1);
    ASSERT_EQ(fleet_->LoadBlock12(a), 1);
    ASSERT_EQ(fleet_->LoadBlock13(b), 1);
    EXPECT_EQ(fleet_->recordChecksum[0], VehicleRecordChecksum(other.catalog.FindRecord(kSlow)));
    SingletonTable.vehicleCatalog = catalog_.get();
}

struct VehicleCase {
    const char* name;
    int edited, missing, withdrawn;
};

class TrainFleetVehicles : public TrainFleetSave, public ::testing::WithParamInterface<VehicleCase> {};

// A large id edited, missing or withdrawn on the other machine: the check
// of the staged sections and a direct load both refuse with the message,
// the windows from id 2 up are closed, and the running fleet stays as it was.
TEST_P(TrainFleetVehicles, AVehicleNotInstalledStopsTheLoadWithTheMessage) {
    const VehicleCase& v = GetParam();
    RunningTrain(0, kLargeId);
    const auto saved = Sections();
    fleet_->ClearAllTrains();
    RunningTrain(1, kSlow);
    const auto running = Sections();

    LoadRecorder recorder;
    SetTrainWorld(&recorder);
    OtherMachine other(v.edited, v.missing, v.withdrawn);
    SingletonTable.vehicleCatalog = &other.catalog;
    const int boxes = shell::MessageBoxCount();
    EXPECT_EQ(CheckFleetSections(saved.first, saved.second), 0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes + 1);
    EXPECT_EQ(shell::LastMessageBox().request.caption, os::Utf16ToUtf8(GetLoadErrorCaption()));
    EXPECT_EQ(shell::LastMessageBox().request.text, os::Utf16ToUtf8(GetLoadErrorText()));
    EXPECT_EQ(recorder.closedFrom, std::vector<int>{2});

    ASSERT_EQ(fleet_->LoadBlock12(saved.first), 1);
    EXPECT_EQ(fleet_->LoadBlock13(saved.second), 0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes + 2);
    EXPECT_EQ(Save13(), running.second) << "nothing of section 13 was taken";
    SingletonTable.vehicleCatalog = catalog_.get();
    SetTrainWorld(&trains_);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, TrainFleetVehicles,
    ::testing::Values(
        VehicleCase{"Missing", -1, 300, -1}, VehicleCase{"Edited", 300, -1, -1}, VehicleCase{"Withdrawn", -1, -1, 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainFleetSave, ALoadSetsUpModelsAndRedrawsTheCarsOfTrainsOnTheTrack) {
    RunningTrain(2, kSlow);
    fleet_->AssignVehicleType(4, kFast, 2); // off the track
    const auto [a, b] = Sections();
    fleet_->ClearAllTrains();
    LoadRecorder recorder;
    SetTrainWorld(&recorder);
    ASSERT_EQ(fleet_->LoadBlock12(a), 1);
    ASSERT_EQ(fleet_->LoadBlock13(b), 1);
    SetTrainWorld(&trains_);
    using Call = LoadRecorder::Call;
    EXPECT_EQ(recorder.setups, (std::vector<Call>{{2, kSlow, 3}, {4, kFast, 2}}));
    EXPECT_EQ(recorder.redrawn, (std::vector<Call>{{2, 0, 0}, {2, 1, 0}, {2, 2, 0}}));
    EXPECT_EQ(fleet_->carRenderChanged[2][0], 1);
    EXPECT_EQ(fleet_->speedGrade[2], 20);
    EXPECT_EQ(fleet_->stepTime[2], 20 * 60'000 / 32);
}

// --- refusals of outside bytes

struct FleetRefusal {
    const char* name;
    int section; // 12 or 13
    std::size_t offset;
    std::uint32_t value;
    int width; // bytes written
};

// Slot 0 runs a three-car train on the track; its first car's record lies
// at 1,320.
constexpr std::size_t kCar0 = 1'320;
constexpr std::size_t kCar2 = 1'320 + 2 * 120;
// Slot 0's time budget, and the high words of its stop time and of the
// moment it left the map: int64 each.
constexpr std::size_t kBudget0 = fleet_section12::kTimeBudget;
constexpr std::size_t kStopTime0High = fleet_section13::kRuns + offsetof(TrainRunRecord, stopTime) + 4;
constexpr std::size_t kPathEndTime0High = fleet_section13::kPathEndTime + 4;
// Slot 0's running record and the time of its material job (int64).
constexpr std::size_t kRun0 = fleet_section13::kRuns;
constexpr std::size_t kJobTime0 = fleet_section13::kJobs + offsetof(TrainMaterialJob, timeAccumulator);
const FleetRefusal kFleetRefusals[] = {
    {"OnTrack2", 12, 60, 2, 1},
    {"EightCars", 12, 120, 8, 1},
    {"StationPhase6", 12, 120, 0x63, 1},
    {"LeadCarInTheMiddle", 12, 180, 1, 1},
    {"UnknownRunState", 12, 240, 0x20, 1},
    {"StepCounter64WhileRunning", 12, 300, 64, 1},
    {"ShapeRecordPastTheTable", 12, kCar0 + 24, std::uint32_t(kTrackShapeRecordCount), 4},
    {"ShapeRecordMinus2", 12, kCar2 + 24, std::uint32_t(-2), 4},
    {"PointIndexPastTheRecord", 12, kCar0 + 28, 128, 4},
    {"NegativePointIndex", 12, kCar0 + 104, std::uint32_t(-1), 4},
    {"Direction0", 12, kCar0 + 32, 0, 4},
    {"Orientation2", 12, kCar0 + 40, 2, 4},
    {"RearDirection3", 12, kCar2 + 100, 3, 4},
    {"CellXOffTheMap", 12, kCar0 + 12, 256, 4},
    {"CellYNegative", 12, kCar2 + 16, std::uint32_t(-1), 4},
    {"Level16", 12, kCar0 + 20, 16, 4},
    // Points of a car off the map: stepped, a front 64 levels up took its
    // car's centre to level 32; drawn, a point millions of cells away ran
    // the screen place out of its range.
    {"FrontZ64LevelsUp", 12, kCar0 + 72, 64 * 32, 4},
    {"FrontXFarOffTheMap", 12, kCar2 + 64, 0x7FB8'6CF7, 4},
    {"CentreXOneUnitPastTheMap", 12, kCar0 + 52, 256 * 32, 4},
    {"CentreZFarAbove", 12, kCar2 + 60, 0x0AFF'7E80, 4},
    {"RearYNegative", 12, kCar2 + 80, std::uint32_t(-1), 4},
    {"RefZLevel16", 12, kCar0 + 8, 16 * 32, 4},
    {"ExitStatePastTheCars", 13, 8'564, 7, 1},
    {"ExitCount32", 13, 8'624, 32, 1},
    {"MapEdgeLineRow255", 13, 7'440, 255, 4},
    // A moving train's time budget beyond the game time: the first frame
    // would run about 1e18 ms, or 27 years, of steps.
    {"TimeBudgetOfAbout1e18Ms", 12, kBudget0 + 6, 0x1010'1010, 4},
    {"TimeBudgetOf27Years", 12, kBudget0 + 1, 0xC816'0000, 4},
    // A negative budget carried into the sub-step time every frame ran it
    // out of its range.
    {"NegativeTimeBudget", 12, kBudget0 + 4, 0xCE00'5BDD, 4},
    // Moments before the game began: the time since then would become a
    // budget beyond the game time at the departure or the return.
    {"StopTimeBeforeTheStart", 13, kStopTime0High, 0xFFFF'FFFF, 4},
    {"PathEndTimeBeforeTheStart", 13, kPathEndTime0High, 0x8000'0000, 4},
    // What the steps count from 0: the steps not yet charged, the
    // passengers and the material on board.
    {"NegativeUnchargedSteps", 13, kRun0 + offsetof(TrainRunRecord, steps), std::uint32_t(-1), 4},
    {"UnchargedStepsAtTheBottomOfTheirType", 13, kRun0 + offsetof(TrainRunRecord, steps), 0x8000'0000, 4},
    {"NegativePassengers", 13, kRun0 + offsetof(TrainRunRecord, passengers), 0xFFFF, 2},
    {"NegativeLoad", 13, kRun0 + offsetof(TrainRunRecord, load), 0x8000, 2},
    // A material job's time toward its next unit is less than a unit's step;
    // at the top of its type the next frame's time ran it out of its range.
    {"JobTimeOfAWholeUnitStep", 13, kJobTime0, std::uint32_t(kMaterialStepLength), 4},
    {"JobTimeAtTheTopOfItsType", 13, kJobTime0 + 4, 0x7FFF'FFFF, 4},
    {"NegativeJobTime", 13, kJobTime0 + 4, 0xFFFF'FFFF, 4},
};

class TrainFleetRefusal : public TrainFleetSave, public ::testing::WithParamInterface<FleetRefusal> {};

TEST_P(TrainFleetRefusal, IsRefusedAndChangesNothing) {
    const FleetRefusal& r = GetParam();
    RunningTrain(0, kSlow);
    Frame(30'000);
    auto [a, b] = Sections();
    ASSERT_EQ(CheckFleetSections(a, b), 1);
    Bytes& target = r.section == 12 ? a : b;
    std::memcpy(target.data() + r.offset, &r.value, std::size_t(r.width));
    const int boxes = shell::MessageBoxCount();
    EXPECT_EQ(CheckFleetSections(a, b), 0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes) << "only a vehicle that is not installed has its message";

    fleet_->ClearAllTrains();
    RunningTrain(5, kFast);
    const auto before = Sections();
    if (r.section == 12) {
        EXPECT_EQ(fleet_->LoadBlock12(a), 0);
    } else {
        ASSERT_EQ(fleet_->LoadBlock12(a), 1);
        const Bytes first = Save12();
        EXPECT_EQ(fleet_->LoadBlock13(b), 0);
        EXPECT_EQ(Save12(), first);
        EXPECT_EQ(Save13(), before.second);
        return;
    }
    EXPECT_EQ(Sections(), before);
}

INSTANTIATE_TEST_SUITE_P(Bytes, TrainFleetRefusal, ::testing::ValuesIn(kFleetRefusals),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainFleetSave, OtherSizesAreRefused) {
    const auto [a, b] = Sections();
    for (const Bytes& shorter : {Bytes(a.begin(), a.end() - 1), Bytes()}) EXPECT_EQ(CheckFleetSection1(shorter), 0);
    Bytes longer = b;
    longer.push_back(0);
    EXPECT_EQ(CheckFleetSections(a, longer), 0);
    EXPECT_EQ(CheckFleetSections(a, Bytes()), 0);
    EXPECT_EQ(CheckFleetSections(Bytes(), b), 0);
    EXPECT_EQ(fleet_->LoadBlock13(Bytes(b.begin(), b.end() - 1)), 0);
}

// Every point of a car may stand anywhere within the map's cells, up to the
// last unit of the last cell and level.
TEST_F(TrainFleetSave, CarPointsUpToTheMapsLastCellAndLevelAreTaken) {
    RunningTrain(0, kSlow);
    auto [a, b] = Sections();
    constexpr std::int32_t kLastX = 256 * 32 - 1, kLastZ = 16 * 32 - 1;
    for (const std::size_t field : {0, 52, 64, 76}) { // ref, centre, front, rear
        const std::int32_t point[3] = {kLastX, kLastX, kLastZ};
        std::memcpy(a.data() + kCar2 + field, point, sizeof point);
    }
    EXPECT_EQ(CheckFleetSections(a, b), 1);
    const std::int32_t origin[3] = {0, 0, 0};
    std::memcpy(a.data() + kCar0 + 64, origin, sizeof origin);
    EXPECT_EQ(CheckFleetSections(a, b), 1);
}

// The ends the steps reach are taken: a job a millisecond short of its next
// unit, and steps not yet charged at the top of their type.
TEST_F(TrainFleetSave, CountersAtTheEndsOfTheirRangesAreTaken) {
    RunningTrain(0, kSlow);
    Frame(30'000);
    auto [a, b] = Sections();
    const std::int64_t jobTime = kMaterialStepLength - 1;
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    std::memcpy(b.data() + kJobTime0, &jobTime, sizeof jobTime);
    std::memcpy(b.data() + kRun0 + offsetof(TrainRunRecord, steps), &top, sizeof top);
    EXPECT_EQ(CheckFleetSections(a, b), 1);
}

// Steps not yet charged stop at the top of their type however far the train
// runs on, and the fleet that holds them still saves and loads.
TEST_F(TrainFleetSave, StepsNotYetChargedStopAtTheTopOfTheirType) {
    RunningTrain(0, kSlow);
    int frames = 0;
    while (fleet_->runs[0].steps < 3 && frames < 1'000) {
        Frame(30'000);
        ++frames;
    }
    ASSERT_GE(fleet_->runs[0].steps, 3) << "the train steps";
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    fleet_->runs[0].steps = top - 1;
    // As many frames again: three steps or more, one to the top and the
    // rest past it.
    for (int k = 0; k < frames; ++k) Frame(30'000);
    EXPECT_EQ(fleet_->runs[0].steps, top);
    const auto [a, b] = Sections();
    EXPECT_EQ(CheckFleetSections(a, b), 1);
}

TEST_F(TrainFleetSave, AStepCounterUpTo95IsTakenWhileBrakingForAStop) {
    RunningTrain(0, kSlow);
    auto [a, b] = Sections();
    a[120] = std::uint8_t(a[120] | kPhaseBrakingForStop << 4);
    a[300] = 95;
    EXPECT_EQ(CheckFleetSections(a, b), 1);
    a[300] = 96;
    EXPECT_EQ(CheckFleetSections(a, b), 0);
}

// A budget the game can give, from 0 to the whole game time since a moment
// of the game, is taken, and the train runs it off in the next frame; one
// millisecond more or a negative budget is refused. The saved game's clock counts, staged beside
// the fleet, not the running game's.
TEST_F(TrainFleetSave, ATimeBudgetUpToTheSavedGameTimeIsTaken) {
    RunningTrain(0, kSlow);
    Frame(30'000);
    const std::int64_t savedTime = PlayState.gameTime + 3 * 3'600'000; // 3 hours on
    auto [a, b] = Sections();
    auto budget = [&a](std::int64_t v) { std::memcpy(a.data() + kBudget0, &v, sizeof v); };

    Bytes clock(kClockBlockSize);
    const std::int64_t running = PlayState.gameTime;
    PlayState.gameTime = savedTime;
    ASSERT_EQ(SaveClockBlock(clock), 1);
    PlayState.gameTime = running;
    const SaveSectionRow& row12 = SaveSectionRows()[12];
    const SaveSectionRow& row13 = SaveSectionRows()[13];
    StagedSections staged(1);
    staged.At(2).bytes = clock;
    staged.At(12).bytes = a;
    staged.At(13).bytes = b;
    struct Case {
        std::int64_t budget;
        int taken;
    };
    for (const Case c : {Case{savedTime, 1}, Case{savedTime + 1, 0}, Case{0, 1}, Case{-1, 0}}) {
        SCOPED_TRACE(::testing::Message() << "budget " << c.budget);
        budget(c.budget);
        EXPECT_EQ(CheckStagedSection(row12, staged), c.taken);
        EXPECT_EQ(CheckStagedSection(row13, staged), c.taken);
        EXPECT_EQ(CheckFleetSections(a, b, savedTime), c.taken);
        EXPECT_EQ(CheckFleetSections(a, b), c.taken && c.budget <= running ? 1 : 0)
            << "without a clock, the running game's";
    }

    // Loaded after the saved clock, the whole budget is run off in one frame.
    budget(savedTime);
    PlayState.gameTime = savedTime;
    ASSERT_EQ(fleet_->LoadBlock12(a), 1);
    ASSERT_EQ(fleet_->LoadBlock13(b), 1);
    const std::int32_t stepsBefore = fleet_->runs[0].steps;
    Frame(1'000);
    EXPECT_GT(fleet_->runs[0].steps, stepsBefore);
    EXPECT_LT(fleet_->timeBudget[0], 2 * fleet_->startStopRamp[0][0]) << "the budget is spent";
}

// --- a game goes on after a save and a load as it would have without them

TEST_F(TrainFleetSave, RunningOnAfterALoadMatchesRunningOnWithoutIt) {
    LayAlongX(40, 10, 240);
    LayAlongX(60, 10, 240);
    ASSERT_EQ(Place(0, kFast, 3, 30, 40), 0);
    ASSERT_EQ(Place(1, kSlow, 2, 40, 60), 0);
    fleet_->runState[0] = kRunRunning;
    for (int i = 0; i < 7; ++i) Frame(13'000 + 1'000 * i);
    const std::int64_t t = PlayState.gameTime;
    const auto saved = Sections();

    auto runOn = [&] {
        for (int i = 0; i < 25; ++i) Frame(9'000 + 700 * i);
    };
    runOn();
    const auto without = Sections();
    const auto speeds = fleet_->speedGrade;
    const auto steps = fleet_->stepTime;
    const auto startRamps = fleet_->startStopRamp;
    const auto stationRamps = fleet_->stationStopRamp;

    PlayState.gameTime = t;
    ASSERT_EQ(fleet_->LoadBlock12(saved.first), 1);
    ASSERT_EQ(fleet_->LoadBlock13(saved.second), 1);
    fleet_->MarkOccupiedCells();
    fleet_->RegisterStoppedTrains();
    fleet_->CheckAllTracksAhead();
    fleet_->SettleAllTrains();
    fleet_->PlaceAllTrains();
    runOn();
    const auto with = Sections();
    EXPECT_EQ(with.first, without.first);
    EXPECT_EQ(with.second, without.second);
    EXPECT_EQ(fleet_->speedGrade, speeds);
    EXPECT_EQ(fleet_->stepTime, steps);
    EXPECT_EQ(fleet_->startStopRamp, startRamps);
    EXPECT_EQ(fleet_->stationStopRamp, stationRamps);
}

} // namespace
