#pragma once
// A road traffic on an empty map with neighbours the tests control: what
// the map view shows, the road cells around a station, and the lifetime
// bonus of a cell.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "transport/RoadTraffic.h"

#include <algorithm>
#include <memory>
#include <vector>

class FakeRoadNeighbours final : public RoadTrafficNeighbours {
public:
    bool IsCellVisible(int, int) override { return visible; }
    int CollectRoadCells(std::span<RoadPoint> out) override {
        const std::size_t n = std::min(out.size(), cells.size());
        std::copy_n(cells.begin(), n, out.begin());
        return static_cast<int>(n);
    }
    std::int32_t LifetimeSample(int, int) override { return sample; }

    bool visible = false;
    std::vector<RoadPoint> cells;
    std::int32_t sample = 0;
};

// Road piece codes as the world grid reports them.
inline constexpr int kStraightAlongY = 0; // direction of a straight piece with exits 0 and 2
inline constexpr int kStraightAlongX = 1; // exits 1 and 3

class RoadTrafficFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRandom(1234);
        traffic->SetNeighbours(&neighbours);
    }

    void Road(int x, int y, int shape, int direction, int level = 0) {
        traffic->OnRoadCellChanged(x, y, level, shape, direction);
    }
    // A straight road along x from x0 to x1 inclusive.
    void RoadAlongX(int x0, int x1, int y, int level = 0) {
        for (int x = x0; x <= x1; ++x) Road(x, y, 0, kStraightAlongX, level);
    }
    static RoadPoint P(int x, int y, int level = 0) { return {std::int16_t(x), std::int16_t(y), std::int16_t(level)}; }
    // A truck sent from one cell to another (one trip); null when refused.
    CRoadVehicleA* Truck(RoadPoint from, RoadPoint to, int trips = 1) {
        const std::size_t before = traffic->Active().size();
        if (traffic->AddVehicles(from, to, 1, trips) != 1) return nullptr;
        return static_cast<CRoadVehicleA*>(traffic->Active()[before]);
    }
    // A car on the straight cell (10, 10) between two cells of one kind (a
    // road shape, or a level-crossing subtype), so that it meets one of them
    // whichever way it faces; null when none was placed.
    CRoadVehicle* CarBetween(int ends, std::uint32_t amount) {
        Road(9, 10, ends, 0);
        RoadAlongX(10, 10, 10);
        Road(11, 10, ends, 0);
        neighbours.cells = {P(10, 10)};
        traffic->SpawnAroundStation(amount);
        return traffic->Active().size() == 1 ? traffic->Active()[0] : nullptr;
    }
    // Steps one vehicle n times on its own.
    static int Steps(CRoadVehicle& v, int n) { return v.Step(n); }
    // The one car spawned on a road along x (cells 10..60 of row 10) around
    // cell 35, where every cell gives the sample 100; null if none was.
    CRoadVehicle* CarOnAStraightRoad() {
        RoadAlongX(10, 60, 10);
        neighbours.cells = {P(35, 10)};
        neighbours.sample = 100;
        traffic->SpawnAroundStation(0);
        return traffic->Active().size() == 1u ? traffic->Active()[0] : nullptr;
    }

    std::unique_ptr<CRoadTraffic> traffic = std::make_unique<CRoadTraffic>();
    FakeRoadNeighbours neighbours;
};
