/*
 * Draws one ground tile of the map view, whole or cut by one or two levels. DrawTile completes the
 * view's tile context, picks the case from maskA and maskB, and works on one scratch vertex array:
 * positions are first set relative to the tile's box, cut crossings and texture coordinates are
 * worked out there, and then the vertices are moved to the screen in place. DrawTexturedTriangles
 * colours them by height and shade and submits them, and grid lines and outlines follow. Steps
 * must keep this order, because moving and colouring both overwrite the shared vertices. The Make…
 * functions build brightness and alpha tables by height.
 */
#include "mapview/GroundTile.h"

#include "gfx/ScreenPrimitives.h"
#include "mapview/CellTransitions.h"
#include "mapview/MapView.h"
#include "mapview/TileShapes.h"
#include "world/Land.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Unit coordinates of the tile corners (top, right, bottom, left).
constexpr float kCornerU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// The highlight drawn over a tile under the cursor.
constexpr uint32_t kHighlightColour = 0x64FFFFFFu;
// Ground drawn over the level cut is see-through.
constexpr int kTranslucentGroundAlpha = 100;
// The cliff colour of the map-edge walls.
constexpr int kCliffRgb[3] = {158, 150, 133};
// The full tile as one strip, and its two triangles on each split.
constexpr uint16_t kFullTileStrip[4] = {0, 3, 1, 2};
// Indexed by split (0 along 1–3, 1 along 0–2), then by triangle. The first triangle goes with the
// tile's shapeIndex and the second with shapeIndex + 1, so their order here must match the land's
// per-triangle shade and visibility entries.
constexpr uint16_t kFullTileTriangles[2][2][3] = {{{0, 3, 1}, {1, 3, 2}}, {{0, 3, 2}, {0, 2, 1}}};
// The grid over the tile's upper edges: left–top–right, left–top, top–right.
constexpr uint16_t kUpperEdges[3] = {3, 0, 1};

uint8_t Clamp255(int value) { return uint8_t(std::clamp(value, 0, 255)); }

// The sine and cosine of the turn that lays a direction (dx, dy) along the
// x axis. Tile edges take few directions, and atan2, sin and cos are most
// of the cost of a crossing: the last turns are kept by the directions'
// bits (which tell -0 from 0) and give the very values worked out anew.
struct LineTurn {
    // The bits of dy in the high half and of dx in the low half. A key of 0 is a real direction
    // (+0, +0), so an empty slot is told by the flag instead.
    uint64_t key = 0;
    bool known = false;
    float s = 0.0f, c = 0.0f;
};
// A direct-mapped cache, one per thread: the product's top 6 bits pick one of 64 slots, and a
// direction that lands on another's slot replaces it. The shift of 58 and kKept belong together;
// changing one alone leaves slots unused or indexes past the array. The angle is negated so that
// the turn undoes the direction: (dx, dy) = (0, 1) gives s = −1, c ≈ 0, which carries that
// direction to (1, 0).
LineTurn TurnOfDirection(float dy, float dx) {
    constexpr size_t kKept = 64;
    thread_local std::array<LineTurn, kKept> kept{};
    const uint64_t key = (uint64_t(std::bit_cast<uint32_t>(dy)) << 32) | std::bit_cast<uint32_t>(dx);
    LineTurn& slot = kept[size_t((key * 0x9E3779B97F4A7C15ull) >> 58)];
    if (slot.known && slot.key == key) return slot;
    const double theta = -std::atan2(double(dy), double(dx));
    slot = {key, true, float(std::sin(theta)), float(std::cos(theta))};
    return slot;
}

// The default serves strips and fans, where each triangle after the first adds one index: a strip
// of 2 triangles takes 4.
int IndexCount(gpu::PrimitiveType primitive, int primitiveCount) {
    switch (primitive) {
    case gpu::PrimitiveType::TriangleList: return 3 * primitiveCount;
    case gpu::PrimitiveType::LineList: return 2 * primitiveCount;
    case gpu::PrimitiveType::LineStrip: return primitiveCount + 1;
    case gpu::PrimitiveType::PointList: return primitiveCount;
    default: return primitiveCount + 2;
    }
}

void SetBlend(gpu::Device& device, uint32_t on, uint32_t src, uint32_t dest) {
    // Fixed states in range: the device cannot refuse them.
    (void)device.SetRenderState(gpu::kRsAlphaBlendEnable, on);
    (void)device.SetRenderState(gpu::kRsSrcBlend, src);
    (void)device.SetRenderState(gpu::kRsDestBlend, dest);
}

// The colour of one vertex by the drawing mode in force.
uint32_t VertexColour(const CMapView& view, int shadeIndex, int shade, int h) {
    // Heights count quarter levels, and clamping keeps the index inside the tables. The order of
    // the tests below matters: see-through ground overrides the cliff colours, and those override
    // water.
    const size_t q = size_t(std::clamp(h, 0, kLandMaxHeight));
    if (view.translucentGround) {
        const int b = view.groundBrightness[q];
        return ShadeColour(view, false, shade, b, b, b, 255, 255, 255, kTranslucentGroundAlpha);
    }
    if (shadeIndex == kShadeCliffA || shadeIndex == kShadeCliffB) {
        const int c = view.cliffBrightness[q];
        return ShadeColour(
            view, true, shade, kCliffRgb[0] * c >> 8, kCliffRgb[1] * c >> 8, kCliffRgb[2] * c >> 8, 255, 255, 255, 255);
    }
    if (view.waterDrawing) {
        const int w = view.waterBrightness[q], c = view.waterBlue[q];
        return ShadeColour(view, false, shade, w, w, w + c, w, w, w + c, 255);
    }
    // The alpha here is the strength of the detail layer. The first pass over opaque ground is
    // drawn without blending, so this value takes effect in the blended second pass.
    const int b = view.groundBrightness[q];
    return ShadeColour(view, false, shade, b, b, b, 255, 255, 255, view.groundAlpha[q]);
}

} // namespace

// Moves the unit position (u, v) into the kind's atlas cell and scales it to the whole atlas.
// Variants lie side by side to the right of the first: variation 5 of a kind with 4 variants uses
// the cell one column on. The variation must not be negative, since its remainder would then point
// left of the kind's cells.
AtlasCoord AtlasUV(float u, float v, int kind, int variation, int detail) {
    const size_t k = size_t(std::clamp(kind, 0, kGroundKindCount - 1));
    const AtlasCell cell = GroundAtlasTable[detail ? 1 : 0][k];
    const int variants = GroundVariantCounts[k];
    const float column = float(cell.column) + (variants > 1 ? float(variation % variants) : 0.0f);
    return {(column + u) / float(kAtlasColumns), (float(cell.row) + v) / float(kAtlasRows)};
}

// Fills both coordinate sets from the same unit position: the first for the kind's own texture
// cell, the second for the detail ground's. The detail pass can therefore redraw the same vertices
// by switching the set that stage 0 reads.
void SetTileVertexUV(TileVertex& vertex, float u, float v, int kind, int variation, int detail) {
    const AtlasCoord first = AtlasUV(u, v, kind, variation, detail);
    const AtlasCoord second = AtlasUV(u, v, kDetailGroundKind, variation, detail);
    vertex.u1 = first.u;
    vertex.v1 = first.v;
    vertex.u2 = second.u;
    vertex.v2 = second.v;
}

// Finds how far p lies from corner a towards corner b and turns that share into unit texture
// coordinates. On edge 0–1 with x running from 32 to 64 and p.x = 40, tx = (32 − 40) / −32 = 0.25,
// so u = 0.25 and v = 0. An extent of zero gives share 0 instead of a division by zero. Pass a <
// b: a pair not listed in the switch is taken as edge 2–3. The corners and p must be in the same
// coordinates, so this runs before anything moves to the screen.
void InterpolateEdgeUV(int a, int b, TileVertex& p, const TileVertex* corners, int kind, int variation, int detail) {
    const TileVertex& ca = corners[a];
    const TileVertex& cb = corners[b];
    const float dx = ca.x - cb.x, dy = ca.y - cb.y;
    const float tx = dx != 0.0f ? (ca.x - p.x) / dx : 0.0f;
    const float ty = dy != 0.0f ? (ca.y - p.y) / dy : 0.0f;
    float u = 0.0f, v = 0.0f;
    switch (a * 4 + b) {
    case 0 * 4 + 1: u = tx, v = 0.0f; break;
    case 0 * 4 + 2: u = tx, v = ty; break;
    case 0 * 4 + 3: u = 0.0f, v = tx; break;
    case 1 * 4 + 2: u = 1.0f, v = tx; break;
    case 1 * 4 + 3: u = 1.0f - tx, v = ty; break;
    default: u = 1.0f - tx, v = 1.0f; break; // 2–3
    }
    SetTileVertexUV(p, InsetUnit(u), InsetUnit(v), kind, variation, detail);
}

// Both lines count as endless: the point found may lie outside a–b and outside c–d. It returns 0
// and leaves x and y untouched when they are parallel or when either pair of points coincides. For
// a = (0, 0), b = (0, 10), c = (−5, 4), d = (5, 4) the turned line c–d runs from (4, 5) to (4,
// −5), so along = 4 and the result is (0, 4).
int IntersectSegmentLine(
    float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy, float& x, float& y) {
    // Parallel lines never meet. The test is made on the unturned directions
    // too: turning rounds, and two parallel lines could then seem to cross
    // far away.
    if ((bx - ax) * (dy - cy) - (by - ay) * (dx - cx) == 0.0f) return 0;
    // Turn both lines about a so that a–b lies along the x axis; c–d then
    // crosses it where its turned ordinate is 0.
    const LineTurn turn = TurnOfDirection(by - ay, bx - ax);
    const float s = turn.s, c = turn.c;
    const float c0x = cx - ax, c0y = cy - ay, d0x = dx - ax, d0y = dy - ay;
    const float rcx = c0x * c - c0y * s, rcy = c0x * s + c0y * c;
    const float rdx = d0x * c - d0y * s, rdy = d0x * s + d0y * c;
    // Rounding in the turn can make the ordinates equal even though the first test passed; the
    // division below would then be by zero.
    if (rcy == rdy) return 0;
    const float along = rcx + (0.0f - rcy) * (rdx - rcx) / (rdy - rcy);
    // The direction of a→b is the x axis turned back: (cos θ, −sin θ).
    x = ax + along * c;
    y = ay - along * s;
    return 1;
}

// Combines the view direction with the cell's stored diagonal bit, so that turning the map turns
// the split too: direction 1 with the bit set reads entry 1 + 4 = 5. The shape index is offset by
// the split's base and names the first of two consecutive entries, one for each triangle.
TileSplit TileDiagonalAndShape(int direction, const LandCell& cell, int shapeCode) {
    TileSplit split;
    split.diagonal = DiagonalTable[size_t(Mod4(direction) + 4 * (cell.diagonal & 1))];
    split.shapeIndex = shapeCode + DiagonalBase[size_t(split.diagonal)];
    return split;
}

// Water drawing replaces every kind. Kinds that face a direction turn against the view's direction
// within their own group: the group's fourth kind seen from direction 1 is drawn as its third.
int GroundKind(int landKind, int direction, int waterDrawing) {
    if (waterDrawing) return kWaterGroundKind;
    if (landKind >= kFirstFacingKind && landKind <= kLastFacingKind)
        return kFirstFacingKind + Mod4(landKind - kFirstFacingKind - direction);
    return landKind;
}

QuarterLevelTable MakeGroundBrightness() {
    // Full brightness up to the sea surface, then darker by 48 over 40 steps
    // (307 = trunc(48 × 256 / 40)).
    QuarterLevelTable table{};
    // The first step at the sea surface is 254, not 255, since 307 × 40 / 256 truncates to 47.
    // Twenty steps higher the value is 207 + 23 = 230, and at forty it is 207.
    for (int h = 0; h <= kLandMaxHeight; ++h)
        table[size_t(h)] = h < kSeaSurface ? 255 : Clamp255(207 + 307 * (40 - (h - kSeaSurface)) / 256);
    return table;
}

QuarterLevelTable MakeGroundAlpha() {
    // The detail layer fades in above the sea surface, full at the top.
    QuarterLevelTable table{};
    // With h = 22 this is 13 × 255 / 39 = 85, a third of full strength; h = 48 gives 255.
    for (int h = 0; h <= kLandMaxHeight; ++h) table[size_t(h)] = h <= kSeaSurface ? 0 : Clamp255((h - 9) * 255 / 39);
    return table;
}

// Higher presets start darker and climb faster, and all five reach 255 at height 8: 127 + 8 × 16
// for the first, 63 + 8 × 24 for the last. Changing a start without its step breaks that common
// meeting point.
QuarterLevelTable MakeWaterBrightness(int preset) {
    constexpr int kStart[kWaterPresetCount] = {127, 111, 95, 79, 63};
    constexpr int kStep[kWaterPresetCount] = {16, 18, 20, 22, 24};
    const size_t p = size_t(std::clamp(preset, 0, kWaterPresetCount - 1));
    QuarterLevelTable table{};
    for (int h = 0; h <= kLandMaxHeight; ++h) table[size_t(h)] = Clamp255(kStart[p] + h * kStep[p]);
    return table;
}

// The blue added on top of the water brightness. Each preset from 1 up falls to 0 at height 8,
// where the water brightness reaches 255: 80 − 8 × 10 for preset 1, 128 − 8 × 16 for preset 4.
QuarterLevelTable MakeWaterBlue(int preset) {
    constexpr int kStart[kWaterPresetCount - 1] = {80, 96, 112, 128};
    constexpr int kStep[kWaterPresetCount - 1] = {10, 12, 14, 16};
    const int p = std::clamp(preset, 0, kWaterPresetCount - 1);
    QuarterLevelTable table{};
    // Preset 0 adds no blue and has no row, so the lookups below use p − 1.
    if (p == 0) return table;
    for (int h = 0; h <= kLandMaxHeight; ++h)
        table[size_t(h)] = Clamp255(kStart[size_t(p - 1)] - h * kStep[size_t(p - 1)]);
    return table;
}

// Rises from 15 at height 0 to 255 at height 48 (15 + 5 × 48).
QuarterLevelTable MakeCliffBrightness() {
    QuarterLevelTable table{};
    for (int h = 0; h <= kLandMaxHeight; ++h) table[size_t(h)] = Clamp255(15 + 5 * h);
    return table;
}

// Tells whether the land wants a triangle drawn, using the entry table that matches the context's
// shape table. Without land, or for a negative entry, the answer is no; the upper end of the range
// is the caller's duty.
int TileTriangleDrawn(const TileDrawContext& context, int entry) {
    if (!context.land || entry < 0) return 0;
    return context.shapeTable == TileShapeTable::LevelCut ? context.land->TileConstant(size_t(entry))
                                                          : context.land->TileFacing(size_t(entry));
}

// Converts in place, so it must run exactly once for each vertex after its position is set; a
// second run would zoom and shift it again. The box and the vertex are scaled, the viewport origin
// and the scroll are not: box 100, vertex 32, zoom 2, viewport 10 and scroll 50 give 132 × 2 − 40
// = 224. The view needs an active view record.
void MoveTileVertexToScreen(const CMapView& view, TileVertex& vertex, int boxX, int boxY, float zoom) {
    const MapViewRecord& r = *view.activeView;
    vertex.x = (float(boxX) + vertex.x) * zoom + float(r.viewport.x - r.scrollX);
    vertex.y = (float(boxY) + vertex.y) * zoom + float(r.viewport.y - r.scrollY);
}

void TileToScreen(const CMapView& view, TileVertex* vertices, int boxX, int boxY, float zoom) {
    for (int k = 0; k < 4; ++k) MoveTileVertexToScreen(view, vertices[k], boxX, boxY, zoom);
}

// Each channel is lit by its light's base plus the share scaled by the shade, in 8.8 fixed point:
// light 128, shade 256 and base 128 make 256, which leaves a value of 200 unchanged. The limit
// applies before the tint, and the alpha passes through the lighting as given.
uint32_t ShadeColour(const CMapView& view, bool halfTint, int shade, int red, int green, int blue, int maxRed,
    int maxGreen, int maxBlue, int alpha) {
    const int value[3] = {red, green, blue};
    const int limit[3] = {maxRed, maxGreen, maxBlue};
    uint32_t colour = uint32_t(alpha & 0xFF) << 24;
    for (int c = 0; c < 3; ++c) {
        const int lit = ((view.lightShade[size_t(c)] * shade >> 8) + view.lightBase[size_t(c)]) * value[c] >> 8;
        // A limit above 255 (the water's blue adds two tables) still ends
        // at the channel's top rather than wrapping.
        colour |= uint32_t(std::clamp(lit, 0, std::clamp(limit[c], 0, 255))) << (16 - 8 * c);
    }
    return TintColour(colour, view.lastTint.value_or(0), halfTint);
}

// Colours the indexed vertices and submits them, with up to two further passes over the same
// triangles. A shadeIndex of 0 or more names a land triangle and brings the land's texture;
// negative codes stand for cliffs and cut faces, drawn untextured. The vertices must already be on
// the screen, and heights runs parallel to them. It returns 1 on every path, even when there is no
// device, so the result does not show that something was drawn.
int DrawTexturedTriangles(CMapView& view, gpu::PrimitiveType primitive, int shadeIndex, const uint8_t* heights,
    TileVertex* vertices, const uint16_t* indices, int vertexCount, int primitiveCount, int highlight) {
    CLand* land = view.land;
    const int indexCount = IndexCount(primitive, primitiveCount);
    int shade = 0;
    if (shadeIndex >= 0)
        shade = land ? land->TileShade(size_t(shadeIndex)) : 0;
    else if (shadeIndex == kShadeCliffA)
        shade = kCliffShadeA;
    else if (shadeIndex == kShadeCliffB)
        shade = kCliffShadeB;
    // A cut face has one colour for its whole level, looked up at 4 × level because the table
    // counts quarter levels. Over see-through ground it takes the ordinary path instead, with
    // shade 0, so just the base light reaches it.
    if (shadeIndex == kShadeCutFace && !view.translucentGround) {
        const uint32_t colour = view.tintedLevelColours[size_t(std::clamp(4 * view.level, 0, kLandMaxHeight))];
        for (int i = 0; i < indexCount; ++i) vertices[indices[i]].colour = colour;
    } else if (vertexCount <= 64) {
        // Each vertex once, however many triangles share it.
        uint64_t coloured = 0;
        // One bit for each vertex marks those already coloured. An index of 64 or more is skipped,
        // as it has no bit and such a shift would be undefined.
        for (int i = 0; i < indexCount; ++i) {
            const uint16_t k = indices[i];
            if (k >= 64 || ((coloured >> k) & 1u)) continue;
            coloured |= uint64_t(1) << k;
            vertices[k].colour = VertexColour(view, shadeIndex, shade, heights[k]);
        }
    } else {
        for (int i = 0; i < indexCount; ++i)
            vertices[indices[i]].colour = VertexColour(view, shadeIndex, shade, heights[indices[i]]);
    }

    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return 1;
    // Fixed states and stages in range: the device cannot refuse them.
    (void)device->SetTexture(0, shadeIndex >= 0 && land ? land->baseTexture : nullptr);
    (void)device->SetTexture(1, nullptr);
    // The detail layer goes over textured, opaque land alone: water, cliffs, cut faces and
    // see-through ground are done in one pass.
    bool detailPass = false;
    if (view.translucentGround)
        SetBlend(*device, 1, gpu::kBlendSrcAlpha, gpu::kBlendInvSrcAlpha);
    else
        detailPass = view.tile.detail && shadeIndex >= 0 && !view.waterDrawing;
    // A lost device draws nothing, but the vertices have been coloured by now.
    if (gpu::Failed(device->TestCooperativeLevel())) return 1;

    const uint32_t stride = sizeof(TileVertex);
    const uint32_t count = uint32_t(vertexCount);
    view.SubmitTileDraw(primitive, uint32_t(primitiveCount), vertices, count, stride, indices, uint32_t(indexCount));
    if (detailPass) {
        // The same triangles again, blended by the vertex alpha and reading the second coordinate
        // set. Stage 0 must go back to set 0 afterwards, or the next tile's base pass would sample
        // the detail cell.
        SetBlend(*device, 1, gpu::kBlendSrcAlpha, gpu::kBlendInvSrcAlpha);
        (void)device->SetTextureStageState(0, gpu::kTssTexCoordIndex, 1);
        view.SubmitTileDraw(
            primitive, uint32_t(primitiveCount), vertices, count, stride, indices, uint32_t(indexCount));
        (void)device->SetTextureStageState(0, gpu::kTssTexCoordIndex, 0);
    }
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
    // Adds white at 100/255 strength over what is already drawn. It comes last because it
    // overwrites the vertex colours that the earlier passes need.
    if (highlight) {
        for (int i = 0; i < indexCount; ++i) vertices[indices[i]].colour = kHighlightColour;
        SetBlend(*device, 1, gpu::kBlendSrcAlpha, gpu::kBlendOne);
        view.SubmitTileDraw(
            primitive, uint32_t(primitiveCount), vertices, count, stride, indices, uint32_t(indexCount));
        SetBlend(*device, 0, gpu::kBlendSrcAlpha, gpu::kBlendInvSrcAlpha);
    }
    return 1;
}

void CMapView::SubmitTileDraw(gpu::PrimitiveType primitive, uint32_t primitiveCount, const void* vertices,
    uint32_t vertexCount, uint32_t stride, const uint16_t* indices, uint32_t indexCount) {
    // While draws are held they go to the view's own list in call order, and the device is not
    // asked for.
    if (tileDrawsHeld) {
        tileDraws.Draw(primitive, primitiveCount, vertices, vertexCount, stride, indices, indexCount);
        return;
    }
    if (gpu::Device* device = gfx_detail::ScreenDevice())
        gfx_detail::SubmitDraw(*device, primitive, primitiveCount, vertices, vertexCount, stride, indices, indexCount);
}

// Takes vertices already on the screen and coloured by the caller. It leaves stage 0 without a
// texture, which is harmless to the ground because DrawTexturedTriangles binds its own on each
// call.
void DrawTileLines(gpu::PrimitiveType primitive, const TileVertex* vertices, int vertexCount, const uint16_t* indices,
    int primitiveCount) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    // Stage 0 in range: the device cannot refuse it.
    (void)device->SetTexture(0, nullptr);
    gfx_detail::SubmitDraw(*device, primitive, uint32_t(primitiveCount), vertices, uint32_t(vertexCount),
        sizeof(TileVertex), indices, uint32_t(IndexCount(primitive, primitiveCount)));
}

// Writes the corners afresh relative to the tile's box: the flat tile's corner plus this tile's
// own offset. Each tile needs this first, since drawing the previous one left screen positions in
// the same slots.
void SetTileCornerVertices(TileDrawContext& c) {
    for (int k = 0; k < 4; ++k) {
        TileVertex& v = c.vertices[size_t(k)];
        v.x = TileCornerOffsets[size_t(k)].x + c.cornerOffsets[size_t(k)].x;
        v.y = TileCornerOffsets[size_t(k)].y + c.cornerOffsets[size_t(k)].y;
        SetTileVertexUV(v, InsetUnit(kCornerU[k]), InsetUnit(kCornerV[k]), c.kind, c.variation, c.detail);
    }
}

// Slots 0 to 3 keep the tile's own corner heights; the slots after them lie on the cut and get its
// height in quarter levels, 12 for level 3. The colours of a cut edge thus follow the cut, not the
// ground around it.
void SetPartialShapeVertices(TileDrawContext& c, int cutLevel) {
    SetTileCornerVertices(c);
    for (int k = 0; k < 4; ++k) c.heights[size_t(k)] = c.cornerHeights[size_t(k)];
    std::fill(c.heights.begin() + 4, c.heights.begin() + kTileShapeVertices, uint8_t(4 * cutLevel));
    for (int k = 0; k < 4; ++k) {
        TileVertex& v = c.vertices[size_t(kCutCornerSlot + k)];
        v.x = (*c.cutCorners)[size_t(k)].x;
        v.y = (*c.cutCorners)[size_t(k)].y;
    }
}

void DrawPartialTileShape(CMapView& view, int cutLevel, int mask, int boxX, int boxY) {
    if (mask < 1 || mask > 15) return;
    SetPartialShapeVertices(view.tile, cutLevel);
    DrawTileShape(view.tile, view, mask, boxX, boxY);
}

// Prepares the slots for both cuts. The corner copies are made while the corners are still
// relative to the box, because BuildCellShape uses them as edge ends for the upper crossings.
void DrawCellTransition(CMapView& view, int boxX, int boxY) {
    TileDrawContext& c = view.tile;
    SetTileCornerVertices(c);
    for (int k = 0; k < 4; ++k) {
        c.vertices[size_t(kCornerCopySlot + k)] = c.vertices[size_t(k)];
        TileVertex& lower = c.vertices[size_t(kCutCornerSlot + k)];
        lower.x = (*c.lowerCutCorners)[size_t(k)].x;
        lower.y = (*c.lowerCutCorners)[size_t(k)].y;
        TileVertex& upper = c.vertices[size_t(kUpperCutCornerSlot + k)];
        upper.x = (*c.upperCutCorners)[size_t(k)].x;
        upper.y = (*c.upperCutCorners)[size_t(k)].y;
    }
    // The two fills leave out the slots from kCornerCopySlot up to kUpperCrossingSlot. The corners
    // and their copies keep the heights DrawTile stored just before, so this function depends on
    // that caller.
    std::fill(c.heights.begin() + 4, c.heights.begin() + kCornerCopySlot, uint8_t(4 * c.lowerCutLevel));
    std::fill(c.heights.begin() + kUpperCrossingSlot, c.heights.end(), uint8_t(4 * c.upperCutLevel));
    const int transition = CellTransitionCase(c.maskA, c.maskB);
    // Overlapping masks name no case, and the tile is then not drawn.
    if (transition < 0) return;
    BuildCellShape(transition, c, view, boxX, boxY);
}

// Chooses among four cases: both masks set, the upper cut alone, the lower cut alone, or a whole
// tile. The caller must have filled the context's corners, masks, levels and shape beforehand; a
// missing land cell is drawn as kind 0.
void CMapView::DrawTile(int boxX, int boxY) {
    TileDrawContext& c = tile;
    c.view = this;
    c.land = land;
    c.zoom = zoom;
    c.kind = GroundKind(c.landCell ? c.landCell->shape : 0, direction, waterDrawing);
    if (gpu::Device* device = gfx_detail::ScreenDevice()) {
        // The shapes' triangles come in both windings: nothing is culled.
        // Fixed states in range: the device cannot refuse them.
        (void)device->SetFVF(kTileVertexFvf);
        (void)device->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    }
    const int a = c.maskA, b = c.maskB;
    // Two masks that share no corner cannot include a full one, so a 15 on either side ends the
    // tile.
    if (a && b) {
        if (a == 15 || b == 15) return;
        c.cutWalls = cutWallsOn;
        c.upperCutCorners = c.upperCorners;
        c.sameLevel = c.upperCutLevel == c.lowerCutLevel ? 1 : 0;
        c.lowerCutCorners = c.lowerCorners;
        for (int k = 0; k < 4; ++k)
            c.heights[size_t(k)] = c.heights[size_t(kCornerCopySlot + k)] = c.cornerHeights[size_t(k)];
        DrawCellTransition(*this, boxX, boxY);
        return;
    }
    // A mask of 15 is allowed here, unlike in the lower case: a tile wholly above the upper cut
    // can still show its cut face.
    if (b) {
        c.cutWalls = cutWallsOn;
        c.cutCorners = c.upperCorners;
        DrawPartialTileShape(*this, c.upperCutLevel, b, boxX, boxY);
        return;
    }
    // Ground below the lower cut gets no cut face, whatever the view's setting, and a tile wholly
    // below it is not drawn.
    if (a) {
        c.cutWalls = 0;
        c.cutCorners = c.lowerCorners;
        if (a == 15) return;
        DrawPartialTileShape(*this, c.lowerCutLevel, a, boxX, boxY);
        return;
    }

    // The whole tile: one strip when both triangles are drawn alike, else
    // each drawn triangle on its own.
    SetTileCornerVertices(c);
    TileToScreen(*this, c.vertices.data(), boxX, boxY, c.zoom);
    for (int k = 0; k < 4; ++k) c.heights[size_t(k)] = c.cornerHeights[size_t(k)];
    const int p = c.shapeIndex, d = c.diagonal & 1;
    const int e0 = TileTriangleDrawn(c, p), e1 = TileTriangleDrawn(c, p + 1);
    // The triangles share two corners, and a vertex holds one colour. With different shades they
    // must be drawn one after the other, the shared corners being recoloured in between.
    const bool sameShade = land && land->TileShade(size_t(p)) == land->TileShade(size_t(p + 1));
    if (e0 && e1 && sameShade) {
        DrawTexturedTriangles(*this, gpu::PrimitiveType::TriangleStrip, p, c.heights.data(), c.vertices.data(),
            kFullTileStrip, 4, 2, c.highlight);
    } else {
        if (e0)
            DrawTexturedTriangles(*this, gpu::PrimitiveType::TriangleList, p, c.heights.data(), c.vertices.data(),
                kFullTileTriangles[d][0], 4, 1, c.highlight);
        if (e1)
            DrawTexturedTriangles(*this, gpu::PrimitiveType::TriangleList, p + 1, c.heights.data(), c.vertices.data(),
                kFullTileTriangles[d][1], 4, 1, c.highlight);
    }
    if (!gridLines) return;
    // The grid runs along the upper edges of the drawn triangles: the first
    // triangle holds both on split 1–3 and the left one on split 0–2, the
    // second the right one on split 0–2.
    const bool left = e0;
    const bool right = d == 0 ? e0 : e1;
    if (!left && !right) return;
    // The grid colour overwrites the ground's, so this has to wait until both triangles are
    // submitted.
    for (int k = 0; k < 4; ++k) c.vertices[size_t(k)].colour = gridColour;
    // Starting one index later turns left–top into top–right: indices 0, 1 instead of 3, 0.
    if (left && right)
        DrawTileLines(gpu::PrimitiveType::LineStrip, c.vertices.data(), 4, kUpperEdges, 2);
    else
        DrawTileLines(gpu::PrimitiveType::LineStrip, c.vertices.data(), 4, left ? kUpperEdges : kUpperEdges + 1, 1);
}

// Puts in slot the point where the edge between corners a and b meets the line through the cut's
// points for the same two corners. All of them must still be relative to the tile's box.
void ComputeTileCrossing(TileDrawContext& c, int slot, int a, int b, int cornerBase, int pointBase, bool withUV) {
    TileVertex& v = c.vertices[size_t(slot)];
    // Parallel lines leave the vertex at the box's origin instead of the previous tile's position.
    // The slot must not be one of the four read below, since it is cleared first.
    v.x = 0.0f;
    v.y = 0.0f;
    const TileVertex& ca = c.vertices[size_t(cornerBase + a)];
    const TileVertex& cb = c.vertices[size_t(cornerBase + b)];
    const TileVertex& pa = c.vertices[size_t(pointBase + a)];
    const TileVertex& pb = c.vertices[size_t(pointBase + b)];
    float x = 0.0f, y = 0.0f;
    if (IntersectSegmentLine(ca.x, ca.y, cb.x, cb.y, pa.x, pa.y, pb.x, pb.y, x, y)) {
        v.x = x;
        v.y = y;
    }
    if (withUV) InterpolateEdgeUV(a, b, v, &c.vertices[size_t(cornerBase)], c.kind, c.variation, c.detail);
}

// An edge is crossed when exactly one of its ends is in the mask. Mask 3 (corners 0 and 1) crosses
// edges 1–2 and 0–3, filling edgeSlot + 1 and edgeSlot + 3, and on split 0 also the diagonal 1–3.
// Slots of uncrossed edges keep old values, so a shape must index just the crossings its mask
// makes. The lower corner comes first because InterpolateEdgeUV recognises pairs in that order
// alone.
void ComputeMaskCrossings(TileDrawContext& c, int mask, bool withUV, int cornerBase, int pointBase, int edgeSlot,
    int diagonalSlot, bool diagonal) {
    // The edges lower corner first (0-1, 1-2, 2-3, 0-3), and the diagonal
    // of each split (1-3, 0-2).
    static constexpr int kEdgeCorners[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
    static constexpr int kDiagonalCorners[2][2] = {{1, 3}, {0, 2}};
    auto in = [mask](int corner) { return (mask >> corner) & 1; };
    for (int e = 0; e < 4; ++e) {
        const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
        if (in(a) != in(b)) ComputeTileCrossing(c, edgeSlot + e, a, b, cornerBase, pointBase, withUV);
    }
    const int* ends = kDiagonalCorners[c.diagonal & 1];
    if (diagonal && in(ends[0]) != in(ends[1]))
        ComputeTileCrossing(c, diagonalSlot, ends[0], ends[1], cornerBase, pointBase, withUV);
}

// One bit for each slot, so a vertex shared by several parts is still moved once. The mask has 32
// bits, which bounds the number of scratch slots.
void MoveTileSlotsToScreen(const CMapView& view, TileDrawContext& c, uint32_t slots, int boxX, int boxY) {
    for (int s = 0; s < kTileScratchVertices; ++s)
        if (slots & (1u << s)) MoveTileVertexToScreen(view, c.vertices[size_t(s)], boxX, boxY, c.zoom);
}

// Indices 0, 4 and 7 give 1 + 16 + 128 = 145; repeated indices add nothing.
uint32_t PrimitiveSlots(const TilePrimitive& primitive) {
    uint32_t slots = 0;
    for (int i = 0; i < primitive.indexCount; ++i) slots |= 1u << primitive.indices[i];
    return slots;
}

// Two edges that meet, such as 3→0 and 0→1, become one strip 3, 0, 1; edges parted by a cut, or a
// single one, become separate lines. The vertices are recoloured in place, so the triangles that
// use them must be submitted first.
void DrawTileEdgeLines(CMapView& view, TileDrawContext& c, TileSegment edge30, TileSegment edge01,
    TileLineColour colour, int vertexCount) {
    uint16_t indices[4] = {};
    int segments = 0;
    gpu::PrimitiveType primitive = gpu::PrimitiveType::LineList;
    if (edge30.Present() && edge01.Present() && edge30.to == edge01.from) {
        primitive = gpu::PrimitiveType::LineStrip;
        indices[0] = edge30.from;
        indices[1] = edge30.to;
        indices[2] = edge01.to;
        segments = 2;
    } else {
        for (const TileSegment& s : {edge30, edge01}) {
            if (!s.Present()) continue;
            indices[2 * segments] = s.from;
            indices[2 * segments + 1] = s.to;
            ++segments;
        }
    }
    if (!segments) return;
    for (int i = 0; i < IndexCount(primitive, segments); ++i) {
        TileVertex& v = c.vertices[indices[i]];
        // An outline takes its colour at each end from that vertex's height, so it can change
        // along the line.
        v.colour = colour == TileLineColour::Grid
            ? view.gridColour
            : view.tintedCutFaceColours[size_t(std::min<int>(c.heights[indices[i]], kLandMaxHeight))];
    }
    DrawTileLines(primitive, c.vertices.data(), vertexCount, indices, segments);
}

// Gathers the slots of all parts and lines, moves them to the screen together, then draws the
// ground layers and lastly the cut face. Crossings must be complete before the call, and
// afterwards the used slots hold screen positions. Without layers just the cut face can appear.
void DrawTileShapeParts(CMapView& view, TileDrawContext& c, const TilePrimitive* parts, const TileShapeLines& lines,
    bool layers, int vertexCount, int boxX, int boxY) {
    auto segmentSlots = [](TileSegment s) { return s.Present() ? (1u << s.from) | (1u << s.to) : 0u; };
    uint32_t slots = segmentSlots(lines.grid30) | segmentSlots(lines.grid01) | segmentSlots(lines.outline30) |
        segmentSlots(lines.outline01);
    for (int i = 0; i < 3; ++i) slots |= PrimitiveSlots(parts[i]);
    MoveTileSlotsToScreen(view, c, slots, boxX, boxY);

    const int d = c.diagonal & 1;
    for (int layer = 0; layers && layer < 2; ++layer) {
        const TilePrimitive& p = parts[layer];
        if (!p.primitiveCount || !TileTriangleDrawn(c, c.shapeIndex + layer)) continue;
        DrawTexturedTriangles(view, p.type, c.shapeIndex + layer, c.heights.data(), c.vertices.data(), p.indices,
            vertexCount, p.primitiveCount, c.highlight);
        // The edge 3–0 belongs to the first triangle on both splits, while 0–1 belongs to the
        // first on split 0 and to the second on split 1, hence layer == d. Drawing the lines
        // inside the loop leaves a hidden layer without a grid.
        if (view.gridLines)
            DrawTileEdgeLines(view, c, layer == 0 ? lines.grid30 : TileSegment{},
                layer == d ? lines.grid01 : TileSegment{}, TileLineColour::Grid, vertexCount);
    }
    const TilePrimitive& face = parts[2];
    if (!c.cutWalls || !face.primitiveCount) return;
    DrawTexturedTriangles(view, face.type, kShadeCutFace, c.heights.data(), c.vertices.data(), face.indices,
        vertexCount, face.primitiveCount, c.highlight);
    // Coloured cut faces are outlined even with the grid off.
    if (view.gridLines || view.cutFaceColoursOn)
        DrawTileEdgeLines(view, c, lines.outline30, lines.outline01, TileLineColour::CutFace, vertexCount);
}
