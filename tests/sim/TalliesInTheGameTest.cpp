// The map tallies in a built world: the session start counts the map at
// once, the clock's minute steps carry the sweep on and smooth the pools,
// the daily closing books the published values into the accounts, the
// business cycle reads the counts, and a saved game keeps the pools and the
// yearly tally series.
#include "app/GameFixture.h"

#include "app/EngineLifecycle.h"
#include "save/SaveLoad.h"
#include "save/SaveSections.h"
#include "sim/BusinessCycle.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/MapTallies.h"
#include "world/SpecialTrackPrices.h"
#include "sim/PassengerPool.h"
#include "ui/WindowLayer.h"
#include "world/Land.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"
#include "core/Minutes.h"

#include <memory>

KV_THREADED_SUITE(TalliesInTheGameTest);

namespace {

using kvtest::GameFixture;


class TalliesInTheGameTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ResetMapTallies();
        ResetCompanyAccounts();
        ASSERT_EQ(CreateEngine(gs_.get(), nullptr, 64, 40), 1);
        ASSERT_EQ(CreateWorld(gs_.get()), 1);
        ASSERT_NE(SingletonTable.worldGrid, nullptr);
        ASSERT_NE(SingletonTable.land, nullptr);
    }
    void TearDown() override {
        if (gs_) {
            JoinLoadingThread();
            DestroyEngine(gs_.get());
            gs_.reset();
        }
        ResetMapTallies();
        ResetCompanyAccounts();
        ResetSaveSectionStores();
        GameCalendar = GameCalendarRecord{};
        GameFixture::TearDown();
    }

    // A structure on the ground of its column.
    static void PutOnGround(int x, int y, uint8_t category, uint8_t subtype) {
        const int level = std::max(SingletonTable.land->GetCellHeight(x, y), 2);
        *SingletonTable.worldGrid->CellAt(level, x, y) = CellRecord{category, subtype};
    }
    static void RunMinutes(int minutes) {
        for (int i = 0; i < minutes; ++i) (void)RunClockTick();
    }

    std::unique_ptr<CGameState> gs_ = std::make_unique<CGameState>();
};

TEST_F(TalliesInTheGameTest, TheGameCountsItsMapAndBooksTheValues) {
    PutOnGround(30, 40, CategoryRoad, 0);
    PutOnGround(31, 40, CategoryParks, 0);
    PutOnGround(100, 100, CategorySchool, 0);
    PutOnGround(120, 80, CategoryAirport, 0);
    *SingletonTable.worldGrid->CellAt(6, 50, 50) = CellRecord{CategoryTrack, 4}; // a bridge end
    StartGameSession();
    const MapTallyResultsRecord& r = MapTallyResults;
    EXPECT_EQ(r.roads, 1) << "the session start counts the whole map at once";
    EXPECT_EQ(r.airports, 1);
    EXPECT_EQ(r.parksAndSchools, 2);
    const int64_t trackValue = SpecialTrackPriceTable[std::size_t(CommandToIconIndex(4))].price / 2;
    EXPECT_EQ(r.trackStationValue, trackValue);

    // The business cycle and the books read the published tallies.
    EXPECT_EQ(GetBusinessCycleWorld().AirportCount(), 1);
    EXPECT_EQ(GetBusinessCycleWorld().ParksAndSchoolsCount(), 2);
    EXPECT_EQ(GetAccountsWorld().TrackStationValue(), trackValue);
    EXPECT_EQ(GetAccountsWorld().CountTally(), r.trackCells);

    // A game day from 22:00: the daily closing books the values.
    GameCalendar.year = 2006;
    GameCalendar.month = 5;
    GameCalendar.day = 10;
    GameCalendar.hour = 22;
    GameCalendar.minute = 0;
    SetGameTimeFromCalendar();
    PlayState.suspended = 0;
    PutOnGround(32, 40, CategoryRoad, 0);
    RunMinutes(kMinutesPerDay);
    EXPECT_EQ(CompanyAccounts[0][kTrackStationAssets], trackValue);
    EXPECT_EQ(r.roads, 1) << "the sweep has not come round yet";
    const int school = TallyBlockIndex(100 / kTallyBlockSide, 100 / kTallyBlockSide);
    EXPECT_GT(PassengerPool()[school], 0) << "the hourly smoothing fills the pool toward the block value";

    // The ten-minute steps come round the whole map in under two days.
    RunMinutes(kMinutesPerDay);
    EXPECT_EQ(r.roads, 2);
    EXPECT_EQ(YearlyTallySeriesStore()[0], r.class6Total);
    EXPECT_GT(r.class6Total, 0);
}

TEST_F(TalliesInTheGameTest, ASavedGameKeepsThePoolsAndTheYearlySeries) {
    for (int b = 0; b < kTallyBlockCount; ++b) PassengerPool()[b] = 1'000 + b;
    for (int i = 0; i < kYearlyTallyLength; ++i) YearlyTallySeriesStore()[i] = int64_t(i) * 1'000'000'007;
    const std::string path = tmp_.File("User/Data/tallies.sav");
    ASSERT_EQ(SingletonTable.saveLoad->saveLoad->WriteFile(path), 1);

    for (int b = 0; b < kTallyBlockCount; ++b) PassengerPool()[b] = 0;
    for (int i = 0; i < kYearlyTallyLength; ++i) YearlyTallySeriesStore()[i] = -1;
    ASSERT_EQ(SingletonTable.saveLoad->saveLoad->ReadFile(path, 1), 1);
    for (int b = 0; b < kTallyBlockCount; ++b) EXPECT_EQ(PassengerPool()[b], 1'000 + b) << b;
    for (int i = 0; i < kYearlyTallyLength; ++i) EXPECT_EQ(YearlyTallySeriesStore()[i], int64_t(i) * 1'000'000'007);
}

} // namespace
