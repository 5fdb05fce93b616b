// One map view draws both the main map and the map window, and the structure
// layer reads its level display while either draws. With the height display
// on, the main map is cut at the displayed level while the map window shows
// its structures uncut, and the main map's cut is back after the window.
#include "mapview/MapViewTilePassTestSupport.h"

#include "core/OptionTable.h"
#include "sim/AmbientObjectManager.h"
#include "support/ThreadedSuites.h"
#include "ui/ApplyOptions.h"
#include "ui/WindowTable.h"

#include <gtest/gtest.h>

#include <vector>

KV_THREADED_SUITE(MapWindowLevels);

namespace {

struct LevelSeen {
    int levelDisplay = 0;
    int level = 0;
};

TEST(MapWindowLevels, TheWindowDrawsItsStructuresUncutUnderTheHeightDisplay) {
    ResetOptionTable();
    ResetWindowTablesToInitial();
    CAmbientObjectManager ambient;
    SingletonTable.ambientObjects = &ambient;
    kvtest::PassScene s;
    SingletonTable.mapView = &s.view();
    std::vector<LevelSeen> seen;
    auto record = [&seen](CMapView& view, CTileRenderer&, int, int) {
        seen.push_back({view.levelDisplay, view.level});
        return 0;
    };
    SetMapTileObjectLayer({record, record});

    Option(OptionId::HeightDisplay).value = 1;
    Option(OptionId::HeightDisplay).level = 3;
    ApplyOptions(nullptr);
    ASSERT_EQ(s.view().levelDisplay, 1);
    ASSERT_EQ(s.view().level, 3);
    s.view().CentreOnCell(-1, 120, 120);

    s.view().Draw();
    ASSERT_FALSE(seen.empty());
    for (const LevelSeen& l : seen) EXPECT_EQ(l.levelDisplay, 1);
    seen.clear();

    s.view().Update(40, 30, 100, 80);
    ASSERT_FALSE(seen.empty());
    for (const LevelSeen& l : seen) EXPECT_EQ(l.levelDisplay, 0);
    EXPECT_EQ(s.view().levelDisplay, 1);
    EXPECT_EQ(s.view().level, 3);
    seen.clear();

    s.view().Draw();
    ASSERT_FALSE(seen.empty());
    for (const LevelSeen& l : seen) {
        EXPECT_EQ(l.levelDisplay, 1);
        EXPECT_EQ(l.level, 3);
    }

    SingletonTable.mapView = nullptr;
    SingletonTable.ambientObjects = nullptr;
    ResetOptionTable();
    ResetWindowTablesToInitial();
}

} // namespace
