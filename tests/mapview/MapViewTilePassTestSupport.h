#pragma once
// A map view on a flat dry land with a headless device, a world grid, a tile
// renderer and a stand-in structure layer whose tile results the test
// chooses; every draw is logged, and each call of the layer notes how many
// draws came before it.
#include "mapview/GroundTileTestSupport.h"

#include "core/SingletonTable.h"
#include "gfx/ScreenBatch.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kvtest {

struct LayerCall {
    int x = 0, y = 0;
    size_t drawsBefore = 0; // draws logged before the call
    bool main = true;       // the main pass (else the structure pass)
};

class PassScene {
public:
    // Land at 12 quarter levels (ground level 3): every cell dry.
    explicit PassScene(int width = 320, int height = 240) : scene(12, width, height) {
        grid = std::make_unique<CWorldGrid>();
        savedGrid_ = SingletonTable.worldGrid;
        savedRenderer_ = SingletonTable.tileRenderer;
        SingletonTable.worldGrid = grid.get();
        SingletonTable.tileRenderer = &renderer;
        EXPECT_EQ(scene.engine.device().CreateTexture(8, 8, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, ground),
            gpu::kOk);
        scene.land->baseTexture = ground;
        auto layer = [this](bool main) {
            return [this, main](CMapView&, CTileRenderer& r, int x, int y) {
                // A draw of the layer would send the pass's held draws
                // before its own: the call's place among the draws is there.
                gfx_detail::FlushScreenBatch();
                calls.push_back({x, y, log.calls.size(), main});
                const auto it = results.find({x, y});
                r.tileResult = it == results.end() ? 0 : it->second;
                return r.tileResult;
            };
        };
        SetMapTileObjectLayer({layer(true), layer(false)});
    }
    ~PassScene() {
        SetMapTileObjectLayer({});
        SingletonTable.worldGrid = savedGrid_;
        SingletonTable.tileRenderer = savedRenderer_;
    }
    PassScene(const PassScene&) = delete;
    PassScene& operator=(const PassScene&) = delete;

    CMapView& view() { return scene.view; }

    // Makes the range the one view cell (x, y), its box at screen (100,
    // boxY), every tile visible, and rebuilds the work buffer there. Draws
    // wholly outside the viewport are not sent: a test that looks at a
    // tile's draws makes the scene tall enough to hold them.
    void ShowOnly(int x, int y, int boxY = 300) {
        MapCellRange& g = *view().activeRange;
        g.minX = g.maxX = x;
        g.minY = g.maxY = y;
        g.rangeCount = 1;
        g.subMinX[0] = g.subMaxX[0] = x;
        g.subMinY[0] = g.subMaxY[0] = y;
        scene.PlaceBox(x, y, 100, boxY);
        MapViewRecord& r = *view().activeView;
        r.clipLeft = r.clipTop = INT_MIN / 2;
        r.clipRight = r.clipBottom = INT_MAX / 2;
        view().BuildTileBuffer();
    }

    // Draws logged with the ground texture.
    std::vector<size_t> GroundDraws() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < log.calls.size(); ++i)
            if (log.calls[i].texture == ground) out.push_back(i);
        return out;
    }

    // Triangles of the draws logged with the ground texture.
    uint32_t GroundTriangles() const {
        uint32_t triangles = 0;
        for (size_t i : GroundDraws()) triangles += log.calls[i].primitiveCount;
        return triangles;
    }

    TileScene scene;
    std::unique_ptr<CWorldGrid> grid;
    CTileRenderer renderer;
    gpu::TexturePtr ground;
    gfxtest::DrawLog log;
    std::vector<LayerCall> calls;
    std::map<std::pair<int, int>, int> results; // tile result by view cell

private:
    CWorldGrid* savedGrid_ = nullptr;
    CTileRenderer* savedRenderer_ = nullptr;
};

} // namespace kvtest
