// The link trains of the map-edge lines keep their records in the fleet's
// slots 60 to 73: a train that enters the map has every car drawn anew and
// its models facing the way of its track.
#include <gtest/gtest.h>

#include "TrainFixture.h"
#include "world/MapEdgeLinks.h"

namespace {

class TrainLink : public kvtest::TrainMap {
protected:
    void SetUp() override {
        TrainMap::SetUp();
        SetMapEdgeNeighbours(nullptr); // the game's own neighbours: the fleet
        ASSERT_EQ(links_.Create(), 1);
    }
    void TearDown() override {
        links_.Release();
        TrainMap::TearDown();
    }
    CMapEdgeLinks links_;
};

TEST_F(TrainLink, ATrainEnteringTheMapSetsItsSlotGoing) {
    // The maglev line takes slot 72 on track 0 and 73 on track 1.
    struct Case {
        int track;
        int slot;
        int reversed;
    };
    const Case cases[] = {{0, 72, 0}, {1, 73, 1}};
    for (const Case& c : cases) {
        MapEdgeLinkRecord& line = links_.records[1];
        line.row = 100;
        line.orientation = 1;
        line.progress = kLinkComplete;
        for (int e = 0; e < kLinkEntries; ++e) line.timer[std::size_t(e)] = 1'000'000'000;
        line.timer[std::size_t(2 * c.track)] = 1; // runs out in the next frame
        fleet_->carRenderChanged[std::size_t(c.slot)].fill(2);
        fleet_->modelReversed[std::size_t(c.slot)] = std::uint8_t(1 - c.reversed);
        PlayState.frameAdvance = 10;
        links_.AdvanceTrains();
        ASSERT_EQ(line.train[std::size_t(2 * c.track)], c.slot) << "track " << c.track;
        for (const std::uint8_t flag : fleet_->carRenderChanged[std::size_t(c.slot)])
            EXPECT_EQ(flag, 1) << "track " << c.track;
        EXPECT_EQ(fleet_->modelReversed[std::size_t(c.slot)], c.reversed) << "track " << c.track;
    }
}

} // namespace
