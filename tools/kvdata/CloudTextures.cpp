// The cloud shadows: each texture is a cluster of soft round puffs, dark and
// half transparent in the middle and clear at the rim, so that the map view
// can stretch and turn it over the land without a visible edge.
#include "tools/kvdata/CloudTextures.h"

#include "platform/gpux/ImageFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace kvdata {

namespace {

constexpr int kSide = 128;
// The shadow's colour and its darkest alpha.
constexpr uint32_t kShadowRgb = 0x141923;
constexpr double kMostAlpha = 150.0;

// A puff: centre and radius in texels.
struct Puff {
    double x, y, r;
};

// The three kinds: one broad bank, a long drift, a broken group.
const std::array<std::vector<Puff>, 3> kCloudShapes = {{
    {{64, 64, 40}, {40, 56, 24}, {88, 70, 26}, {62, 42, 22}, {66, 88, 22}},
    {{36, 64, 22}, {58, 58, 26}, {82, 66, 26}, {100, 60, 18}, {64, 76, 20}},
    {{40, 44, 20}, {76, 40, 22}, {58, 70, 26}, {92, 84, 20}, {36, 86, 16}},
}};

std::vector<uint8_t> CloudTexture(const std::vector<Puff>& puffs) {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The densest puff over the texel, each falling off smoothly to
            // nothing at its radius.
            double density = 0.0;
            for (const Puff& p : puffs) {
                const double d = std::hypot(x + 0.5 - p.x, y + 0.5 - p.y) / p.r;
                if (d < 1.0) density = std::max(density, 0.5 + 0.5 * std::cos(d * 3.14159265358979));
            }
            // Nothing at the texture's border, whatever the puffs.
            const int border = std::min(std::min(x, y), std::min(kSide - 1 - x, kSide - 1 - y));
            if (border < 2) density = 0.0;
            const auto alpha = uint32_t(std::lround(kMostAlpha * density));
            pixels[size_t(y) * kSide + size_t(x)] = (alpha << 24) | kShadowRgb;
        }
    return gpux::EncodeTga32(pixels.data(), kSide, kSide);
}

} // namespace

bool WriteCloudTextures(const Context& ctx) {
    bool ok = true;
    for (size_t kind = 0; kind < kCloudShapes.size(); ++kind) {
        char name[40];
        std::snprintf(name, sizeof name, "Graphics/land/cloud01%c.tga", char('a' + kind));
        ok = WriteFile(ctx, name, CloudTexture(kCloudShapes[kind])) && ok;
    }
    return ok;
}

} // namespace kvdata
