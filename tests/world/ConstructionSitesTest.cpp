// Build jobs moving material between yard stocks, the construction sites of
// the high-rises and their saved section.
#include "GridRulesSupport.h"

#include "platform/os/ByteIO.h"
#include "sim/CompanyAccounts.h"
#include "world/CostTable.h"
#include "sim/GameClock.h"
#include "ui/ZoomSteps.h"
#include "world/BuildJob.h"
#include "world/ConstructionMap.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::GridRulesMap;

constexpr int kGround = 2;    // the fixture's flat land
constexpr int kHighRiseA = 0; // 高層ビルＡ: 3 × 2 cells, 5 levels

// dx, dy and dl are offsets from the job's cell and level. subtype carries the stock: a material
// yard (category 40) holds its subtype in units, a port yard (28) one less, so {28, 5} holds 4.
struct YardCell {
    int category, subtype, dx, dy, dl;
};

class BuildJobTest : public GridRulesMap {
protected:
    // The step flags and PlayState are globals, so SetUp gives every test the same start. One
    // frame advances 1,000, far below the 10,800,000 period of a site job.
    void SetUp() override {
        GridRulesMap::SetUp();
        PlayState.frameAdvance = 1'000;
        BuildJobStepFlag = 0;
        SiteStepRunning = 0;
    }
    void TearDown() override {
        PlayState = PlayStateRecord{};
        BuildJobStepFlag = 0;
        GridRulesMap::TearDown();
    }
    void Yard(const YardCell& c) { Put(c.category, c.subtype, kX + c.dx, kY + c.dy, kGround + c.dl); }
    // Only the offsets of the argument count; its category and subtype are ignored, so callers may
    // pass other values than the cell holds.
    int SubtypeAt(const YardCell& c) const { return At(kX + c.dx, kY + c.dy, kGround + c.dl).subtype; }
    CBuildJob Job(int16_t mode, int16_t filter, uint16_t total, int32_t period) const {
        CBuildJob job;
        job.mode = mode;
        job.filter = filter;
        job.total = total;
        // progress counts units taken upwards from 0, but units still to deliver downwards from
        // total.
        job.progress = mode == CBuildJob::kTake ? 0 : total;
        job.period = period;
        job.x = kX, job.y = kY, job.level = kGround;
        return job;
    }
    static constexpr int kX = 100, kY = 100;
};

// Taking and delivering by filter, at once (no period).
TEST_F(BuildJobTest, TakesAndDeliversOnlyWhereItsFilterAllows) {
    struct Case {
        const char* name;
        int16_t mode, filter;
        uint16_t total;
        std::vector<YardCell> cells;
        int moved, state;
        std::vector<int> subtypesAfter; // of cells, in order
    };
    const int16_t take = CBuildJob::kTake, deliver = CBuildJob::kDeliver;
    // State 128 is a finished job and 0 one still running. Delivery fills a material yard to 8
    // units, so {40, 5} and {40, 0} share 10 units as 3 and 7 and end at 8 and 7.
    const std::vector<Case> cases = {
        {"yards only: from a material yard", take, 2, 2, {{40, 3, 1, 0, 0}}, 2, 128, {1}},
        {"yards only: a port yard is passed over", take, 2, 1, {{28, 4, 0, 1, 0}, {40, 1, 2, 0, 0}}, 1, 128, {4, 0}},
        {"ports only: the material yard is passed over", take, 1, 2, {{40, 5, 1, 0, 0}, {28, 4, 2, 0, 0}}, 2, 128,
            {5, 2}},
        {"all kinds: a factory yard gives", take, 0, 2, {{36, 5, 1, 0, 0}}, 2, 128, {3}},
        {"not enough in reach: stays running", take, 2, 5, {{40, 3, 1, 0, 0}}, 3, 0, {0}},
        {"deliver: 7 units gain 1", deliver, 0, 1, {{40, 7, 1, 0, 0}}, 1, 128, {8}},
        {"deliver: a full cell is skipped", deliver, 0, 1, {{40, 8, 1, 0, 0}, {40, 0, 2, 0, 0}}, 1, 128, {8, 1}},
        {"deliver: up to 8 a cell", deliver, 0, 10, {{40, 5, 1, 0, 0}, {40, 0, 2, 0, 0}}, 10, 128, {8, 7}},
        {"deliver: factory yards never receive", deliver, 0, 1, {{36, 3, 1, 0, 0}}, 0, 0, {3}},
        {"deliver: filter 1 into ports", deliver, 1, 2, {{40, 0, 1, 0, 0}, {28, 1, 2, 0, 0}}, 2, 128, {0, 3}},
        {"deliver: other filters into no cell", deliver, 2, 1, {{40, 0, 1, 0, 0}}, 0, 0, {0}},
    };
    for (const Case& c : cases) {
        grid_->EraseAll();
        for (const YardCell& cell : c.cells) Yard(cell);
        CBuildJob job = Job(c.mode, c.filter, c.total, 0);
        EXPECT_EQ(job.Advance(), c.state) << c.name;
        EXPECT_EQ(job.moved, c.moved) << c.name;
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(SubtypeAt(c.cells[i]), c.subtypesAfter[i]) << c.name << " cell " << i;
    }
}

// The rings are walked from the top-left corner clockwise; the job's level
// comes first, then the one above, then the one below.
TEST_F(BuildJobTest, TheSearchTakesTheRingsInOrder) {
    const std::vector<YardCell> inOrder = {
        {40, 1, 0, 0, 0},   // ring 0
        {40, 1, 0, -1, 0},  // ring 1, top row
        {40, 1, 1, 1, 0},   // ring 1, right column
        {40, 1, -1, 1, 0},  // ring 1, bottom row
        {40, 1, -1, 0, 0},  // ring 1, left column
        {40, 1, 15, 15, 0}, // ring 15
        {40, 1, 0, 0, 1},   // the level above
        {40, 1, 0, 0, -1},  // the level below
    };
    // The yards are put down in reverse, so an order taken from placement would fail the test.
    for (auto it = inOrder.rbegin(); it != inOrder.rend(); ++it) Yard(*it);
    Yard({40, 1, 16, 0, 0}); // out of reach
    // The period is far longer than the few frames here; only the step flag, set again before each
    // call, makes the job move, one unit at a time.
    CBuildJob job = Job(CBuildJob::kTake, 2, 100, 10'800'000);
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        BuildJobStepFlag = 1;
        job.Advance();
        EXPECT_EQ(job.moved, 1) << i;
        EXPECT_EQ(SubtypeAt(inOrder[i]), 0) << i;
        if (i + 1 < inOrder.size()) {
            EXPECT_EQ(SubtypeAt(inOrder[i + 1]), 1) << i;
        }
    }
    BuildJobStepFlag = 1;
    job.Advance();
    EXPECT_EQ(job.moved, 0);
    EXPECT_EQ(SubtypeAt({40, 1, 16, 0, 0}), 1);
}

TEST_F(BuildJobTest, APeriodGatesTheJobAndServesAtMostTwoCellsACall) {
    for (int dx = 1; dx <= 4; ++dx) Yard({40, 1, dx, 0, 0});
    CBuildJob job = Job(CBuildJob::kTake, 2, 10, 1'000);
    // 400 + 400 = 800 stays below the period of 1,000 and gives state 1, waiting. The third call
    // reaches 1,200, takes one unit and sets the accumulator to 0, so the extra 200 is not carried
    // over.
    PlayState.frameAdvance = 400;
    EXPECT_EQ(job.Advance(), 1);
    EXPECT_EQ(job.Advance(), 1);
    EXPECT_EQ(job.accumulator, 800);
    EXPECT_EQ(job.progress, 0);
    EXPECT_EQ(job.Advance(), 0); // 1,200 reached the period
    EXPECT_EQ(job.accumulator, 0);
    EXPECT_EQ(job.moved, 1);

    // Every cell served books its charges, with 0 units once the unit a
    // period allows is taken.
    struct ServedCells final : AccountsWorld {
        int AnchorCategory(int, int, int) override { return ++count, 0; }
        int count = 0;
    };
    struct Case {
        int64_t advance;
        int served;
    };
    // The periods elapsed are 1, 2 and 50 and the cells served 1, 2 and 2, while only one unit is
    // moved in each case.
    for (const Case& c : {Case{1'500, 1}, Case{2'000, 2}, Case{50'000, 2}}) {
        ServedCells books;
        SetAccountsWorld(&books);
        CBuildJob fresh = Job(CBuildJob::kTake, 2, 10, 1'000);
        for (int dx = 1; dx <= 4; ++dx) Yard({40, 1, dx, 0, 0});
        PlayState.frameAdvance = c.advance;
        fresh.Advance();
        // books is a local of this pass, so the global must let go of it before the pass ends.
        SetAccountsWorld(nullptr);
        EXPECT_EQ(books.count, c.served) << c.advance;
        EXPECT_EQ(fresh.moved, 1) << c.advance;
    }
}

TEST_F(BuildJobTest, TheStepFlagForcesOneUnitAndIsClearedByEveryCall) {
    Yard({40, 5, 1, 0, 0});
    // With period 0 the job would take all 5 units in one call; the flag limits the first call to
    // 1 and leaves 4 for the next.
    CBuildJob job = Job(CBuildJob::kTake, 2, 5, 0);
    BuildJobStepFlag = 1;
    EXPECT_EQ(job.Advance(), 0);
    EXPECT_EQ(job.moved, 1);
    EXPECT_EQ(BuildJobStepFlag, 0);
    EXPECT_EQ(job.Advance(), 128); // without it: the rest at once
    EXPECT_EQ(job.moved, 4);
    BuildJobStepFlag = 1;
    EXPECT_EQ(job.Advance(), 128); // final states return at once
    EXPECT_EQ(BuildJobStepFlag, 0);
}

TEST_F(BuildJobTest, RestartMovesWhatIsLeftAtOnce) {
    Yard({40, 0, 1, 0, 0});
    Yard({40, 0, 2, 0, 0});
    CBuildJob job = Job(CBuildJob::kDeliver, 0, 12, 60'000);
    // 9 of 12 units are left to deliver. Restart makes that 9 the new total and drops the period,
    // so 8 units fill the first cell and 1 goes into the second.
    job.progress = 9;
    EXPECT_EQ(job.Restart(), 128);
    EXPECT_EQ(job.period, 0);
    EXPECT_EQ(job.total, 9);
    EXPECT_EQ(job.moved, 9);
    EXPECT_EQ(SubtypeAt({40, 0, 1, 0, 0}), 8);
    EXPECT_EQ(SubtypeAt({40, 0, 2, 0, 0}), 1);
    job.Reset();
    EXPECT_EQ(job.state, 0);
    EXPECT_EQ(job.progress, 9);
}

TEST_F(BuildJobTest, SumGridValueAroundCountsTheSquareOnThreeLevels) {
    for (int dl = -1; dl <= 1; ++dl)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) Yard({40, 1, dx, dy, dl});
    Yard({40, 12, 2, 0, 0}); // in the 5 × 5 square only
    Yard({28, 5, -2, 0, 0}); // a port yard holding 4
    // The last argument sets the square, the cell itself included: 1 gives 1 × 1, 2 gives 3 × 3
    // and 3 gives 5 × 5 cells, each on three levels. So 2 finds 27 single units, and 3 adds the
    // yard of 12 for 39. The first argument picks material yards (2), ports (1) or both (0): 39 +
    // 4 = 43.
    EXPECT_EQ(SumGridValueAround(2, 0, kX, kY, kGround, 1), 3);
    EXPECT_EQ(SumGridValueAround(2, 0, kX, kY, kGround, 2), 27);
    EXPECT_EQ(SumGridValueAround(2, 0, kX, kY, kGround, 3), 39);
    EXPECT_EQ(SumGridValueAround(1, 0, kX, kY, kGround, 3), 4);
    EXPECT_EQ(SumGridValueAround(0, 0, kX, kY, kGround, 3), 43);
    // The second argument caps the sum, so 27 is reported as 10.
    EXPECT_EQ(SumGridValueAround(2, 10, kX, kY, kGround, 2), 10);
    for (int dx = -15; dx <= 15; ++dx)
        for (int dy = -15; dy <= 15; ++dy) Yard({40, 12, dx, dy, 0});
    EXPECT_EQ(SumGridValueAround(2, 0, kX, kY, kGround, 16), 1'000); // limit 0 means 1,000
    EXPECT_EQ(SumGridValueAround(2, 0, 0, 0, kGround, 2), 0);        // a corner off the yards
}

// The window layer's material check and draw for a structure about to be
// built: the need comes from the caller or the cost table, and the draw
// takes what the yards around the site hold, at once.
TEST_F(BuildJobTest, TheWindowLayersDrawTakesTheNeedFromTheYardsAround) {
    Yard({40, 5, 1, 0, 0});
    Yard({40, 5, 0, 15, 0}); // at the edge of the 31-cell square
    Yard({40, 8, 16, 0, 0}); // out of reach
    // Two yards of 5 in reach make exactly 10, so a need of 10 passes and 11 fails; the 8 units
    // beyond the square do not help.
    EXPECT_EQ(HasMaterialSupply(0, 0, kX, kY, kGround, 10), 1);
    EXPECT_EQ(HasMaterialSupply(0, 0, kX, kY, kGround, 11), 0);
    // A site step's one-unit flag does not cut the draw to one unit.
    BuildJobStepFlag = 1;
    EXPECT_EQ(DrawMaterialSupply(0, 0, 8, kX, kY, kGround), 1);
    EXPECT_EQ(BuildJobStepFlag, 0);
    EXPECT_EQ(SubtypeAt({40, 0, 1, 0, 0}) + SubtypeAt({40, 0, 0, 15, 0}), 2);
    EXPECT_EQ(SubtypeAt({40, 0, 16, 0, 0}), 8);
    // More than is left: what is found is taken.
    EXPECT_EQ(HasMaterialSupply(0, 0, kX, kY, kGround, 3), 0);
    // The draw still reports 1 with only 2 of the 3 units there, so a caller that needs the full
    // amount has to ask HasMaterialSupply first.
    EXPECT_EQ(DrawMaterialSupply(0, 0, 3, kX, kY, kGround), 1);
    EXPECT_EQ(SubtypeAt({40, 0, 1, 0, 0}) + SubtypeAt({40, 0, 0, 15, 0}), 0);
}

TEST_F(BuildJobTest, TheWindowLayersDrawWithoutANeedLeavesTheYards) {
    Yard({40, 5, 1, 0, 0});
    for (int need : {-4, 0}) {
        // Category 0 asks the cost table, which has no need for it.
        EXPECT_EQ(HasMaterialSupply(0, 0, kX, kY, kGround, need), 1) << need;
        EXPECT_EQ(DrawMaterialSupply(0, 0, need, kX, kY, kGround), 1) << need;
        EXPECT_EQ(SubtypeAt({40, 0, 1, 0, 0}), 5) << need;
    }
}

// --- sites ---

class RecordingTrucks final : public MaterialTruckSink {
public:
    void AddVehicles(int fromX, int fromY, int fromLevel, int toX, int toY, int toLevel, int count, int kind) override {
        calls.push_back({fromX, fromY, fromLevel, toX, toY, toLevel, count, kind});
    }
    std::vector<std::array<int, 8>> calls;
};

class ConstructionSiteTest : public BuildJobTest {
protected:
    // The base fixture is set up first and the site's hooks go on top. TearDown takes them off
    // before the base runs, because the globals point at sites and trucks, which die with the
    // fixture.
    void SetUp() override {
        BuildJobTest::SetUp();
        SetGridNeighbours(nullptr); // the game's own: placing a high-rise starts its site
        SingletonTable.constructionMap = &sites;
        SetMaterialTruckSink(&trucks);
        (void)sites.Init();
    }
    void TearDown() override {
        SetMaterialTruckSink(nullptr);
        SingletonTable.constructionMap = nullptr;
        BuildJobTest::TearDown();
    }
    void PlaceHighRise() { ASSERT_EQ(grid_->PutObject(19, kHighRiseA, 0, kX, kY, kGround, 0, 0), 1); }
    int Stage() const { return sites.Stage(kX, kY); }

    CConstructionMap sites;
    RecordingTrucks trucks;
};

TEST_F(ConstructionSiteTest, AFiveLevelHighRisePassesFourStagesOfItsMaterialNeed) {
    const int need = GetCostMaterialNeed(19, kHighRiseA);
    ASSERT_GT(need, 0);
    // Stocks at least four times the need in yards of 12, eight to a row, from four columns left
    // of the building's cell outwards. The <= adds one yard for the rounding: a need of 31 makes
    // 124 units, 124 / 12 = 10, and 11 yards hold 132.
    for (int n = 0; n <= 4 * need / 12; ++n) Yard({40, 12, -4 - n % 8, -3 + n / 8, 0});
    PlaceHighRise();
    ASSERT_EQ(Stage(), 2);
    ASSERT_NE(sites.Job(kX, kY), nullptr);
    EXPECT_EQ(sites.Job(kX, kY)->total, need);
    EXPECT_EQ(sites.Job(kX, kY)->period, 10'800'000);
    EXPECT_EQ(IsConstructionStageReached(kX, kY, kGround, sites), 0);

    std::vector<int> stepsPerStage;
    int steps = 0, stage = Stage();
    // The limit on steps ends the loop if a site stalls. The last stage removes the job, so the
    // change to stage 6 is recorded inside the pass that ends the loop.
    while (Stage() != 0 && sites.Job(kX, kY) && steps < 1'000) {
        sites.Step();
        ++steps;
        if (Stage() != stage) stepsPerStage.push_back(steps), stage = Stage(), steps = 0;
    }
    // Four changes lead from stage 2 to 6, each after need steps, as every step draws one unit
    // without waiting for the long period.
    EXPECT_EQ(stepsPerStage, std::vector<int>(4, need));
    EXPECT_EQ(Stage(), 6);
    EXPECT_EQ(sites.Job(kX, kY), nullptr);
    EXPECT_TRUE(sites.Sites().empty());
    EXPECT_EQ(IsConstructionStageReached(kX, kY, kGround, sites), 1);
    EXPECT_EQ(SiteStepRunning, 0);
}

TEST_F(ConstructionSiteTest, WithoutMaterialInReachTheSiteStaysAtItsFirstStage) {
    // This yard is one cell beyond ring 15 and the next one a level beyond the one above, so the
    // search reaches neither.
    Yard({40, 12, 16, 0, 0});
    Yard({40, 12, 0, 0, 2}); // two levels up
    PlaceHighRise();
    for (int i = 0; i < 50; ++i) sites.Step();
    EXPECT_EQ(Stage(), 2);
    EXPECT_EQ(sites.Job(kX, kY)->progress, 0);
    EXPECT_TRUE(trucks.calls.empty());
}

TEST_F(ConstructionSiteTest, APausedFrameTakesNothing) {
    Yard({40, 12, 1, 0, 0});
    PlaceHighRise();
    PlayState.frameAdvance = 0;
    sites.Step();
    EXPECT_EQ(sites.Job(kX, kY)->progress, 0);
    EXPECT_EQ(SubtypeAt({40, 12, 1, 0, 0}), 12);
}

TEST_F(ConstructionSiteTest, TakingSendsTrucksFromRoadToRoad) {
    // The trucks start at the road nearest the yard, (103, 107) rather than (103, 109), and go to
    // (99, 96) near the building. The last two numbers expected are the count, 1, and the kind, 3.
    Yard({40, 12, 3, 5, 0});
    Road(kX + 3, kY + 7); // two cells from the yard
    Road(kX + 3, kY + 9); // farther
    Road(kX - 1, kY - 4); // from the building's centre (99, 100): four cells up
    PlaceHighRise();
    sites.Step();
    ASSERT_EQ(trucks.calls.size(), 1u);
    EXPECT_EQ(trucks.calls[0], (std::array<int, 8>{kX + 3, kY + 7, kGround, kX - 1, kY - 4, kGround, 1, 3}));
    // The yard still holds 11 units, so the direct call has material to take and the unchanged
    // number of calls is not due to an empty yard.
    sites.Job(kX, kY)->Reset();
    BuildJobStepFlag = 1;
    (void)sites.Job(kX, kY)->Advance(); // not from the site step: no trucks
    EXPECT_EQ(trucks.calls.size(), 1u);
}

TEST_F(ConstructionSiteTest, RemovalAtTheGroundLevelEndsTheSiteAndElsewhereNot) {
    PlaceHighRise();
    // An object three levels above the site shares its column, so its removal must be told apart
    // by level, not by x and y alone.
    Put(9, 0, kX, kY, kGround + 3);
    (void)grid_->ClearObject(kX, kY, kGround + 3, 1);
    EXPECT_EQ(Stage(), 2);
    EXPECT_EQ(sites.Sites().size(), 1u);
    (void)grid_->ClearObject(kX, kY, kGround, 1);
    EXPECT_EQ(Stage(), 0);
    EXPECT_EQ(sites.Job(kX, kY), nullptr);
    EXPECT_TRUE(sites.Sites().empty());
}

TEST_F(ConstructionSiteTest, PlacingAgainOnASiteListsItOnce) {
    PlaceHighRise();
    // PlaceHighRise has already started the site in this column. A second entry would also make
    // the saved section one that LoadFrom refuses, as a column listed twice.
    sites.StartSite(kX, kY, kGround, 10'800'000);
    EXPECT_EQ(sites.Sites().size(), 1u);
}

// --- section 17 ---

std::vector<uint8_t> Saved(const CConstructionMap& map) {
    std::size_t size = 0;
    EXPECT_EQ(map.GetSaveSize(size), 1);
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(map.SaveTo(bytes), 1);
    return bytes;
}

TEST_F(ConstructionSiteTest, TheSectionRoundTripsWithTheTimeAccumulated) {
    PlaceHighRise();
    sites.StartSite(5, 7, kGround, 10'800'000);
    // The value does not fit in 32 bits, so the round trip shows that the accumulated time is
    // saved in full.
    sites.Job(5, 7)->accumulator = 123'456'789'012;
    sites.reserved = {11, -22};
    const std::vector<uint8_t> bytes = Saved(sites);
    // The site count lies at 65,544 and the records start at 65,548, 40 bytes each: the site's x
    // and y in 8 bytes, then its job.
    ASSERT_EQ(bytes.size(), 65'548u + 2 * 40);
    os::ByteReader in(bytes);
    ASSERT_TRUE(in.seek(65'544));
    EXPECT_EQ(in.u32(), 2u);
    EXPECT_EQ(in.i32(), 5); // (5, 7) first: y before x
    EXPECT_EQ(in.i32(), 7);

    CConstructionMap loaded;
    ASSERT_EQ(loaded.LoadFrom(bytes), 1);
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(loaded.Job(5, 7)->accumulator, 123'456'789'012);
    EXPECT_EQ(loaded.Stage(kX, kY), 2);
    EXPECT_EQ(loaded.Sites().size(), 2u);
    EXPECT_EQ(loaded.reserved[1], -22);
    ASSERT_EQ(loaded.LoadFrom({}), 1); // a file without the section: no site
    EXPECT_TRUE(loaded.Sites().empty());
}

TEST_F(ConstructionSiteTest, AnOutsideSectionIsRefusedAndChangesNothing) {
    PlaceHighRise();
    sites.StartSite(5, 7, kGround, 10'800'000);
    const std::vector<uint8_t> good = Saved(sites);
    const auto putI32 = [](std::vector<uint8_t>& b, std::size_t at, int32_t v) {
        os::ByteWriter w(std::span<uint8_t>(b).subspan(at, 4));
        w.i32(v);
    };
    const auto putI16 = [](std::vector<uint8_t>& b, std::size_t at, int16_t v) {
        os::ByteWriter w(std::span<uint8_t>(b).subspan(at, 2));
        w.i16(v);
    };
    // Both are offsets into the record of site (5, 7), which is saved first. The job's own x, y
    // and level are 16-bit values at 24, 26 and 28 within the job.
    constexpr std::size_t first = 65'548, job = first + 8;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // The off-map cases change the site's and the job's coordinate together; otherwise the
    // mismatch between them could be the reason for the refusal, which the case of another column
    // tests by itself.
    const std::vector<Case> cases = {
        {"count above the records", [&](auto& b) { putI32(b, 65'544, 3); }},
        {"a record cut short", [](auto& b) { b.pop_back(); }},
        {"shorter than the grid", [](auto& b) { b.resize(1'000); }},
        {"site x off the map", [&](auto& b) { putI32(b, first, 256), putI16(b, job + 24, 256); }},
        {"site y negative", [&](auto& b) { putI32(b, first + 4, -1), putI16(b, job + 26, -1); }},
        {"job level 16", [&](auto& b) { putI16(b, job + 28, 16); }},
        {"job in another column", [&](auto& b) { putI16(b, job + 24, 6); }},
        {"a column twice",
            [&](auto& b) { std::copy(b.begin() + first, b.begin() + first + 40, b.begin() + first + 40); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        EXPECT_EQ(CConstructionMap::CheckSection(bad), 0) << c.name;
        EXPECT_EQ(sites.LoadFrom(bad), 0) << c.name;
        // The map holds two live sites, so equal bytes prove that a refused section leaves nothing
        // half loaded.
        EXPECT_EQ(Saved(sites), good) << c.name;
    }
    // The unspoilt bytes pass, so each refusal above comes from the change its case made.
    EXPECT_EQ(CConstructionMap::CheckSection(good), 1);
}

} // namespace
