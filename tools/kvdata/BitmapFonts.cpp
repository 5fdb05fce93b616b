// The bitmap fonts: each character is drawn alone with a free font whose cell
// is the font's line height, then fitted into its advance from the width
// table: centred when it fits with a pixel to spare, squeezed horizontally
// (area-averaged) when it does not. Coverage becomes the colour index, and
// the colour map holds white with alpha = index, so the images tint cleanly.
#include "tools/kvdata/BitmapFonts.h"

#include "gfx/BitmapFont.h"
#include "platform/font/Font.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace kvdata {

namespace {

constexpr int kCell = kBitmapFontCell;
constexpr int kColumns = 16;
constexpr int kRows = 6;
constexpr int kImageWidth = kColumns * kCell;
constexpr int kImageHeight = kRows * kCell;
// Room to draw one character before it is fitted.
constexpr int kScratchWidth = 48;
constexpr int kScratchLeft = 8;

struct FontSource {
    const char* file; // install path
    const char* face; // free face drawn from
    int weight;
};

// Font numbers 3, 4 and 5.
constexpr FontSource kSources[3] = {
    {"Font/CenturyGothic01.tga", "DejaVu Sans", 400},
    {"Font/myriad.tga", "DejaVu Sans Condensed", 400},
    {"Font/Arial.tga", "Arial", 400},
};

// Coverage (0-255) of one character drawn alone, kScratchWidth × kCell.
std::vector<uint8_t> DrawAlone(font::Font* face, char16_t c) {
    std::vector<uint8_t> coverage(size_t(kScratchWidth) * kCell, 0);
    if (!face) return coverage;
    const font::PixelLayout layout{32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu};
    auto dib = font::DibSection::Create(kScratchWidth, kCell, layout);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kScratchWidth; ++x) dib->SetPixel(x, y, 0xFF000000u);
    face->Draw(*dib, kScratchLeft, 0, std::u16string_view(&c, 1), 0xFFFFFF);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kScratchWidth; ++x)
            coverage[size_t(y) * kScratchWidth + size_t(x)] = uint8_t(255 - (dib->Pixel(x, y) >> 24));
    return coverage;
}

// Places a character's ink into its cell of the index image.
void FitIntoCell(const std::vector<uint8_t>& coverage, int advance, int cellX, int cellY, std::vector<uint8_t>& image) {
    int first = kScratchWidth, last = -1;
    for (int x = 0; x < kScratchWidth; ++x)
        for (int y = 0; y < kCell; ++y)
            if (coverage[size_t(y) * kScratchWidth + size_t(x)]) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    if (last < first) return; // nothing drawn (space)
    const int ink = last - first + 1;
    const int room = std::clamp(advance - 1, 1, kCell);
    const int target = std::min(ink, room);
    const int left = std::max(0, (advance - target) / 2);
    for (int y = 0; y < kCell; ++y) {
        const uint8_t* src = coverage.data() + size_t(y) * kScratchWidth + size_t(first);
        for (int tx = 0; tx < target && left + tx < kCell; ++tx) {
            // Source span [tx, tx + 1) × ink / target, area-averaged.
            const double s0 = double(tx) * ink / target, s1 = double(tx + 1) * ink / target;
            double sum = 0;
            for (int sx = int(s0); sx < ink && sx < s1; ++sx) {
                const double overlap = std::min(s1, double(sx + 1)) - std::max(s0, double(sx));
                if (overlap > 0) sum += overlap * src[sx];
            }
            const int value = int(sum / (s1 - s0) + 0.5);
            image[size_t(cellY + y) * kImageWidth + size_t(cellX + left + tx)] = uint8_t(std::min(value, 255));
        }
    }
}

std::vector<uint8_t> EncodeIndexedTga(const std::vector<uint8_t>& indices) {
    std::vector<uint8_t> out;
    auto u8 = [&out](uint32_t v) { out.push_back(uint8_t(v)); };
    auto u16 = [&](uint32_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    };
    u8(0);    // no identification field
    u8(1);    // colour map present
    u8(1);    // uncompressed colour-mapped image
    u16(0);   // first map entry
    u16(256); // map entries
    u8(32);   // bits per entry
    u16(0);
    u16(0); // origin
    u16(kImageWidth);
    u16(kImageHeight);
    u8(8); // bits per index
    u8(8); // 8 alpha bits, rows bottom-up
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t argb = (i << 24) | 0xFFFFFFu;
        u8(argb & 0xFF);
        u8((argb >> 8) & 0xFF);
        u8((argb >> 16) & 0xFF);
        u8(argb >> 24);
    }
    for (int row = kImageHeight - 1; row >= 0; --row)
        out.insert(out.end(), indices.begin() + ptrdiff_t(row) * kImageWidth,
            indices.begin() + ptrdiff_t(row + 1) * kImageWidth);
    return out;
}

} // namespace

bool WriteBitmapFonts(const Context& ctx) {
    bool ok = true;
    for (int n = 0; n < 3; ++n) {
        const FontSource& source = kSources[n];
        const auto& widths = BitmapFontWidths[size_t(n)];
        font::FontDesc desc;
        // Two pixels taller than the line: the table's advances are roomy,
        // and descenders still end inside the 16-pixel cell.
        desc.height = widths[95] + 2;
        desc.weight = source.weight;
        desc.charSet = font::kCharSetAnsi;
        desc.face = source.face;
        std::unique_ptr<font::Font> face = font::Font::Create(desc);
        if (!face) std::fprintf(stderr, "kvdata: no font for %s; its glyphs stay empty\n", source.file);
        std::vector<uint8_t> indices(size_t(kImageWidth) * kImageHeight, 0);
        for (int code = 33; code < 127; ++code) {
            const int k = code - 32;
            FitIntoCell(DrawAlone(face.get(), char16_t(code)), widths[size_t(k)], (k % kColumns) * kCell,
                (k / kColumns) * kCell, indices);
        }
        const std::vector<uint8_t> file = EncodeIndexedTga(indices);
        FontImage check;
        std::string error;
        if (!ReadFontImage(file, check, &error)) {
            std::fprintf(stderr, "kvdata: %s: %s\n", source.file, error.c_str());
            ok = false;
            continue;
        }
        ok = WriteFile(ctx, source.file, file) && ok;
    }
    return ok;
}

} // namespace kvdata
