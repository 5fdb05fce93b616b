/*
 * Turns a colour-mapped TGA into the glyph atlas of a bitmap font and gives the sizes and atlas
 * cells of characters 32 to 127. The constructor passes the font's paths to LoadImage, which
 * decodes the file with ReadFontImage and hands the pixels to SetImage for upload and ink
 * measuring. Widths and line height come from the fixed tables and not from the image, so text can
 * be measured even when no atlas was loaded.
 */
#include "gfx/BitmapFont.h"

#include "core/GamePaths.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cstdio>

// clang-format off
const std::array<std::array<uint8_t, 96>, 3> BitmapFontWidths = {{
    // 3: "CenturyGothic01"
    {4, 5, 6, 8, 9, 12, 10, 5, 4, 6, 8, 8, 4, 6, 4, 7,
     7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 5, 5, 9, 9, 9, 8,
     10, 10, 8, 10, 8, 8, 6, 10, 8, 5, 6, 8, 6, 12, 9, 11,
     7, 13, 6, 7, 6, 9, 9, 12, 9, 9, 8, 5, 10, 5, 10, 7,
     5, 9, 7, 7, 9, 9, 5, 8, 8, 5, 6, 8, 4, 13, 8, 8,
     8, 9, 5, 6, 5, 8, 8, 11, 8, 8, 8, 7, 5, 7, 9, 13},
    // 4: "myriad"
    {3, 6, 5, 8, 8, 13, 9, 4, 5, 5, 8, 8, 4, 6, 3, 7,
     7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 4, 4, 8, 7, 8, 8,
     12, 8, 7, 8, 8, 6, 6, 9, 8, 5, 6, 8, 6, 10, 9, 9,
     7, 9, 7, 6, 8, 9, 8, 12, 8, 8, 8, 4, 8, 4, 9, 8,
     5, 7, 7, 6, 8, 7, 5, 8, 7, 4, 5, 6, 4, 11, 7, 7,
     7, 7, 5, 5, 5, 7, 7, 10, 7, 7, 7, 6, 4, 6, 10, 13},
    // 5: "Arial"
    {4, 5, 8, 9, 11, 15, 12, 4, 6, 6, 7, 8, 5, 7, 5, 6,
     8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 6, 10, 10, 10, 9,
     12, 12, 10, 10, 10, 10, 9, 11, 11, 4, 10, 11, 9, 12, 11, 11,
     9, 12, 10, 10, 11, 11, 11, 15, 11, 10, 11, 6, 10, 6, 10, 10,
     5, 9, 10, 9, 9, 10, 6, 9, 8, 5, 8, 8, 5, 13, 8, 9,
     9, 9, 6, 8, 7, 9, 10, 14, 9, 9, 10, 7, 5, 7, 9, 14},
}};
// clang-format on

const std::array<std::array<const char*, 2>, 3> BitmapFontFiles = {{
    {"Font\\CenturyGothic01.tga", ""},
    {"Font\\myriad.tga", ""},
    {"Font\\Arial.tga", ""},
}};

namespace {

// An 8-bit colour index can reach no more entries than this.
constexpr size_t kMaxMapEntries = 256;
constexpr uintmax_t kMaxFontFileBytes = uintmax_t(32) << 20;
constexpr uint8_t kTgaColourMapped = 1;

// Always false, so a failed check can set the message and leave in one statement. A null error
// drops the message.
bool Refuse(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}

// Ignores case for the letters A to Z only, whatever the locale: "Arial.TGA" passes.
bool EndsWithTga(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext == ".tga";
}

} // namespace

// Decodes into a local image and assigns out only at the very end, so a refused file leaves out
// unchanged.
bool ReadFontImage(std::span<const uint8_t> bytes, FontImage& out, std::string* error) {
    os::ByteReader in(bytes);
    // These reads follow the fixed 18-byte header field by field, so their order cannot change.
    // Whether there were enough bytes is asked once, after the last of them.
    const uint8_t idLength = in.u8();
    const uint8_t mapType = in.u8();
    const uint8_t imageType = in.u8();
    const uint16_t mapFirst = in.u16();
    const uint16_t mapLength = in.u16();
    const uint8_t entryBits = in.u8();
    in.skip(4); // origin
    const uint16_t width = in.u16();
    const uint16_t height = in.u16();
    const uint8_t depth = in.u8();
    const uint8_t descriptor = in.u8();
    if (!in.ok()) return Refuse(error, "font image: shorter than a TGA header");
    if (imageType != kTgaColourMapped || mapType != 1) return Refuse(error, "font image: not a colour-mapped TGA");
    if (depth != 8) return Refuse(error, "font image: colour indices are not 8 bits");
    if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
        return Refuse(error, "font image: unsupported colour-map entry size");
    if (width == 0 || height == 0 || width > gpu::kMaxTextureSide || height > gpu::kMaxTextureSide)
        return Refuse(error, "font image: image size out of range");
    // The identification field lies between the header and the colour map; its length may be 0.
    if (!in.skip(idLength)) return Refuse(error, "font image: identification field past the end");

    // The colour map: entries [mapFirst, mapFirst + used) of the indices.
    const size_t entryBytes = (size_t(entryBits) + 7) / 8;
    // Entries past the 256th are not kept but still have to be stepped over to reach the pixels. A
    // map of 300 entries of 24 bits leaves 44 entries of 3 bytes, so 132 bytes are skipped after
    // the loop.
    const size_t used = std::min<size_t>(mapLength, kMaxMapEntries);
    std::array<uint32_t, 256> map{};
    for (size_t i = 0; i < used; ++i) {
        uint32_t colour = 0;
        if (entryBits == 32) {
            // Taken whole, so the alpha comes from the file; the smaller entry sizes get alpha
            // 255.
            colour = in.u32();
        } else if (entryBits == 24) {
            // Separate declarators are evaluated in turn, which fixes the byte order as blue,
            // green, red. As operands of one expression the three reads could run in any order.
            const uint32_t b = in.u8(), g = in.u8(), r = in.u8();
            colour = 0xFF000000u | r << 16 | g << 8 | b;
        } else {
            const uint32_t v = in.u16();
            const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            // Widens 5 bits to 8 by repeating the top bits at the bottom, so the full range is
            // reached: 31 becomes 248 + 7 = 255, 16 becomes 128 + 4 = 132 and 0 stays 0. The
            // entry's top bit is ignored.
            colour = 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
        }
        map[i] = colour;
    }
    // The ok test also catches a map that ran out of bytes inside the loop above.
    if (!in.skip((size_t(mapLength) - used) * entryBytes) || !in.ok())
        return Refuse(error, "font image: colour map past the end");

    const size_t count = size_t(width) * size_t(height);
    // The loop below reads the indices straight from bytes without further checks, so this test is
    // what bounds it. Bytes after the last pixel are ignored.
    if (in.remaining() < count) return Refuse(error, "font image: pixel data past the end");
    const uint8_t* indices = bytes.data() + in.pos();
    // This descriptor bit means the first row in the file is the top one. Without it the rows run
    // upwards: in an image 256 high, file row 0 lands in row 255.
    const bool topDown = (descriptor & 0x20) != 0;
    FontImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(count);
    for (size_t fileRow = 0; fileRow < height; ++fileRow) {
        const size_t row = topDown ? fileRow : size_t(height) - 1 - fileRow;
        const uint8_t* src = indices + fileRow * width;
        uint32_t* dst = image.pixels.data() + row * width;
        for (size_t x = 0; x < width; ++x) {
            // Wraps to a huge value when the index is below mapFirst; the test on the next line
            // then discards it. With mapFirst 16 and 100 entries, index 20 takes entry 4, while 10
            // and 116 become transparent 0.
            const size_t entry = size_t(src[x]) - size_t(mapFirst);
            dst[x] = src[x] >= mapFirst && entry < used ? map[entry] : 0;
        }
    }
    out = std::move(image);
    return true;
}

// --- the font ------------------------------------------------------------------------

CBitmapFont::CBitmapFont(int fontNumber) : CTextRenderer(nullptr, false) {
    CBitmapFont::Reset();
    fontNumber_ = fontNumber;
    // A number out of range stays stored, and the size methods then answer 0 for it.
    if (fontNumber < kFirstBitmapFont || fontNumber > kLastBitmapFont) return;
    // There is one atlas for the font, so a second path that decodes would replace the first one's
    // atlas and not add to it. Empty paths are passed over.
    for (const char* path : BitmapFontFiles[size_t(fontNumber - kFirstBitmapFont)])
        // An image that cannot be loaded leaves the font without an atlas: it
        // draws nothing.
        if (path && *path) (void)LoadImage(path);
}

CBitmapFont::~CBitmapFont() {
    for (CoverageMap& map : coverage_) map = CoverageMap{};
}

void CBitmapFont::Reset() {
    CTextRenderer::Reset();
    for (CoverageMap& map : coverage_) map = CoverageMap{};
}

void CBitmapFont::ReleaseAll() { CTextRenderer::ReleaseAll(); }

// The last column, the place of character 127, holds the line height: 13, 13 and 14 for the three
// fonts.
int CBitmapFont::LineHeight() const {
    if (fontNumber_ < kFirstBitmapFont || fontNumber_ > kLastBitmapFont) return 0;
    return BitmapFontWidths[size_t(fontNumber_ - kFirstBitmapFont)][95];
}

int CBitmapFont::Width(char16_t c) const {
    if (fontNumber_ < kFirstBitmapFont || fontNumber_ > kLastBitmapFont || c < 32 || c >= 128) return 0;
    return BitmapFontWidths[size_t(fontNumber_ - kFirstBitmapFont)][size_t(c - 32)];
}

// Replaces characters outside the tables by '*' just as GlyphRect does, so the advance belongs to
// the glyph that is shown.
TextSize CBitmapFont::GlyphAdvance(char16_t c) const {
    if (c < 32 || c >= 128) c = '*';
    return {Width(c), LineHeight()};
}

TextSize CBitmapFont::TextExtent(std::string_view text) const { return TextExtent(os::Utf8ToUtf16(text)); }

// The height is one line whatever the text holds, so an empty text still has the full line height.
TextSize CBitmapFont::TextExtent(std::u16string_view text) const {
    int32_t width = 0;
    ForEachGlyphUnit(text, [&](char16_t c) { width += Width(c); });
    return {width, LineHeight()};
}

// The atlas has 16 cells in a row, starting at the space. 'A' is cell 33, so it lies in column 1
// of row 2, both counted from 0.
gpu::Rect CBitmapFont::GlyphRect(char16_t c) const {
    if (c < 32 || c >= 128) c = '*';
    const int k = c - 32;
    const int left = (k % 16) * kBitmapFontCell, top = (k / 16) * kBitmapFontCell;
    return {left, top, left + kBitmapFontCell, top + kBitmapFontCell};
}

int CBitmapFont::LoadImage(const std::string& path) {
    // A path with another ending is turned down without a log line.
    if (!EndsWithTga(path)) return 0;
    // A font the game cannot draw with is reported once, by file and cause;
    // the text then goes without this font.
    std::string native;
    std::vector<uint8_t> bytes;
    // The file is read only once its path has been resolved into native; a path that cannot be
    // resolved is reported as not found.
    const os::FileReadResult read = ResolveGameFile(path, native)
        ? os::ReadRegularFile(native, kMaxFontFileBytes, bytes)
        : os::FileReadResult::NotFound;
    if (read != os::FileReadResult::Ok) {
        KV_LOG_WARN("font", "font image %s %s", path.c_str(), os::DescribeFileRead(read));
        return 0;
    }
    FontImage image;
    std::string error;
    if (!ReadFontImage(bytes, image, &error)) {
        KV_LOG_WARN("font", "%s is damaged (%s)", path.c_str(), error.c_str());
        return 0;
    }
    return SetImage(image);
}

int CBitmapFont::SetImage(const FontImage& image) {
    // The old atlas goes first, so any failure below leaves the font with none and not with an
    // outdated one. The pixel count is then checked because the row copy relies on it.
    atlasTexture.reset();
    if (!device || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        return 0;
    // Stays local until it is filled; an early return releases it and the font never holds a
    // half-written texture.
    gpu::TexturePtr texture;
    if (gpu::Failed(device->CreateTexture(
            uint32_t(image.width), uint32_t(image.height), 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture)) ||
        !texture)
        return 0;
    gpu::LockedRect locked;
    if (gpu::Failed(texture->LockRect(0, locked, nullptr))) return 0;
    // Copied row by row because the pitch is in bytes and may be larger than the row: a 100-pixel
    // row takes 400 bytes, but the next may start later than that.
    for (int32_t y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + size_t(y) * size_t(image.width), image.width,
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + ptrdiff_t(y) * locked.pitch));
    // Unlocks the level locked above, which cannot fail.
    (void)texture->UnlockRect(0);
    atlasTexture = std::move(texture);
    atlasWidth = image.width;
    atlasHeight = image.height;
    cellWidth = cellHeight = kBitmapFontCell;
    // Measured from the caller's pixels, so the texture need not be locked again, and after the
    // atlas and cell sizes have been set for this image.
    MeasureInk(image.pixels.data(), image.width, image.height);
    return 1;
}
