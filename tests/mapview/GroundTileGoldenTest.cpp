// Golden pictures of four ground tiles (flat, sloped, cut at one level, cut
// between two levels) drawn through DrawTile on the software device, at zoom
// 1 and 0.5, with the detail layer off and on.
#include "GoldenImage.h"
#include "mapview/GroundTileTestSupport.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

KV_THREADED_SUITE(GroundTileGolden);

namespace {

// A ground atlas whose 32 cells each have a colour of their own with a
// lighter 8-texel checker, so that the cell and the texel a vertex reads
// both show.
gpu::TexturePtr MakeAtlas(gpu::Device& device) {
    gpu::TexturePtr texture;
    const int width = kAtlasColumns * kAtlasCellTexels, height = kAtlasRows * kAtlasCellTexels;
    EXPECT_EQ(device.CreateTexture(
                  uint32_t(width), uint32_t(height), 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture),
        gpu::kOk);
    if (!texture) return texture;
    gpu::LockedRect locked;
    EXPECT_EQ(texture->LockRect(0, locked, nullptr), gpu::kOk);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch));
        for (int x = 0; x < width; ++x) {
            const int column = x / kAtlasCellTexels, cellRow = y / kAtlasCellTexels;
            const int r = 40 + column * 25, g = 60 + cellRow * 45, b = 200 - column * 20;
            const int light = ((x / 8 + y / 8) & 1) ? 30 : 0;
            row[x] = 0xFF000000u | uint32_t(r + light) << 16 | uint32_t(g + light) << 8 | uint32_t(b);
        }
    }
    EXPECT_EQ(texture->UnlockRect(0), gpu::kOk);
    return texture;
}

struct GoldenTile {
    int x, y;
    uint8_t corners[4]; // world corners 0 to 3
    int lowerLevel, upperLevel;
    bool lowerCut, upperCut;
};

// Flat at 28; sloped 24 to 32; cut at level 7 (corners 2 and 3 above it);
// between levels 6 and 8 (corner 0 below, corner 2 at the upper level).
const GoldenTile kTiles[4] = {
    {10, 10, {28, 28, 28, 28}, 0, 0, false, false},
    {20, 10, {24, 28, 32, 28}, 0, 0, false, false},
    {10, 20, {24, 26, 32, 30}, 0, 7, false, true},
    {20, 20, {20, 26, 32, 30}, 6, 8, true, true},
};

void CheckGolden(float zoom, int detail, const std::string& name) {
    constexpr int kCellWidth = 80, kCellHeight = 150;
    const int width = int(2 * kCellWidth * zoom), height = int(2 * kCellHeight * zoom);
    kvtest::TileScene scene(0, width, height);
    scene.view.SetZoom(zoom);
    scene.view.detailLayer = detail;
    scene.view.gridLines = 0;
    scene.view.cutFaceColoursOn = 1;
    scene.view.cutWallsOn = 1;
    gpu::Device& d = scene.engine.device();
    scene.land->baseTexture = MakeAtlas(d);
    for (const GoldenTile& t : kTiles)
        kvtest::SetCellCorners(*scene.land, t.x, t.y, t.corners[0], t.corners[1], t.corners[2], t.corners[3]);

    ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF203040u, 1.0f, 0), gpu::kOk);
    for (int i = 0; i < 4; ++i) {
        const GoldenTile& t = kTiles[i];
        // The box sits low enough that the raised diamond (up to 264 pixels
        // above it) starts near the top of its quarter.
        scene.PlaceBox(
            t.x, t.y, int(float((i % 2) * kCellWidth + 8) * zoom), int(float((i / 2) * kCellHeight + 264 + 4) * zoom));
        uint8_t maskA = 0, maskB = 0;
        for (int k = 0; k < 4; ++k) {
            if (t.lowerCut && t.corners[k] < 4 * t.lowerLevel) maskA |= uint8_t(1 << k);
            if (t.upperCut && t.corners[k] >= 4 * t.upperLevel) maskB |= uint8_t(1 << k);
        }
        scene.view.SetLevel(t.upperLevel, 0);
        scene.Prepare(t.x, t.y, maskA, maskB, t.lowerLevel, t.upperLevel);
        scene.view.DrawTile(scene.boxX, scene.boxY);
    }
    kvtest::ExpectPresentedFrameMatchesGolden(d, name, width, height);
}

TEST(GroundTileGolden, ZoomOneDetailOff) { CheckGolden(1.0f, 0, "mapview_ground_z100.bmp"); }
TEST(GroundTileGolden, ZoomOneDetailOn) { CheckGolden(1.0f, 1, "mapview_ground_z100_detail.bmp"); }
TEST(GroundTileGolden, ZoomHalfDetailOff) { CheckGolden(0.5f, 0, "mapview_ground_z050.bmp"); }
TEST(GroundTileGolden, ZoomHalfDetailOn) { CheckGolden(0.5f, 1, "mapview_ground_z050_detail.bmp"); }

} // namespace
