// The map window places its help, close and grip controls and its body from
// its size before it paints; its painter places nothing.
#include "ContentsTestSupport.h"

#include "ui/WindowClassTable.h"
#include "ui/windows/SidePanelWindows.h"
#include "support/ThreadedSuites.h"

#include <array>

KV_THREADED_SUITE(MapWindowPlacesTest);

namespace kvtest {
namespace {

class MapWindowPlacesTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
    }
};

struct Places {
    std::array<int, 6> xy; // help x, grip x, y, close x, grip picture x, y
    int bodyWidth, bodyHeight;
    friend bool operator==(const Places&, const Places&) = default;
};

Places Take() {
    const auto& t = UiControlTable;
    return {{t[MapWindowHelp].x, t[MapWindowGrip].x, t[MapWindowGrip].y, t[MapWindowClose].x, t[MapWindowGripImage].x,
                t[MapWindowGripImage].y},
        t[MapWindowBody].width, t[MapWindowBody].height};
}

TEST_F(MapWindowPlacesTest, TheControlsFollowTheWindowsSizeBeforeItPaints) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{300, 200}, Case{512, 384}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        WindowRecord& w = WindowTable[WindowMap];
        w.open = 1;
        w.width = c.width;
        w.height = c.height;
        CWindowClass& family = WindowObject(WindowMap);
        family.BeforePaint(WindowMap, 0, 0);
        const Places placed = Take();
        EXPECT_TRUE(placed ==
            (Places{{c.width - 46, c.width - 25, c.height - 27, c.width - 23, c.width - 18, c.height - 18}, c.width,
                c.height}));
        for (int id : {MapWindowHelp, MapWindowGrip, MapWindowClose, MapWindowGripImage}) UiControlTable[id].x = 7;
        const Places moved = Take();
        (void)family.Paint(WindowMap, 0, 0, 255, 1.0f);
        EXPECT_TRUE(Take() == moved) << "the painter places nothing";
    }
}

} // namespace
} // namespace kvtest
