#include "gfx/ScreenPolygon.h"

#include "gfx/ScreenPrimitives.h"
#include "core/OptionTable.h"

#include <algorithm>

namespace {

constexpr float kSpriteSize = 64.0f;
constexpr float kSpriteHalf = 32.0f;

// Up to 7 points the strip alternates between the two sides; the 8-point
// order walks the odd points down one side and the even points back.
constexpr uint16_t kOrder3[] = {0, 1, 2};
constexpr uint16_t kOrder4[] = {0, 1, 3, 2};
constexpr uint16_t kOrder5[] = {0, 1, 4, 2, 3};
constexpr uint16_t kOrder6[] = {0, 1, 5, 2, 4, 3};
constexpr uint16_t kOrder7[] = {0, 1, 6, 2, 5, 3, 4};
constexpr uint16_t kOrder8[] = {0, 1, 3, 5, 7, 6, 4, 2};

uint32_t HeadlightColour(int level) {
    const uint32_t grey = uint32_t(std::clamp(level, 0, 255));
    return 0xFF000000u | grey * 0x010101u;
}

} // namespace

void BuildSpriteQuad64(ScreenPolygon& polygon, float cutX, float cutY) {
    const float originX = polygon.centreX - kSpriteHalf;
    const float originY = polygon.centreY - kSpriteHalf;
    float left = originX, right = polygon.centreX + kSpriteHalf;
    float top = originY, bottom = polygon.centreY + kSpriteHalf;
    if (cutX > 0)
        left += cutX;
    else if (cutX < 0)
        right += cutX;
    if (cutY > 0)
        top += cutY;
    else if (cutY < 0)
        bottom += cutY;

    const float xs[4] = {left, left, right, right};
    const float ys[4] = {bottom, top, top, bottom};
    for (int i = 0; i < 4; ++i) {
        ScreenVertex& p = polygon.points[size_t(i)];
        p.x = xs[i];
        p.y = ys[i];
        p.z = 0.0f;
        p.rhw = 1.0f;
        p.colour = 0xFFFFFFFFu;
        p.u = (xs[i] - originX) / kSpriteSize + polygon.uOffset;
        p.v = (ys[i] - originY) / kSpriteSize + polygon.vOffset;
    }
    polygon.pointCount = 4;
}

std::span<const uint16_t> ScreenPolygonIndexOrder(int pointCount) {
    switch (pointCount) {
    case 3: return kOrder3;
    case 4: return kOrder4;
    case 5: return kOrder5;
    case 6: return kOrder6;
    case 7: return kOrder7;
    case 8: return kOrder8;
    default: return {};
    }
}

void DrawScreenPolygon(const ScreenPolygon& polygon, const ScreenPolygonPlacement& at) {
    const int n = polygon.pointCount;
    if (n < 3) return;
    // A count past the eight slots would read beyond the record.
    const std::span<const uint16_t> indices = ScreenPolygonIndexOrder(std::min(n, ScreenPolygon::kMaxPoints));
    const int count = int(indices.size());

    std::array<ScreenVertex, ScreenPolygon::kMaxPoints> vertices = polygon.points;
    for (int i = 0; i < count; ++i) {
        ScreenVertex& v = vertices[size_t(i)];
        v.x = v.x * at.zoom - at.originX;
        v.y = v.y * at.zoom - at.originY;
        v.colour = 0xFFFFFFFFu;
    }

    if (!polygon.texture) return;
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device->SetFVF(kScreenVertexFvf);
    (void)device->SetTexture(0, polygon.texture);
    const uint32_t triangles = uint32_t(count - 2);
    gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::TriangleStrip, triangles, vertices.data(), uint32_t(count),
        sizeof(ScreenVertex), indices.data(), uint32_t(count));

    if (!at.headlightLevel || OptionValue(OptionId::Lights) != 1 || !polygon.lightTexture) return;
    const uint32_t light = HeadlightColour(*at.headlightLevel);
    for (int i = 0; i < count; ++i) vertices[size_t(i)].colour = light;
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device->SetTexture(0, polygon.lightTexture);
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendOne);
    gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::TriangleStrip, triangles, vertices.data(), uint32_t(count),
        sizeof(ScreenVertex), indices.data(), uint32_t(count));
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
}
