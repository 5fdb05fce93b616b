// The factory step of the periodic processing on the real land and world
// grid: a growing yard cell of a factory on dry flat ground advances one
// stage; on a slope nothing grows.
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "sim/PeriodicProcessing.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

namespace {

class FactoryYardOnTheMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        land_.cells.assign(size_t(kLandCells) * kLandCells, LandCell{});
        for (LandCell& c : land_.cells) {
            c.waterClass = 4; // dry
            c.groundLevel = 0;
            c.sloped = 0;
        }
        SingletonTable.land = &land_;
        SingletonTable.worldGrid = &grid_;
        PlayState.frameAdvance = 60'000;
        // A small factory (subtype 0) facing direction 0 at (10, 10); its yard
        // lies at (9, 11) and (10, 11).
        *grid_.CellAt(0, 10, 10) = CellRecord{CategoryFactory, 0, 0};
        *grid_.CellAt(0, 9, 11) = CellRecord{CategoryFactory, 3, 0};
    }
    void TearDown() override {
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        PlayState = PlayStateRecord{};
    }
    CLand land_;
    CWorldGrid grid_;
};

TEST_F(FactoryYardOnTheMapTest, YardGrowsOneStageOnFlatDryGround) {
    UpdateType36Cells();
    EXPECT_EQ(grid_.CellAt(0, 9, 11)->subtype, 4);
    EXPECT_EQ(grid_.CellAt(0, 10, 10)->subtype, 0);
}

TEST_F(FactoryYardOnTheMapTest, NothingGrowsOnASlopeOrWhileTheGameStands) {
    land_.cells[size_t(10) * kLandCells + 10].sloped = 1;
    UpdateType36Cells();
    EXPECT_EQ(grid_.CellAt(0, 9, 11)->subtype, 3);
    land_.cells[size_t(10) * kLandCells + 10].sloped = 0;
    PlayState.frameAdvance = 0;
    UpdateType36Cells();
    EXPECT_EQ(grid_.CellAt(0, 9, 11)->subtype, 3);
}

} // namespace
