#pragma once
// A textured polygon of up to eight points in unzoomed map pixels, with an
// optional light texture drawn additively over it while the trains' lights
// are on. Every render record of a train car is one; the map view's object
// layer draws them cell by cell at the current zoom and scroll position.
#include "gfx/ScreenVertex.h"
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

struct ScreenPolygon {
    static constexpr int kMaxPoints = 8;

    // Links of the per-tile object list the record sits in.
    ScreenPolygon* prev = nullptr;
    ScreenPolygon* next = nullptr;
    float centreX = 0;
    float centreY = 0;
    int32_t pointCount = 0;
    // Filled by the train fleet: where the record belongs.
    int32_t cellX = 0, cellY = 0, level = 0, slot = 0, car = 0;
    std::array<ScreenVertex, kMaxPoints> points{};
    gpu::TexturePtr texture;      // none: not drawn
    gpu::TexturePtr lightTexture; // none: no light pass
    float uOffset = 0;
    float vOffset = 0;

    void SetCentre(float x, float y) {
        centreX = x;
        centreY = y;
    }
};

// Fills the polygon with the 64 × 64 square around its centre, points in the
// order (left, bottom), (left, top), (right, top), (right, bottom). A positive
// cut x moves the left edge right by the cut, a negative one the right edge
// left; cut y does the same for the top and bottom edges. Texture coordinates
// follow the edges, so a cut crops the sprite rather than squeezing it.
void BuildSpriteQuad64(ScreenPolygon& polygon, float cutX, float cutY);

// The triangle-strip index order for a polygon of n points (3 to 8); empty
// for other counts.
std::span<const uint16_t> ScreenPolygonIndexOrder(int pointCount);

// Where the map view draws the polygons: its zoom and view origin, and the
// trains' headlight level while their lights are on (none: no light pass).
struct ScreenPolygonPlacement {
    float zoom = 1.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    std::optional<int> headlightLevel;
};

// Draws the polygon at the placement's zoom and view origin: nothing with
// fewer than 3 points or without a texture. The blend states are the
// caller's; the light pass adds the light texture in the headlight grey.
void DrawScreenPolygon(const ScreenPolygon& polygon, const ScreenPolygonPlacement& at);
