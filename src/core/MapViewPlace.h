#pragma once
// What the floors below the map view read of it to place things on the
// screen: the view's direction and zoom, the active record's visible
// rectangle, map pixels turned into screen pixels, the cells at the screen's
// corners, the main record's centre cell, a cell's map pixel and whether a
// tile is in view. The map view
// (mapview/MapView.h) is one; GameMapView, defined with it, hands out the
// one of the singleton table.
#include <array>

// The active record's visible rectangle in map pixels at zoom 1 (its bottom
// extended so that tall things below the screen rise into view).
struct MapViewClip {
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

class MapViewPlace {
public:
    virtual ~MapViewPlace() = default;

    // The view direction as the view holds it (its low two bits count).
    [[nodiscard]] virtual int ViewDirection() const = 0;
    [[nodiscard]] virtual float ViewZoom() const = 0;
    // False while no record is active; the rectangle and the screen points
    // then mean nothing.
    [[nodiscard]] virtual bool HasActiveRecord() const = 0;
    [[nodiscard]] virtual MapViewClip ActiveClip() const = 0;
    // Map pixels at zoom 1 → screen pixels of the active record.
    virtual void ViewToScreen(float x, float y, float& screenX, float& screenY) const = 0;
    // The view cells under the active record's four screen corners (upper
    // left, upper right, lower left, lower right).
    virtual void GetScreenCornerCells(std::array<int, 4>& xs, std::array<int, 4>& ys) const = 0;
    // The main record's centre cell in view cells.
    virtual void MainCentreCell(int& x, int& y) const = 0;
    // The map pixel at zoom 1 of view cell (x, y) at a level (0 and up) in
    // a view direction.
    virtual void CellMapPixel(int x, int y, int level, int direction, int& px, int& py) const = 0;
    // Whether the tile of view cell (x, y) meets the active record's
    // rectangle.
    [[nodiscard]] virtual bool IsCellInView(int x, int y) const = 0;
    // Whether a tile's box with its upper-left corner at map pixel (h, v)
    // meets the active record's rectangle.
    [[nodiscard]] virtual bool TileBoxInView(int h, int v) const = 0;
};

// The map view of the singleton table, or null while there is none.
[[nodiscard]] const MapViewPlace* GameMapView();
