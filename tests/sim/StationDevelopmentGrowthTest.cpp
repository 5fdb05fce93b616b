// The station-area development, its rules and its road growth together: a
// busy station on a flat map, stepped game frame by game frame for weeks.
#include "core/Random.h"
#include "sim/DevelopmentTestWorld.h"
#include "sim/RoadGrowth.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

constexpr int kGround = 2;
constexpr int kStation = 0;
constexpr int kCentreX = 128, kCentreY = 128;
// Far outside the station's area (65 x 65 around the centre).
constexpr int kOutsideX = 20, kOutsideY = 20;
constexpr std::int64_t kFrameMs = 59'400; // a 33 ms frame at the reset speed
constexpr std::int64_t kHourMs = 3'600'000;
constexpr int kHoursPerDay = 24;

struct Census {
    int fields = 0;
    int houses = 0;
    int roads = 0;
    int buildings = 0; // categories 11 and up, the station excepted
};

class StationDevelopmentGrowthTest : public ::testing::Test {
protected:
    StationDevelopmentGrowthTest() {
        SeedRandom(11);
        world_.UseStation(kStation, kCentreX, kCentreY, kGround);
        Put(CategoryStation, 1, kCentreX, kCentreY);
        // A street past the station and a cross street, with material yards
        // beside the station for what it builds.
        for (int x = kCentreX - 20; x <= kCentreX + 20; ++x) Put(CategoryRoad, 0, x, kCentreY + 4);
        for (int y = kCentreY - 20; y <= kCentreY + 20; ++y)
            if (y != kCentreY + 4) Put(CategoryRoad, 0, kCentreX - 6, y);
        for (int i = 0; i < 4; ++i) Put(CategoryMaterialYard, 12, kCentreX + 3 + 2 * i, kCentreY + 7);
        // Outside every station area: a hamlet of houses and fields and a
        // dead-end lane that nothing keeps up.
        for (int i = 0; i < 6; ++i) {
            Put(CategoryHouses, 0, kOutsideX + 2 * i, kOutsideY);
            Put(CategoryFields, 0, kOutsideX + 2 * i, kOutsideY + 2);
        }
        for (int x = kOutsideX; x < kOutsideX + 10; ++x) Put(CategoryRoad, 0, x, kOutsideY + 5);
        world_.Rebuild();
    }

    void Put(int category, int subtype, int x, int y) {
        CellRecord& c = *world_.grid->CellAt(kGround, x, y);
        c.category = std::uint8_t(category);
        c.subtype = std::uint8_t(subtype);
    }

    // The ground cells of a square of side 2 * half + 1 around (x, y).
    Census Count(int cx, int cy, int half) const {
        Census census;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                const CellRecord& c = *world_.grid->CellAt(kGround, x, y);
                census.fields += c.category == CategoryFields;
                census.houses += c.category == CategoryHouses;
                census.roads += c.category == CategoryRoad;
                census.buildings +=
                    c.category >= CategoryHouses && c.category != CategoryStation && c.category != CategoryMaterialYard;
            }
        return census;
    }

    // Game days of frames; every game hour a train brings homeward
    // passengers to the station.
    void RunDays(int days) {
        const std::array<float, kDevelopmentClasses> homes = {0.6f, 0.3f, 0.1f, 0, 0, 0, 0};
        for (int hour = 0; hour < days * kHoursPerDay; ++hour) {
            world_.development->AddStationSample(kStation, homes, 400);
            for (std::int64_t t = 0; t < kHourMs; t += kFrameMs) world_.development->Advance(kFrameMs);
        }
    }

    kvtest::DevelopmentTestWorld world_{kGround};
};

TEST_F(StationDevelopmentGrowthTest, WeeksOfTicksGrowTheDistrictAndDecayWhatLiesOutside) {
    const Census areaBefore = Count(kCentreX, kCentreY, 32);
    const Census outsideBefore = Count(kOutsideX + 5, kOutsideY + 3, 6);
    ASSERT_EQ(outsideBefore.houses, 6);
    ASSERT_EQ(outsideBefore.roads, 10);

    RunDays(21);

    const Census areaAfter = Count(kCentreX, kCentreY, 32);
    EXPECT_GT(areaAfter.fields, areaBefore.fields);
    EXPECT_GT(areaAfter.houses, areaBefore.houses);
    EXPECT_GT(areaAfter.roads, areaBefore.roads);
    const Census outsideAfter = Count(kOutsideX + 5, kOutsideY + 3, 6);
    EXPECT_LT(outsideAfter.houses, outsideBefore.houses);
    EXPECT_LT(outsideAfter.roads, outsideBefore.roads);
    // The station and its material yards stay where they are.
    EXPECT_EQ(world_.grid->CellAt(kGround, kCentreX, kCentreY)->category, CategoryStation);
    EXPECT_GE(world_.development->records[kStation].passengerStock, 0);
}

// Road growth's questions answered by the game's development: the finished
// density page, the current station's exits, removals that clear the
// development's timer and leave the player's buildings.
TEST_F(StationDevelopmentGrowthTest, RoadGrowthAsksTheDevelopment) {
    CStationDevelopment& development = *world_.development;
    RoadGrowthNeighbours& neighbours = GetRoadGrowthNeighbours();

    const int page = development.densityPage;
    development.density[std::size_t(page & 1)][CStationDevelopment::Cell(40, 50)] = 77;
    development.density[std::size_t((page ^ 1) & 1)][CStationDevelopment::Cell(40, 50)] = 5;
    EXPECT_EQ(neighbours.DensityAt(40, 50), 77);
    EXPECT_EQ(neighbours.DensityAt(-1, 50), 0);
    EXPECT_EQ(neighbours.DensityAt(40, 256), 0);

    std::array<StationExit, kMaxStationExits> exits{};
    development.currentStation = nullptr;
    EXPECT_EQ(neighbours.FindStationExits(exits), 0);
    StationRecord& station = world_.stations->Records[kStation];
    development.currentStation = &station;
    std::array<StationExit, kMaxStationExits> expected{};
    const int count = FindStationExits(station, expected);
    ASSERT_GT(count, 0);
    ASSERT_EQ(neighbours.FindStationExits(exits), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(exits[std::size_t(i)].x, expected[std::size_t(i)].x) << i;
        EXPECT_EQ(exits[std::size_t(i)].y, expected[std::size_t(i)].y) << i;
    }

    struct Case {
        const char* name;
        bool owned;
        int category, timer;
    };
    const Case cases[] = {
        {"BuildingGoesWithItsTimer", false, 0, 0},
        {"PlayersBuildingStays", true, CategoryLowRiseBuildings, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(CategoryLowRiseBuildings, 0, 60, 70);
        if (c.owned) world_.grid->cellFlags.SetOwned(60, 70);
        development.SetTimer(60, 70, 900);
        EXPECT_EQ(neighbours.RemoveDevelopmentStructure(60, 70, kGround), 1);
        EXPECT_EQ(world_.grid->CellAt(kGround, 60, 70)->category, c.category);
        EXPECT_EQ(development.Timer(60, 70), c.timer);
    }
}

} // namespace
