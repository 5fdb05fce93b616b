// The structure palette (window 91): the groups of each tab in order, which
// items the area tools work with, the edge-link page's candidate line on
// the minimap in every view direction, its grid references and its amounts.
#include "ContentsTestSupport.h"

#include "ui/ItemData.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsState.h"
#include "world/MapEdgeLinks.h"
#include "ui/windows/PaletteWindowsPaint.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/PaletteWindows.h"
#include "world/StructureTable.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

// Paints the palette window into a recorded draw log and checks what the painter leaves behind:
// the item slots, the selected tool, a link's canBuild flag and the outlines on the minimap. The
// window table, the palette family, the link goals and the view rotation are globals, so the
// fixture resets them both before and after a test. A painting test sets that state first, calls
// Paint, and then reads the globals or asks Outline for one colour. Other tests call the pure
// helpers for area tools, grid references and minimap pixels without painting.
KV_THREADED_SUITE(StructurePaletteTest);

namespace kvtest {
namespace {

// The window stands away from the origin, and Paint and Outline both use these constants, so the
// measured bounds do not depend on where it is put.
constexpr int kX = 10, kY = 10;

class StructurePaletteTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        ResetItemData();
        ResetPaletteState();
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        // Set before Load, the loader answers each request with an empty texture pointer, so the
        // table's textures need no image files.
        types_.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        (void)types_.Load();
        // The global keeps a raw pointer to a fixture member, so TearDown must clear it before the
        // fixture is destroyed.
        SingletonTable.structureTable = &types_;
        kvtest::Family<CPaletteWindows>().structureMode = 0;
        ViewRotationCopy = 0;
        WindowRecord& w = WindowTable[WindowStructurePalette];
        w.open = 1;
        w.x = kX;
        w.y = kY;
        FrontDialog = WindowStructurePalette;
    }
    void TearDown() override {
        ResetItemData();
        ResetPaletteState();
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        FrontDialog = 0;
        ViewRotationCopy = 0;
        SingletonTable.structureTable = nullptr;
        ContentsTest::TearDown();
    }
    // Clearing the log just before drawing means that Outline sees the last paint only; without
    // it, a loop over several cases would count the outlines of earlier ones.
    void Paint(int page) {
        WindowTable[WindowStructurePalette].page = page;
        log_.calls.clear();
        (void)DrawWindowContents(WindowStructurePalette, kX, kY, 255, 1.0f);
    }
    // The outlines drawn in a colour: the bounds of their vertices,
    // relative to the minimap's corner.
    struct Bounds {
        // The bounds start inverted so that the first vertex replaces all four. If no call matches
        // they stay inverted, so check calls before trusting them.
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        int calls = 0;
    };
    // A call is matched by its first vertex alone, with the alpha byte masked off: 0xFFFFFF00
    // matches 0xFFFF00. All vertices of a matching call then widen the bounds. The minimap's
    // corner lies 227, 37 inside the window, so with kX = 10 a vertex at x = 337 is reported as
    // 100.
    Bounds Outline(std::uint32_t rgb) const {
        Bounds b;
        for (const ScreenDrawCall& call : log_.calls) {
            if (call.vertices.empty() || (call.vertices[0].colour & 0xFFFFFF) != rgb) continue;
            ++b.calls;
            for (const ScreenVertex& v : call.vertices) {
                b.left = std::min(b.left, v.x - float(kX + 227));
                b.top = std::min(b.top, v.y - float(kY + 37));
                b.right = std::max(b.right, v.x - float(kX + 227));
                b.bottom = std::max(b.bottom, v.y - float(kY + 37));
            }
        }
        return b;
    }
    CStructureTable types_;
};

TEST_F(StructurePaletteTest, EachTabListsItsGroupsInOrder) {
    // One row per tab, indexed by tab number, so kStructurePaletteTabs must not exceed these six
    // rows.
    const std::vector<std::vector<int>> expected = {{36, 37, 39, 4, 1, 2, 3}, {21, 22, 23, 15, 16, 14, 11, 12, 13},
        {17, 18, 42}, {20}, {31, 32, 33, 35, 24, 25, 26}, {30, 29, 41, 34, 28, 44, 9, 10}};
    for (int tab = 0; tab < kStructurePaletteTabs; ++tab) {
        const StructureTabGroups& g = StructureTabGroupTable[size_t(tab)];
        // This has to be an ASSERT: the loop below runs to g.count and would read past the
        // expected row if the table held more groups.
        ASSERT_EQ(g.count, int(expected[size_t(tab)].size())) << "tab " << tab;
        for (int i = 0; i < g.count; ++i) EXPECT_EQ(g.groups[size_t(i)], expected[size_t(tab)][size_t(i)]);
        // Painted, the tab's controls hold the groups' items in that order.
        kvtest::Family<CPaletteWindows>().structureList.list = tab;
        Paint(0);
        // The control number runs on across groups: if the first group fills three controls, the
        // second group's item 0 is expected in the fourth. Items beyond kSecondItemControlLast
        // have no control and are not checked.
        int control = kSecondItemControl;
        for (int group : expected[size_t(tab)])
            for (int item = 0; item < PaletteItemCount(group) && control <= kSecondItemControlLast; ++item, ++control)
                EXPECT_EQ(FindPaletteItem(0, tab, control), (PaletteItemSlot{std::int16_t(group), std::int16_t(item)}))
                    << "tab " << tab << " control " << control;
    }
}

TEST_F(StructurePaletteTest, AreaToolsWorkWithTheirItemsOnly) {
    struct Case {
        int category, subtype;
        bool enabled;
    };
    // The category alone does not decide: 4 is enabled with subtype 4 but not 5, and 17 with
    // subtype 6 but not 5.
    for (Case c : {Case{1, 0, true}, {2, 9, true}, {3, 0, true}, {4, 4, true}, {4, 5, false}, {11, 3, true},
             {17, 6, true}, {17, 5, false}, {5, 0, false}, {12, 0, false}, {0, 0, false}})
        EXPECT_EQ(AreaToolsEnabled(c.category, c.subtype), c.enabled) << c.category << "/" << c.subtype;
}

TEST_F(StructurePaletteTest, BuildModeWritesTheSelectedItem) {
    kvtest::Family<CPaletteWindows>().structureList.list = 3; // group 20 only
    // The selection is kept per tab, so the entry is set at the index of the list chosen above;
    // the painter turns entry 2 of that tab into subtype 2.
    kvtest::Family<CPaletteWindows>().structureList.selectedEntry[3] = 2;
    Paint(0);
    EXPECT_EQ(ToolSelection.category, 20);
    EXPECT_EQ(ToolSelection.subtype, 2);
}

TEST_F(StructurePaletteTest, GridReferencesNameTheMapsEighths) {
    struct Case {
        int x, y;
        const char16_t* text;
    };
    // An eighth is 256 / 8 = 32 cells; x gives the letter and y the digit, so (32, 31) is B1 and
    // (31, 32) is A2. Values off the map are held to the outer eighths: -5 gives A and 300 gives
    // 8.
    for (Case c : {Case{0, 0, u"A1"}, {255, 255, u"H8"}, {31, 32, u"A2"}, {32, 31, u"B1"}, {-5, 300, u"A8"}}) {
        char16_t out[3] = {};
        CellGridReference(c.x, c.y, out);
        EXPECT_EQ(std::u16string(out), std::u16string(c.text)) << c.x << "," << c.y;
    }
}

TEST_F(StructurePaletteTest, MinimapPixelsTurnWithTheView) {
    struct Case {
        int direction, x, y, outX, outY;
    };
    // The minimap shows a cell at its view cell: direction 1 shows cell
    // (x, y) at (y, 255 - x), 2 at (255 - x, 255 - y), 3 at (255 - y, x).
    for (Case c : {Case{0, 10, 200, 10, 200}, {1, 10, 200, 200, 245}, {2, 10, 200, 245, 55}, {3, 10, 200, 55, 10},
             {1, 0, 0, 0, 255}, {3, 0, 0, 255, 0}}) {
        // No case expects -1, so an output the function fails to write cannot pass.
        int x = -1, y = -1;
        CellToMinimapPixel(c.direction, c.x, c.y, x, y);
        EXPECT_EQ(x, c.outX) << "direction " << c.direction;
        EXPECT_EQ(y, c.outY) << "direction " << c.direction;
    }
}

TEST_F(StructurePaletteTest, TheLinkLineLandsOnItsColumnInEveryViewDirection) {
    kvtest::Family<CPaletteWindows>().edgeLinkPage.kind = 0;
    // A bought link outlines its line in yellow, where its quote says.
    EdgeLinkQuoteRecord bought;
    bought.bought = 1;
    bought.side = 0;
    bought.positionA = 100;
    WriteEdgeLinkQuote(0, bought);
    // If the painter used this 30 instead of the quote's 100, the line would land far outside the
    // tolerance.
    kvtest::Family<CPaletteWindows>().edgeLinkPage.links[0].x = 30; // the page's choice is not shown
    struct Case {
        int direction;
        bool vertical;
        float at; // the line's x (vertical) or y
    };
    // Directions 1 and 2 mirror the column, 255 - 100 = 155, while 0 and 3 keep 100. What is
    // compared is the outline's smaller edge, expected within 1.5 pixels of 154 in the mirrored
    // views.
    for (Case c : {Case{0, true, 100}, {1, false, 154}, {2, true, 154}, {3, false, 100}}) {
        ViewRotationCopy = c.direction;
        Paint(1);
        const Bounds b = Outline(0xFFFF00);
        // Stops here when nothing was drawn, because inverted bounds have a negative width and
        // would pass the thickness check below.
        ASSERT_GT(b.calls, 0) << "direction " << c.direction;
        if (c.vertical) {
            EXPECT_NEAR(std::min(b.left, b.right), c.at, 1.5f) << "direction " << c.direction;
            EXPECT_LE(b.right - b.left, 3.0f);
            EXPECT_GE(b.bottom - b.top, 250.0f);
        } else {
            EXPECT_NEAR(std::min(b.top, b.bottom), c.at, 1.5f) << "direction " << c.direction;
            EXPECT_LE(b.bottom - b.top, 3.0f);
            EXPECT_GE(b.right - b.left, 250.0f);
        }
    }
}

TEST_F(StructurePaletteTest, PositionsOutsideTheMapsInnerPartDrawNoLine) {
    EdgeLinkPageLink& link = kvtest::Family<CPaletteWindows>().edgeLinkPage.links[0];
    link.orientation = 1;
    // Position 16 draws a line further down, so 15 is the last one refused at the low end; 239 is
    // refused at the high end.
    for (int position : {15, 239}) {
        link.y = position;
        Paint(1);
        EXPECT_EQ(Outline(0xFF0000).calls, 0) << position;
        EXPECT_EQ(Outline(0xFFFF00).calls, 0) << position;
        EXPECT_EQ(link.canBuild, 0);
    }
    link.y = 16;
    Paint(1);
    // Either colour will do, since only the presence of a line is tested here, not whether the
    // link could be built.
    EXPECT_GT(Outline(0xFF0000).calls + Outline(0xFFFF00).calls, 0);
}

TEST_F(StructurePaletteTest, TheOtherLinkCloseByBlocksTheCandidate) {
    // Without a world nothing can be built: the candidate is red. The other
    // link's nearness is the check that holds with a world too, tested
    // through the flag the painter writes.
    EdgeLinkPageLink& link = kvtest::Family<CPaletteWindows>().edgeLinkPage.links[1];
    // With kind 1 the page's candidate is links[1], and links[0] is the other link. Both get
    // orientation 0, so their x values are the ones to compare: 1, 0, 1 and 2 apart in the loop
    // below.
    kvtest::Family<CPaletteWindows>().edgeLinkPage.kind = 1;
    link.orientation = 0;
    link.x = 120;
    kvtest::Family<CPaletteWindows>().edgeLinkPage.links[0].orientation = 0;
    for (int other : {119, 120, 121, 118}) {
        kvtest::Family<CPaletteWindows>().edgeLinkPage.links[0].x = other;
        Paint(1);
        EXPECT_EQ(link.canBuild, 0) << other;
        EXPECT_GT(Outline(0xFF0000).calls, 0) << other;
        EXPECT_EQ(Outline(0x00FFFF).calls, 0) << other;
    }
}

} // namespace
} // namespace kvtest
