#include "world/TileRenderer.h"

#include "core/LifecycleTrace.h"
#include "gfx/ScreenPolygon.h"
#include "platform/os/MemoryPages.h"
#include "world/ViewMath.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <new>

int32_t TileScreenXTable[4][256][256];
int32_t TileScreenYTable[4][256][256];
int32_t LevelHeightTable[16];

namespace {

// One row of the projection: screen = ax·x + ay·y + c.
struct ProjectionRow {
    int ax, ay, c;
};
// Direction 0 places the tile box; directions 1 to 3 are direction 0's row at
// the view cell that shows the world cell, plus 1 horizontally and minus 1
// vertically, which folds into their constants.
constexpr ProjectionRow kRowsX[4] = {
    {kProjectXPerX, -kProjectXPerY, kTileBoxOriginX},
    {kProjectXPerY, kProjectXPerX, 0},
    {-kProjectXPerX, kProjectXPerY, 9690},
    {-kProjectXPerY, -kProjectXPerX, 16065},
};
constexpr ProjectionRow kRowsY[4] = {
    {kProjectYPerX, kProjectYPerY, 0},
    {-kProjectYPerY, kProjectYPerX, kTileBoxOriginX},
    {-kProjectYPerX, -kProjectYPerY, 11219},
    {kProjectYPerY, -kProjectYPerX, 4844},
};

bool ValidDirection(int direction) { return direction >= 0 && direction < 4; }
bool ValidLevel(int level) { return level >= 0 && level < kLevelCount; }

int Apply(const ProjectionRow& row, int x, int y) { return row.ax * x + row.ay * y + row.c; }

// Each term scaled by the zoom, the sum truncated once.
int ApplyZoomed(const ProjectionRow& row, float zoom, int x, int y) {
    return TruncToInt(zoom * float(row.ax) * float(x) + zoom * float(row.ay) * float(y) + zoom * float(row.c));
}

size_t HeadIndex(int level, int x, int y) { return (size_t(level) * kLandCells + size_t(y)) * kLandCells + size_t(x); }

ScreenPolygon** HeadSlot(CTileRenderer& renderer, int level, int x, int y) {
    if (!renderer.heads || !ValidLevel(level) || !OnMap(x, y)) return nullptr;
    return &renderer.heads[HeadIndex(level, x, y)];
}

} // namespace

CTileRenderer::CTileRenderer() { TraceLifecycle("+CTileRenderer"); }

CTileRenderer::~CTileRenderer() { TraceLifecycle("-CTileRenderer"); }

namespace {

void FillScreenTables() {
    // Written whole: the first fill's pages are made present in one call.
    os::MakePagesPresent(TileScreenXTable, sizeof TileScreenXTable);
    os::MakePagesPresent(TileScreenYTable, sizeof TileScreenYTable);
    for (int d = 0; d < 4; ++d)
        for (int y = 0; y < kLandCells; ++y)
            for (int x = 0; x < kLandCells; ++x) {
                TileScreenXTable[d][y][x] = ComputeTileScreenX(d, x, y);
                TileScreenYTable[d][y][x] = ComputeTileScreenY(d, x, y);
            }
    for (int level = 0; level < kLevelCount; ++level) LevelHeightTable[level] = level * kLevelPixels;
}

// The tables depend on nothing but the cell, so they are filled when the
// program starts: a lookup made before the first renderer exists (the
// palettes draw track pieces without one) finds the values Init writes,
// not zeros.
[[maybe_unused]] const bool kScreenTablesFilled = (FillScreenTables(), true);

} // namespace

int CTileRenderer::Init() {
    FillScreenTables();
    trainFollow = 0;

    try {
        heads = core::MakeZeroedArray<ScreenPolygon*>(kHeadCount);
    } catch (const std::bad_alloc&) {
        heads.reset();
    }
    headCount = heads ? kHeadCount : 0;
    return heads ? 1 : 0;
}

void CTileRenderer::ClearTileObjectLists() {
    if (!heads) return;
    // A fresh zeroed array rather than every head cleared in place: the
    // pages of the cells no object is listed on are never touched. Without
    // the memory for it, the heads are cleared where they are.
    try {
        heads = core::MakeZeroedArray<ScreenPolygon*>(kHeadCount);
    } catch (const std::bad_alloc&) {
        std::fill_n(heads.get(), headCount, nullptr);
    }
}

ScreenPolygon* CTileRenderer::Head(int level, int x, int y) const {
    if (!heads || !ValidLevel(level) || !OnMap(x, y)) return nullptr;
    return heads[HeadIndex(level, x, y)];
}

int ComputeTileScreenX(int direction, int x, int y) {
    return ValidDirection(direction) ? Apply(kRowsX[direction], x, y) : 0;
}

int ComputeTileScreenY(int direction, int x, int y) {
    return ValidDirection(direction) ? Apply(kRowsY[direction], x, y) : 0;
}

int ProjectTileScreenX(const CTileRenderer& renderer, int direction, int x, int y) {
    return ValidDirection(direction) ? ApplyZoomed(kRowsX[direction], renderer.zoom, x, y) : 0;
}

int ProjectTileScreenY(const CTileRenderer& renderer, int direction, int x, int y) {
    return ValidDirection(direction) ? ApplyZoomed(kRowsY[direction], renderer.zoom, x, y) : 0;
}

int LookupTileScreenX(int direction, int useTable, int x, int y) {
    if (useTable && ValidDirection(direction) && OnMap(x, y)) return TileScreenXTable[direction][y][x];
    return ComputeTileScreenX(direction, x, y);
}

int LookupTileScreenY(int direction, int useTable, int x, int y) {
    if (useTable && ValidDirection(direction) && OnMap(x, y)) return TileScreenYTable[direction][y][x];
    return ComputeTileScreenY(direction, x, y);
}

int GetTileHeight(int level) { return ValidLevel(level) ? LevelHeightTable[level] : level * kLevelPixels; }

void ProjectSpriteAnchor(const CTileRenderer& renderer, int direction, int x, int y, int level, int width, int depth,
    int spriteHeight, int& screenX, int& screenY, float scale, int useTable) {
    int levelDrop = 0;
    if (scale < 0.0f) {
        scale = renderer.zoom;
        screenX = ProjectTileScreenX(renderer, direction, x, y);
        screenY = ProjectTileScreenY(renderer, direction, x, y);
        levelDrop = TruncToInt(float(level) * renderer.zoom * float(kLevelPixels));
    } else {
        screenX = LookupTileScreenX(direction, useTable, x, y);
        screenY = LookupTileScreenY(direction, useTable, x, y);
        levelDrop = GetTileHeight(level);
    }
    // The footprint's extent along the screen's left-going axis.
    const int extent = Mod4(direction) % 2 == 0 ? width : depth;
    screenX += TruncToInt(float((extent - 1) * -kProjectXPerX) * scale);
    // A sprite of 45 pixels sits on the cell's box; a taller one rises above
    // it (spriteHeight − 45, in the float form the pictures were cut with).
    const float rise = (float(spriteHeight) / 64.0f - 1.0f) * 64.0f + 19.0f;
    screenY -= TruncToInt(float(TruncToInt(rise)) * scale);
    screenY -= levelDrop;
}

void InsertTileObject(CTileRenderer& renderer, int level, int x, int y, ScreenPolygon* node) {
    ScreenPolygon** head = HeadSlot(renderer, level, x, y);
    if (!head || !node) return;
    if (!*head) {
        node->prev = nullptr;
        node->next = nullptr;
        *head = node;
        return;
    }
    ScreenPolygon* last = nullptr;
    for (ScreenPolygon* s = *head; s; s = s->next) {
        if (node->centreY < s->centreY) {
            node->next = s;
            node->prev = s->prev;
            if (s->prev)
                s->prev->next = node;
            else
                *head = node;
            s->prev = node;
            return;
        }
        last = s;
    }
    last->next = node;
    node->prev = last;
    node->next = nullptr;
}

void RemoveTileObject(CTileRenderer& renderer, int level, int x, int y, ScreenPolygon* node) {
    ScreenPolygon** head = HeadSlot(renderer, level, x, y);
    if (!head || !*head || !node) return;
    if (*head == node) {
        *head = node->next;
        if (node->next) node->next->prev = nullptr;
    } else {
        ScreenPolygon* s = (*head)->next;
        while (s && s != node) s = s->next;
        if (s) {
            node->prev->next = node->next;
            if (node->next) node->next->prev = node->prev;
        }
    }
    node->prev = nullptr;
    node->next = nullptr;
}
