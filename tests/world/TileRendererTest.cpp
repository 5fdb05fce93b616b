// The tile renderer: the four directions' projection tables and formulas,
// the zoomed projection, the level heights, the sprite anchor, and the
// per-cell object lists ordered by depth key.
#include <gtest/gtest.h>

#include "gfx/ScreenPolygon.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <vector>

namespace {

// One renderer, built and initialised once, serves the whole suite, and SetUp restores what tests
// change on it: the object lists and the zoom. The first tests compare the projection tables, the
// formulas and the lookups with literal screen positions and with each other. The sprite anchor
// tests then use those projections as their expected base. The list tests link nodes through
// InsertTileObject and RemoveTileObject and read a cell back through Keys, which also checks the
// back links. The last test makes its own renderer, because it needs one that has not been
// initialised.
class TileRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        renderer_ = new CTileRenderer();
        ASSERT_EQ(renderer_->Init(), 1);
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    void SetUp() override {
        renderer_->ClearTileObjectLists();
        // The zoomed tests leave their last zoom behind (2.0 after the projection cases), and the
        // next test on the shared renderer would project with it.
        renderer_->zoom = 1.0f;
    }

    // The keys of a cell's list, walked along next, checking the back links.
    static std::vector<float> Keys(int level, int x, int y) {
        std::vector<float> keys;
        // Starting from null means the head itself must have no prev; after that each node must
        // point back at the one just visited.
        const ScreenPolygon* previous = nullptr;
        for (const ScreenPolygon* node = renderer_->Head(level, x, y); node; node = node->next) {
            EXPECT_EQ(node->prev, previous);
            keys.push_back(node->centreY);
            previous = node;
        }
        return keys;
    }

    // Static because googletest builds a new fixture object for each test, while this renderer has
    // to outlive them all.
    static CTileRenderer* renderer_;
};

CTileRenderer* TileRendererTest::renderer_ = nullptr;

TEST_F(TileRendererTest, TheTablesHoldTheFourDirectionsProjections) {
    struct Case {
        int direction, x, y, screenX, screenY;
    };
    const Case cases[] = {
        {0, 0, 0, 6374, 0},
        {0, 255, 255, 9689, 11220},
        {0, 1, 0, 6412, 19},
        {1, 0, 0, 0, 6374},
        {1, 255, 0, 6375, -1},
        {2, 255, 255, 6375, -1},
        {2, 0, 0, 9690, 11219},
        {3, 0, 0, 16065, 4844},
        {3, 0, 255, 6375, -1},
    };
    for (const Case& c : cases) {
        // The tables are indexed direction, y, x, while the functions take direction, x, y. Cells
        // with unequal coordinates, such as (1, 0), show a swap.
        EXPECT_EQ(TileScreenXTable[c.direction][c.y][c.x], c.screenX) << c.direction << ": " << c.x << ", " << c.y;
        EXPECT_EQ(TileScreenYTable[c.direction][c.y][c.x], c.screenY) << c.direction << ": " << c.x << ", " << c.y;
        EXPECT_EQ(ComputeTileScreenX(c.direction, c.x, c.y), c.screenX);
        EXPECT_EQ(ComputeTileScreenY(c.direction, c.x, c.y), c.screenY);
    }
}

TEST_F(TileRendererTest, TurnedDirectionsAreDirectionZeroAtTheViewCellPlusOneMinusOne) {
    // Mismatches are counted and reported once: 3 directions × 65,536 cells × 2 axes are 393,216
    // comparisons, too many for a message each.
    int wrong = 0;
    for (int d = 1; d < 4; ++d)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                int vx = 0, vy = 0;
                // Gives the direction 0 cell that the turned cell falls on. For example, direction
                // 2 holds (6375, -1) at (255, 255), which is direction 0's (6374, 0) at (0, 0)
                // plus one and minus one.
                InverseViewTransformTable[size_t(d)](x, y, vx, vy);
                if (TileScreenXTable[d][y][x] != TileScreenXTable[0][vy][vx] + 1) ++wrong;
                if (TileScreenYTable[d][y][x] != TileScreenYTable[0][vy][vx] - 1) ++wrong;
            }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TileRendererTest, DirectionsOutsideZeroToThreeGiveZero) {
    // -1 and 4 lie directly beside the valid range. The lookup is asked for its table here and
    // must still give 0 rather than index with such a direction.
    for (int d : {-1, 4, 100}) {
        EXPECT_EQ(ComputeTileScreenX(d, 3, 4), 0);
        EXPECT_EQ(ComputeTileScreenY(d, 3, 4), 0);
        EXPECT_EQ(ProjectTileScreenX(*renderer_, d, 3, 4), 0);
        EXPECT_EQ(ProjectTileScreenY(*renderer_, d, 3, 4), 0);
        EXPECT_EQ(LookupTileScreenX(d, 1, 3, 4), 0);
    }
}

TEST_F(TileRendererTest, TheZoomedProjectionTruncatesOnce) {
    struct Case {
        float zoom;
        int direction, x, y, screenX, screenY;
    };
    const Case cases[] = {
        {0.75f, 0, 1, 0, 4809, 14}, // 28.5 + 4,780.5, not 28 + 4,780
        {0.5f, 0, 1, 0, 3206, 9},   // 19 + 3,187
        {1.0f, 2, 255, 255, 6375, -1},
        {0.5f, 3, 0, 0, 8032, 2422},
        {2.0f, 1, 10, 20, 2020, 13008},
    };
    for (const Case& c : cases) {
        // The projection takes its zoom from the renderer. For cell (1, 0) at 0.75, truncating the
        // two parts separately would give 4808 instead of 4809.
        renderer_->zoom = c.zoom;
        EXPECT_EQ(ProjectTileScreenX(*renderer_, c.direction, c.x, c.y), c.screenX) << c.zoom << " " << c.direction;
        EXPECT_EQ(ProjectTileScreenY(*renderer_, c.direction, c.x, c.y), c.screenY) << c.zoom << " " << c.direction;
    }
}

TEST_F(TileRendererTest, LookupsReadTheTableOrTheFormula) {
    // The second argument chooses the source: 1 reads the table, 0 computes the formula.
    EXPECT_EQ(LookupTileScreenX(1, 1, 7, 9), TileScreenXTable[1][9][7]);
    EXPECT_EQ(LookupTileScreenY(1, 0, 7, 9), ComputeTileScreenY(1, 7, 9));
    // A cell off the map has no table entry: the formula gives it.
    EXPECT_EQ(LookupTileScreenX(0, 1, -1, 300), ComputeTileScreenX(0, -1, 300));
    EXPECT_EQ(LookupTileScreenY(2, 1, 256, 0), ComputeTileScreenY(2, 256, 0));
}

TEST_F(TileRendererTest, LevelHeights) {
    // A level is 33 pixels high. Levels -2, -1 and 16 lie outside the sixteen table entries
    // checked below, and the height goes on linearly there.
    const struct { int level, height; } cases[] = {{0, 0}, {1, 33}, {15, 495}, {-2, -66}, {-1, -33}, {16, 528}};
    for (const auto& c : cases) EXPECT_EQ(GetTileHeight(c.level), c.height) << c.level;
    for (int level = 0; level < 16; ++level) EXPECT_EQ(LevelHeightTable[level], level * 33);
}

// With a footprint of 1 × 1 and a height of 45 the footprint and height shifts are both zero,
// which leaves the base position and the level drop.
TEST_F(TileRendererTest, AOneCellSpriteOfFortyFivePixelsMovesOnlyByTheLevelDrop) {
    struct Case {
        float zoom, scale;
        int direction, level, useTable;
    };
    const Case cases[] = {
        {1.0f, -1.0f, 0, 0, 0},
        {0.75f, -1.0f, 1, 3, 0},
        {0.5f, -1.0f, 2, 5, 1},
        {0.75f, 1.0f, 3, 3, 1},
        {1.0f, 0.5f, 0, 2, 0},
    };
    for (const Case& c : cases) {
        renderer_->zoom = c.zoom;
        int sx = 0, sy = 0;
        ProjectSpriteAnchor(*renderer_, c.direction, 40, 50, c.level, 1, 1, 45, sx, sy, c.scale, c.useTable);
        // A negative scale means the renderer's own zoom: the position is the zoomed projection,
        // whatever useTable says, and the drop is scaled and truncated by itself. Level 3 at 0.75
        // drops 74.25, so 74 pixels.
        if (c.scale < 0) {
            EXPECT_EQ(sx, ProjectTileScreenX(*renderer_, c.direction, 40, 50));
            EXPECT_EQ(sy, ProjectTileScreenY(*renderer_, c.direction, 40, 50) - int(float(c.level) * c.zoom * 33.0f));
        } else {
            // With a scale given, neither the base position nor the level drop is scaled: level 2
            // at scale 0.5 still drops 66 pixels.
            EXPECT_EQ(sx, LookupTileScreenX(c.direction, c.useTable, 40, 50));
            EXPECT_EQ(sy, LookupTileScreenY(c.direction, c.useTable, 40, 50) - 33 * c.level);
        }
    }
}

TEST_F(TileRendererTest, LargerSpritesShiftByTheirFootprintAndHeight) {
    int sx = 0, sy = 0;
    // A 3 × 2 footprint: the width counts in even directions, the depth in
    // odd ones; a 109-pixel sprite rises 64 pixels above a 45-pixel one.
    ProjectSpriteAnchor(*renderer_, 0, 40, 50, 0, 3, 2, 109, sx, sy, 0.5f, 1);
    // (3 − 1) × 38 × 0.5 = 38 to the left, and (109 − 45) × 0.5 = 32 up. Only the shifts are
    // scaled, not the table position.
    EXPECT_EQ(sx, TileScreenXTable[0][50][40] - 38);
    EXPECT_EQ(sy, TileScreenYTable[0][50][40] - 32);
    ProjectSpriteAnchor(*renderer_, 1, 40, 50, 0, 3, 2, 109, sx, sy, 0.5f, 1);
    // The odd direction counts the depth: (2 − 1) × 38 × 0.5 = 19.
    EXPECT_EQ(sx, TileScreenXTable[1][50][40] - 19);
    // Each step truncates: (2 − 1) × −38 × 0.75 = −28.5 → −28.
    ProjectSpriteAnchor(*renderer_, 1, 40, 50, 0, 3, 2, 45, sx, sy, 0.75f, 1);
    EXPECT_EQ(sx, TileScreenXTable[1][50][40] - 28);
}

TEST_F(TileRendererTest, ListsRunInAscendingKeyOrderWithEqualKeysInArrivalOrder) {
    ScreenPolygon nodes[4];
    const float keys[4] = {5, 3, 5, 4};
    for (int i = 0; i < 4; ++i) {
        nodes[i].centreY = keys[i];
        InsertTileObject(*renderer_, 2, 10, 20, &nodes[i]);
    }
    // The nodes end up in the order 1, 3, 0, 2. Keys alone cannot tell the two fives apart, so the
    // pointers are compared next.
    EXPECT_EQ(Keys(2, 10, 20), (std::vector<float>{3, 4, 5, 5}));
    // The first 5 stands before the second.
    EXPECT_EQ(nodes[0].next, &nodes[2]);
    EXPECT_EQ(nodes[2].next, nullptr);
    EXPECT_EQ(renderer_->Head(2, 10, 20), &nodes[1]);
    // Other cells and levels stay empty.
    EXPECT_FALSE(renderer_->HasObjects(3, 10, 20));
    // The same coordinates swapped: a list index that mixed up x and y would show here.
    EXPECT_FALSE(renderer_->HasObjects(2, 20, 10));
}

TEST_F(TileRendererTest, RemovingTakesANodeOutFromAnyPlace) {
    struct Case {
        const char* name;
        int removed;
        std::vector<float> remaining;
    };
    const Case cases[] = {
        {"head", 0, {2, 3}},
        {"middle", 1, {1, 3}},
        {"tail", 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per case, so the two nodes left from the previous
        // case must be dropped before their storage goes away.
        renderer_->ClearTileObjectLists();
        ScreenPolygon nodes[3];
        for (int i = 0; i < 3; ++i) {
            nodes[i].centreY = float(i + 1);
            InsertTileObject(*renderer_, 0, 0, 0, &nodes[i]);
        }
        RemoveTileObject(*renderer_, 0, 0, 0, &nodes[c.removed]);
        EXPECT_EQ(Keys(0, 0, 0), c.remaining);
        // The removed node must not keep links into the list it left.
        EXPECT_EQ(nodes[c.removed].prev, nullptr);
        EXPECT_EQ(nodes[c.removed].next, nullptr);
    }
}

TEST_F(TileRendererTest, RemovingANodeThatIsNotListed) {
    ScreenPolygon listed, stranger, other;
    listed.centreY = 1;
    InsertTileObject(*renderer_, 1, 5, 5, &listed);
    // Links of a node in another list: they are cleared, this list stays.
    stranger.prev = &other;
    stranger.next = &other;
    // The stranger's links are not null, so links alone do not prove membership. With a list
    // present they are cleared although the node is not found in it.
    RemoveTileObject(*renderer_, 1, 5, 5, &stranger);
    EXPECT_EQ(Keys(1, 5, 5), (std::vector<float>{1}));
    EXPECT_EQ(stranger.prev, nullptr);
    EXPECT_EQ(stranger.next, nullptr);
    // From an empty list nothing changes, not even the node's links.
    stranger.prev = &other;
    // Cell (6, 5) has no list, and removal then returns without touching the node, unlike the case
    // above.
    RemoveTileObject(*renderer_, 1, 6, 5, &stranger);
    EXPECT_EQ(stranger.prev, &other);
}

TEST_F(TileRendererTest, CellsOffTheMapAndLevelsOutsideTheGridAreIgnored) {
    struct Case {
        int level, x, y;
    };
    const Case cases[] = {{16, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 256}, {0, 256, 0}, {0, 0, -1}};
    for (const Case& c : cases) {
        ScreenPolygon node;
        node.centreY = 1;
        InsertTileObject(*renderer_, c.level, c.x, c.y, &node);
        EXPECT_EQ(node.prev, nullptr);
        EXPECT_EQ(node.next, nullptr);
        EXPECT_EQ(renderer_->Head(c.level, c.x, c.y), nullptr);
        // A link to itself serves as a marker: a removal that cleared links despite the bad cell
        // would erase it.
        node.prev = &node;
        RemoveTileObject(*renderer_, c.level, c.x, c.y, &node);
        EXPECT_EQ(node.prev, &node);
    }
    // Nothing reached a cell on the map either.
    for (int level = 0; level < 16; ++level) EXPECT_FALSE(renderer_->HasObjects(level, 0, 0));
    // Clamping to the map's edge would turn (256, 0) into this cell.
    EXPECT_FALSE(renderer_->HasObjects(0, 255, 0));
}

TEST_F(TileRendererTest, ClearingEmptiesEveryList) {
    ScreenPolygon a, b;
    InsertTileObject(*renderer_, 0, 0, 0, &a);
    // The highest level and the far corner, so that together with the first cell both ends of the
    // grid are covered.
    InsertTileObject(*renderer_, 15, 255, 255, &b);
    renderer_->ClearTileObjectLists();
    EXPECT_FALSE(renderer_->HasObjects(0, 0, 0));
    EXPECT_FALSE(renderer_->HasObjects(15, 255, 255));
}

TEST(TileRendererState, ANewRendererAndItsInit) {
    CTileRenderer renderer;
    EXPECT_EQ(renderer.zoom, 1.0f);
    EXPECT_EQ(renderer.headCount, 0);
    EXPECT_EQ(renderer.tileResult, 0);
    // Before Init there are no lists: listing does nothing.
    ScreenPolygon node;
    InsertTileObject(renderer, 0, 0, 0, &node);
    EXPECT_EQ(renderer.Head(0, 0, 0), nullptr);
    // Set to a nonzero value first, so that the zero below can only come from Init.
    renderer.trainFollow = 1;
    EXPECT_EQ(renderer.Init(), 1);
    EXPECT_EQ(renderer.headCount, CTileRenderer::kHeadCount);
    EXPECT_EQ(renderer.trainFollow, 0);
    renderer.viewDirection = 3;
    EXPECT_EQ(renderer.TurnedDirection(2), 1);
}

} // namespace
