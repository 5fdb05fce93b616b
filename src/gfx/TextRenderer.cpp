/*
 * Draws text in two ways: character by character from an atlas texture, or as whole strings
 * rendered once into textures of their own and cached. Both fill their textures through one shared
 * memory bitmap, in a fixed order: prepare the bitmap, draw white text, invert the alpha, copy to
 * the texture. The constructor makes the font, picks the formats, creates the bitmap and then
 * builds the atlas, since each step needs the ones before it. A character outside the atlas is
 * composed of atlas letters and a mark, or shown as an asterisk.
 */
#include "gfx/TextRenderer.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "gfx/ScreenVertex.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Text is drawn white; the vertex colour tints it when it is drawn.
constexpr uint32_t kTextWhite = 0xFFFFFF;
// The side of the small textures and bitmaps made just to learn whether a format works.
constexpr int kTestSize = 32;
constexpr int kFaceChars = 31;
// The atlas's characters, and the ink that counts for a glyph's box.
constexpr char16_t kFirstGlyph = 32;
// One past the last atlas character: 128 - 32 = 96 cells, laid out as 6 rows of 16.
constexpr char16_t kGlyphEnd = 128;
// Fainter pixels do not widen a glyph's box, so soft edges do not shift the marks that are placed
// by it.
constexpr uint32_t kInkAlpha = 0x60;
constexpr char16_t kMarkInkGlyph = '.';


// For a value of 0 or more and a positive multiple: 45 to a multiple of 4 gives (45 + 3) / 4 * 4 =
// 48.
int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

// The face as the font description keeps it: at most 31 characters.
std::string ClampFace(const std::string& face) {
    // The limit counts UTF-16 units, not UTF-8 bytes, so the name is cut in that form and
    // converted back.
    const std::u16string units = os::Utf8ToUtf16(face);
    if (units.size() <= size_t(kFaceChars)) return face;
    return os::Utf16ToUtf8(std::u16string_view(units).substr(0, kFaceChars));
}

font::FontDesc ToFontDesc(const LogicalFont& f) {
    font::FontDesc desc;
    desc.height = f.height;
    desc.width = f.width;
    desc.weight = f.weight;
    desc.italic = f.italic != 0;
    desc.charSet = f.charSet;
    desc.face = ClampFace(f.face);
    return desc;
}

} // namespace

// The centre flag wins over the far flag, and with neither the text starts at lo. Between 10 and
// 110 a size of 31 starts at 10 + (100 - 31) * 0.5 = 44.5 when centred and at 79 when set to the
// far edge. A size larger than the space starts before lo in both of these cases.
float AlignedStart(int flags, int centreFlag, int farFlag, int32_t lo, int32_t hi, int32_t size) {
    if (flags & centreFlag) return float(lo) + float((hi - lo) - size) * 0.5f;
    if (flags & farFlag) return float(hi - size);
    return float(lo);
}

CTextRenderer::CTextRenderer(const LogicalFont* logicalFont, bool atlas, bool fullColour) : fullColour_(fullColour) {
    // Reset clears atlasFlag, so the flag is set after it.
    Reset();
    atlasFlag = atlas;
    // Without a device the choice of formats fails, which leaves neither a bitmap nor an atlas.
    if (SingletonTable.d3dDevice) device = SingletonTable.d3dDevice->device;
    // A renderer whose font cannot be made is not ready, which its users check.
    if (logicalFont) (void)CreateFont(*logicalFont);
    if (atlasFlag) BuildAtlas();
}

CTextRenderer::~CTextRenderer() {
    font_.reset();
    CTextRenderer::ReleaseAll();
}

void CTextRenderer::Reset() {
    // The maps hold plain pointers to the images owned by this list, so the three are emptied
    // together.
    images_.clear();
    imageMap_.clear();
    imageMap16_.clear();
    imageBytes_ = 0;
    textDibFormat = gpu::Format::Unknown;
    textDibBits = 0;
    fontHeight = 0;
    textureFormat = gpu::Format::Unknown;
    atlasFlag = false;
    atlasTexture.reset();
    atlasWidth = atlasHeight = 0;
    cellWidth = cellHeight = 0;
    ink_.fill(InkBox{});
    // A negative position means that no ink texel is known; DrawMark then draws nothing.
    inkTexelX = inkTexelY = -1;
}

// Keeps the font, the chosen formats and the cell sizes. With the bitmap gone, new text images
// cannot be rendered until one is created again.
void CTextRenderer::ReleaseAll() {
    DeleteDib();
    images_.clear();
    imageMap_.clear();
    imageMap16_.clear();
    imageBytes_ = 0;
    atlasTexture.reset();
}

// --- creation ------------------------------------------------------------------------

int CTextRenderer::CreateFont(const LogicalFont& logicalFont) {
    // If the wanted face cannot be made, the fallback face is tried with the same size, weight and
    // style; the call fails when that one cannot be made either.
    font_ = font::Font::Create(ToFontDesc(logicalFont));
    if (!font_) {
        LogicalFont fallback = logicalFont;
        fallback.face = kFallbackFace;
        font_ = font::Font::Create(ToFontDesc(fallback));
        if (!font_) return 0;
    }
    fontHeight = logicalFont.height;
    // The formats come before the bitmap, which is created in the textDibFormat chosen here.
    if (!ChooseTextFormats()) return 0;
    if (!CreateDib(kBitmapWidth, kBitmapHeight, textDibFormat)) return 0;
    const PixelFormatInfo* info = FindPixelFormat(textDibFormat);
    textDibBits = info ? info->bits : 0;
    return 1;
}

// Finds out what works by making a small texture and a small bitmap in a format and dropping them
// again. A single format for both is preferred, as Copy can then move whole rows without
// converting pixels.
int CTextRenderer::ChooseTextFormats() {
    if (!device) return 0;
    auto textureWorks = [this](gpu::Format format) {
        gpu::TexturePtr test;
        return gpu::Succeeded(device->CreateTexture(kTestSize, kTestSize, 1, 0, format, gpu::Pool::Managed, test)) &&
            test;
    };
    auto dibWorks = [](gpu::Format format) {
        CTextBitmapBase test;
        return test.CreateDib(kTestSize, kTestSize, format) == 1;
    };
    // Full colour has one candidate, listed twice to fill the array. Otherwise the 16-bit format
    // is tried before the 32-bit one.
    const std::array<gpu::Format, 2> candidates = fullColour_
        ? std::array<gpu::Format, 2>{gpu::Format::A8R8G8B8, gpu::Format::A8R8G8B8}
        : std::array<gpu::Format, 2>{gpu::Format::A4R4G4B4, gpu::Format::A8R8G8B8};
    for (gpu::Format candidate : candidates) {
        if (textureWorks(candidate) && dibWorks(candidate)) {
            textDibFormat = textureFormat = candidate;
            return 1;
        }
    }
    // No format serves both: a 32-bit bitmap converted into a 16-bit texture.
    if (!dibWorks(gpu::Format::A8R8G8B8)) return 0;
    // Copy can convert A8R8G8B8 to both of these; a format added here needs a conversion there.
    // A4R4G4B4 goes first and keeps 16 levels of alpha, where A1R5G5B5 keeps two.
    for (gpu::Format format : {gpu::Format::A4R4G4B4, gpu::Format::A1R5G5B5}) {
        if (textureWorks(format)) {
            textDibFormat = gpu::Format::A8R8G8B8;
            textureFormat = format;
            return 1;
        }
    }
    return 0;
}

void CTextRenderer::BuildAtlas() {
    if (!font_ || !dib || !device) return;
    // The extent of a capital A sets the cell for the whole grid, and with it the advance of the
    // glyph path, for proportional faces too.
    const font::TextSize cell = font_->Extent(std::string_view("A"));
    // Sixteen characters at two cells apiece make 32 cell widths: a cell 9 wide gives 288 texels
    // before the rounding to RowMultiple.
    const int width = RoundUp(32 * cell.width, RowMultiple());
    const int height = 6 * cell.height;
    // The six rows are drawn through the bitmap one at a time.
    if (cell.width <= 0 || cell.height <= 0 || width > kBitmapWidth || cell.height > kBitmapHeight) return;
    gpu::TexturePtr atlas;
    if (gpu::Failed(
            device->CreateTexture(uint32_t(width), uint32_t(height), 1, 0, textureFormat, gpu::Pool::Managed, atlas)) ||
        !atlas)
        return;
    // Set before the rows are drawn, as the loop works with them. If a copy fails they stay set
    // while the atlas stays empty, which DrawTextAt tests.
    cellWidth = cell.width;
    cellHeight = cell.height;
    atlasWidth = width;
    atlasHeight = height;
    // Each character sits in the first of two cells (its own and a space),
    // drawn one by one so that proportional faces keep to the grid.
    for (int row = 0; row < 6; ++row) {
        // Preparing the bitmap anew wipes the row drawn before.
        Prepare(kBitmapWidth, kBitmapHeight);
        for (int column = 0; column < 16; ++column) {
            // Row 0 begins with the space; the last cell of row 5 is 32 + 80 + 15 = 127, a control
            // character, and stays blank.
            const int code = 32 + 16 * row + column;
            if (code == 127) continue;
            const char16_t unit = char16_t(code);
            // Drawn at the bitmap's top whatever the row is; the copy below puts it at the row's
            // height in the atlas.
            font_->Draw(*dib, 2 * column * cellWidth, 0, std::u16string_view(&unit, 1), kTextWhite);
        }
        Invert(kBitmapWidth, kBitmapHeight);
        // A row that cannot be copied leaves no atlas rather than one with
        // blank characters (as a texture that cannot be made does).
        if (!Copy(atlas, 0, row * cellHeight, atlasWidth, cellHeight)) return;
    }
    atlasTexture = std::move(atlas);
}

// --- pixel work ------------------------------------------------------------------------

void CTextRenderer::Prepare(int width, int height) {
    if (!dib) return;
    // Clipped to the bitmap, so a size larger than the bitmap does not write past its rows.
    width = std::clamp(width, 0, dibWidth);
    height = std::clamp(height, 0, dibHeight);
    // Fills with black at full alpha. A pixel the text leaves untouched has its alpha flipped to 0
    // by Invert, which makes the background transparent.
    if (dibFormat == gpu::Format::A8R8G8B8) {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = dib->Row(y);
            const uint32_t black = 0xFF000000u;
            for (int x = 0; x < width; ++x) std::memcpy(row + size_t(x) * 4, &black, 4);
        }
    } else if (dibFormat == gpu::Format::A4R4G4B4) {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = dib->Row(y);
            const uint16_t black = 0xF000;
            for (int x = 0; x < width; ++x) std::memcpy(row + size_t(x) * 2, &black, 2);
        }
    }
}

// Flips the alpha bits and leaves the colour alone: the untouched background 0xFF000000 becomes 0,
// and a white pixel with alpha 0, 0x00FFFFFF, becomes the opaque 0xFFFFFFFF. It should cover the
// same area as Prepare and run once, since a second call undoes the first.
void CTextRenderer::Invert(int width, int height) {
    if (!dib) return;
    width = std::clamp(width, 0, dibWidth);
    height = std::clamp(height, 0, dibHeight);
    if (dibFormat == gpu::Format::A8R8G8B8) {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = dib->Row(y);
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + size_t(x) * 4, 4);
                v ^= 0xFF000000u;
                std::memcpy(row + size_t(x) * 4, &v, 4);
            }
        }
    } else if (dibFormat == gpu::Format::A4R4G4B4) {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = dib->Row(y);
            for (int x = 0; x < width; ++x) {
                uint16_t v;
                std::memcpy(&v, row + size_t(x) * 2, 2);
                v ^= 0xF000;
                std::memcpy(row + size_t(x) * 2, &v, 2);
            }
        }
    }
}

// Copies from the bitmap's top left corner to (x, y) in the texture. The format pair and the
// target rectangle are checked before the lock, so a refused copy leaves the texture as it was.
int CTextRenderer::Copy(const gpu::TexturePtr& texture, int x, int y, int width, int height) {
    if (!texture || !dib || width <= 0 || height <= 0) return 0;
    width = std::min(width, dibWidth);
    height = std::min(height, dibHeight);
    const gpu::Format target = texture->GetFormat();
    enum class Conversion { Same, ToA4R4G4B4, ToA1R5G5B5, ToR5G6B5 };
    Conversion conversion;
    if (target == dibFormat)
        conversion = Conversion::Same;
    else if (dibFormat == gpu::Format::A8R8G8B8 && target == gpu::Format::A4R4G4B4)
        conversion = Conversion::ToA4R4G4B4;
    else if (dibFormat == gpu::Format::A8R8G8B8 && target == gpu::Format::A1R5G5B5)
        conversion = Conversion::ToA1R5G5B5;
    else if (dibFormat == gpu::Format::X8R8G8B8 && target == gpu::Format::R5G6B5)
        conversion = Conversion::ToR5G6B5;
    else
        return 0;
    gpu::SurfaceDesc desc;
    if (gpu::Failed(texture->GetLevelDesc(0, desc)) || x < 0 || y < 0 || x + width > desc.width ||
        y + height > desc.height)
        return 0;
    // Locking just the target rectangle makes the returned pointer start at (x, y), which is why
    // the loop adds no offset. The atlas relies on this to receive its rows one by one.
    const gpu::Rect rect{x, y, x + width, y + height};
    gpu::LockedRect locked;
    if (gpu::Failed(texture->LockRect(0, locked, &rect))) return 0;
    auto* out = static_cast<uint8_t*>(locked.bits);
    // Used by the plain copy; the conversions read 4 bytes and write 2 a pixel, as their formats
    // fix it.
    const int bytesPerPixel = textDibBits / 8;
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = dib->Row(row);
        // The texture has its own pitch, which may be larger than the bytes copied, so rows are
        // stepped by it.
        uint8_t* dst = out + ptrdiff_t(row) * locked.pitch;
        if (conversion == Conversion::Same) {
            std::memcpy(dst, src, size_t(width) * size_t(bytesPerPixel));
            continue;
        }
        for (int i = 0; i < width; ++i) {
            uint32_t p;
            std::memcpy(&p, src + size_t(i) * 4, 4);
            const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            uint16_t texel = 0;
            switch (conversion) {
            case Conversion::ToA4R4G4B4:
                // Keeps the top four bits of each channel: 0x80FFFFFF becomes 0x8FFF.
                texel = uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
                break;
            case Conversion::ToA1R5G5B5:
                // The single alpha bit is set for any alpha but 0, so a soft edge such as
                // 0x01FFFFFF turns into the opaque 0xFFFF.
                texel = uint16_t((a != 0) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
                break;
            // Drops the alpha and keeps six bits of green: red 0xFF, green 0x80 and blue 0 give
            // 0xF800 + 0x0400 = 0xFC00.
            case Conversion::ToR5G6B5: texel = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); break;
            case Conversion::Same: break;
            }
            std::memcpy(dst + size_t(i) * 2, &texel, 2);
        }
    }
    // Unlocks the level locked above, which cannot fail.
    (void)texture->UnlockRect(0);
    return 1;
}

// --- the glyph path ------------------------------------------------------------------------

TextSize CTextRenderer::GlyphAdvance(char16_t) const { return {cellWidth, cellHeight}; }

// The converted string lives until the inner call has returned, so the view of it stays valid.
TextSize CTextRenderer::TextExtent(std::string_view text) const {
    return TextExtent(std::u16string_view(os::Utf8ToUtf16(text)));
}

// Counts the units ForEachGlyphUnit reports and not text.size(), because one character can be
// composed of several cells: five units in cells 9 wide measure 45. The size is that of scale 1,
// and an empty text still has the height of a cell.
TextSize CTextRenderer::TextExtent(std::u16string_view text) const {
    int32_t glyphs = 0;
    ForEachGlyphUnit(text, [&](char16_t) { ++glyphs; });
    return {glyphs * cellWidth, cellHeight};
}

// A character outside the atlas answers with the asterisk's box, matching the cell GlyphRect gives
// for it.
CTextRenderer::InkBox CTextRenderer::GlyphInk(char16_t c) const {
    if (c < kFirstGlyph || c >= kGlyphEnd) c = '*';
    return ink_[size_t(c - kFirstGlyph)];
}

// Finds the box of the ink in each atlas cell from a picture of 32-bit pixels with alpha in the
// top byte and no padding between rows. It needs the cell sizes, so it has to run after BuildAtlas
// has set them; until then the boxes are the default ones.
void CTextRenderer::MeasureInk(const uint32_t* argb, int32_t width, int32_t height) {
    ink_.fill(InkBox{});
    inkTexelX = inkTexelY = -1;
    if (!argb || width <= 0 || height <= 0 || cellWidth <= 0 || cellHeight <= 0) return;
    uint32_t fullest = 0;
    for (char16_t c = kFirstGlyph; c < kGlyphEnd; ++c) {
        const gpu::Rect r = GlyphRect(c);
        InkBox box;
        // Starts inside out, so the first ink pixel sets all four sides, and right is still -1 if
        // the cell turns out blank.
        box.left = int8_t(cellWidth);
        box.top = int8_t(cellHeight);
        box.right = box.bottom = -1;
        for (int32_t y = 0; y < cellHeight; ++y) {
            for (int32_t x = 0; x < cellWidth; ++x) {
                const int32_t ax = r.left + x, ay = r.top + y;
                // What lies outside the given picture counts as blank, so a picture smaller than
                // the atlas is not read past its end.
                if (ax < 0 || ay < 0 || ax >= width || ay >= height) continue;
                const uint32_t alpha = argb[size_t(ay) * size_t(width) + size_t(ax)] >> 24;
                if (alpha < kInkAlpha) continue;
                box.left = int8_t(std::min<int32_t>(box.left, x));
                box.right = int8_t(std::max<int32_t>(box.right, x));
                box.top = int8_t(std::min<int32_t>(box.top, y));
                box.bottom = int8_t(std::max<int32_t>(box.bottom, y));
                // The marks take the full stop's darkest pixel: as dark as
                // the font's own dots.
                if (c == kMarkInkGlyph && alpha > fullest) {
                    fullest = alpha;
                    inkTexelX = ax;
                    inkTexelY = ay;
                }
            }
        }
        // A blank cell keeps the default box instead of the inside-out one.
        if (box.right >= 0) ink_[size_t(c - kFirstGlyph)] = box;
    }
}

// The letter A is 65, so k = 33, which is column 1 of row 2: left is 2 cell widths and top is 2
// cell heights. The factor 2 steps over the spare cell BuildAtlas leaves after each character.
gpu::Rect CTextRenderer::GlyphRect(char16_t c) const {
    if (c < 32 || c >= 128) c = '*';
    const int k = c - 32;
    const int left = 2 * (k % 16) * cellWidth, top = (k / 16) * cellHeight;
    return {left, top, left + cellWidth, top + cellHeight};
}

void CTextRenderer::BeginTextStates(const gpu::TexturePtr& texture) { SetTexturedScreenStates(*device, texture); }

// The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
void CTextRenderer::EndTextStates() { (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0); }

// The corners go in strip order: top left, top right, bottom left, bottom right. The texture is
// the one bound by BeginTextStates, so the batch has to be flushed before another is bound or the
// states end.
void CTextRenderer::DrawQuad(const gpu::TexturePtr&, float x, float y, float width, float height, float u0, float v0,
    float u1, float v1, uint32_t colour) {
    const std::array<ScreenVertex, 4> quad = {{
        {x, y, 0.0f, 1.0f, colour, u0, v0},
        {x + width, y, 0.0f, 1.0f, colour, u1, v0},
        {x, y + height, 0.0f, 1.0f, colour, u0, v1},
        {x + width, y + height, 0.0f, 1.0f, colour, u1, v1},
    }};
    batch_.Draw(gpu::PrimitiveType::TriangleStrip, 2, quad.data(), 4, sizeof(ScreenVertex), nullptr, 0);
}

int CTextRenderer::DrawTextAt(uint32_t colour, std::string_view text, float x, float y, float scale) {
    if (text.empty()) return 0;
    return DrawTextAt(colour, std::u16string_view(os::Utf8ToUtf16(text)), x, y, scale);
}

int CTextRenderer::DrawTextAt(uint32_t colour, std::u16string_view text, float x, float y, float scale) {
    if (!atlasTexture || text.empty() || !device || atlasWidth <= 0 || atlasHeight <= 0) return 0;
    BeginTextStates(atlasTexture);
    // Direct3D 9 puts pixel centres at whole screen coordinates, so half a pixel is taken off to
    // make texels meet pixels: x = 10 starts at 9.5. Without it filtered text would blur.
    float penX = x - 0.5f;
    const float penY = y - 0.5f;
    for (char16_t c : text) DrawGlyph(c, penX, penY, scale, colour);
    // The glyphs go to the device as one draw.
    batch_.Flush();
    EndTextStates();
    return 1;
}

// Draws one character and moves penX, passed by reference, past it. Atlas characters are drawn
// directly; others become one or more base letters with a mark, and those ComposeGlyph cannot
// handle become an asterisk.
void CTextRenderer::DrawGlyph(char16_t c, float& penX, float penY, float scale, uint32_t colour) {
    GlyphParts parts;
    const bool ascii = c >= kFirstGlyph && c < kGlyphEnd;
    if (ascii || !ComposeGlyph(c, parts)) {
        const char16_t glyph = ascii ? c : char16_t('*');
        DrawCell(glyph, penX, penY, scale, colour, 0, false);
        penX += float(GlyphAdvance(glyph).width);
        return;
    }
    // The first base letter's ink decides where the mark goes.
    InkBox ink = GlyphInk(parts.base[0]);
    // A dotted letter under a mark loses its dot: its cell is drawn from the
    // x-height down, and the mark sits there.
    int firstRow = 0;
    if (MarkAbove(parts.mark) && (parts.base[0] == 'i' || parts.base[0] == 'j')) {
        const InkBox x = GlyphInk('x');
        if (!x.Empty() && !ink.Empty()) {
            // If the x starts at row 5, rows 0 to 4 of the cell, with the dot, are left out, and
            // the mark is placed as if the ink began at row 5. When either box is empty the letter
            // keeps its dot.
            firstRow = x.top;
            ink.top = x.top;
        }
    }
    const bool turned = parts.mark == GlyphMark::Turned;
    // The cut and the mark belong to the first letter; further letters are drawn whole. A turned
    // character has no mark, as the turning itself makes the difference.
    for (int i = 0; i < parts.count; ++i) {
        DrawCell(parts.base[i], penX, penY, scale, colour, i == 0 ? firstRow : 0, turned);
        if (i == 0 && !turned) DrawMark(parts.mark, ink, penX, penY, scale, colour);
        penX += float(GlyphAdvance(parts.base[i]).width);
    }
}

void CTextRenderer::DrawCell(
    char16_t c, float penX, float penY, float scale, uint32_t colour, int firstRow, bool turned) {
    const gpu::Rect r = GlyphRect(c);
    const float aw = float(atlasWidth), ah = float(atlasHeight);
    // The far edges are the near ones plus a cell, in this order: the
    // coordinates of a whole cell are then those text has always been drawn
    // with, to the last bit.
    const float u0 = float(r.left) / aw, u1 = u0 + float(cellWidth) / aw;
    // The lower edge is reckoned from the whole cell's top, so cutting rows off the top does not
    // move it.
    const float top = float(r.top) / ah, v1 = top + float(cellHeight) / ah;
    const float v0 = firstRow == 0 ? top : float(r.top + firstRow) / ah;
    // With firstRow 5 in a cell 16 high the quad is 11 rows high and starts 5 rows lower, so what
    // remains of the letter keeps its place and size.
    const float w = float(cellWidth) * scale, h = float(cellHeight - firstRow) * scale;
    if (!turned) {
        DrawQuad(atlasTexture, penX, penY + float(firstRow) * scale, w, h, u0, v0, u1, v1, colour);
        return;
    }
    // Turned half round about its ink, which keeps its place in the cell.
    const InkBox ink = GlyphInk(c);
    // The half turn mirrors the ink within the cell, and this shift brings it back. Ink in columns
    // 1 to 4 of a cell 9 wide lands in columns 4 to 7, and dx = 1 + 4 - 8 = -3 returns it to 1 to
    // 4. The rows work the same way.
    const int dx = ink.Empty() ? 0 : ink.left + ink.right - (cellWidth - 1);
    const int dy = ink.Empty() ? 0 : ink.top + ink.bottom - (cellHeight - 1);
    // Swapping both pairs of texture edges does the turning: the quad's top left corner shows the
    // cell's bottom right one.
    DrawQuad(atlasTexture, penX + float(dx) * scale, penY + float(dy) * scale, w, h, u1, v1, u0, v0, colour);
}

// Builds the mark from small quads that all sample the one ink texel MeasureInk found, so it
// shares the atlas, the batch and the tint of the letters.
void CTextRenderer::DrawMark(GlyphMark mark, const InkBox& ink, float penX, float penY, float scale, uint32_t colour) {
    const MarkPattern pattern = GlyphMarkPattern(mark);
    if (pattern.rows == 0 || ink.Empty() || inkTexelX < 0) return;
    // Centred on the letter's ink; above it with a row between, or under it.
    const int left = (ink.left + ink.right + 1 - pattern.width) / 2;
    // For ink starting at row 5 and a mark of 2 rows, top = 5 - 1 - 2 = 2: the mark fills rows 2
    // and 3, and row 4 stays free. A negative top puts the mark above the cell.
    const int top = MarkAbove(mark) ? ink.top - 1 - pattern.rows : ink.bottom + 1;
    const float aw = float(atlasWidth), ah = float(atlasHeight);
    const float u0 = float(inkTexelX) / aw, v0 = float(inkTexelY) / ah;
    const float u1 = float(inkTexelX + 1) / aw, v1 = float(inkTexelY + 1) / ah;
    // The lowest bit of a pattern row is its leftmost column, so a row of binary 101 sets columns
    // 0 and 2.
    for (int row = 0; row < pattern.rows; ++row)
        for (int col = 0; col < pattern.width; ++col)
            if ((pattern.bits[row] >> col) & 1)
                DrawQuad(atlasTexture, penX + float(left + col) * scale, penY + float(top + row) * scale, scale, scale,
                    u0, v0, u1, v1, colour);
}

// The rectangle places the text but does not clip it; a longer text runs over the edges.
int CTextRenderer::DrawTextInRect(std::string_view text, const TextRect& rect, int flags, uint32_t colour) {
    const TextSize size = TextExtent(text);
    const float x = AlignedStart(flags, kAlignCentre, kAlignRight, rect.left, rect.right, size.width);
    const float y = AlignedStart(flags, kAlignMiddle, kAlignBottom, rect.top, rect.bottom, size.height);
    return DrawTextAt(colour, text, x, y, 1.0f);
}

int CTextRenderer::DrawTextInRect(std::u16string_view text, const TextRect& rect, int flags, uint32_t colour) {
    const TextSize size = TextExtent(text);
    const float x = AlignedStart(flags, kAlignCentre, kAlignRight, rect.left, rect.right, size.width);
    const float y = AlignedStart(flags, kAlignMiddle, kAlignBottom, rect.top, rect.bottom, size.height);
    return DrawTextAt(colour, text, x, y, 1.0f);
}

// --- the text-image path ---------------------------------------------------------------------

TextImage* CTextRenderer::FindTextImage(std::string_view text) {
    const auto it = imageMap_.find(text);
    return it == imageMap_.end() ? nullptr : it->second;
}

// Both maps lead to the same records, so a text added in one encoding is found in the other.
TextImage* CTextRenderer::FindTextImage(std::u16string_view text) {
    const auto it = imageMap16_.find(text);
    return it == imageMap16_.end() ? nullptr : it->second;
}

// An index out of range gives null, so the -1 of a failed AddTextImage can be passed straight in.
const TextImage* CTextRenderer::GetTextImage(int index) const {
    return index >= 0 && size_t(index) < images_.size() ? images_[size_t(index)].get() : nullptr;
}

// Fills in the sizes and the texture. On failure the sizes may be set without a texture, and the
// callers discard the image.
bool CTextRenderer::RenderImage(std::u16string_view text, TextImage& image) {
    if (!font_ || !dib || !device || textureFormat == gpu::Format::Unknown) return false;
    const font::TextSize extent = font_->Extent(text);
    // Text larger than the bitmap is cut off at its edge instead of being refused.
    image.textWidth = std::min(extent.width, int32_t(kBitmapWidth));
    image.textHeight = std::min(extent.height, int32_t(kBitmapHeight));
    if (image.textWidth <= 0 || image.textHeight <= 0) return false;
    // The texture is widened to the row multiple while textWidth keeps the text's own extent: with
    // a multiple of 4, a text 45 wide gets a texture of 48.
    image.textureWidth = RoundUp(image.textWidth, RowMultiple());
    image.textureHeight = image.textHeight;
    gpu::TexturePtr texture;
    if (gpu::Failed(device->CreateTexture(uint32_t(image.textureWidth), uint32_t(image.textureHeight), 1, 0,
            textureFormat, gpu::Pool::Managed, texture)) ||
        !texture)
        return false;
    // Covers the texture's size and not just the text's, so that the added columns come out
    // transparent too.
    Prepare(image.textureWidth, image.textureHeight);
    font_->Draw(*dib, 0, 0, text, kTextWhite);
    Invert(image.textureWidth, image.textureHeight);
    if (!Copy(texture, 0, 0, image.textureWidth, image.textureHeight)) return false;
    image.texture = std::move(texture);
    return true;
}

int CTextRenderer::AddTextImage(std::string_view text) {
    if (text.empty()) return -1;
    const std::u16string units = os::Utf8ToUtf16(text);
    auto image = std::make_unique<TextImage>();
    if (!RenderImage(units, *image)) return -1;
    return StoreImage(std::move(image), std::string(text), units);
}

int CTextRenderer::AddTextImage(std::u16string_view text) {
    if (text.empty()) return -1;
    auto image = std::make_unique<TextImage>();
    if (!RenderImage(text, *image)) return -1;
    return StoreImage(std::move(image), os::Utf16ToUtf8(text), text);
}

// Takes ownership of the image and files it under both encodings of its text. The returned index
// is its position in images_.
int CTextRenderer::StoreImage(std::unique_ptr<TextImage> image, std::string utf8, std::u16string_view utf16) {
    const PixelFormatInfo* info = FindPixelFormat(textureFormat);
    // An image of 48 by 16 in a 16-bit format counts 1536 bytes; a format without a table row is
    // counted at 4 bytes a pixel.
    const size_t bytes = size_t(image->textureWidth) * size_t(image->textureHeight) * size_t(info ? info->bits / 8 : 4);
    // The cache never drops single images; when it is full it starts again.
    if (images_.size() >= kMaxTextImages || imageBytes_ + bytes > kMaxTextImageBytes) {
        // Pointers and indexes handed out before are no longer valid after this, and numbering
        // begins at 0 again. The new image is not in the list yet, so it survives.
        images_.clear();
        imageMap_.clear();
        imageMap16_.clear();
        imageMap16_.clear();
        imageBytes_ = 0;
    }
    image->index = uint32_t(images_.size());
    imageBytes_ += bytes;
    // Taken before the move empties the pointer. The image itself stays in place when images_
    // grows, so the maps can keep its plain address.
    TextImage* record = image.get();
    images_.push_back(std::move(image));
    // An existing key is left alone: if a text is added twice, looking it up still finds the first
    // image, and the second is reached by its index.
    imageMap_.emplace(std::move(utf8), record);
    imageMap16_.emplace(std::u16string(utf16), record);
    return int(record->index);
}

// The quad has the texture's size, because the coordinates 0 to 1 span the padding columns as
// well; the text's own width would squeeze the letters.
int CTextRenderer::DrawImage(const TextImage& image, float x, float y, uint32_t colour, float scale) {
    if (!image.texture || !device) return 0;
    BeginTextStates(image.texture);
    DrawQuad(image.texture, x - 0.5f, y - 0.5f, float(image.textureWidth) * scale, float(image.textureHeight) * scale,
        0.0f, 0.0f, 1.0f, 1.0f, colour);
    batch_.Flush();
    EndTextStates();
    return 1;
}

// Aligned by the text's own size, so the padding does not push it off centre: in a width of 100 a
// text 45 wide starts at 27.5, where its 48-wide texture would start at 26.
int CTextRenderer::DrawImageInRect(const TextImage& image, const TextRect& rect, int flags, uint32_t colour) {
    const float x = AlignedStart(flags, kAlignCentre, kAlignRight, rect.left, rect.right, image.textWidth);
    const float y = AlignedStart(flags, kAlignMiddle, kAlignBottom, rect.top, rect.bottom, image.textHeight);
    return DrawImage(image, x, y, colour, 1.0f);
}

// Renders the text at its first use and takes it from the cache afterwards. A text that cannot be
// rendered returns 0 and is tried again at the next call, since nothing is stored for it.
int CTextRenderer::DrawTextImage(std::string_view text, float x, float y, uint32_t colour, float scale) {
    const TextImage* image = FindTextImage(text);
    if (!image) image = GetTextImage(AddTextImage(text));
    return image ? DrawImage(*image, x, y, colour, scale) : 0;
}

int CTextRenderer::DrawTextImageInRect(std::string_view text, const TextRect& rect, int flags, uint32_t colour) {
    const TextImage* image = FindTextImage(text);
    // The pointer is used at once and not kept, because a later addition may empty the cache.
    if (!image) image = GetTextImage(AddTextImage(text));
    return image ? DrawImageInRect(*image, rect, flags, colour) : 0;
}

int CTextRenderer::DrawTextImage(std::u16string_view text, float x, float y, uint32_t colour, float scale) {
    const TextImage* image = FindTextImage(text);
    if (!image) image = GetTextImage(AddTextImage(text));
    return image ? DrawImage(*image, x, y, colour, scale) : 0;
}

int CTextRenderer::DrawTextImageInRect(std::u16string_view text, const TextRect& rect, int flags, uint32_t colour) {
    const TextImage* image = FindTextImage(text);
    if (!image) image = GetTextImage(AddTextImage(text));
    return image ? DrawImageInRect(*image, rect, flags, colour) : 0;
}

// The index is good until StoreImage empties the cache; after that it may stand for another text's
// image, or for none, which returns 0.
int CTextRenderer::DrawTextImage(int index, float x, float y, uint32_t colour, float scale) {
    const TextImage* image = GetTextImage(index);
    return image ? DrawImage(*image, x, y, colour, scale) : 0;
}

// The text's size is kept in the image, so the alignment needs no text from the caller.
int CTextRenderer::DrawTextImageInRect(int index, const TextRect& rect, int flags, uint32_t colour) {
    const TextImage* image = GetTextImage(index);
    return image ? DrawImageInRect(*image, rect, flags, colour) : 0;
}
