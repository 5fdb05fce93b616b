// The passes of a map frame over the visible view cells: the structure pass
// over the cut strips, the water pass, the main tile pass with its per-tile
// content and level-cut layer, and the two map-edge walls.
//
// Every pass walks x from the range's minX to maxX and, inside, y from minY
// to maxY, and draws at once: the walk is the painter's order of the map.
#include "core/SingletonTable.h"
#include "gfx/ScreenPrimitives.h"
#include "mapview/GroundTile.h"
#include "mapview/MapView.h"
#include "mapview/MapViewLayerSeams.h"
#include "sim/Fireworks.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/CellRules.h"
#include "world/Land.h"
#include "world/LandMinimap.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {

// The tile box of view cell (x, y) in map pixels at zoom 1.
int BoxX(int x, int y) { return kProjectXPerX * x - kProjectXPerY * y + kTileBoxOriginX; }
int BoxY(int x, int y) { return kProjectYPerX * x + kProjectYPerY * y; }

// The flat diamond at the sea level (two levels up), strip order top,
// right, left, bottom, with the unit-square corner each takes its texture at.
constexpr float kDiamondRaise = 2.0f * kLevelPixels; // 66
struct DiamondPoint {
    float x, y, u, v;
};
constexpr std::array<DiamondPoint, 4> kFlatDiamond = {{
    {25.0f, -66.0f, 0.0f, 0.0f},
    {63.0f, -47.0f, 1.0f, 0.0f},
    {0.0f, -41.0f, 0.0f, 1.0f},
    {38.0f, -22.0f, 1.0f, 1.0f},
}};
// The view corner (0 top, 1 right, 2 bottom, 3 left) of each strip vertex.
constexpr std::array<int, 4> kDiamondCorner = {0, 1, 3, 2};
// The two upper edges of the diamond: left, top, right.
constexpr uint16_t kUpperEdgeStrip[3] = {2, 0, 1};
constexpr uint16_t kQuadStrip[4] = {0, 1, 2, 3};
// The sea-level diamond's texture: the water cell of the ground atlas.
constexpr int kWaterAtlasKind = 7;

// Track that lies flat draws lit with this shade; the walls of sunken track
// with the second (its right back wall) and third (its left back wall).
constexpr int kFlatTrackShade = 178;
constexpr int kSunkenWallShadeRight = 76;
constexpr int kSunkenWallShadeLeft = 25;
// Track subtypes sunk one level into the ground, and the one of them with
// walls on both back edges.
constexpr int kFirstSunkenTrack = 215;
constexpr int kLastSunkenTrack = 218;
constexpr int kSunkenTrackBothWalls = 215;
// The shore works subtype that lies on the ground.
constexpr int kShoreWorksOnGround = 7;

// The map-edge walls hang this far below the level-0 tile; the walk starts
// this many cells before the range to catch walls that reach into it.
constexpr int kEdgeWallDrop = 12 * kLevelPixels; // 396
constexpr int kEdgeWallLead = 14;
// Wall heights pick colours halfway up the cliff table.
constexpr int kEdgeWallColourBase = 48;

// Hidden-structure marker colours (fill, outline, inner lines).
constexpr std::array<uint32_t, 3> kOwnedBuildingMarker = {0xFF6060C2u, 0xFF4C4C9Bu, 0xFF8888EAu};
constexpr std::array<uint32_t, 3> kParkMarker = {0xFFADAD25u, 0xFF8A8A1Du, 0xFFD5D54Du};
constexpr std::array<uint32_t, 3> kOtherMarker = {0xFF707080u, 0xFF595966u, 0xFF9898A8u};
// Station subtypes with a platform (0 to 4).
constexpr int kLastPlatformStation = 4;
// Edge bits per view direction for a cell on the footprint's last x, first
// x, last y and first y.
constexpr int kLastXEdge[4] = {8, 4, 2, 1};
constexpr int kFirstXEdge[4] = {2, 1, 8, 4};
constexpr int kLastYEdge[4] = {1, 8, 4, 2};
constexpr int kFirstYEdge[4] = {4, 2, 1, 8};
constexpr int kAllEdges = 15;

// The inner lines of a hidden marker by edge mask, in tile-local pixels at
// level 0: a line list (pairs) or a strip through the points.
struct MarkerLines {
    bool strip;
    int pointCount;
    float points[5][2];
};
constexpr std::array<MarkerLines, 16> kMarkerLines = {{
    {false, 0, {}},
    {false, 2, {{21, 5}, {59, 24}}},
    {false, 2, {{55, 16}, {30, 41}}},
    {true, 3, {{21, 5}, {51, 20}, {30, 41}}},
    {false, 2, {{6, 20}, {44, 39}}},
    {false, 4, {{21, 5}, {59, 24}, {6, 20}, {44, 39}}},
    {true, 3, {{6, 20}, {36, 35}, {56, 15}}},
    {true, 4, {{21, 5}, {51, 20}, {36, 35}, {6, 20}}},
    {false, 2, {{31, 4}, {6, 29}}},
    {true, 3, {{7, 28}, {27, 8}, {59, 24}}},
    {false, 4, {{31, 4}, {6, 29}, {55, 16}, {30, 41}}},
    {true, 4, {{6, 29}, {27, 8}, {51, 20}, {30, 41}}},
    {true, 3, {{31, 4}, {12, 23}, {44, 39}}},
    {true, 4, {{44, 39}, {12, 23}, {27, 8}, {59, 24}}},
    {true, 4, {{31, 4}, {12, 23}, {36, 35}, {56, 15}}},
    {true, 5, {{27, 8}, {51, 20}, {36, 35}, {12, 23}, {27, 8}}},
}};

// The water coast texture's square corners (1/64 inset) and the turn and
// mirror tables that place them on the diamond's corners.
constexpr float kSquareU[4] = {1.0f / 64, 63.0f / 64, 63.0f / 64, 1.0f / 64};
constexpr float kSquareV[4] = {1.0f / 64, 1.0f / 64, 63.0f / 64, 63.0f / 64};
constexpr int kCoastFlip[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 0, 3, 2}, {2, 3, 0, 1}};

bool LandReady(const CLand* land) {
    return land && land->heights.size() >= kLandHeightCount && land->cells.size() >= kLandCellCount;
}

// The world cell's index in the land (masked to the map's 16 bits).
int LandIndexOf(int direction, int x, int y) {
    int wx = 0, wy = 0;
    ViewTransformTable[size_t(Mod4(direction))](x, y, wx, wy);
    return (wy * kLandCells + wx) & 0xFFFF;
}

// Fixed states in range: the device cannot refuse them.
void SetBlending(gpu::Device& device, bool on) {
    (void)device.SetRenderState(gpu::kRsAlphaBlendEnable, on ? 1 : 0);
    if (!on) return;
    (void)device.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device.SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
}

// Sends tile vertices with one texture (or none) on stage 0.
void SubmitTileVertices(CMapView& view, gpu::PrimitiveType primitive, uint32_t primitiveCount,
    const TileVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
    const gpu::TexturePtr& texture) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    (void)device->SetFVF(kTileVertexFvf);
    (void)device->SetTexture(0, texture);
    (void)device->SetTexture(1, nullptr);
    view.SubmitTileDraw(primitive, primitiveCount, vertices, vertexCount, sizeof(TileVertex), indices, indexCount);
}

// Holds the tile draws of a pass for merging while it lives; the draws go
// out when the outermost holder ends.
class HeldTileDraws {
public:
    explicit HeldTileDraws(CMapView& view) : view_(view), outer_(!view.tileDrawsHeld) { view.tileDrawsHeld = true; }
    ~HeldTileDraws() {
        if (!outer_) return;
        view_.tileDrawsHeld = false;
        view_.tileDraws.Flush();
    }
    HeldTileDraws(const HeldTileDraws&) = delete;
    HeldTileDraws& operator=(const HeldTileDraws&) = delete;

private:
    CMapView& view_;
    bool outer_;
};

// The flat diamond raised to a level in tile-local pixels, its coordinates
// those of a ground-atlas kind's first cell.
std::array<TileVertex, 4> LocalFlatDiamond(int level, int kind) {
    std::array<TileVertex, 4> diamond{};
    const float raise = kDiamondRaise + float(LevelPixelOffset(level));
    for (size_t i = 0; i < diamond.size(); ++i) {
        TileVertex& v = diamond[i];
        v.x = kFlatDiamond[i].x;
        v.y = kFlatDiamond[i].y + raise;
        v.rhw = 1.0f;
        SetTileVertexUV(v, InsetUnit(kFlatDiamond[i].u), InsetUnit(kFlatDiamond[i].v), kind, 0, 0);
    }
    return diamond;
}

// A local diamond moved onto the screen at a tile box.
std::array<TileVertex, 4> DiamondOnScreen(
    const CMapView& view, const std::array<TileVertex, 4>& local, int boxX, int boxY) {
    std::array<TileVertex, 4> diamond = local;
    for (TileVertex& v : diamond) MoveTileVertexToScreen(view, v, boxX, boxY, view.zoom);
    return diamond;
}

// The flat diamond raised to a level and moved onto the screen.
std::array<TileVertex, 4> FlatDiamond(const CMapView& view, int level, int kind, int boxX, int boxY) {
    return DiamondOnScreen(view, LocalFlatDiamond(level, kind), boxX, boxY);
}

// The edge bits of a footprint cell with offsets (offX, offY) in a view
// direction; a one-cell footprint has all four.
int FootprintEdgeMask(int width, int depth, int offX, int offY, int direction) {
    if (width <= 1 && depth <= 1) return kAllEdges;
    const size_t d = size_t(Mod4(direction));
    int mask = 0;
    if (offX == width - 1) mask |= kLastXEdge[d];
    if (offX == 0) mask |= kFirstXEdge[d];
    if (offY == depth - 1) mask |= kLastYEdge[d];
    if (offY == 0) mask |= kFirstYEdge[d];
    return mask;
}

// The offsets of a grid cell inside its footprint: a continuation cell's
// bytes 4 and 5, else 0, 0.
void CellFootprintOffsets(const CellRecord& cell, int& offX, int& offY) {
    const bool continuation = cell.category == CategoryContinuation;
    offX = continuation ? cell.offsetX : 0;
    offY = continuation ? cell.offsetY : 0;
}

// The structure and object layer the passes call; a stand-in replaces it
// in tests.
MapTileObjectLayer& ObjectLayer() {
    static MapTileObjectLayer layer;
    return layer;
}

int DrawObjectsMain(CMapView& view, int x, int y) {
    CTileRenderer* renderer = SingletonTable.tileRenderer;
    if (!renderer) return 0;
    const MapTileObjectLayer& layer = ObjectLayer();
    return layer.drawMain ? layer.drawMain(view, *renderer, x, y) : DrawTileObjectsB(*renderer, x, y);
}

int DrawObjectsLow(CMapView& view, int x, int y) {
    CTileRenderer* renderer = SingletonTable.tileRenderer;
    if (!renderer) return 0;
    const MapTileObjectLayer& layer = ObjectLayer();
    return layer.drawLow ? layer.drawLow(view, *renderer, x, y) : DrawTileObjectsA(*renderer, x, y);
}

int TileResult() {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    return renderer ? renderer->tileResult : 0;
}

} // namespace

void SetMapTileObjectLayer(MapTileObjectLayer layer) { ObjectLayer() = std::move(layer); }

void CMapView::SetTilePassCuts() {
    tile.shapeTable = TileShapeTable::Normal;
    tile.upperCutLevel = level;
    tile.lowerCutLevel = seaLevel;
    tile.lowerCorners = &seaCorners;
    tile.upperCorners = &levelCorners;
}

void CMapView::PrepareTilePassCars() {
    CTrainFleet* fleet = SingletonTable.trainFleet;
    // An unseen frame draws no car: a changed one keeps its mark and is
    // rendered by the next frame looked at, from what it shows then.
    if (!fleet || !LandReady(land) || unseenFrame) return;
    const MapCellRange& g = *activeRange;
    fleet->PrepareCarModels([&](int, int x, int y) {
        return x >= g.minX && x <= g.maxX && y >= g.minY && y <= g.maxY && IsTileInViewport(x, y, *this);
    });
}

void CMapView::DrawTilePass() {
    if (!LandReady(land)) return;
    HeldTileDraws held(*this);
    const MapCellRange& g = *activeRange;
    const bool levelCut = levelCutOn && levelDisplay && level <= kHighestLevel - 1;
    SetTilePassCuts();
    for (int x = g.minX; x <= g.maxX; ++x) {
        for (int y = g.minY; y <= g.maxY; ++y) {
            if (!IsTileInViewport(x, y, *this)) continue;
            const int landIndex = LandIndexOf(direction, x, y);
            if (land->cells[size_t(landIndex)].waterClass & kLandUnderWater) {
                DrawObjectsMain(*this, x, y);
                continue;
            }
            if (!LoadTile(x, y)) continue;
            DrawTileContent(landIndex, x, y, BoxX(x, y), BoxY(x, y));
        }
        if (levelCut) DrawLevelCutColumn(x, g.maxY, BoxX(x, g.minY), BoxY(x, g.minY));
    }
}

void CMapView::DrawTileContent(int landIndex, int x, int y, int boxX, int boxY) {
    if (objectsOnlyRunning) {
        DrawObjectsMain(*this, x, y);
        return;
    }
    const int g = land->cells[size_t(landIndex)].groundLevel;
    const int lookupLevel = std::clamp(levelDisplay && level < g ? level : g, 0, kLevelCount - 1);
    const int wx = landIndex % kLandCells, wy = landIndex / kLandCells;
    CWorldGrid* grid = SingletonTable.worldGrid;
    // A level the column's mask shows empty needs no read of its cell.
    const bool occupied = grid && ((grid->OccupiedLevels(wx, wy) >> lookupLevel) & 1u);
    const int category = occupied ? int(grid->GetCellCategory(lookupLevel, wx, wy)) : int(CategoryEmpty);
    const int subtype = occupied ? grid->GetCellSubtype(lookupLevel, wx, wy) : 0;

    bool groundDrawn = false;
    bool station = false;
    switch (category) {
    case CategoryEmpty:
    case CategoryTrees:
    case CategoryWoods:
    case CategoryForest:
    case CategoryHighSpeedTrack:
    case CategoryMaglevTrack:
        DrawGroundTile(x, y, landIndex);
        groundDrawn = true;
        break;
    case CategoryStation:
        station = true;
        if (IsStationAnchorLineCell(wx, wy, lookupLevel)) {
            DrawGroundTile(x, y, landIndex);
            groundDrawn = true;
        }
        break;
    case CategoryTrack:
        if (subtype == kFlatTrackPiece) {
            if (levelDisplay && g > level) {
                DrawGroundTile(x, y, landIndex);
                groundDrawn = true;
            } else {
                DrawFlatTrackTile(landIndex, boxX, boxY);
            }
        } else if (subtype >= kFirstSunkenTrack && subtype <= kLastSunkenTrack) {
            DrawSunkenTrackTile(subtype, lookupLevel, grid->GetCellDirection(lookupLevel, wx, wy), boxX, boxY);
        } else {
            DrawGroundTile(x, y, landIndex);
            groundDrawn = true;
        }
        break;
    case CategoryShoreWorks:
        if (subtype == kShoreWorksOnGround) {
            DrawGroundTile(x, y, landIndex);
            groundDrawn = true;
        }
        break;
    default: break;
    }

    DrawObjectsMain(*this, x, y);

    if (station || !groundDrawn) {
        const int result = TileResult();
        if (result == 0) {
            // The object layer may have used the tile context: load it again.
            if (LoadTile(x, y)) DrawGroundTile(x, y, landIndex);
        } else if (result == 2 && !objectsOnlyRunning) {
            if (category == CategoryStation)
                DrawHiddenStationMarker(x, y, landIndex, boxX, boxY);
            else if (category == CategorySkiSlope)
                DrawHiddenGroundTile(x, y, landIndex);
            else
                DrawHiddenStructureMarker(x, y, landIndex, boxX, boxY);
        }
    }
    if (!objectsOnlyRunning)
        if (CFireworks* fireworks = SingletonTable.fireworks) fireworks->Draw(direction, x, y);
}

namespace {

// The ground tile of the loaded context with the masks of the tile pass.
void DrawGroundWithHighlight(CMapView& view, int x, int y, int landIndex, int highlight) {
    TileDrawContext& c = view.tile;
    c.highlight = highlight;
    c.maskB = view.activeBuffer->levelMasks[size_t(landIndex)];
    c.maskA = uint8_t(view.activeBuffer->seaMasks[size_t(landIndex)] ^ kAllEdges);
    if (gpu::Device* device = gfx_detail::ScreenDevice()) SetBlending(*device, false);
    if (!view.unseenFrame) view.DrawTile(BoxX(x, y), BoxY(x, y));
}

int CursorHighlight(const CMapView& view, int x, int y) {
    if (!view.cursorHighlight) return 0;
    if (view.selectionEnabled && view.selectionStep > 0) return view.IsInSelection(x, y);
    return x == view.cursorCellX && y == view.cursorCellY ? 1 : 0;
}

} // namespace

void CMapView::DrawGroundTile(int x, int y, int landIndex) {
    if (objectsOnlyRunning) return;
    DrawGroundWithHighlight(*this, x, y, landIndex, CursorHighlight(*this, x, y));
}

void CMapView::DrawHiddenGroundTile(int x, int y, int landIndex) {
    if (!LoadTile(x, y)) return;
    DrawGroundWithHighlight(*this, x, y, landIndex, 0);
}

void CMapView::DrawFlatTrackTile(int landIndex, int boxX, int boxY) {
    const int g = land->cells[size_t(landIndex)].groundLevel;
    std::array<TileVertex, 4> diamond = FlatDiamond(*this, g, 0, boxX, boxY);
    const uint32_t colour = ShadeColour(*this, false, kFlatTrackShade, 255, 255, 255, 255, 255, 255, 255);
    for (TileVertex& v : diamond) v.colour = colour;
    if (gpu::Device* device = gfx_detail::ScreenDevice()) SetBlending(*device, false);
    SubmitTileVertices(*this, gpu::PrimitiveType::TriangleStrip, 2, diamond.data(), 4, nullptr, 0, land->baseTexture);
}

void CMapView::DrawSunkenTrackTile(int subtype, int trackLevel, int trackDirection, int boxX, int boxY) {
    // The face one level down, in strip order 0, 1, 3, 2.
    const float faceRaise = float(LevelPixelOffset(trackLevel > 0 ? trackLevel - 1 : 0));
    const uint32_t faceColour = ShadeColour(*this, false, kFlatTrackShade, 255, 255, 255, 255, 255, 255, 255);
    std::array<TileVertex, 4> face{};
    for (size_t i = 0; i < face.size(); ++i) {
        const size_t k = size_t(kDiamondCorner[i]);
        TileVertex& v = face[i];
        v.x = TileCornerOffsets[k].x;
        v.y = TileCornerOffsets[k].y + faceRaise;
        v.colour = faceColour;
        SetTileVertexUV(v, InsetUnit(kFlatDiamond[i].u), InsetUnit(kFlatDiamond[i].v), 0, 0, 0);
        MoveTileVertexToScreen(*this, v, boxX, boxY, zoom);
    }
    if (gpu::Device* device = gfx_detail::ScreenDevice()) SetBlending(*device, false);
    SubmitTileVertices(*this, gpu::PrimitiveType::TriangleStrip, 2, face.data(), 4, nullptr, 0, land->baseTexture);

    // The walls along the back edges 0-1 (right) and 0-3 (left), from the
    // track's level down one level to the face.
    const float top = float(LevelPixelOffset(trackLevel));
    auto wall = [&](int a, int b, int shade) {
        const uint32_t colour = ShadeColour(*this, false, shade, 255, 255, 255, 255, 255, 255, 255);
        std::array<TileVertex, 4> quad{};
        const int ends[2] = {a, b};
        for (int i = 0; i < 4; ++i) {
            const size_t k = size_t(ends[i & 1]);
            TileVertex& v = quad[size_t(i)];
            v.x = TileCornerOffsets[k].x;
            v.y = TileCornerOffsets[k].y + top + (i >= 2 ? float(kLevelPixels) : 0.0f);
            v.colour = colour;
            SetTileVertexUV(v, InsetUnit(float(i & 1)), InsetUnit(float(i >> 1)), 0, 0, 0);
            MoveTileVertexToScreen(*this, v, boxX, boxY, zoom);
        }
        SubmitTileVertices(*this, gpu::PrimitiveType::TriangleStrip, 2, quad.data(), 4, nullptr, 0, land->baseTexture);
    };
    const int t = Mod4(direction + trackDirection);
    const bool both = subtype == kSunkenTrackBothWalls;
    if (t & 1) {
        wall(0, 1, kSunkenWallShadeRight);
        if (both && t != 3) wall(0, 3, kSunkenWallShadeLeft);
    } else {
        wall(0, 3, kSunkenWallShadeLeft);
        if (both && t != 2) wall(0, 1, kSunkenWallShadeRight);
    }
}

void CMapView::DrawHiddenMarker(int markerLevel, int mask, const std::array<uint32_t, 3>& colours, int boxX, int boxY) {
    std::array<TileVertex, 4> diamond = FlatDiamond(*this, markerLevel, 0, boxX, boxY);
    for (TileVertex& v : diamond) v.colour = colours[0];
    if (gpu::Device* device = gfx_detail::ScreenDevice()) SetBlending(*device, false);
    SubmitTileVertices(*this, gpu::PrimitiveType::TriangleStrip, 2, diamond.data(), 4, nullptr, 0, nullptr);
    for (TileVertex& v : diamond) v.colour = colours[1];
    SubmitTileVertices(*this, gpu::PrimitiveType::LineStrip, 2, diamond.data(), 4, kUpperEdgeStrip, 3, nullptr);

    const MarkerLines& lines = kMarkerLines[size_t(mask & kAllEdges)];
    if (lines.pointCount < 2) return;
    std::array<TileVertex, 5> points{};
    std::array<uint16_t, 5> indices{};
    const float raise = float(LevelPixelOffset(markerLevel));
    for (int i = 0; i < lines.pointCount; ++i) {
        TileVertex& v = points[size_t(i)];
        v.x = lines.points[i][0];
        v.y = lines.points[i][1] + raise;
        v.rhw = 1.0f;
        v.colour = colours[2];
        MoveTileVertexToScreen(*this, v, boxX, boxY, zoom);
        indices[size_t(i)] = uint16_t(i);
    }
    const uint32_t count = uint32_t(lines.pointCount);
    if (lines.strip)
        SubmitTileVertices(
            *this, gpu::PrimitiveType::LineStrip, count - 1, points.data(), count, indices.data(), count, nullptr);
    else
        SubmitTileVertices(
            *this, gpu::PrimitiveType::LineList, count / 2, points.data(), count, indices.data(), count, nullptr);
}

void CMapView::DrawHiddenStructureMarker(int x, int y, int landIndex, int boxX, int boxY) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return;
    const int g = land->cells[size_t(landIndex)].groundLevel;
    const int wx = landIndex % kLandCells, wy = landIndex / kLandCells;
    const int markerLevel = std::clamp(g, 0, kLevelCount - 1);
    const int category = grid->GetCellCategory(markerLevel, wx, wy);
    const int subtype = grid->GetCellSubtype(markerLevel, wx, wy);
    int width = 1, depth = 1;
    if (const CStructureTable* types = SingletonTable.structureTable)
        if (const StructureTypeRecord* type = types->GetRecord(category, subtype)) {
            width = type->footprintWidth;
            depth = type->footprintDepth;
            if (grid->GetCellDirection(markerLevel, wx, wy) & 1) std::swap(width, depth);
        }
    int offX = 0, offY = 0;
    CellFootprintOffsets(*grid->CellAt(markerLevel, wx, wy), offX, offY);
    const int mask = FootprintEdgeMask(width, depth, offX, offY, direction);
    const int shapeClass = CategoryShapeClass(category);
    const std::array<uint32_t, 3>& colours = shapeClass == 1 && grid->cellFlags.IsOwned(wx, wy) ? kOwnedBuildingMarker
        : shapeClass == 3                                                                       ? kParkMarker
                                                                                                : kOtherMarker;
    (void)x, (void)y;
    DrawHiddenMarker(markerLevel, mask, colours, boxX, boxY);
}

void CMapView::DrawHiddenStationMarker(int x, int y, int landIndex, int boxX, int boxY) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return;
    int markerLevel = land->cells[size_t(landIndex)].groundLevel;
    if (levelDisplay && markerLevel > level) markerLevel = level;
    markerLevel = std::clamp(markerLevel, 0, kLevelCount - 1);
    const int wx = landIndex % kLandCells, wy = landIndex / kLandCells;
    if (grid->GetCellSubtype(markerLevel, wx, wy) > kLastPlatformStation) return;
    int width = 1, depth = 1;
    if (CStationList* stations = SingletonTable.stationList)
        if (const StationRecord* station = stations->FindByCell(wx, wy, markerLevel)) {
            const StationFootprint footprint = GetStationFootprint(*station);
            width = footprint.width;
            depth = footprint.depth;
        }
    int offX = 0, offY = 0;
    CellFootprintOffsets(*grid->CellAt(markerLevel, wx, wy), offX, offY);
    (void)x, (void)y;
    DrawHiddenMarker(
        markerLevel, FootprintEdgeMask(width, depth, offX, offY, direction), kOwnedBuildingMarker, boxX, boxY);
}

void CMapView::DrawLevelCutColumn(int x, int lastY, int boxX, int boxY) {
    const MapCellRange& g = *activeRange;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    const int savedCutWalls = cutWallsOn;
    levelCutRunning = 1;
    translucentGround = 1;
    cutWallsOn = 0;
    tile.upperCutLevel = level + 1;
    tile.lowerCutLevel = level;
    tile.lowerCorners = &levelCorners;
    tile.upperCorners = &nextLevelCorners;
    tile.highlight = 0;
    tile.shapeTable = TileShapeTable::LevelCut;
    if (gpu::Device* device = gfx_detail::ScreenDevice()) {
        (void)device->SetFVF(kTileVertexFvf);
        SetBlending(*device, false);
    }
    for (int y = g.minY; y <= lastY; ++y) {
        if (!IsTileInViewport(x, y, *this)) continue;
        const int landIndex = LandIndexOf(direction, x, y);
        const LandCell& cell = land->cells[size_t(landIndex)];
        if ((cell.waterClass & kLandUnderWater) || cell.groundLevel >= level + 1) continue;
        if (!LoadTile(x, y)) continue;
        // The cell's highest and lowest corners (world corners turned into
        // view corners).
        const int highest = tile.cornerHeights[size_t(Mod4(cell.highestCorner - direction))];
        const int lowest = tile.cornerHeights[size_t(Mod4(cell.lowestCorner - direction))];
        if (!(cell.sloped != 0 || highest % 4 != 0) || lowest <= 4 * level) continue;
        const int wx = landIndex % kLandCells, wy = landIndex / kLandCells;
        if (grid && grid->GetCellCategory(level, wx, wy) == CategoryTrack &&
            grid->GetCellSubtype(level, wx, wy) == kFlatTrackPiece)
            continue;
        tile.maskB = activeBuffer->nextLevelMasks[size_t(landIndex)];
        tile.maskA = uint8_t(activeBuffer->levelMasks[size_t(landIndex)] ^ kAllEdges);
        const int dy = y - g.minY;
        DrawTile(boxX - kProjectXPerY * dy, boxY + kProjectYPerY * dy);
    }
    cutWallsOn = savedCutWalls;
    SetTilePassCuts();
    levelCutRunning = 0;
    translucentGround = 0;
    if (gpu::Device* device = gfx_detail::ScreenDevice()) SetBlending(*device, false);
}

void CMapView::DrawWaterPass() {
    if (!LandReady(land)) return;
    HeldTileDraws held(*this);
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (device) {
        (void)device->SetFVF(kTileVertexFvf);
        SetBlending(*device, waterTranslucent != 0);
    }
    const MapCellRange& g = *activeRange;
    // Every water diamond is the same one moved.
    const std::array<TileVertex, 4> local = LocalFlatDiamond(seaLevel, kWaterAtlasKind);
    for (int x = g.minX; x <= g.maxX; ++x)
        for (int y = g.minY; y <= g.maxY; ++y) {
            if (!IsTileInViewport(x, y, *this)) continue;
            const LandCell& cell = land->cells[size_t(LandIndexOf(direction, x, y))];
            if (!(cell.waterClass & (kLandUnderWater | kLandShore))) continue;
            std::array<TileVertex, 4> diamond = DiamondOnScreen(*this, local, BoxX(x, y), BoxY(x, y));
            for (TileVertex& v : diamond) v.colour = markerColour;
            DrawWaterTile(diamond, cell);
        }
    if (device) SetBlending(*device, false);
}

void CMapView::DrawWaterTile(std::array<TileVertex, 4>& diamond, const LandCell& cell) {
    SubmitTileVertices(*this, gpu::PrimitiveType::TriangleStrip, 2, diamond.data(), 4, nullptr, 0, land->baseTexture);
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (landTexturesOn && cell.coastTexture != kNoCoastTexture && land->GetLandTexture(cell.coastTexture)) {
        const gpu::TexturePtr texture = land->coastTextures[cell.coastTexture];
        // Bytes 10 and 11 come from the coastline file: only their low two
        // bits pick a turn and a mirror.
        const int turn = cell.coastValue1 & 3;
        const int flip = cell.coastValue2 & 3;
        for (size_t i = 0; i < diamond.size(); ++i) {
            const int k = kDiamondCorner[i];
            const int corner = kCoastFlip[flip][Mod4(Mod4(k + direction) + turn)];
            diamond[i].u2 = kSquareU[corner];
            diamond[i].v2 = kSquareV[corner];
            diamond[i].colour = faintMarkerColour;
        }
        if (device) {
            if (!waterTranslucent) SetBlending(*device, true);
            (void)device->SetTextureStageState(0, gpu::kTssTexCoordIndex, 1);
        }
        SubmitTileVertices(*this, gpu::PrimitiveType::TriangleStrip, 2, diamond.data(), 4, nullptr, 0, texture);
        if (device) {
            (void)device->SetTextureStageState(0, gpu::kTssTexCoordIndex, 0);
            if (!waterTranslucent) SetBlending(*device, false);
        }
    }
    if (selectionTint) {
        for (TileVertex& v : diamond) v.colour = selectionColour;
        SubmitTileVertices(*this, gpu::PrimitiveType::LineStrip, 2, diamond.data(), 4, kUpperEdgeStrip, 3, nullptr);
    }
    for (TileVertex& v : diamond) v.colour = markerColour;
}

void CMapView::DrawStructurePass() {
    const MapCellRange& g = *activeRange;
    if (g.rangeCount < 1 || !LandReady(land)) return;
    HeldTileDraws held(*this);
    const CWorldGrid* grid = SingletonTable.worldGrid;
    waterDrawing = 1;
    SetTilePassCuts();
    for (int r = 0; r < std::min(g.rangeCount, int(g.subMinX.size())); ++r)
        for (int x = g.subMinX[size_t(r)]; x <= g.subMaxX[size_t(r)]; ++x)
            for (int y = g.subMinY[size_t(r)]; y <= g.subMaxY[size_t(r)]; ++y) {
                if (!IsTileInViewport(x, y, *this)) continue;
                const int landIndex = LandIndexOf(direction, x, y);
                const LandCell& cell = land->cells[size_t(landIndex)];
                const int ground = cell.groundLevel;
                const int lookupLevel = std::clamp(levelDisplay && level < ground ? level : ground, 0, kLevelCount - 1);
                const int wx = landIndex % kLandCells, wy = landIndex / kLandCells;
                const int category = grid ? int(grid->GetCellCategory(lookupLevel, wx, wy)) : int(CategoryEmpty);
                if ((!(cell.waterClass & kLandDry) || (levelDisplay && level < seaLevel)) && LoadTile(x, y)) {
                    const int subtype = grid ? grid->GetCellSubtype(lookupLevel, wx, wy) : 0;
                    if (category == CategoryTrack && subtype >= kFirstSunkenTrack && subtype <= kLastSunkenTrack)
                        DrawSunkenTrackTile(
                            subtype, lookupLevel, grid->GetCellDirection(lookupLevel, wx, wy), BoxX(x, y), BoxY(x, y));
                    else if (category != CategoryStation)
                        DrawGroundTileUnderObject(x, y, landIndex);
                }
                DrawObjectsLow(*this, x, y);
                if (TileResult() == 2 && !objectsOnlyRunning && category == CategoryStation)
                    DrawHiddenStationMarker(x, y, landIndex, BoxX(x, y), BoxY(x, y));
            }
    waterDrawing = 0;
}

void CMapView::DrawGroundTileUnderObject(int x, int y, int landIndex) {
    TileDrawContext& c = tile;
    const int savedCutWalls = cutWallsOn;
    c.highlight = CursorHighlight(*this, x, y);
    c.maskA = 0;
    if (!levelDisplay || level >= seaLevel) {
        cutWallsOn = 0;
        c.upperCutLevel = seaLevel;
        c.upperCorners = &seaCorners;
        c.maskB = activeBuffer->seaMasks[size_t(landIndex)];
    } else {
        cutWallsOn = 1;
        c.upperCutLevel = level;
        c.upperCorners = &levelCorners;
        c.maskB = activeBuffer->levelMasks[size_t(landIndex)];
    }
    if (gpu::Device* device = gfx_detail::ScreenDevice()) SetBlending(*device, false);
    DrawTile(BoxX(x, y), BoxY(x, y));
    cutWallsOn = savedCutWalls;
    SetTilePassCuts();
}

void CMapView::DrawMapEdgeWall(int x, int y, int a, int b, int shadeIndex) {
    if (!LoadTile(x, y)) return;
    const int landIndex = LandIndexOf(direction, x, y);
    const int boxX = BoxX(x, y), boxY = BoxY(x, y);
    const int mask = activeBuffer->levelMasks[size_t(landIndex)];
    const bool hold = levelDisplay && mask != 0;
    const float levelTop = float(-kLevelPixels * level);
    // Vertices 0 and 1 the top at corners a and b, 2 and 3 the bottom.
    std::array<TileVertex, 5> v{};
    std::array<uint8_t, 5> heights{};
    const int ends[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const size_t k = size_t(ends[i]);
        float raise = tile.cornerOffsets[k].y;
        int h = tile.cornerHeights[k];
        if (hold) {
            raise = std::max(raise, levelTop);
            h = std::min(h, 4 * level);
        }
        v[size_t(i)].x = v[size_t(i) + 2].x = TileCornerOffsets[k].x;
        v[size_t(i)].y = TileCornerOffsets[k].y + raise;
        v[size_t(i) + 2].y = TileCornerOffsets[k].y + float(kEdgeWallDrop);
        heights[size_t(i)] = uint8_t((h + kEdgeWallColourBase) / 2);
    }
    for (TileVertex& p : v) p.rhw = 1.0f;
    // Where the displayed level crosses the edge, the wall follows the
    // surface up to the crossing: one more triangle from the corner below.
    const bool aAbove = (mask >> a) & 1, bAbove = (mask >> b) & 1;
    bool closing = false;
    if (hold && mask != kAllEdges && aAbove != bAbove) {
        const size_t ka = size_t(a), kb = size_t(b);
        float px = 0.0f, py = 0.0f;
        if (IntersectSegmentLine(TileCornerOffsets[ka].x, TileCornerOffsets[ka].y + tile.cornerOffsets[ka].y,
                TileCornerOffsets[kb].x, TileCornerOffsets[kb].y + tile.cornerOffsets[kb].y, levelCorners[ka].x,
                levelCorners[ka].y, levelCorners[kb].x, levelCorners[kb].y, px, py)) {
            v[4].x = px;
            v[4].y = py;
            heights[4] = uint8_t((4 * level + kEdgeWallColourBase) / 2);
            closing = true;
        }
    }
    for (TileVertex& p : v) MoveTileVertexToScreen(*this, p, boxX, boxY, zoom);
    if (gpu::Device* device = gfx_detail::ScreenDevice()) {
        (void)device->SetFVF(kTileVertexFvf);
        SetBlending(*device, false);
    }
    DrawTexturedTriangles(*this, gpu::PrimitiveType::TriangleStrip, shadeIndex, heights.data(), v.data(), kQuadStrip,
        closing ? 5 : 4, 2, 0);
    if (closing) {
        // The corner below the level, the crossing, the held corner.
        const uint16_t below = aAbove ? 1 : 0, held = aAbove ? 0 : 1;
        const uint16_t triangle[3] = {below, 4, held};
        DrawTexturedTriangles(
            *this, gpu::PrimitiveType::TriangleList, shadeIndex, heights.data(), v.data(), triangle, 5, 1, 0);
    }
}

namespace {

// A wall tile is drawn when its box, or the box moved down by the wall's
// drop, meets the clip.
bool EdgeWallVisible(const MapViewRecord& r, int boxX, int boxY) {
    if (r.clipLeft > boxX + kTileBoxWidth || r.clipRight < boxX) return false;
    auto rows = [&r](int top) { return r.clipTop <= top + kTileBoxHeight && r.clipBottom >= top; };
    return rows(boxY) || rows(boxY + kEdgeWallDrop);
}

} // namespace

void CMapView::DrawMapEdgeA() {
    HeldTileDraws held(*this);
    const MapCellRange& g = *activeRange;
    const int column = g.cutX;
    for (int y = std::max(g.minY - kEdgeWallLead, 0); y <= g.maxY; ++y)
        if (EdgeWallVisible(*activeView, BoxX(column, y), BoxY(column, y)))
            DrawMapEdgeWall(column, y, 1, 2, kShadeCliffA);
}

void CMapView::DrawMapEdgeB() {
    HeldTileDraws held(*this);
    const MapCellRange& g = *activeRange;
    const int row = g.cutY;
    for (int x = std::max(g.minX - kEdgeWallLead, 0); x <= g.maxX; ++x)
        if (EdgeWallVisible(*activeView, BoxX(x, row), BoxY(x, row))) DrawMapEdgeWall(x, row, 2, 3, kShadeCliffB);
}
