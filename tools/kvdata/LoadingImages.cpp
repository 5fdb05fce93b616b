// The loading screen's pictures: six banner tiles that together show a
// railway under an evening sky, the turning indicator and the caption.
#include "tools/kvdata/KvData.h"

#include "platform/gpux/ImageFile.h"
#include "platform/gpu/Argb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kvdata {

namespace {

constexpr int kLoadingTile = 256;
// Tile k starts at banner column k * 253, so columns 253 to 255 of one tile repeat as columns 0 to
// 2 of the next. The six tiles together cover 5 * 253 + 256 = 1521 columns.
constexpr int kStep = 253; // the tiles overlap by three pixels on the screen

// The banner as one picture, sampled per tile.
uint32_t BannerPixel(int x, int y) {
    const double fx = x, fy = y;
    // Sky: deep blue at the top to warm orange at the horizon.
    const double t = std::min(1.0, fy / 170.0);
    // The blend runs from (20, 30, 90) at row 0 to (240, 140, 60) at row 170 and stays there
    // below; row 85 gives (130, 85, 75).
    uint32_t pixel = gpu::ArgbClamped(255, int(20 + 220 * t), int(30 + 110 * t), int(90 - 30 * t));
    // Far hills and near hills.
    const double far = 150 + 18 * std::sin(fx / 97.0) + 9 * std::sin(fx / 31.0);
    // Rows count downwards. The far ridge stays within rows 123 to 177 and the near one within 173
    // to 197, so both end above the embankment, which starts at row 215.
    const double near = 185 + 12 * std::sin(fx / 61.0 + 1.3);
    // Painted back to front: each later test overwrites the pixel, so the order of these lines
    // decides what covers what.
    if (fy > far) pixel = gpu::ArgbClamped(255, 60, 70, 90);
    if (fy > near) pixel = gpu::ArgbClamped(255, 40, 90, 50);
    // The embankment and the track: rails and sleepers.
    if (fy > 214) pixel = gpu::ArgbClamped(255, 110, 100, 90);
    // Eight columns of sleeper, then four of gap. x is the banner column, not the tile's, so the
    // pattern runs on across the tile edges.
    if (fy >= 218 && fy < 222 && (x % 12) < 8) pixel = gpu::ArgbClamped(255, 80, 60, 40);
    // Each rail is one row high. Comparing doubles with == is exact here because fy holds a whole
    // number.
    if (fy == 216 || fy == 223) pixel = gpu::ArgbClamped(255, 200, 200, 210);
    if (fy > 230) pixel = gpu::ArgbClamped(255, 30, 60, 35);
    return pixel;
}

bool WriteTga(const Context& ctx, const std::string& relative, const std::vector<uint32_t>& pixels, int w, int h) {
    return WriteFile(ctx, relative, gpux::EncodeTga32(pixels.data(), uint32_t(w), uint32_t(h)));
}

// A 5 × 7 font for the caption's capitals.
const std::array<uint8_t, 7>* Glyph(char c) {
    // One byte for each row, top first; bit 0x10 is the leftmost of the five columns, so 0x11
    // lights the two outer ones.
    static const std::array<uint8_t, 7> kN = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
    static const std::array<uint8_t, 7> kO = {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    static const std::array<uint8_t, 7> kW = {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11};
    static const std::array<uint8_t, 7> kL = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
    static const std::array<uint8_t, 7> kA = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    static const std::array<uint8_t, 7> kD = {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
    static const std::array<uint8_t, 7> kI = {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E};
    static const std::array<uint8_t, 7> kG = {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F};
    static const std::array<uint8_t, 7> kDot = {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C};
    switch (c) {
    case 'N': return &kN;
    case 'O': return &kO;
    case 'W': return &kW;
    case 'L': return &kL;
    case 'A': return &kA;
    case 'D': return &kD;
    case 'I': return &kI;
    case 'G': return &kG;
    case '.': return &kDot;
    // The caption loop takes a null glyph as a blank and only moves the pen, which is how the
    // space is handled.
    default: return nullptr;
    }
}

} // namespace

bool WriteLoadingImages(const Context& ctx) {
    bool ok = true;
    const char kLetters[] = "abcdef";
    for (int k = 0; k < 6; ++k) {
        std::vector<uint32_t> pixels(size_t(kLoadingTile) * kLoadingTile);
        for (int y = 0; y < kLoadingTile; ++y)
            for (int x = 0; x < kLoadingTile; ++x)
                pixels[size_t(y) * kLoadingTile + size_t(x)] = BannerPixel(k * kStep + x, y);
        ok = WriteTga(ctx, std::string("Graphics/nowload/load01") + kLetters[k] + ".tga", pixels, kLoadingTile,
                 kLoadingTile) &&
            ok;
    }

    // The indicator: eight dots on a ring, fading round the circle.
    {
        constexpr int kSize = 64;
        // Zero is fully transparent, so only the dots show.
        std::vector<uint32_t> pixels(size_t(kSize) * kSize, 0);
        for (int i = 0; i < 8; ++i) {
            const double angle = i * 3.14159265358979 / 4.0;
            // Dot centres lie 22 pixels from the middle, 45 degrees apart: dot 0 at (54, 32), dot
            // 2 at (32, 54). With a radius of 6 the dots reach from 4 to 60, inside the picture,
            // and neighbours, about 16.8 apart, do not touch.
            const double cx = 32 + 22 * std::cos(angle), cy = 32 + 22 * std::sin(angle);
            // Falls from 255 for dot 0 to 59 for dot 7, so even the last dot stays visible.
            const int alpha = 255 - i * 28;
            // The test measures from the pixel's centre, hence the 0.5; 36 is the dot's radius
            // squared.
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= 36.0)
                        pixels[size_t(y) * kSize + size_t(x)] = gpu::ArgbClamped(alpha, 255, 255, 255);
        }
        ok = WriteTga(ctx, "Graphics/nowload/load02.tga", pixels, kSize, kSize) && ok;
    }

    // The caption "NOW LOADING..." in 5 × 7 capitals scaled by three.
    {
        constexpr int kW = 256, kH = 64, kScale = 3;
        std::vector<uint32_t> pixels(size_t(kW) * kH, 0);
        const std::string text = "NOW LOADING...";
        int penX = 4;
        for (char c : text) {
            if (const auto* glyph = Glyph(c)) {
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if ((*glyph)[size_t(row)] & (0x10 >> col))
                            for (int dy = 0; dy < kScale; ++dy)
                                for (int dx = 0; dx < kScale; ++dx) {
                                    // Each font pixel becomes a 3 × 3 block. The seven rows fill
                                    // picture rows 22 to 42.
                                    const int x = penX + col * kScale + dx, y = 22 + row * kScale + dy;
                                    // The present text ends at column 220 and never meets this
                                    // limit; a longer one would be cut off at the edge instead of
                                    // writing outside the buffer.
                                    if (x < kW && y < kH)
                                        pixels[size_t(y) * kW + size_t(x)] = gpu::ArgbClamped(255, 255, 255, 255);
                                }
                // A letter advances by its five columns and one blank, 18 pixels. A full stop
                // lights only columns 1 and 2, so 9 pixels are enough and the dots stand closer.
                penX += (c == '.' ? 3 : 6) * kScale;
            } else {
                penX += 3 * kScale;
            }
        }
        ok = WriteTga(ctx, "Graphics/nowload/load03.tga", pixels, kW, kH) && ok;
    }
    return ok;
}

} // namespace kvdata
