// The palette images: for each palette group and column, the group's base
// colours as the season shows them. Vegetation (colours where green leads)
// is fresh in spring, deeper in summer, golden in autumn, brown in late
// autumn and dull in winter; the two snowy winter variants lay white over
// every colour but the water's, the land more than the buildings. An image is a 16 × 16
// picture of its own 256 colours.
#include "tools/kvdata/PaletteImages.h"

#include "gfx/PaletteSet.h"
#include "platform/gpux/ImageFile.h"
#include "tools/kvdata/LandTextures.h"
#include "tools/kvdata/StructureTextures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace kvdata {

namespace {

// The descriptor of a TGA whose rows run bottom-up, with 8 alpha bits.
constexpr uint8_t kBottomUpWithAlpha = 0x08;
constexpr std::size_t kTgaDescriptorOffset = 17;
constexpr std::size_t kTgaHeaderSize = 18;
constexpr uint32_t kSwatchSide = 16; // 16 × 16 = 256 colours

// What a season does to the colours.
struct SeasonLook {
    // Vegetation mixed toward this colour by `amount`.
    int r, g, b;
    double amount;
    // Then snow over every colour: for the land and for the buildings.
    double landSnow, buildingSnow;
};

constexpr SeasonLook kSpring{0, 0, 0, 0.0, 0.0, 0.0};
constexpr SeasonLook kSummer{40, 120, 30, 0.35, 0.0, 0.0};
constexpr SeasonLook kAutumn{205, 150, 45, 0.6, 0.0, 0.0};
constexpr SeasonLook kLateAutumn{135, 95, 55, 0.7, 0.0, 0.0};
constexpr SeasonLook kWinter{120, 115, 95, 0.65, 0.0, 0.0};
constexpr SeasonLook kSnow{120, 115, 95, 0.65, 0.45, 0.25};
constexpr SeasonLook kDeepSnow{120, 115, 95, 0.65, 0.75, 0.4};
constexpr int kSnowR = 235, kSnowG = 240, kSnowB = 250;

// The season and variant digits of a palette image's name
// ("p02s3w0t01.tga": season 3, variant 1).
const SeasonLook& LookOfImage(const char* name) {
    const int season = name[4] - '0';
    const int variant = (name[8] - '0') * 10 + (name[9] - '0');
    switch (season) {
    case 1: return kSummer;
    case 2: return variant == 0 ? kAutumn : kLateAutumn;
    case 3: return variant == 0 ? kWinter : variant == 1 ? kSnow : kDeepSnow;
    default: return kSpring;
    }
}

int Mix(int from, int to, double t) { return std::clamp(int(from + (to - from) * t + 0.5), 0, 255); }

uint32_t Seasoned(uint32_t argb, const SeasonLook& look, bool land) {
    if ((argb >> 24) == 0) return argb; // transparent stays so
    int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
    // How much of a plant the colour is: green leading red and blue.
    const double green = std::clamp((g - std::max(r, b)) / 50.0, 0.0, 1.0);
    const double plant = look.amount * green;
    // Keep the colour's brightness against the target's, so that the shades
    // of a ramp stay apart.
    const double light = (r + g + b) / 3.0 / std::max(1.0, (look.r + look.g + look.b) / 3.0);
    r = Mix(r, int(look.r * light), plant);
    g = Mix(g, int(look.g * light), plant);
    b = Mix(b, int(look.b * light), plant);
    // Open water holds no snow: the sea stays blue in a snowy winter.
    const bool water = land && b > r && b > g;
    const double snow = water ? 0.0 : land ? look.landSnow : look.buildingSnow;
    r = Mix(r, kSnowR, snow);
    g = Mix(g, kSnowG, snow);
    b = Mix(b, kSnowB, snow);
    return (argb & 0xFF000000u) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

} // namespace

std::vector<uint8_t> EncodePaletteTexture(
    const uint8_t* indices, const std::array<uint32_t, 256>& palette, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = gpux::EncodeTga8(indices, palette.data(), width, height);
    if (out.empty()) return out;
    out[kTgaDescriptorOffset] = kBottomUpWithAlpha;
    uint8_t* rows = out.data() + kTgaHeaderSize + palette.size() * 4;
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(rows + std::size_t(height - 1 - y) * width, indices + std::size_t(y) * width, width);
    return out;
}

std::array<uint32_t, 256> SeasonPalette(int group, int column) {
    const bool land = group == kFirstRefilledGroup;
    std::array<uint32_t, 256> palette = land ? LandAtlasPalette() : StructurePalette();
    if (group < 0 || group >= kPaletteGroupCount || column < 0 || column >= kPaletteColumnCount) return palette;
    const SeasonLook& look = LookOfImage(PaletteFileTable[group][column]);
    for (uint32_t& entry : palette) entry = Seasoned(entry, look, land);
    return palette;
}

bool WritePaletteImages(const Context& ctx) {
    std::array<uint8_t, kSwatchSide * kSwatchSide> swatch;
    for (std::size_t i = 0; i < swatch.size(); ++i) swatch[i] = uint8_t(i);
    bool ok = true;
    for (int group = 0; group < kPaletteGroupCount; ++group)
        for (int column = 0; column < kPaletteColumnCount; ++column) {
            // Columns that share an image write it once.
            const char* name = PaletteFileTable[group][column];
            bool written = false;
            for (int earlier = 0; earlier < column; ++earlier)
                written = written || std::strcmp(PaletteFileTable[group][earlier], name) == 0;
            if (written) continue;
            const std::vector<uint8_t> bytes =
                EncodePaletteTexture(swatch.data(), SeasonPalette(group, column), kSwatchSide, kSwatchSide);
            ok = WriteFile(ctx, std::string("Graphics/palette/") + name, bytes) && ok;
        }
    return ok;
}

} // namespace kvdata
