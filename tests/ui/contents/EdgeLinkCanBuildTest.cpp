// The structure palette's link page finds the shown link's can-build flag
// before it paints, only while the minimap, where its candidate line is
// drawn, lies on the target; its painter leaves the flags as they were.
#include "ContentsTestSupport.h"

#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/PaletteWindowsState.h"
#include "world/MapEdgeLinks.h"
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(EdgeLinkCanBuildTest);

namespace kvtest {
namespace {

constexpr std::int32_t kStale = 1; // a flag an earlier frame found
constexpr std::int32_t kUntouched = 5;

class EdgeLinkCanBuildTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        ResetPaletteState();
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        ViewRotationCopy = 0;
        WindowTable[WindowStructurePalette].open = 1;
        WindowTable[WindowStructurePalette].page = 1;
    }
    void TearDown() override {
        ResetPaletteState();
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        ContentsTest::TearDown();
    }
    static CPaletteWindows& Palettes() { return static_cast<CPaletteWindows&>(WindowObject(WindowStructurePalette)); }
};

TEST_F(EdgeLinkCanBuildTest, TheFlagIsFoundBeforePaintingWhileTheMinimapIsOnTheTarget) {
    struct Case {
        const char* name;
        int kind;
        int position;
        bool bought;
        int x; // the window's place; the 320-pixel target shows its minimap at 10 and not at 400
        std::int32_t canBuild;
    };
    // Without a world nothing can be built: a flag found is 0.
    const Case cases[] = {
        {"on the target", 0, 120, false, 10, 0},
        {"second link on the target", 1, 120, false, 10, 0},
        {"outside the map's inner part", 0, 15, false, 10, 0},
        {"off the target: the flag as it was", 0, 120, false, 400, kStale},
        {"bought: the flag as it was", 0, 120, true, 10, kStale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPaletteState();
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        EdgeLinkPageRecord& page = Palettes().edgeLinkPage;
        page.kind = c.kind;
        EdgeLinkPageLink& link = page.links[std::size_t(c.kind)];
        link.orientation = 0;
        link.x = c.position;
        link.canBuild = link.quoteValid = kStale;
        EdgeLinkPageLink& other = page.links[std::size_t(1 - c.kind)];
        other.orientation = 0;
        other.x = 40;
        if (c.bought) {
            EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(c.kind);
            quote.bought = 1;
            WriteEdgeLinkQuote(c.kind, quote);
        }
        CWindowClass& family = WindowObject(WindowStructurePalette);
        family.BeforePaint(WindowStructurePalette, c.x, 10);
        EXPECT_EQ(link.canBuild, c.canBuild);
        EXPECT_EQ(link.quoteValid, c.canBuild);
        link.canBuild = link.quoteValid = kUntouched;
        (void)family.Paint(WindowStructurePalette, c.x, 10, 255, 1.0f);
        EXPECT_EQ(link.canBuild, kUntouched);
        EXPECT_EQ(link.quoteValid, kUntouched);
    }
}

} // namespace
} // namespace kvtest
