// The strips of the structure pictures: their rectangles and texture
// coordinates per column, their tint colours, and the translucent marker.
#include "world/StructureSprites.h"

#include "core/SingletonTable.h"
#include "gfx/PaletteState.h"
#include "gfx/ScreenPrimitives.h"
#include "platform/gpu/Argb.h"
#include "world/BuildTool.h"
#include "world/WorldGrid.h"

#include <cstddef>

namespace {

// Picture pixels of one cell's strips: a column left of the front corner is
// 38 wide and steps 19 down, one right of it 26 wide and 26 down; the corner
// column is the 64-pixel tile itself. Pictures cut from a shared texture
// take a few pixels more so that neighbouring strips overlap.
constexpr float kLeftStep = 38, kLeftDrop = 19;
constexpr float kRightStep = 26, kRightDrop = 26;
constexpr float kCornerWidth = 64;
constexpr float kLeftOverlap = 2, kRightOverlap = 2, kCornerOverlap = 2;
// The vertical origin: the picture's height less the tile's lower part.
constexpr float kTileHeight = 64, kTileBase = 19;

// The station strips of a picture cut from a shared texture.
constexpr float kStationFirstWidth = 68;
constexpr float kStationInnerWidth = 40;
constexpr float kStationCornerWidth = 38;
constexpr float kStationLoneCornerWidth = 28;
constexpr float kStationRightWidth = 29;

// Tint arithmetic in tenths: R' = 18 R / 10 + 40 and so on, truncated.
constexpr int kTintLift = 40;
constexpr int kTintGreenFull = 216; // a green product at or above it gives 255

int Lifted(int component, int tenths) { return std::min(255, component * tenths / 10 + kTintLift); }
int LiftedGreen(int green, int tenths) {
    const int product = green * tenths / 10;
    return product >= kTintGreenFull ? 255 : product + kTintLift;
}

std::uint32_t LightColourNow() {
    const CPaletteState* palette = SingletonTable.paletteState;
    return palette ? palette->lightColour.shade : kSpriteColourPlain;
}

// The picture's size for a variant: the type's, or the record's own when the
// type is not in the running table.
void TakePictureSize(StructureSpriteRecord& record, int variant) {
    const CStructureTable* table = SingletonTable.structureTable;
    if (table && table->GetRecord(record.category, record.subtype)) {
        record.spriteWidth = float(table->GetPartSizeX(record.category, record.subtype, variant));
        record.spriteHeight = float(table->GetPartSizeY(record.category, record.subtype, variant));
    }
}

// What the set-up steps give every builder.
struct Setup {
    float w = 0, h = 0; // picture size
    int corner = 0;     // s: the front-corner column
    int across = 1;     // d': the footprint along the other side
    bool fills = true;  // the picture fills its texture
    float u = 0, d = 1; // first u and the divisor of picture pixels
    float v0 = 0, v1 = 1;
};

Setup Prepare(StructureSpriteRecord& record, int variant) {
    const int n = variant & 3;
    TakePictureSize(record, n);
    Setup s;
    s.w = record.spriteWidth;
    s.h = record.spriteHeight;
    const int along = (n & 1) ? record.depth : record.width;
    s.across = (n & 1) ? record.width : record.depth;
    s.corner = along - 1;
    const float texW = float(record.textureWidth[n]);
    const float texH = float(record.textureHeight[n]);
    s.fills = texW == s.w && texH == s.h;
    if (s.fills || texW <= 0 || texH <= 0) {
        s.u = 0;
        s.d = s.w > 0 ? s.w : 1;
        s.v0 = 0;
        s.v1 = 1;
    } else {
        const int e = record.variantKind == 1 ? 0 : record.variantKind == 2 ? (n & 1) : n;
        s.u = record.textureU[e];
        s.d = texW;
        s.v0 = record.textureV[e];
        s.v1 = s.v0 + s.h / texH;
    }
    return s;
}

void SetOrigins(StructureSpriteRecord& record, const Setup& s) {
    record.horizontalOrigin = -kLeftStep * float(s.corner);
    record.verticalOrigin = (s.h / kTileHeight - 1) * kTileHeight + kTileBase;
}

ScreenVertex* ColumnVertices(StructureSpriteRecord& record, int column) {
    const std::size_t first = std::size_t(column) * std::size_t(record.verticesPerColumn);
    if (column < 0 || first + 4 > record.vertices.size()) return nullptr;
    return &record.vertices[first];
}

// Writes a rectangle into a column's four vertices (top-left, top-right,
// bottom-left, bottom-right); colours stay.
void PutRectangle(
    ScreenVertex* v, float left, float top, float right, float bottom, float u0, float u1, float v0, float v1) {
    v[0].x = left, v[0].y = top, v[0].u = u0, v[0].v = v0;
    v[1].x = right, v[1].y = top, v[1].u = u1, v[1].v = v0;
    v[2].x = left, v[2].y = bottom, v[2].u = u0, v[2].v = v1;
    v[3].x = right, v[3].y = bottom, v[3].u = u1, v[3].v = v1;
}

// The whole picture offset by the record's origins.
void PutWholePicture(StructureSpriteRecord& record, ScreenVertex* v, const Setup& s, float x, float y, float k) {
    const float left = x + record.horizontalOrigin * k;
    const float top = y - record.verticalOrigin * k;
    PutRectangle(v, left, top, left + s.w * k, top + s.h * k, s.u, s.u + s.w / s.d, s.v0, s.v1);
}

// Where a strip starts in the picture and how wide it is.
struct StripCut {
    float p = 0;
    float width = 0;
};

StripCut PlainCut(const Setup& s, int column, int corner) {
    const float c = float(column), sc = float(corner);
    if (column < corner) return {kLeftStep * c, s.fills ? kLeftStep : kLeftStep + kLeftOverlap};
    if (column == corner) {
        const float width = s.fills || s.across == 1 ? kCornerWidth : kCornerWidth + kCornerOverlap;
        return {kLeftStep * sc, width};
    }
    const float m = float(column - corner);
    return {kLeftStep * sc + kCornerWidth + kRightStep * (m - 1), s.fills ? kRightStep : kRightStep + kRightOverlap};
}

StripCut StationCut(int column, int a, int b) {
    const float c = float(column), fa = float(a);
    if (column == 0 && a > 0) return {0, kStationFirstWidth};
    if (column > 0 && column < a) return {kLeftStep * c + kRightStep, kStationInnerWidth};
    if (column == a && a >= 1) return {kLeftStep * fa + kRightStep, b >= 1 ? kStationInnerWidth : kStationCornerWidth};
    if (column == a) return {0, b >= 1 ? kStationLoneCornerWidth : kCornerWidth};
    const float p = kLeftStep * fa + kRightStep * float(column - a);
    return {p, column < a + b ? kStationRightWidth : kStationCornerWidth};
}

// A strip at its place: the column's offsets from the front corner.
void PutStrip(StructureSpriteRecord& record, ScreenVertex* v, const Setup& s, StripCut cut, int column, int corner,
    float x, float y, float k) {
    float offsetX = 0, offsetY = 0;
    if (column < corner) {
        offsetX = kLeftStep * float(corner - column);
        offsetY = kLeftDrop * float(corner - column);
    } else if (column > corner) {
        offsetX = -kRightStep * float(column - corner);
        offsetY = kRightDrop * float(column - corner);
    }
    const float left = x + record.horizontalOrigin * k + (offsetX + cut.p) * k;
    const float top = y - record.verticalOrigin * k + offsetY * k;
    PutRectangle(v, left, top, left + cut.width * k, top + s.h * k, s.u + cut.p / s.d, s.u + (cut.p + cut.width) / s.d,
        s.v0, s.v1);
}

SpriteRect RectangleOf(const ScreenVertex* v) { return {v[0].x, v[0].y, v[1].x - v[0].x + 1, v[2].y - v[0].y + 1}; }

// Draws one column's vertices as a triangle strip.
void DrawColumn(const StructureSpriteRecord& record, const ScreenVertex* v, const gpu::TexturePtr& texture) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    // The device refuses only state, stage and slot numbers out of range;
    // these are fixed ones in range.
    (void)device->SetFVF(kScreenVertexFvf);
    (void)device->SetTexture(0, texture);
    gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::TriangleStrip, std::uint32_t(record.primitivesPerColumn), v,
        std::uint32_t(record.verticesPerColumn), sizeof(ScreenVertex), nullptr, 0);
}

void SetColumnColour(ScreenVertex* v, int count, std::uint32_t colour) {
    for (int i = 0; i < count; ++i) v[i].colour = colour;
}

} // namespace

void CStructureSprites::InitRecord(StructureSpriteRecord& record, int width, int depth, int mode, int heightLevels,
    float spriteWidth, float spriteHeight) {
    record.width = width < 1 ? 1 : width;
    record.depth = depth < 1 ? 1 : depth;
    record.mode = mode;
    record.verticesPerColumn = mode == 0 ? 4 : 6;
    record.primitivesPerColumn = mode == 0 ? 2 : 4;
    record.heightLevels = heightLevels;
    record.spriteWidth = spriteWidth;
    record.spriteHeight = spriteHeight;
    record.widthMinus1 = record.width - 1;
    record.depthMinus1 = record.depth - 1;
    record.columnCount = record.width + record.depth - 1;
    record.horizontalOrigin = -kLeftStep * float(record.widthMinus1);
    record.verticalOrigin = (spriteHeight / kTileHeight - 1) * kTileHeight + kTileBase;
    ScreenVertex blank;
    blank.z = 0.0f;
    blank.rhw = 1.0f;
    blank.colour = kSpriteColourPlain;
    record.vertices.assign(std::size_t(record.columnCount) * std::size_t(record.verticesPerColumn), blank);
}

void CStructureSprites::BuildQuad(StructureSpriteRecord& record, int variant, float x, float y, float k) {
    const Setup s = Prepare(record, variant);
    ScreenVertex* v = ColumnVertices(record, 0);
    if (record.mode != 0 || !v) return;
    PutRectangle(v, x, y, x + s.w * k, y + s.h * k, s.u, s.u + s.w / s.d, s.v0, s.v1);
}

void CStructureSprites::BuildQuads(StructureSpriteRecord& record, int variant, int column, float x, float y, float k) {
    const Setup s = Prepare(record, variant);
    SetOrigins(record, s);
    ScreenVertex* v = ColumnVertices(record, column);
    if (record.mode != 0 || !v) return;
    if (record.columnCount < 2) {
        PutWholePicture(record, v, s, x, y, k);
        return;
    }
    PutStrip(record, v, s, PlainCut(s, column, s.corner), column, s.corner, x, y, k);
}

void CStructureSprites::BuildQuadsStation(
    StructureSpriteRecord& record, int a, int b, int column, float x, float y, int variant, float k) {
    const Setup s = Prepare(record, variant);
    SetOrigins(record, s);
    ScreenVertex* v = ColumnVertices(record, column);
    if (record.mode != 0 || !v) return;
    if (a + b < 1) {
        PutWholePicture(record, v, s, x, y, k);
        return;
    }
    const StripCut cut = s.fills ? PlainCut(s, column, a) : StationCut(column, a, b);
    PutStrip(record, v, s, cut, column, a, x, y, k);
}

SpriteRect CStructureSprites::DrawQuads(StructureSpriteRecord& record, const gpu::TexturePtr& texture) {
    const ScreenVertex* v = ColumnVertices(record, 0);
    if (!v) return {};
    DrawColumn(record, v, texture);
    return RectangleOf(v);
}

void CStructureSprites::Build(
    float x, float y, StructureSpriteRecord& record, const gpu::TexturePtr& texture, int variant, float k) {
    BuildQuad(record, variant, x, y, k);
    if (ScreenVertex* v = ColumnVertices(record, 0))
        SetColumnColour(v, record.verticesPerColumn, GetHighlight() == 1 ? kSpriteColourHighlight : kSpriteColourPlain);
    (void)DrawQuads(record, texture);
}

SpriteRect CStructureSprites::BuildAnimated(int l, int r, StructureSpriteRecord& record, const gpu::TexturePtr& texture,
    float x, float y, int variant, float k, int tintValue, int tintKind, int stationOption) {
    if (l >= 1 && r >= 1) return {};
    const std::uint32_t colour = GetTintColour(tintValue, tintKind);
    if (l < 1 && r < 1 && record.widthMinus1 == 0 && record.depthMinus1 == 0) {
        if (ScreenVertex* v = ColumnVertices(record, 0)) SetColumnColour(v, record.verticesPerColumn, colour);
        BuildQuads(record, variant, 0, x, y, k);
        return DrawQuads(record, texture);
    }
    const int n = variant & 3;
    const int along = (n & 1) ? record.depth : record.width;
    const int across = (n & 1) ? record.width : record.depth;
    const int corner = along - 1;
    int column = l >= 1 ? corner - l : r >= 1 ? corner + r : corner;
    // A step beyond either end of the picture (offsets from a saved game)
    // draws the first column rather than writing outside the vertices.
    if (column < 0 || column >= record.columnCount) column = 0;
    ScreenVertex* v = ColumnVertices(record, column);
    if (!v) return {};
    SetColumnColour(v, record.verticesPerColumn, colour);
    const float shift = float(int(float(r > 0 ? r : 0) * k));
    if (record.category == CategoryStation && stationOption == 1)
        BuildQuadsStation(record, corner, across - 1, column, x + shift, y - shift, variant, k);
    else
        BuildQuads(record, variant, column, x + shift, y - shift, k);
    DrawColumn(record, v, texture);
    return RectangleOf(v);
}

std::uint32_t CStructureSprites::GetTintColour(int value, int kind) {
    switch (kind) {
    case kTintLight: {
        const std::uint32_t light = LightColourNow();
        const std::uint32_t a = light >> 24;
        const int r = int(light >> 16 & 0xFF), g = int(light >> 8 & 0xFF), b = int(light & 0xFF);
        if (GetTintModeC()) return gpu::Argb(a, Lifted(r, 18), LiftedGreen(g, 5), b / 2);
        if (GetTintModeA()) return gpu::Argb(a, Lifted(r, 18), LiftedGreen(g, 12), b / 2);
        if (GetTintModeB()) return gpu::Argb(a, r / 2, LiftedGreen(g, 14), Lifted(b, 18));
        return light;
    }
    case kTintHighlight: return GetHighlight() == 1 ? kSpriteColourHighlight : kSpriteColourPlain;
    case kTintGrey: return 0xFF000000u + 0x010101u * std::uint32_t(value & 0xFF);
    case kTintDimmed: {
        const std::uint32_t light = LightColourNow();
        const int r = int(light >> 16 & 0xFF), g = int(light >> 8 & 0xFF), b = int(light & 0xFF);
        return gpu::Argb(light >> 24, r / 2, g / 2, 2 * b / 3);
    }
    default: return kSpriteColourPlain;
    }
}

void CStructureSprites::DrawMarker(float left, float top, float right, float bottom) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    const LineVertex v[4] = {{left, top, 0, 1, kMarkerColourTop}, {right, top, 0, 1, kMarkerColourTop},
        {left, bottom, 0, 1, kMarkerColourBottom}, {right, bottom, 0, 1, kMarkerColourBottom}};
    // The device refuses only state, stage and slot numbers out of range;
    // these are fixed ones in range.
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
    (void)device->SetTexture(0, nullptr);
    (void)device->SetFVF(kColourVertexFvf);
    gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::TriangleStrip, 2, v, 4, sizeof(LineVertex), nullptr, 0);
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
}

int CStructureSprites::GetTintModeA() { return ToolState.tintModeA; }
void CStructureSprites::SetTintModeA() { ToolState.tintModeA = 1; }
void CStructureSprites::ClearTintModeA() { ToolState.tintModeA = 0; }
int CStructureSprites::GetTintModeB() { return ToolState.tintModeB; }
void CStructureSprites::SetTintModeB() { ToolState.tintModeB = 1; }
void CStructureSprites::ClearTintModeB() { ToolState.tintModeB = 0; }
int CStructureSprites::GetHighlight() { return ToolState.highlight; }
void CStructureSprites::SetHighlight() { ToolState.highlight = 1; }
void CStructureSprites::ClearHighlight() { ToolState.highlight = 0; }
int CStructureSprites::GetTintModeC() { return ToolState.tintModeC; }
void CStructureSprites::SetTintModeC() { ToolState.tintModeC = 1; }
void CStructureSprites::ClearTintModeC() { ToolState.tintModeC = 0; }
