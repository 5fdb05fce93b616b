// The container ship's cargo moves through the port yards: a container is a
// unit of material delivered into or taken from the yards near the port.
#include <gtest/gtest.h>

#include "core/SingletonTable.h"
#include "transport/ShipManager.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include <memory>

namespace kvtest {
namespace {

constexpr int kPortX = 40, kPortY = 40, kLevel = 2;

class ShipCargo : public ::testing::Test {
protected:
    void SetUp() override { SingletonTable.worldGrid = grid_.get(); }
    void TearDown() override { SingletonTable.worldGrid = nullptr; }
    // A port yard cell holding the given number of containers.
    void Yard(int x, int y, int stock) {
        *grid_->CellAt(kLevel, x, y) = CellRecord{CategoryPort, std::uint8_t(kPortMaterialArea + stock), 0};
    }
    int Stock(int x, int y) const { return grid_->CellAt(kLevel, x, y)->subtype - kPortMaterialArea; }

    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    ShipNeighbours game_;
};

TEST_F(ShipCargo, UnloadingPutsOneContainerIntoTheNearestYardWithRoom) {
    Yard(kPortX + 1, kPortY, 8); // full
    Yard(kPortX + 2, kPortY, 3);
    EXPECT_EQ(game_.MoveContainer(kPortX, kPortY, kLevel, 1), 1);
    EXPECT_EQ(Stock(kPortX + 1, kPortY), 8);
    EXPECT_EQ(Stock(kPortX + 2, kPortY), 4);
}

TEST_F(ShipCargo, LoadingTakesOneContainer) {
    Yard(kPortX, kPortY + 3, 2);
    EXPECT_EQ(game_.MoveContainer(kPortX, kPortY, kLevel, 0), 1);
    EXPECT_EQ(Stock(kPortX, kPortY + 3), 1);
}

TEST_F(ShipCargo, NoYardWithRoomOrStockMovesNothing) {
    EXPECT_EQ(game_.MoveContainer(kPortX, kPortY, kLevel, 0), 0);
    EXPECT_EQ(game_.MoveContainer(kPortX, kPortY, kLevel, 1), 0);
    Yard(kPortX + 1, kPortY, 8);
    EXPECT_EQ(game_.MoveContainer(kPortX, kPortY, kLevel, 1), 0);
    Yard(kPortX + 1, kPortY, 0);
    EXPECT_EQ(game_.MoveContainer(kPortX, kPortY, kLevel, 0), 0);
}

} // namespace
} // namespace kvtest
