#pragma once
// A map view on a flat land with a headless engine device, its shading table
// filled with fixed values, and the steps with which the tile pass prepares
// one ground tile before DrawTile.
#include "gfx/GfxTestSupport.h"
#include "mapview/MapView.h"
#include "mapview/MapViewTestSupport.h"
#include "world/Land.h"

#include <algorithm>
#include <memory>

namespace kvtest {

// The tile diamond at a level, as the view keeps its corner sets.
inline TileCornerSet CornersAt(int level) {
    TileCornerSet set = TileCornerOffsets;
    for (TileCorner& c : set) c.y -= float(kLevelPixels * level);
    return set;
}

class TileScene {
public:
    explicit TileScene(uint8_t height = 8, int width = 320, int viewHeight = 240) : engine(width, viewHeight) {
        land = MakeFlatLand(height);
        FillShading(*land);
        view.Init(land.get());
        view.mainView.viewport = MapViewport{0, 0, width, viewHeight};
        view.SetZoom(1.0f);
    }

    // Builds the work buffer over the whole map.
    void RebuildBuffer() {
        MapCellRange& g = *view.activeRange;
        g.minX = g.minY = 0;
        g.maxX = g.maxY = kLastCell;
        view.BuildTileBuffer();
    }

    // Scrolls so that the box of view cell (x, y) starts at screen (sx, sy)
    // at the view's zoom.
    void PlaceBox(int x, int y, int sx, int sy) {
        boxX = kProjectXPerX * x - kProjectXPerY * y + kTileBoxOriginX;
        boxY = kProjectYPerX * x + kProjectYPerY * y;
        view.mainView.scrollX = TruncToInt(float(boxX) * view.zoom) - sx;
        view.mainView.scrollY = TruncToInt(float(boxY) * view.zoom) - sy;
    }

    // The context of view cell (x, y) as the tile pass fills it, with the two
    // masks and cut levels given.
    void Prepare(int x, int y, uint8_t maskA, uint8_t maskB, int lowerLevel = 2, int upperLevel = 3) {
        RebuildBuffer();
        ASSERT_TRUE(view.LoadTile(x, y));
        lower = CornersAt(lowerLevel);
        upper = CornersAt(upperLevel);
        TileDrawContext& c = view.tile;
        c.shapeTable = TileShapeTable::Normal;
        c.maskA = maskA;
        c.maskB = maskB;
        c.lowerCutLevel = lowerLevel;
        c.upperCutLevel = upperLevel;
        c.lowerCorners = &lower;
        c.upperCorners = &upper;
        c.highlight = 0;
        c.detail = view.detailLayer;
        c.zoom = view.zoom;
    }

    gfxtest::EngineDevice engine;
    std::unique_ptr<CLand> land;
    CMapView view;
    TileCornerSet lower{}, upper{};
    int boxX = 0, boxY = 0;
};

} // namespace kvtest
