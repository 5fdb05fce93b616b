#pragma once
// The tile renderer: the shared state of the isometric projection.
//
// It carries the view that the map view pushes into it every frame (zoom,
// view direction, origin), keeps the per-cell lists of moving objects
// (`TileObjectList`: the train cars' render records, sorted by their depth
// key) that the structure layer draws cell by cell, and its Init fills the
// projection tables that everything placed on the map projects through.
//
// Projection of world cell (x, y) at level 0 and zoom 1, by view direction:
//   0: 38x − 25y + 6,374     19x + 25y
//   1: 25x + 38y             19y − 25x + 6,374
//   2: −38x + 25y + 9,690    −19x − 25y + 11,219
//   3: −25x − 38y + 16,065   25x − 19y + 4,844
// For directions 1 to 3 that is direction 0's row at the view cell that shows
// the world cell, plus 1 horizontally and minus 1 vertically.
#include "core/ZeroedArray.h"

#include <cstdint>
#include <memory>

struct ScreenPolygon;

// Per-direction screen position of every cell corner at level 0, zoom 1,
// indexed [direction][y][x] by world cell; filled by CTileRenderer::Init.
extern int32_t TileScreenXTable[4][256][256];
extern int32_t TileScreenYTable[4][256][256];
// The height of each level in pixels: level × 33.
extern int32_t LevelHeightTable[16];

class CTileRenderer {
public:
    // One list head per cell of every level.
    static constexpr int kHeadCount = 16 * 256 * 256;

    CTileRenderer();
    virtual ~CTileRenderer();
    CTileRenderer(const CTileRenderer&) = delete;
    CTileRenderer& operator=(const CTileRenderer&) = delete;

    // Makes the empty lists, fills the projection tables and clears the
    // train-follow flag. 0 when the list heads could not be allocated: the
    // renderer then lists nothing, and the projections still work.
    [[nodiscard]] int Init();
    // Empties every cell's list; the nodes themselves are not touched.
    void ClearTileObjectLists();

    // The head of cell (x, y) on level L: null when the list is empty or the
    // cell lies off the map (or the heads were never made).
    [[nodiscard]] ScreenPolygon* Head(int level, int x, int y) const;
    [[nodiscard]] bool HasObjects(int level, int x, int y) const { return Head(level, x, y) != nullptr; }
    // The view direction turned on by a direction, modulo 4.
    [[nodiscard]] int TurnedDirection(int direction) const { return (viewDirection + direction) & 3; }

    // Taken zeroed from the system: the cells no object is ever listed on
    // (most of the 16 levels) cost no resident memory.
    core::ZeroedArray<ScreenPolygon*> heads;
    int headCount = 0;
    float zoom = 1.0f;
    int viewDirection = 0;
    // The zoomed map-pixel position that falls on screen pixel (0, 0).
    int viewOriginX = 0;
    int viewOriginY = 0;
    // What the structure layer did with the tile it drew last: 0 nothing
    // stands there, 1 drawn, 2 hidden by the level cut.
    int tileResult = 0;
    // Set while the map window follows a train level by level: stations and
    // track then show at every level.
    int trainFollow = 0;
};

// The table formulas at zoom 1; a direction outside 0 to 3 gives 0.
[[nodiscard]] int ComputeTileScreenX(int direction, int x, int y);
[[nodiscard]] int ComputeTileScreenY(int direction, int x, int y);
// The same at the renderer's zoom: every term, the constant too, is scaled
// and the sum truncated toward zero once.
[[nodiscard]] int ProjectTileScreenX(const CTileRenderer& renderer, int direction, int x, int y);
[[nodiscard]] int ProjectTileScreenY(const CTileRenderer& renderer, int direction, int x, int y);
// The table entry (useTable not 0) or the zoom-1 formula. A cell off the map
// is computed with the formula, which the table holds for every cell on it.
[[nodiscard]] int LookupTileScreenX(int direction, int useTable, int x, int y);
[[nodiscard]] int LookupTileScreenY(int direction, int useTable, int x, int y);
// The pixel height of a level: the table for 0 to 15, level × 33 beyond.
[[nodiscard]] int GetTileHeight(int level);

// The map-pixel position of the top-left corner of a structure sprite whose
// footprint (width × depth cells) is anchored at cell (x, y, level). A
// negative scale projects at the renderer's zoom and scales by it; otherwise
// the position comes from the tables (or the zoom-1 formula) and the offsets
// are scaled by the given scale. The origin is not subtracted.
void ProjectSpriteAnchor(const CTileRenderer& renderer, int direction, int x, int y, int level, int width, int depth,
    int spriteHeight, int& screenX, int& screenY, float scale, int useTable);

// Lists a node in cell (x, y) of a level in ascending order of its depth key
// (behind the nodes with an equal key). Nothing for a cell off the map, a
// level outside 0 to 15 or no node.
void InsertTileObject(CTileRenderer& renderer, int level, int x, int y, ScreenPolygon* node);
// Takes a node out of the cell's list; afterwards its links are null (also
// when it was not in the list). Nothing for a cell off the map, a level
// outside 0 to 15 or an empty list.
void RemoveTileObject(CTileRenderer& renderer, int level, int x, int y, ScreenPolygon* node);
