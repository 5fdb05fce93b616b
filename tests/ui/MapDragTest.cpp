// Dragging the main map with the left button: the view waits for the
// 4-pixel threshold, then follows the pointer and stays on the map; while
// the camera follows a train on the track the drag is refused.
#include "mapview/MapViewTilePassTestSupport.h"
#include "sim/AmbientObjectManager.h"
#include "support/ThreadedSuites.h"
#include "transport/TrainFleet.h"
#include "ui/PointerFixture.h"

#include <gtest/gtest.h>

#include <memory>

KV_THREADED_SUITE(MapDragTest);

namespace {

class MapDragTest : public kvtest::PointerFixture {
protected:
    void SetUp() override {
        PointerFixture::SetUp();
        SingletonTable.ambientObjects = &ambient;
        SingletonTable.mapView = &scene.view();
        Place(kControlMapSurface, 0, 0, 1279, 799);
        scene.view().CentreOnCell(-1, 128, 128);
    }
    void TearDown() override {
        SingletonTable.mapView = nullptr;
        SingletonTable.ambientObjects = nullptr;
        SingletonTable.trainFleet = nullptr;
        PointerFixture::TearDown();
    }
    void Frame(int x, int y, bool left) {
        SetMouse(x, y, left, false, 0);
        (void)HitTestControls(nullptr);
    }
    const MapViewRecord& Record() { return *scene.view().activeView; }

    CAmbientObjectManager ambient;
    kvtest::PassScene scene;
};

TEST_F(MapDragTest, TheMapFollowsThePointer) {
    scene.view().CentreOnCell(-1, 128, 128);
    const MapViewRecord& r = Record();
    const int sx = r.scrollX, sy = r.scrollY;
    struct Case {
        int x, y;
        int scrollX, scrollY;
    };
    const Case cases[] = {
        {504, 396, sx, sy},             // 4 pixels: the drag waits
        {300, 300, sx + 200, sy + 100}, // 200 left and 100 up: the land moves with it
        {600, 450, sx - 100, sy - 50},  // and back the other way
    };
    Frame(500, 400, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Frame(c.x, c.y, true);
        EXPECT_EQ(r.scrollX, c.scrollX);
        EXPECT_EQ(r.scrollY, c.scrollY);
    }
    Frame(0, 0, false);
    EXPECT_EQ(DragState.dragActive, 0);
}

// Dragged past the map's top or bottom corner, the view stops at the first
// or the last row of the map's picture.
TEST_F(MapDragTest, TheMapStopsAtItsEdges) {
    const MapViewRecord& r = Record();
    const int maxY = r.mapHeight - r.viewport.height + 1;
    const struct { int cell, pointerY, scrollY; } cases[] = {{3, 100000, 0}, {252, -100000, maxY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        scene.view().CentreOnCell(-1, c.cell, c.cell);
        const int sx = r.scrollX;
        Frame(500, 400, true);
        Frame(500, c.pointerY, true);
        EXPECT_EQ(r.scrollY, c.scrollY);
        EXPECT_EQ(r.scrollX, sx);
        Frame(500, c.pointerY, false);
        Frame(500, c.pointerY, false);
    }
}

TEST_F(MapDragTest, FollowingATrainOnTheTrackRefusesTheDrag) {
    auto fleet = std::make_unique<CTrainFleet>();
    SingletonTable.trainFleet = fleet.get();
    FollowTrain = 1;
    SelectedTrain = 7;
    // A train slot not in use: the map drags as usual.
    const int sx = Record().scrollX;
    Frame(500, 400, true);
    Frame(400, 400, true);
    EXPECT_EQ(Record().scrollX, sx + 100);
    Frame(400, 400, false);
    Frame(400, 400, false);
    // The followed train on the track: the drag ends at once, the map stays.
    fleet->typeByte[7] = 0;
    fleet->onTrack[7] = 1;
    ASSERT_EQ(fleet->IsSlotUsed(7), 1);
    ASSERT_EQ(fleet->IsActive(7), 1);
    Frame(500, 400, true);
    Frame(300, 400, true);
    EXPECT_EQ(Record().scrollX, sx + 100);
    EXPECT_EQ(DragState.capturedControl, 1);
    Frame(200, 400, true);
    EXPECT_EQ(Record().scrollX, sx + 100);
    // With the construction palette open the drag goes on all the same.
    Frame(200, 400, false);
    Frame(200, 400, false);
    Open(WindowBuildPalette);
    Frame(500, 400, true);
    Frame(400, 400, true);
    EXPECT_EQ(Record().scrollX, sx + 200);
}

} // namespace
