// The cell information window: the grid reference at the map's edges, the
// classes and their colours (nothing, station or track, no building, a
// building of others, one of the company's), dashes where a value means
// nothing (a material yard's money, a structure without income), and an
// inspected cell off the grid read as an empty one.
#include "ContentsTestSupport.h"

#include "core/SingletonTable.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/SidePanelWindowsPaint.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/SidePanelWindows.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"

#include <memory>
#include <set>

KV_THREADED_SUITE(CellInfoTest);

namespace kvtest {
namespace {

constexpr std::uint32_t kOwned = 0x77BBFF;
constexpr std::uint32_t kBuilding = 0xEEEEEE;
constexpr std::uint32_t kOther = 0xFF9944;

class CellInfoTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        SingletonTable.worldGrid = grid_.get();
        WindowTable[WindowInspectTool].open = 1;
        InspectPick() = InspectPickRecord{};
    }
    void TearDown() override {
        SingletonTable.worldGrid = nullptr;
        InspectPick() = InspectPickRecord{};
        ContentsTest::TearDown();
    }
    // The colours the texts of the window were drawn in.
    std::set<std::uint32_t> TextColours(int x, int y, int level) {
        InspectPick().x = x;
        InspectPick().y = y;
        InspectPick().level = level;
        log_.calls.clear();
        (void)DrawWindowContents(WindowInspectTool, 0, 0, 255, 1.0f);
        std::set<std::uint32_t> colours;
        for (const auto& call : log_.calls)
            if (call.texture && !call.vertices.empty()) colours.insert(call.vertices[0].colour & 0xFFFFFFu);
        return colours;
    }

    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    FontSetScope fonts_;
};

TEST_F(CellInfoTest, TheGridReferenceNamesColumnRowAndCoordinates) {
    struct Case {
        int x, y;
        const char16_t* reference;
    };
    for (const Case& c : {Case{37, 200, u"B7 (037,200)"}, Case{0, 0, u"A1 (000,000)"}, Case{255, 255, u"H8 (255,255)"},
             Case{31, 32, u"A2 (031,032)"}, Case{32, 31, u"B1 (032,031)"}})
        EXPECT_EQ(CellGridReference(c.x, c.y), c.reference) << c.x << "," << c.y;
}

TEST_F(CellInfoTest, EachClassHasItsColour) {
    ASSERT_NE(grid_->PutObject(CategoryLowRiseBuildings, 0, 0, 10, 10, 2, 0, 0), 0);
    ASSERT_NE(grid_->PutObject(CategoryLowRiseBuildings, 0, 0, 20, 10, 2, 0, 0), 0);
    grid_->cellFlags.SetOwned(20, 10);
    ASSERT_NE(grid_->PutObject(CategoryParks, 0, 0, 30, 10, 2, 0, 0), 0);
    struct Case {
        int x, category;
        std::uint32_t colour;
    };
    for (const Case& c : {Case{5, 0, kOther}, Case{10, CategoryLowRiseBuildings, kBuilding},
             Case{20, CategoryLowRiseBuildings, kOwned}, Case{30, CategoryParks, kOther}}) {
        const std::set<std::uint32_t> colours = TextColours(c.x, 10, 2);
        EXPECT_TRUE(colours.count(c.colour)) << c.x;
        for (std::uint32_t other : {kOwned, kOther})
            if (other != c.colour) {
                EXPECT_FALSE(colours.count(other)) << c.x;
            }
        EXPECT_EQ(InspectPick().values[0], c.category) << c.x;
    }
}

TEST_F(CellInfoTest, CellsAtTheEdgesAndOffTheGridDrawWithoutHarm) {
    ASSERT_NE(grid_->PutObject(CategoryLowRiseBuildings, 0, 0, 255, 255, 2, 0, 0), 0);
    EXPECT_TRUE(TextColours(255, 255, 2).count(kBuilding));
    EXPECT_TRUE(TextColours(0, 0, 0).count(kOther));
    EXPECT_TRUE(TextColours(0, 0, 15).count(kOther));
    // A damaged saved block's cell: read as nothing.
    for (const auto& [x, y, level] : {std::tuple{256, 0, 2}, std::tuple{-1, 5, 2}, std::tuple{5, 5, 16},
             std::tuple{5, 5, -1}, std::tuple{1 << 20, 1 << 20, 2}}) {
        EXPECT_TRUE(TextColours(x, y, level).count(kOther)) << x << "," << y << "," << level;
        EXPECT_EQ(InspectPick().values[0], 0);
    }
}

} // namespace
} // namespace kvtest
