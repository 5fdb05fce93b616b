// The tile shading table: facing and shade of both triangles of every tile
// shape, for the land's light.
#include "world/Land.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace {

std::size_t EntryOf(int diagonal, std::array<int, 4> h, int triangle) {
    const std::size_t key = std::size_t(((h[0] * 17 + h[1]) * 17 + h[2]) * 17 + h[3]);
    return std::size_t(diagonal) * 2 * kTileShapeKeys + 2 * key + std::size_t(triangle);
}

class LandShadingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        land_ = new CLand(1);
        land_->ComputeShading(kLandLightX, kLandLightY, kLandLightZ);
    }
    static void TearDownTestSuite() {
        delete land_;
        land_ = nullptr;
    }
    static CLand* land_;
};
CLand* LandShadingTest::land_ = nullptr;

TEST_F(LandShadingTest, TableCoversBothSplitsOfEveryShape) {
    ASSERT_EQ(land_->tileShading.size(), kTileShadingEntries);
    for (const TileShadingEntry& e : land_->tileShading) ASSERT_EQ(e.constant, 1);
}

// The flat tile's normal is (0, -1, -1) / sqrt 2 whichever way it is split;
// the light (-1, -1, -1) / sqrt 3 falls on it at 0.8165: shade 208.
TEST_F(LandShadingTest, AFlatTileIsLitAlikeOnBothTriangles) {
    for (int level : {0, 4, 16})
        for (int diagonal : {0, 1}) {
            const std::array<int, 4> h = {level, level, level, level};
            for (int t : {0, 1}) {
                const TileShadingEntry& e = land_->tileShading[EntryOf(diagonal, h, t)];
                EXPECT_EQ(e.facing, 1) << level << " " << diagonal << " " << t;
                EXPECT_EQ(e.shade, 208) << level << " " << diagonal << " " << t;
            }
        }
}

// Sloped shapes against normals worked out by hand from the tile's corners
// (25, 0, 64), (63, 19, 45), (38, 44, 20), (0, 25, 39), each raised by
// 33 × h / 4 pixels.
TEST_F(LandShadingTest, SlopedShapesFollowTheirNormals) {
    const struct {
        int diagonal;
        std::array<int, 4> h;
        int triangle;
        int facing, shade;
        const char* normal;
    } cases[] = {
        // Corner 0 one step up: triangle 0-3-2 has n = (-627, -1425, -2679)
        // normalised, n · L = 0.8815; triangle 0-2-1 (825, -1425, -2250),
        // n · L = 0.5902.
        {0, {4, 0, 0, 0}, 0, 1, 224, "(-0.202, -0.460, -0.865)"},
        {0, {4, 0, 0, 0}, 1, 1, 150, "(0.296, -0.511, -0.807)"},
        // Corners 2 and 3 up by 16: triangle 0-3-2 turns away from the viewer,
        // n = (2508, -1425, 3591) normalised, n · L = -0.5859, so the back
        // face takes 255 × (1 + 0.5859) / 2.
        {0, {0, 0, 16, 16}, 0, 0, 202, "(0.545, -0.309, 0.780)"},
        // Corner 3 two steps up: triangle 0-3-2 still faces the viewer,
        // n = (2904, -1425, -567) normalised, but the light meets it from
        // behind (n · L = -0.1603): dark, not a wrapped byte.
        {0, {0, 0, 0, 8}, 0, 1, 0, "(0.884, -0.434, -0.173)"},
    };
    for (const auto& c : cases) {
        const TileShadingEntry& e = land_->tileShading[EntryOf(c.diagonal, c.h, c.triangle)];
        EXPECT_EQ(e.facing, c.facing) << c.normal;
        EXPECT_EQ(e.shade, c.shade) << c.normal;
    }
}

TEST_F(LandShadingTest, TheGroundTilesReadTheTable) {
    const std::size_t flat = EntryOf(1, {8, 8, 8, 8}, 1);
    EXPECT_EQ(land_->TileFacing(flat), 1);
    EXPECT_EQ(land_->TileConstant(flat), 1);
    EXPECT_EQ(land_->TileShade(flat), 208);
    // Past the table: nothing drawn.
    EXPECT_EQ(land_->TileFacing(kTileShadingEntries), 0);
}

} // namespace
