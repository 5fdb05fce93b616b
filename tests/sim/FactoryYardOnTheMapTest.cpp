// The factory step of the periodic processing on the real land and world
// grid: a growing yard cell of a factory on dry flat ground advances one
// stage; on a slope nothing grows; the factory cells the game lists from the
// land and the grid are those a walk of every cell finds, in its order.
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "sim/PeriodicProcessing.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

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
    LandCell& Land(int x, int y) { return land_.cells[size_t(y) * kLandCells + size_t(x)]; }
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

TEST_F(FactoryYardOnTheMapTest, TheListedFactoryCellsAreThoseAWalkOfEveryCellFinds) {
    // Besides the two of the fixture: factories at other ground levels, at
    // the map's last cells, on a slope, on water, above the ground, on
    // ground beyond the grid's levels, and cells of other structures.
    struct Put {
        int x, y, groundLevel;
        uint8_t waterClass, sloped;
        int level;
        uint8_t category;
    };
    const Put puts[] = {
        {200, 3, 5, 4, 0, 5, CategoryFactory},
        {255, 255, 15, 4, 0, 15, CategoryFactory},
        {0, 255, 0, 4, 0, 0, CategoryFactory},
        {40, 40, 2, 4, 1, 2, CategoryFactory},     // sloped
        {41, 40, 2, 1, 0, 2, CategoryFactory},     // water
        {42, 40, 2, 6, 0, 2, CategoryFactory},     // water
        {43, 40, 2, 4, 0, 3, CategoryFactory},     // above the ground
        {44, 40, 20, 4, 0, 0, CategoryFactory},    // ground beyond the levels
        {45, 40, 0, 4, 0, 0, CategoryFactory + 1}, // another structure
        {3, 200, 1, 4, 0, 1, CategoryFactory},
    };
    for (const Put& p : puts) {
        LandCell& cell = land_.cells[size_t(p.y) * kLandCells + size_t(p.x)];
        cell.groundLevel = uint8_t(p.groundLevel);
        cell.waterClass = p.waterClass;
        cell.sloped = p.sloped;
        *grid_.CellAt(p.level, p.x, p.y) = CellRecord{p.category, 1, 0};
    }
    HourOwners& owners = GamePeriodicOwners();
    std::vector<FactoryCellAt> walked, listed;
    owners.HourOwners::FactoryCells(walked);
    owners.FactoryCells(listed);
    const std::vector<FactoryCellAt> expected = {
        {200, 3, 5}, {10, 10, 0}, {9, 11, 0}, {3, 200, 1}, {0, 255, 0}, {255, 255, 15}};
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(listed, expected);
}

// The game keeps its factory cells as the grid's cells change; the land is
// read as the step runs. After every change, in turn, the step lists the
// cells a walk of every cell finds, in its order.
TEST_F(FactoryYardOnTheMapTest, TheListFollowsTheCellsAsTheyChange) {
    HourOwners& owners = GamePeriodicOwners();
    std::vector<CellRecord> savedCells(CWorldGrid::kCellCount);
    {
        CWorldGrid g;
        *g.CellAt(0, 10, 10) = CellRecord{CategoryFactory, 0, 0};
        *g.CellAt(0, 9, 11) = CellRecord{CategoryFactory, 3, 0};
        *g.CellAt(3, 100, 100) = CellRecord{CategoryFactory, 1, 1};
        *g.CellAt(0, 7, 7) = CellRecord{CategoryHotels, 0, 0};
        const std::span<const CellRecord> cells = std::as_const(g).Cells();
        std::copy(cells.begin(), cells.end(), savedCells.begin());
    }
    CStructureTable types; // not loaded: no night lights to seed
    struct Step {
        const char* name;
        std::function<void()> change;
        size_t cells; // factory cells the walk finds afterwards
    };
    const Step steps[] = {
        {"as set up", [] {}, 2},
        {"a factory built",
            [&] {
                *grid_.CellAt(0, 50, 20) = CellRecord{CategoryFactory, 0, 2};
            },
            3},
        {"a factory built above the ground",
            [&] {
                *grid_.CellAt(1, 60, 20) = CellRecord{CategoryFactory, 0, 0};
            },
            3},
        {"the ground raised under it", [&] { Land(60, 20).groundLevel = 1; }, 4},
        {"a factory's ground sloped", [&] { Land(50, 20).sloped = 1; }, 3},
        {"and flat again", [&] { Land(50, 20).sloped = 0; }, 4},
        {"a factory's ground flooded", [&] { Land(10, 10).waterClass = 1; }, 3},
        {"and dry again", [&] { Land(10, 10).waterClass = 4; }, 4},
        {"a factory removed", [&] { *grid_.CellAt(0, 50, 20) = CellRecord{}; }, 3},
        {"a factory changed into houses", [&] { grid_.CellAt(1, 60, 20)->category = CategoryHouses; }, 2},
        {"houses changed into a factory", [&] { grid_.CellAt(1, 60, 20)->category = CategoryFactory; }, 3},
        {"the cells through their span",
            [&] {
                const std::span<CellRecord> cells = grid_.Cells();
                cells[CWorldGrid::CellIndex(0, 255, 0)] = CellRecord{CategoryFactory, 1, 0};
                cells[CWorldGrid::CellIndex(1, 60, 20)] = CellRecord{};
            },
            3},
        {"loaded from a save",
            [&] {
                CellArray cells = AllocateCellArray(CellArrayFill::Unwritten);
                std::memcpy(static_cast<void*>(cells.get()), savedCells.data(), savedCells.size() * sizeof(CellRecord));
                grid_.TakeValidatedCells(std::move(cells), types);
                Land(100, 100).groundLevel = 3;
            },
            3},
        {"a factory built after the load",
            [&] {
                *grid_.CellAt(0, 0, 255) = CellRecord{CategoryFactory, 2, 0};
            },
            4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        std::vector<FactoryCellAt> walked, listed;
        owners.HourOwners::FactoryCells(walked);
        owners.FactoryCells(listed);
        EXPECT_EQ(listed, walked);
        EXPECT_EQ(walked.size(), step.cells);
        // The step grows the yards through writable cells: the next
        // change is listed after those writes.
        UpdateType36Cells();
    }
}

} // namespace
