#pragma once
// The strips of the structure pictures. A picture of a structure that
// covers several cells is cut into vertical strips, one per screen column of
// its footprint, so that the map view can draw each strip when its column
// comes up back to front and vehicles appear between a structure's parts.
// The strips are rebuilt in place in the type's StructureSpriteRecord and
// drawn from user memory as triangle strips.
//
// Lengths are picture pixels; the scale k converts them to screen pixels.
#include "platform/gpu/Gpu.h"
#include "world/StructureTable.h"

#include <cstdint>

// The screen rectangle a draw covered (pixels; all zero when nothing drew).
struct SpriteRect {
    float left = 0, top = 0, width = 0, height = 0;
};

// The colours of the strips.
inline constexpr std::uint32_t kSpriteColourPlain = 0xFFFFFFFFu;
inline constexpr std::uint32_t kSpriteColourHighlight = 0xFFFF8080u;
inline constexpr std::uint32_t kMarkerColourTop = 0x802280D0u;
inline constexpr std::uint32_t kMarkerColourBottom = 0x402280D0u;

// The tint kinds of CStructureSprites::GetTintColour.
inline constexpr int kTintLight = 0;     // the palette's light, shifted by the tint modes
inline constexpr int kTintHighlight = 1; // the highlight colour when the highlight flag is set
inline constexpr int kTintGrey = 2;      // an opaque grey of the value
inline constexpr int kTintDimmed = 3;    // the light with red and green halved, blue at 2/3

class CStructureSprites {
public:
    // Fills the geometry fields of a record and allocates its vertices (z 0,
    // rhw 1, colour opaque white). Mode 0 has 4 vertices and 2 primitives per
    // column; the other modes 6 and 4 (nothing builds those).
    static void InitRecord(StructureSpriteRecord& record, int width, int depth, int mode, int heightLevels,
        float spriteWidth, float spriteHeight);

    // The whole picture of a variant as one rectangle with its top-left
    // corner at (x, y), in the first column's vertices.
    static void BuildQuad(StructureSpriteRecord& record, int variant, float x, float y, float k);
    // The strip of one column in that column's vertices, or the whole
    // picture offset by the record's origins for a record of one column.
    static void BuildQuads(StructureSpriteRecord& record, int variant, int column, float x, float y, float k);
    // The strip of one column of a station picture: the corner column a and
    // b columns right of it.
    static void BuildQuadsStation(
        StructureSpriteRecord& record, int a, int b, int column, float x, float y, int variant, float k);

    // The whole picture, tinted when the highlight flag is set, drawn.
    static void Build(
        float x, float y, StructureSpriteRecord& record, const gpu::TexturePtr& texture, int variant, float k);
    // One column of a picture with a tint, drawn: the corner column, the
    // column l steps left of it or r steps right. Both steps at 1 or more
    // draw nothing and answer an empty rectangle.
    static SpriteRect BuildAnimated(int l, int r, StructureSpriteRecord& record, const gpu::TexturePtr& texture,
        float x, float y, int variant, float k, int tintValue, int tintKind, int stationOption);
    // Draws the first column's vertices and answers their rectangle.
    static SpriteRect DrawQuads(StructureSpriteRecord& record, const gpu::TexturePtr& texture);

    [[nodiscard]] static std::uint32_t GetTintColour(int value, int kind);
    // A translucent rectangle without texture, stronger at its top.
    static void DrawMarker(float left, float top, float right, float bottom);

    // The render flags the map view sets for a frame.
    [[nodiscard]] static int GetTintModeA();
    static void SetTintModeA();
    static void ClearTintModeA();
    [[nodiscard]] static int GetTintModeB();
    static void SetTintModeB();
    static void ClearTintModeB();
    [[nodiscard]] static int GetHighlight();
    static void SetHighlight();
    static void ClearHighlight();
    [[nodiscard]] static int GetTintModeC();
    static void SetTintModeC();
    static void ClearTintModeC();
};
