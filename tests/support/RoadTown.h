#pragma once
// The town of the road traffic's benchmarks: 128 x 128 cells whose streets
// run along every fourth row and column (four-way crossings where they
// meet), all in view so that nobody vanishes, with trucks between crossings
// and cars spread over the straights.
#include "core/Random.h"
#include "transport/RoadTraffic.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvtest {

class InView final : public RoadTrafficNeighbours {
public:
    bool IsCellVisible(int, int) override { return true; }
    int CollectRoadCells(std::span<RoadPoint>) override { return 0; }
    std::int32_t LifetimeSample(int, int) override { return 100; }
};

constexpr int kTownSide = 128;
constexpr int kBlock = 4;

inline std::unique_ptr<CRoadTraffic> MakeTown(InView& neighbours, int cars, int trucks) {
    auto traffic = std::make_unique<CRoadTraffic>();
    traffic->SetNeighbours(&neighbours);
    std::vector<RoadPoint> straights;
    for (int y = 0; y < kTownSide; ++y)
        for (int x = 0; x < kTownSide; ++x) {
            const bool alongX = y % kBlock == 0, alongY = x % kBlock == 0;
            if (alongX && alongY)
                traffic->OnRoadCellChanged(x, y, 0, 3, 0);
            else if (alongX || alongY) {
                traffic->OnRoadCellChanged(x, y, 0, 0, alongX ? 1 : 0);
                straights.push_back({std::int16_t(x), std::int16_t(y), 0});
            }
        }
    SeedRandom(2024);
    // Trucks between crossings a few blocks apart, then cars on empty
    // straights spread over the town.
    for (int i = 0; i < trucks * 4 && int(traffic->Active().size()) < trucks; ++i) {
        const RoadPoint from = straights[std::size_t(GameRandom()) % straights.size()];
        const RoadPoint to = straights[std::size_t(GameRandom()) % straights.size()];
        (void)traffic->AddVehicles(from, to, 1, 1'000);
    }
    for (std::size_t i = 0; i < straights.size() && int(traffic->Active().size()) < trucks + cars; i += 3) {
        CRoadVehicleB* car = traffic->TakeCar();
        if (car && traffic->CellAt(straights[i])->entryCount == 0 && car->Place(straights[i], 1'000'000) == 1)
            traffic->AppendActive(car);
    }
    return traffic;
}

} // namespace kvtest
