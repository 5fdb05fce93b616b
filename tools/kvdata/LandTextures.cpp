// The land textures: the ground atlas that the map view draws the land with,
// and one coast texture per coast shape.
//
// Atlas (8 × 4 tiles of 64 × 64): row 0 flat grass in eight variants; row 1
// grass on slopes, as bright as the flat grass (the map view lights each
// slope by its facing, so a darker picture would darken it twice); row 2 a
// speckled detail layer (columns 0 to 3) and the four one-corner shapes,
// grass shading gently toward the corner that is off the level (columns 4
// to 7); row 3 the sea floor, rock (columns 0 to 3), and the water surface
// with ripples (columns 4 to 7), which the water pass lays over every cell
// below the sea surface. Each ground tile has a thin darker rim so the cells
// read on the map; the water has none, so the sea reads as one surface.
//
// Coast textures: water over the cell's corner depths, deep blue where the
// rounded corners lie low, a pale band of surf at the sea surface, sand just
// above it and clear over dry land.
#include "tools/kvdata/LandTextures.h"

#include "core/Numeric.h"
#include "platform/gpu/Argb.h"
#include "platform/gpux/ImageFile.h"
#include "tools/kvdata/Coastline.h"
#include "tools/kvdata/PaletteImages.h"
#include "world/Land.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kvdata {

namespace {

constexpr int kTile = 64;
constexpr int kAtlasWidth = 8 * kTile;
constexpr int kAtlasHeight = 4 * kTile;

// A fixed noise value 0 to 255 of a texel.
int Noise(int x, int y, int salt) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 255);
}

// The palette: five ramps (grass, grass in shade and rock of 64 shades;
// sand and water of 32).
enum Ramp { kGrass = 0, kDarkGrass = 1, kRock = 2, kSand = 3, kWater = 4, kRampCount = 5 };
struct RampSpan {
    int first, shades;
    std::array<int, 6> ends; // dark red, green, blue, then light
};
constexpr std::array<RampSpan, kRampCount> kRamps = {{
    {0, 64, {40, 80, 25, 120, 175, 70}},      // grass: dark to light
    {64, 64, {35, 60, 20, 95, 130, 55}},      // grass in shade
    {128, 64, {70, 65, 60, 165, 160, 150}},   // rock
    {192, 32, {150, 130, 85, 240, 225, 170}}, // sand
    {224, 32, {20, 55, 105, 165, 210, 240}},  // water: deep to sunlit crest
}};

// The palette entry of a shade of a ramp, the shade held inside the ramp.
uint8_t RampEntry(Ramp ramp, int shade) {
    const RampSpan& span = kRamps[size_t(ramp)];
    return uint8_t(span.first + std::clamp(shade, 0, span.shades - 1));
}

} // namespace

// Entry 0 is transparent (no atlas texel uses it): the group's other
// pictures, the nature pictures, are cut-outs in the same colours.
std::array<uint32_t, 256> LandAtlasPalette() {
    std::array<uint32_t, 256> palette{};
    for (const RampSpan& span : kRamps)
        for (int i = 0; i < span.shades; ++i) {
            const auto& e = span.ends;
            const auto mix = [i, &span](int a, int b) { return a + (b - a) * i / (span.shades - 1); };
            palette[size_t(span.first + i)] = gpu::ArgbClamped(255, mix(e[0], e[3]), mix(e[1], e[4]), mix(e[2], e[5]));
        }
    palette[0] = 0;
    return palette;
}

namespace {

// The water surface's ripples: three wavy crests across a tile, repeating
// from tile to tile and broken into short glints; each variant shifts the
// waves.
uint8_t WaterTexel(int variant, int u, int v) {
    constexpr double kTurn = 2.0 * kPi;
    const double sway = 3.0 * std::sin(kTurn * (u + 16 * variant) / kTile);
    const double wave = std::sin(kTurn * 3.0 * (v + 5 * variant + sway) / kTile);
    const bool glint = Noise(u / 5, v / 3, 160 + variant) > 90;
    int shade = 11 + (Noise(u, v, 150 + variant) - 128) / 64;
    if (wave > 0.93 && glint)
        shade = 22; // a crest catching the light
    else if (wave > 0.8)
        shade = 14;
    return RampEntry(kWater, shade);
}

// Palette index of one texel of atlas tile (col, row) at (u, v) inside it.
uint8_t AtlasTexel(int col, int row, int u, int v) {
    if (row == 3 && col >= 4) return WaterTexel(col - 4, u, v);
    Ramp ramp = kGrass;
    int shade = 34 + (Noise(u, v, col + 8 * row) - 128) / 8; // grass with a little grain
    if (row == 2 && col < 4) {
        // The detail layer: mostly mid grass with scattered light and dark flecks.
        const int n = Noise(u, v, 90 + col);
        shade = n < 24 ? 12 : n > 232 ? 58 : 36;
    } else if (row == 2) {
        // One corner (col − 4: top-left, top-right, bottom-right, bottom-left)
        // off the level: the grass shades gently toward it.
        const int k = col - 4;
        const int cx = (k == 1 || k == 2) ? kTile - 1 : 0;
        const int cy = (k >= 2) ? kTile - 1 : 0;
        const double d = std::hypot(u - cx, v - cy) / (kTile * 1.4142);
        shade = int(26 + 14 * d) + (Noise(u, v, 70 + col) - 128) / 10;
    } else if (row == 3) {
        ramp = kRock;
        shade = 32 + (Noise(u / 2, v / 2, 120 + col) - 128) / 5;
        if (Noise(u / 4, v / 4, 130 + col) > 220) shade -= 14; // cracks in the rock
    }
    if (u == 0 || v == 0 || u == kTile - 1 || v == kTile - 1) shade -= 6;
    // The darkest grass is left out: its entry is the transparent one.
    return RampEntry(ramp, ramp == kGrass ? std::max(shade, 1) : shade);
}

std::vector<uint8_t> BaseAtlas() {
    const std::array<uint32_t, 256> palette = LandAtlasPalette();
    std::vector<uint8_t> indices(size_t(kAtlasWidth) * kAtlasHeight);
    for (int y = 0; y < kAtlasHeight; ++y)
        for (int x = 0; x < kAtlasWidth; ++x)
            indices[size_t(y) * kAtlasWidth + size_t(x)] = AtlasTexel(x / kTile, y / kTile, x % kTile, y % kTile);
    return EncodePaletteTexture(indices.data(), palette, kAtlasWidth, kAtlasHeight);
}

// A coast texture for corner steps s (top-left, top-right, bottom-right,
// bottom-left): the depth at each texel is the corners' bilinear blend.
std::vector<uint8_t> CoastTexture(const std::array<uint8_t, 4>& s, int number) {
    std::vector<uint32_t> pixels(size_t(kTile) * kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const double u = (x + 0.5) / kTile, v = (y + 0.5) / kTile;
            const double h = s[0] * (1 - u) * (1 - v) + s[1] * u * (1 - v) + s[2] * u * v + s[3] * (1 - u) * v;
            const int grain = (Noise(x, y, 500 + number) - 128) / 16;
            uint32_t colour = 0;
            if (h < 6.5) {
                // Water: deeper is darker and more opaque.
                const double depth = std::clamp((8 - h) / 8, 0.0, 1.0);
                colour = gpu::ArgbClamped(int(110 + 120 * depth), int(70 - 50 * depth) + grain,
                    int(150 - 60 * depth) + grain, int(200 - 40 * depth) + grain);
            } else if (h < 8.0) {
                colour = gpu::ArgbClamped(200, 225 + grain, 235 + grain, 240 + grain); // surf
            } else if (h < 10.0) {
                colour = gpu::ArgbClamped(230, 225 + grain, 205 + grain, 150 + grain); // sand
            }
            pixels[size_t(y) * kTile + size_t(x)] = colour;
        }
    return gpux::EncodeTga32(pixels.data(), kTile, kTile);
}

} // namespace

bool WriteLandTextures(const Context& ctx) {
    bool ok = WriteFile(ctx, "Graphics/land/ln_h01_p02.tga", BaseAtlas());
    const std::vector<std::array<uint8_t, 4>> shapes = CoastTextureShapes();
    for (size_t n = 0; n < shapes.size(); ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "Graphics/land/T%04d.tga", int(n));
        ok = WriteFile(ctx, name, CoastTexture(shapes[n], int(n))) && ok;
    }
    return ok;
}

} // namespace kvdata
