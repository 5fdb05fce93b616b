// The lighting of every tile shape: for both splits of a cell and every set
// of four corner heights 0 to 16 above the tile's lowest corner, the two
// triangles' facing and shade, computed once from the light vector.
#include "world/Land.h"

#include "platform/os/MemoryPages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalise(const Vec3& v) {
    const float length = std::sqrt(Dot(v, v));
    if (length == 0.0f) return {};
    return {v.x / length, v.y / length, v.z / length};
}

// The corners of the 63 × 44 tile box as the map view lays them out, before
// they are raised: x, y on the screen and a depth.
constexpr std::array<Vec3, 4> kTileCorners = {{{25, 0, 64}, {63, 19, 45}, {38, 44, 20}, {0, 25, 39}}};
// Pixels a corner rises per quarter level: 33 a level.
constexpr int kPixelsPerLevel = 33;
constexpr int kShapeHeights = 17; // 0 to 16 above the lowest corner
// The two triangles of each split (corner numbers).
constexpr std::array<std::array<std::array<int, 3>, 2>, 2> kTriangles = {{
    {{{0, 3, 2}, {0, 2, 1}}},
    {{{0, 3, 1}, {1, 3, 2}}},
}};

TileShadingEntry ShadeTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& light) {
    const Vec3 n = Normalise(Cross(Sub(a, b), Sub(a, c)));
    const float lit = Dot(n, light);
    TileShadingEntry entry;
    entry.facing = n.z < 0.0f ? 1 : 0;
    // Faces turned to the viewer take the light straight; the others (seen
    // only in cut views) a softened half of it. A steep face that the viewer
    // sees but the light does not reach is dark: its negative light stays 0
    // instead of wrapping round to a bright byte.
    const float shade = entry.facing ? 255.0f * lit : 255.0f * (1.0f - lit) / 2.0f;
    entry.shade = uint8_t(std::max(int(shade), 0));
    return entry;
}

// Room for a whole table, its pages made present in one call: a table is
// written whole as soon as it is made.
std::vector<TileShadingEntry> PresentTable() {
    std::vector<TileShadingEntry> table;
    table.reserve(kTileShadingEntries);
    os::MakePagesPresent(table.data(), kTileShadingEntries * sizeof(TileShadingEntry));
    return table;
}

std::vector<TileShadingEntry> ShadingTable(const Vec3& lightVector) {
    const Vec3 light = Normalise(lightVector);
    std::vector<TileShadingEntry> table = PresentTable();
    table.resize(kTileShadingEntries);
    std::size_t entry = 0;
    for (const auto& triangles : kTriangles) {
        for (int h0 = 0; h0 < kShapeHeights; ++h0)
            for (int h1 = 0; h1 < kShapeHeights; ++h1)
                for (int h2 = 0; h2 < kShapeHeights; ++h2)
                    for (int h3 = 0; h3 < kShapeHeights; ++h3) {
                        const std::array<int, 4> h = {h0, h1, h2, h3};
                        std::array<Vec3, 4> v{};
                        for (std::size_t j = 0; j < 4; ++j) {
                            const Vec3& corner = kTileCorners[j];
                            v[j] = {corner.x, corner.y - float(kPixelsPerLevel * h[j] / 4), corner.z};
                        }
                        for (const auto& t : triangles)
                            table[entry++] = ShadeTriangle(v[size_t(t[0])], v[size_t(t[1])], v[size_t(t[2])], light);
                    }
    }
    return table;
}

} // namespace

void CLand::ComputeShading(float lightX, float lightY, float lightZ) {
    // Every land the game makes has the same light: its table is computed
    // once in a process and copied.
    if (lightX == kLandLightX && lightY == kLandLightY && lightZ == kLandLightZ) {
        static const std::vector<TileShadingEntry> kGameLight = ShadingTable({kLandLightX, kLandLightY, kLandLightZ});
        if (tileShading.capacity() < kGameLight.size()) tileShading = PresentTable();
        tileShading.assign(kGameLight.begin(), kGameLight.end());
        return;
    }
    tileShading = ShadingTable({lightX, lightY, lightZ});
}
