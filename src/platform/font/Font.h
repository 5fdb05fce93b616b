#pragma once
// Text into bitmaps: fonts chosen by face name and character set through
// fontconfig, glyphs from FreeType, drawn into bit-field bitmaps of our own.
//
// Rendering is pinned so that the same text gives the same pixels on every
// machine with the same font files: outlines without hinting, embedded
// bitmaps ignored, 8-bit grayscale coverage, advances rounded to whole pixels.
// The user's fontconfig rendering preferences (hinting, antialiasing,
// subpixel order) are never read; fontconfig only tells which file holds a
// face.
//
// How drawn pixels change: a covered pixel takes the text colour in its
// colour bits, and its alpha bits lose the covered share of their value. A
// caller that fills a region with opaque black, draws white text and then
// flips the alpha bits therefore holds the coverage as alpha. Bitmaps without
// alpha bits blend the colour by coverage instead.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace font {

// Bit-field layout of a bitmap's pixels: 16 or 32 bits, four masks (alpha 0
// when the pixels have no alpha).
struct PixelLayout {
    int bitsPerPixel = 32;
    uint32_t alphaMask = 0, redMask = 0, greenMask = 0, blueMask = 0;
};

// A top-down bitmap in system memory with a given pixel layout: rows of
// stride bytes, the stride a multiple of 4.
class DibSection {
public:
    // Largest side a bitmap may have.
    static constexpr int kMaxSide = 4096;

    // A zeroed bitmap; null for sizes outside 1..kMaxSide, a depth other
    // than 16 or 32, or masks that overlap or do not fit the depth.
    static std::unique_ptr<DibSection> Create(int width, int height, const PixelLayout& layout);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    size_t ImageSize() const { return bits_.size(); }
    const PixelLayout& Layout() const { return layout_; }
    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }
    uint8_t* Row(int y) { return bits_.data() + size_t(y) * size_t(stride_); }
    const uint8_t* Row(int y) const { return bits_.data() + size_t(y) * size_t(stride_); }
    // Pixel (x, y) as a 16- or 32-bit value; inside the bitmap only.
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);
    void Clear();

private:
    DibSection(int width, int height, int stride, const PixelLayout& layout);
    int width_ = 0, height_ = 0, stride_ = 0;
    PixelLayout layout_;
    std::vector<uint8_t> bits_;
};

// Character sets of a font request.
inline constexpr int kCharSetAnsi = 0;
inline constexpr int kCharSetDefault = 1;
inline constexpr int kCharSetShiftJis = 128;
inline constexpr int kCharSetHangul = 129;
inline constexpr int kCharSetGb2312 = 134;
inline constexpr int kCharSetBig5 = 136;

// A font request. A positive height is the height of the character cell in
// pixels (ascent + descent), a negative one the em size; 0 asks for 16. A
// width above 0 scales the glyphs horizontally so that a digit is that wide.
// A weight of 600 or more is bold (made bold when the face has no bold).
struct FontDesc {
    int height = 0;
    int width = 0;
    int weight = 400;
    bool italic = false;
    int charSet = kCharSetDefault;
    std::string face;
};

struct TextSize {
    int width = 0;
    int height = 0;
    bool operator==(const TextSize&) const = default;
};

// The font families asked of fontconfig for a face name and character set,
// in order: the faces that stand in for the named one, then the faces that
// carry the character set's script (used for characters the first lacks).
std::vector<std::string> CandidateFamilies(std::string_view face, int charSet);

// True when fontconfig offers at least one scalable font.
bool AnyFontInstalled();

class Font {
public:
    // The font for a request; null when no font file can be found or opened
    // at all.
    static std::unique_ptr<Font> Create(const FontDesc& desc);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The width of a UTF-8 text (sum of its advances) and the cell height.
    TextSize Extent(std::string_view utf8);
    TextSize Extent(std::u16string_view utf16);
    // Draws the text with the top-left corner of its cell at (x, y); pixels
    // outside the bitmap are skipped. The colour is 0xRRGGBB.
    void Draw(DibSection& target, int x, int y, std::string_view utf8, uint32_t colour);
    void Draw(DibSection& target, int x, int y, std::u16string_view utf16, uint32_t colour);

    // The family of the face that draws most characters (the first that was
    // found), and the cell's height and ascent in pixels.
    const std::string& Family() const;
    int CellHeight() const;
    int Ascent() const;

    struct Impl;

private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace font
